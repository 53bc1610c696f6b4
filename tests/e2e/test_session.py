"""Keeping a session: search a small tree, mark files, "Save session...",
"New session", "Open session...", and the same rows come back with the same
marks and the caption names the file. And the file manager's way in: the
launcher that Dolphin and Nautilus call hands a folder with an awkward name to
the program, which searches it."""
import os
import shutil
import tempfile

import pyatspi

from driver import (App, E2EError, find, find_in, is_checked, log, press, run, screenshot,
                    table_rows, wait_for)
from test_review import do_action, find_any, make_tree, menu_item, start
from test_search import dismiss_guide, result_list

TITLE = "Brennox Duplicate Finder 3.7.3"


def rows_with_marks(table):
    """(folder + name, marked) for every row, in list order."""
    rows = table_rows(table)
    t = table.queryTable()
    marks = []
    for r in range(t.nRows):
        cell = t.getAccessibleAt(r, 0)
        marks.append(bool(cell) and is_checked(cell))
    return [(row["Folder"] + row["Name"], mark) for row, mark in zip(rows, marks)]


def file_menu(app, window, entry):
    """Runs an entry of the main window's File menu."""
    menu = find(window, pyatspi.ROLE_MENU_ITEM, "File")
    # The menu bar keeps "File" active after an entry ran, so the first
    # ShowMenu may only close it again.
    for _ in range(3):
        do_action(menu, "ShowMenu", "Show Menu", "showMenu", "Press", "press")
        try:
            item = wait_for(lambda: find_in(app.root, pyatspi.ROLE_MENU_ITEM, entry), 2, f"'{entry}'")
            break
        except E2EError:
            continue
    else:
        raise E2EError(f"the File menu never showed '{entry}'")
    do_action(item, "Press", "press", "Toggle")


def file_dialog(app, title, path, button):
    """Types path into the file dialog titled title and presses button."""
    dialog = find(app.root, pyatspi.ROLE_DIALOG, title, timeout=15)
    edit = find(dialog, pyatspi.ROLE_TEXT, "File name:")
    edit.queryEditableText().setTextContents(path)
    screenshot(f"40-{title.lower().replace(' ', '-')}-dialog")
    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, button))
    wait_for(lambda: find_in(app.root, pyatspi.ROLE_DIALOG, title) is None, 10, f"'{title}' to close")


def test_save_new_open():
    tree, kept, deleted = make_tree()
    app = start(tree)
    saved_at = tempfile.mkdtemp(prefix="brx-e2e-sessions-")
    try:
        window = app.main_window()
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))
        dismiss_guide(app, timeout=30)
        table = result_list(window)
        rows = wait_for(lambda: table_rows(table), 20, "rows in the result list")
        if len(rows) != len(kept) + len(deleted):
            raise E2EError(f"{len(rows)} rows after the search")

        # Mark the older files of each group.
        press(find_any(window, "Mark"))
        do_action(menu_item(app, "General"), "ShowMenu", "Show Menu", "showMenu")
        do_action(menu_item(app, "Older"), "Press", "press", "Toggle")
        before = wait_for(lambda: (lambda r: r if sum(m for _, m in r) == len(deleted) else None)(
            rows_with_marks(table)), 10, f"{len(deleted)} marked rows")
        marked = {path for path, mark in before if mark}
        if marked != deleted:
            raise E2EError(f"marked {sorted(marked)}, expected {sorted(deleted)}")

        log("Save session...")
        path = os.path.join(saved_at, "my session")
        file_menu(app, window, "Save session...")
        file_dialog(app, "Save session", path, "Save")
        expected_file = path + ".brx"
        wait_for(lambda: os.path.isfile(expected_file), 10, f"{expected_file} to be written")
        wait_for(lambda: window.name == f"{TITLE} <{expected_file}>", 10,
                 f"the caption to name the session (it is '{window.name}')")
        screenshot("41-saved-session")

        log("New session")
        file_menu(app, window, "New session")
        wait_for(lambda: window.name == f"{TITLE} <Unsaved Session>", 10, "the unnamed caption")
        if find_in(app.root, None, "Save session changes ?") is not None:
            raise E2EError("a saved session was asked about")
        search = find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH")

        log("Open session...")
        file_menu(app, window, "Open session...")
        file_dialog(app, "Open session", expected_file, "Open")
        wait_for(lambda: window.name == f"{TITLE} <{expected_file}>", 15,
                 f"the caption to name the opened session (it is '{window.name}')")
        table = result_list(window)
        after = wait_for(lambda: (lambda r: r if len(r) == len(before) else None)(rows_with_marks(table)), 20,
                         "the rows of the opened session")
        if after != before:
            raise E2EError(f"rows after opening {after}, before {before}")
        if find_in(app.root, None, "Invalid file format") is not None:
            raise E2EError("the session did not open")
        step2 = find(window, pyatspi.ROLE_PAGE_TAB, "Step 2 : Process")
        if not step2.getState().contains(pyatspi.STATE_SELECTED):
            raise E2EError("the opened session is not shown on 'Step 2 : Process'")
        screenshot("42-opened-session")
        log(f"{len(after)} rows, {len(marked)} marked, as saved")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)
        shutil.rmtree(saved_at, ignore_errors=True)


def test_file_manager_launcher():
    """As Dolphin runs it: duplicate-finder-shell --mode 0 -- FOLDER."""
    parent = tempfile.mkdtemp(prefix="brx-e2e-launch-")
    tree = os.path.join(parent, "it's a \"folder\" $(touch injected)")
    os.makedirs(os.path.join(tree, "x"))
    for name in ("x/one.txt", "two.txt"):
        with open(os.path.join(tree, name), "wb") as f:
            f.write(b"the same bytes")
    program = os.environ["BRX_DESKTOP"]
    os.environ["BRX_DESKTOP"] = os.path.join(os.path.dirname(program), "duplicate-finder-shell")
    try:
        # The launcher starts the program in its own place (exec), so the
        # program keeps the launcher's process.
        app = App(["--mode", "0", "--", tree])
    finally:
        os.environ["BRX_DESKTOP"] = program
    try:
        window = app.main_window()
        with open(os.path.join(app.data_folder, "shellOpen.bxo"), encoding="utf-8") as f:
            written = f.read()
        if written != f"0\n{tree}\n":
            raise E2EError(f"the hand-over file holds {written!r}")
        screenshot("43-started-from-the-file-manager")
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))
        dismiss_guide(app, timeout=30)
        table = result_list(window)
        rows = wait_for(lambda: table_rows(table), 20, "rows in the result list")
        found = {row["Folder"] + row["Name"] for row in rows}
        expected = {os.path.join(tree, "x/one.txt"), os.path.join(tree, "two.txt")}
        if found != expected:
            raise E2EError(f"rows {sorted(found)}, expected {sorted(expected)}")
        if os.path.exists(os.path.join(parent, "injected")) or os.path.exists("injected"):
            raise E2EError("a folder name was run as a command")
        log(f"searched {tree!r}")
    finally:
        app.cleanup()
        shutil.rmtree(parent, ignore_errors=True)


if __name__ == "__main__":
    run([test_save_new_open, test_file_manager_launcher])
