"""Options: "Use recycle bin on delete" changed in the "Options" dialog and
confirmed with "OK" is still changed after the program is started again
with the same home folder."""
import os

import pyatspi

from driver import App, E2EError, find, find_in, is_checked, log, press, run, screenshot, wait_for
from test_review import do_action, find_any, menu_item

RECYCLE = "Use recycle bin on delete"


def open_options(app):
    window = app.main_window()
    tools = wait_for(lambda: find_in(window, pyatspi.ROLE_MENU, "Tools") or find_in(window, pyatspi.ROLE_MENU_ITEM, "Tools"),
                     10, "the Tools menu")
    do_action(tools, "ShowMenu", "Show Menu", "showMenu", "Press", "press", "click")
    do_action(menu_item(app, "Options..."), "Press", "press", "click")
    dialog = wait_for(lambda: find_in(app.root, pyatspi.ROLE_DIALOG, "Options"), 15, "the Options dialog")
    press(find(dialog, pyatspi.ROLE_PAGE_TAB, "Result List"))
    return dialog


def recycle_box(dialog):
    return find(dialog, pyatspi.ROLE_CHECK_BOX, RECYCLE)


def close_options(app, dialog, button):
    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, button))
    wait_for(lambda: find_in(app.root, pyatspi.ROLE_DIALOG, "Options") is None, 10, "the Options dialog to close")


def settings_text(app):
    path = os.path.join(app.data_folder, "pair2Gon 1.0.ini")
    with open(path, encoding="utf-8") as f:
        return f.read()


def test_recycle_bin_option_survives_a_restart():
    app = App()
    home = app.home
    try:
        dialog = open_options(app)
        box = recycle_box(dialog)
        if not is_checked(box):
            raise E2EError(f"'{RECYCLE}' is not ticked on a first start")
        screenshot("30-options-result-list")
        press(box)
        wait_for(lambda: not is_checked(box), 5, f"'{RECYCLE}' to be unticked")
        close_options(app, dialog, "OK")
        if "deleteMethod=1" not in settings_text(app):
            raise E2EError("the settings file does not hold the change after OK")
        log("restarting")
        app.close()

        app = App(home=home)
        dialog = open_options(app)
        box = recycle_box(dialog)
        if is_checked(box):
            raise E2EError(f"'{RECYCLE}' is ticked again after a restart")
        screenshot("31-options-after-restart")
        # Cancel keeps it as it is.
        press(box)
        wait_for(lambda: is_checked(box), 5, f"'{RECYCLE}' to be ticked")
        close_options(app, dialog, "Cancel")
        if "deleteMethod=1" not in settings_text(app):
            raise E2EError("Cancel changed the settings file")
    finally:
        app.cleanup()


if __name__ == "__main__":
    run([test_recycle_bin_option_survives_a_restart])
