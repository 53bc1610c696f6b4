"""Previews in the result list: a picture search shown as text, then switched
to "Thumbnail" from the "List View" button: the rows grow to hold a thumbnail
each, the checked item follows, and the thumbnails have their store in the
data folder."""
import os
import shutil
import tempfile

import pyatspi

from driver import E2EError, find, find_in, is_checked, press, run, screenshot, table_rows, wait_for
from test_modes import bmp, press_search
from test_search import result_list, start_with_hand_over


def picture_tree():
    tree = tempfile.mkdtemp(prefix="brx-e2e-thumbs-")
    scenes = {
        "sunset": lambda x, y: (255 - y * 2, 120 + x, 40 + y),
        "sea": lambda x, y: (20 + x // 2, 90 + y, 200 - y),
        "forest": lambda x, y: (30 + (x * y) % 40, 120 + x // 2, 40),
        "checks": lambda x, y: (240, 240, 240) if (x // 10 + y // 10) % 2 else (200, 30, 30),
    }
    for name, pixel in scenes.items():
        bmp(os.path.join(tree, "photos", name + ".bmp"), 96, 72, pixel)
        bmp(os.path.join(tree, "backup", name + " copy.bmp"), 96, 72,
            lambda x, y, pixel=pixel: tuple(min(255, c + 2) for c in pixel(x, y)))
    return tree


def row_height(table):
    t = table.queryTable()
    cell = t.getAccessibleAt(0, 0)
    return cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height


def menu_item(app, caption):
    return wait_for(lambda: find_in(app.root, None, caption, showing_only=False), 10, f"the menu item '{caption}'")


def test_thumbnail_view_from_the_list_view_button():
    tree = picture_tree()
    app = start_with_hand_over(2, [tree], settings={"viewMode": "0", "isShowGuide": "0"})
    try:
        window = app.main_window()
        press_search(window)  # the guide is off in the settings
        table = result_list(window)
        rows = wait_for(lambda: table_rows(table), 60, "rows in the result list")
        if len(rows) != 8:
            raise E2EError(f"expected 8 rows, found {len(rows)}")
        text_height = row_height(table)
        if text_height >= 40:
            raise E2EError(f"Text Only rows are {text_height} pixels high")

        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "List View"))
        press(menu_item(app, "Thumbnail"))
        wait_for(lambda: row_height(table) >= 75, 10, "rows of at least 75 pixels")
        if not is_checked(menu_item(app, "Thumbnail")) or is_checked(menu_item(app, "Text Only")):
            raise E2EError("the checked item does not follow the view mode")
        screenshot("07-result-thumbnails")

        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "List View"))
        press(menu_item(app, "Icon"))
        wait_for(lambda: 22 <= row_height(table) < 75, 10, "rows of the Icon view")
        screenshot("08-result-icons")
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "List View"))
        press(menu_item(app, "Thumbnail"))
        wait_for(lambda: row_height(table) >= 75, 10, "rows of at least 75 pixels")
        # The thumbnail store of this run, in the data folder.
        stores = [name for name in os.listdir(app.data_folder) if name.endswith(".bxc")]
        if len(stores) != 1:
            raise E2EError(f"expected one thumbnail store in the data folder, found {stores}")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)

if __name__ == "__main__":
    run([test_thumbnail_view_from_the_list_view_button])
