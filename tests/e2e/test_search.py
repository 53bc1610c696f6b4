"""A person's first search: the window caption, a true-duplicate search of a
small tree handed over by the file manager ("-shell"), and Abort of a search
of a large tree."""
import os
import random
import shutil
import tempfile

import pyatspi

from driver import (App, E2EError, find, find_in, is_enabled, is_showing, log, press, run,
                    screenshot, table_rows, wait_for)

CAPTION = "Brennox Duplicate Finder 3.7.3 <Unsaved Session>"


def make_tree():
    """Three groups of identical files among files that only look alike."""
    root = tempfile.mkdtemp(prefix="brx-e2e-tree-")
    rnd = random.Random(3)
    blob = bytes(rnd.getrandbits(8) for _ in range(5000))
    text = b"the same words, again and again\n" * 40
    files = {
        "a/report.txt": text,
        "b/report copy.txt": text,
        "c/deep/er/report.txt": text,
        "a/photo.raw": blob,
        "c/photo-backup.raw": blob,
        "b/one.dat": b"x" * 999 + b"1",
        "b/two.dat": b"x" * 999 + b"1",
        "c/three.dat": b"x" * 999 + b"1",
        "a/alone.dat": b"x" * 999 + b"2",  # same size as the .dat group, other content
        "b/unique.txt": b"nothing like it",
        "c/empty.txt": b"",
    }
    for relative, content in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    expected = {
        frozenset(os.path.join(root, p) for p in ("a/report.txt", "b/report copy.txt", "c/deep/er/report.txt")),
        frozenset(os.path.join(root, p) for p in ("a/photo.raw", "c/photo-backup.raw")),
        frozenset(os.path.join(root, p) for p in ("b/one.dat", "b/two.dat", "c/three.dat")),
    }
    return root, expected


def start_with_hand_over(mode, folders, settings=None):
    home = tempfile.mkdtemp(prefix="brx-e2e-home-")
    data = os.path.join(home, ".local/share/Brennox/DF")
    os.makedirs(data)
    with open(os.path.join(data, "shellOpen.bxo"), "w", encoding="utf-8") as f:
        f.write("\n".join([str(mode), *folders]) + "\n")
    return App(["-shell"], home=home, settings=settings)


def dismiss_guide(app, timeout=5):
    """The guide after a search: tick that it was read, then Continue."""
    try:
        guide = find(app.root, pyatspi.ROLE_DIALOG, "Guide", timeout)
    except E2EError:
        return
    box = find(guide, pyatspi.ROLE_CHECK_BOX, "I have read the guide and I will responsible for my further actions")
    press(box)
    cont = find(guide, pyatspi.ROLE_PUSH_BUTTON, "Continue")
    wait_for(lambda: is_enabled(cont), 5, "Continue to be enabled")
    press(cont)
    wait_for(lambda: find_in(app.root, pyatspi.ROLE_DIALOG, "Guide") is None, 10, "the guide to close")


def result_list(window, timeout=60):
    return wait_for(lambda: find_in(window, None, "Result list"), timeout, "the result list")


def groups_of(rows):
    groups = {}
    for row in rows:
        groups.setdefault(row["Group ID"], set()).add(row["Folder"] + row["Name"])
    return {frozenset(paths) for paths in groups.values()}


def test_caption_after_start():
    app = App()
    try:
        window = app.main_window()
        wait_for(lambda: window.name == CAPTION, 10, f"the caption {CAPTION!r} (is {window.name!r})")
        find(window, pyatspi.ROLE_PAGE_TAB, "Step 1 : Search")
        process = find(window, pyatspi.ROLE_PAGE_TAB, "Step 2 : Process")
        if is_enabled(process):
            raise E2EError("'Step 2 : Process' is enabled before any search")
        find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH")
        screenshot("01-search-page")
    finally:
        app.cleanup()


def test_true_duplicate_search_from_hand_over():
    tree, expected = make_tree()
    app = start_with_hand_over(0, [tree])
    try:
        window = app.main_window()
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))
        dismiss_guide(app, timeout=30)
        process = find(window, pyatspi.ROLE_PAGE_TAB, "Step 2 : Process", timeout=30)
        wait_for(lambda: process.getState().contains(pyatspi.STATE_SELECTED), 30, "'Step 2 : Process' to be active")
        table = result_list(window)
        rows = wait_for(lambda: table_rows(table), 10, "rows in the result list")
        screenshot("02-result-true-duplicates")
        found = groups_of(rows)
        if found != expected:
            raise E2EError(f"groups differ:\n found    {sorted(map(sorted, found))}\n expected {sorted(map(sorted, expected))}")
        if len(rows) != sum(len(g) for g in expected):
            raise E2EError(f"{len(rows)} rows, expected {sum(len(g) for g in expected)}")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)


def test_abort_during_a_search_of_a_large_tree():
    # Large identical sparse files keep the comparison busy long enough to abort it.
    tree = tempfile.mkdtemp(prefix="brx-e2e-big-")
    for i in range(4):
        with open(os.path.join(tree, f"big{i}.img"), "wb") as f:
            f.truncate(6 * 1024 ** 3)
    app = start_with_hand_over(0, [tree], settings={"isShowGuide": "0"})
    try:
        window = app.main_window()
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))
        abort = find(window, pyatspi.ROLE_PUSH_BUTTON, "Abort", timeout=30)
        screenshot("03-search-running")
        press(abort)
        # Back on the search page, the result page still disabled.
        search = find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH", timeout=30)
        wait_for(lambda: is_showing(search), 30, "the search page again")
        process = find_in(window, pyatspi.ROLE_PAGE_TAB, "Step 2 : Process")
        if process is not None and is_enabled(process):
            raise E2EError("'Step 2 : Process' is enabled after an aborted search")
    finally:
        app.cleanup()
        shutil.rmtree(tree, ignore_errors=True)


if __name__ == "__main__":
    run([test_caption_after_start, test_true_duplicate_search_from_hand_over,
         test_abort_during_a_search_of_a_large_tree])
