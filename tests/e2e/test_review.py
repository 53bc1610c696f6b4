"""Reviewing a result: after a search, "Mark" > "General" > "Older" marks
every file of each group but its newest, "Delete" (answered "Yes") sends
exactly those files to the trash, and the list keeps the newest files."""
import glob
import os
import shutil
import tempfile
import time
import urllib.parse

import pyatspi

from driver import (App, E2EError, find, find_in, is_enabled, log, press, run, screenshot,
                    table_rows, wait_for)
from test_search import dismiss_guide, result_list


def make_tree():
    """Three groups of identical files of different ages, and a file alone."""
    root = tempfile.mkdtemp(prefix="brx-e2e-review-")
    now = int(time.time())
    groups = {
        b"the same words, again and again\n" * 40: {"a/report.txt": 300, "b/report.txt": 100, "c/report.txt": 200},
        bytes(range(256)) * 20: {"a/photo.raw": 50, "b/photo.raw": 500},
        b"y" * 1000: {"x/one.dat": 1000, "y/two.dat": 10, "y/deep/three.dat": 20},
    }
    kept, deleted = set(), set()
    for content, files in groups.items():
        newest = min(files, key=files.get)
        for relative, age in files.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
            os.utime(path, (now - age, now - age))
            (kept if relative == newest else deleted).add(path)
    with open(os.path.join(root, "alone.txt"), "wb") as f:
        f.write(b"nothing like it")
    return root, kept, deleted


def start(tree):
    """The program with the folder handed over, keeping groups left with one file."""
    home = tempfile.mkdtemp(prefix="brx-e2e-home-")
    data = os.path.join(home, ".local/share/Brennox/DF")
    os.makedirs(data)
    with open(os.path.join(data, "shellOpen.bxo"), "w", encoding="utf-8") as f:
        f.write(f"0\n{tree}\n")
    with open(os.path.join(data, "pair2Gon 1.0.ini"), "w", encoding="utf-8") as f:
        f.write("[Check Content]\ndeleteIfNoPair=0\n")
    return App(["-shell"], home=home)


def search(app):
    """Presses SEARCH and waits for the result window: (main window, result list)."""
    window = app.main_window()
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))
    dismiss_guide(app, timeout=30)
    return window, result_list(window)


def find_any(root, name, timeout=10):
    """An object of any role with this name."""
    return wait_for(lambda: find_in(root, None, name), timeout, f"'{name}'")


def do_action(acc, *names):
    """Runs the first of the named actions the object offers."""
    action = acc.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for name in names:
        if name in offered:
            action.doAction(offered.index(name))
            return
    raise E2EError(f"'{acc.name}' offers {offered}, none of {names}")


def menu_item(app, name, timeout=10):
    return wait_for(lambda: find_in(app.root, pyatspi.ROLE_MENU_ITEM, name) or find_in(app.root, pyatspi.ROLE_MENU, name),
                    timeout, f"the menu entry '{name}'")


def trashed_paths(home):
    """The original paths of the files in the trash under home."""
    paths = set()
    for info in glob.glob(os.path.join(home, ".local/share/Trash/info/*.trashinfo")):
        with open(info, encoding="utf-8") as f:
            for line in f:
                if line.startswith("Path="):
                    paths.add(urllib.parse.unquote(line[5:].strip()))
    return paths


def test_mark_older_and_delete():
    tree, kept, deleted = make_tree()
    app = start(tree)
    try:
        window, table = search(app)
        rows = wait_for(lambda: table_rows(table), 20, "rows in the result list")
        if len(rows) != len(kept) + len(deleted):
            raise E2EError(f"{len(rows)} rows after the search, expected {len(kept) + len(deleted)}")
        screenshot("10-result-window-tool-bar")

        mark = find_any(window, "Mark")
        wait_for(lambda: is_enabled(mark), 10, "'Mark' to be enabled")
        delete = find_any(window, "Delete")
        if is_enabled(delete):
            raise E2EError("'Delete' is enabled with nothing marked")
        log("opening the Mark menu")
        press(mark)
        general = menu_item(app, "General")
        do_action(general, "ShowMenu", "Show Menu", "showMenu")
        older = menu_item(app, "Older")
        screenshot("11-mark-menu")
        log("Older")
        do_action(older, "Press", "press", "Toggle")
        wait_for(lambda: is_enabled(delete), 10, "'Delete' to be enabled after marking")

        log("Delete")
        press(delete)
        box = find_any(app.root, "Confirmation", timeout=15)
        find_any(box, "Are you sure to delete marked item ?")
        screenshot("12-delete-confirmation")
        press(find(box, pyatspi.ROLE_PUSH_BUTTON, "Yes"))

        wait_for(lambda: trashed_paths(app.home) == deleted or None, 30,
                 f"the trash to hold {sorted(deleted)} (holds {sorted(trashed_paths(app.home))})")
        for path in deleted:
            if os.path.exists(path):
                raise E2EError(f"{path} was trashed but is still there")
        for path in kept:
            if not os.path.exists(path):
                raise E2EError(f"the newest file {path} is gone")
        if not os.path.exists(os.path.join(tree, "alone.txt")):
            raise E2EError("a file outside the result is gone")
        trash_files = os.listdir(os.path.join(app.home, ".local/share/Trash/files"))
        if len(trash_files) != len(deleted):
            raise E2EError(f"the trash holds {trash_files}")

        seen = []

        def rows_left():
            seen[:] = table_rows(table)
            return seen if len(seen) == len(kept) else None
        try:
            remaining = wait_for(rows_left, 20, f"{len(kept)} rows left in the list")
        except E2EError:
            raise E2EError(f"rows left in the list: {seen}")
        shown = {row["Folder"] + row["Name"] for row in remaining}
        if shown != kept:
            raise E2EError(f"rows left {sorted(shown)}, expected {sorted(kept)}")
        if find_in(app.root, None, "Error") is not None:
            raise E2EError("an error window came up")
        screenshot("13-after-delete")
        log(f"trashed {len(deleted)} files, kept {sorted(kept)}")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)


def test_replace_with_hard_links():
    """"Replace with link" > "Hard link" after "Older": each older file becomes
    another name of its group's newest file, with its bytes, and leaves the list."""
    tree, kept, deleted = make_tree()
    app = start(tree)
    try:
        window, table = search(app)
        wait_for(lambda: table_rows(table), 20, "rows in the result list")
        link = find_any(window, "Replace with link")
        if is_enabled(link):
            raise E2EError("'Replace with link' is enabled with nothing marked")
        choose(app, window, "General", "Older")
        wait_for(lambda: is_enabled(link), 10, "'Replace with link' to be enabled after marking")
        press(link)
        do_action(menu_item(app, "Hard link"), "Press", "press")
        box = find_any(app.root, "Confirmation", timeout=15)
        screenshot("14-replace-with-link")
        press(find(box, pyatspi.ROLE_PUSH_BUTTON, "Yes"))

        def contents(path):
            with open(path, "rb") as f:
                return f.read()
        newest = {contents(path): path for path in kept}
        wait_for(lambda: all(os.stat(path).st_ino == os.stat(newest[contents(path)]).st_ino
                             for path in deleted) or None, 30, "every older file to be a link to the newest")
        wait_for(lambda: len(table_rows(table)) == len(kept) or None, 20, f"{len(kept)} rows left in the list")
        if find_in(app.root, None, "Error") is not None:
            raise E2EError("an error window came up")
        log(f"linked {len(deleted)} files to {sorted(kept)}")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)


def choose(app, window, *path):
    """Opens the Mark menu and runs the entry at the end of path."""
    press(find_any(window, "Mark"))
    for name in path[:-1]:
        do_action(menu_item(app, name), "ShowMenu", "Show Menu", "showMenu")
    do_action(menu_item(app, path[-1]), "Press", "press", "Toggle")


def close_dialog(app, title, button="Cancel"):
    dialog = find_any(app.root, title, timeout=15)
    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, button))
    wait_for(lambda: find_in(app.root, None, title) is None, 10, f"'{title}' to close")


def test_windows_of_the_result():
    """Advanced Marking, the filter, Move To, Undo Move and the error list."""
    tree, kept, deleted = make_tree()
    app = start(tree)
    try:
        window, table = search(app)
        wait_for(lambda: table_rows(table), 20, "rows in the result list")

        choose(app, window, "By folder, type, etc...")
        dialog = find_any(app.root, "Advanced Marking", timeout=15)
        press(find(dialog, pyatspi.ROLE_CHECK_BOX, "Use folder"))
        find_any(dialog, "Include sub folders")
        screenshot("20-advanced-marking")
        close_dialog(app, "Advanced Marking")

        press(find_any(window, "Filter"))
        do_action(menu_item(app, "Configure..."), "Press", "press")
        dialog = find_any(app.root, "Filter shown groups", timeout=15)
        press(find(dialog, pyatspi.ROLE_PAGE_TAB, "Size"))
        press(find(dialog, pyatspi.ROLE_CHECK_BOX, "Use size"))
        find_any(dialog, "Minimum")
        screenshot("21-filter")
        close_dialog(app, "Filter shown groups")

        # Move the older files, then take one move back into a taken place.
        choose(app, window, "General", "Older")
        destination = tempfile.mkdtemp(prefix="brx-e2e-dest-")
        press(find_any(window, "Move To"))
        dialog = find_any(app.root, "Move To", timeout=15)
        edit = find(dialog, pyatspi.ROLE_TEXT, "Destination folder")
        edit.queryEditableText().setTextContents(destination)
        screenshot("22-move-to")
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Ok"))
        wait_for(lambda: len(os.listdir(destination)) == len(deleted) or None, 30,
                 f"{len(deleted)} files in {destination}")
        for path in deleted:
            if os.path.exists(path):
                raise E2EError(f"{path} was not moved")
        undo = find_any(window, "Undo Move")
        wait_for(lambda: is_enabled(undo), 10, "'Undo Move' to be enabled")
        taken = sorted(deleted)[0]
        with open(taken, "wb") as f:
            f.write(b"a new file in the old place")
        press(undo)
        dialog = find_any(app.root, "Undo Move", timeout=15)
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Select all"))
        screenshot("23-undo-move")
        press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Undo"))
        errors = find_any(app.root, "Error", timeout=30)
        screenshot("24-error-list")
        press(find(errors, pyatspi.ROLE_PUSH_BUTTON, "Close"))
        for path in deleted - {taken}:
            if not os.path.exists(path):
                raise E2EError(f"{path} was not moved back")
        with open(taken, "rb") as f:
            if f.read() != b"a new file in the old place":
                raise E2EError(f"the undo replaced {taken}")
        if len(os.listdir(destination)) != 1:
            raise E2EError(f"{destination} holds {os.listdir(destination)}")
        wait_for(lambda: is_enabled(undo), 10, "'Undo Move' to stay enabled for the failed move")
        shutil.rmtree(destination, ignore_errors=True)
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)


if __name__ == "__main__":
    run([test_mark_older_and_delete, test_replace_with_hard_links, test_windows_of_the_result])
