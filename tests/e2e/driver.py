"""Drives the desktop program as a person would, through the accessibility bus.

The program runs under Xvfb and a private D-Bus session (see run.sh) with its
own HOME, so it starts with fresh settings and never touches the user's files.
Controls are found by role and name, pressed through their actions, and table
cells are read through the table interface.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi


class E2EError(AssertionError):
    pass


def log(*args):
    print(*args, file=sys.stderr, flush=True)


class App:
    """One run of the desktop program with its own HOME."""

    def __init__(self, args=(), home=None, settings=None):
        self.binary = os.environ["BRX_DESKTOP"]
        self.home = home or tempfile.mkdtemp(prefix="brx-e2e-home-")
        self.data_folder = os.path.join(self.home, ".local/share/Brennox/DF")
        os.makedirs(self.data_folder, exist_ok=True)
        if settings is not None:
            self.write_settings(settings)
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.home,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        # A program that cannot reach the display at once (the X server still
        # starting) is started again, a few times.
        for attempt in range(3):
            self.proc = subprocess.Popen([self.binary, *args], env=env)
            try:
                self.root = self._wait_for_application()
                return
            except E2EError:
                if self.proc.poll() is None or attempt == 2:
                    raise
                time.sleep(1)

    def write_settings(self, lines):
        """Settings written before the start, as a person's earlier run would."""
        with open(os.path.join(self.data_folder, "pair2Gon 1.0.ini"), "w", encoding="utf-8") as f:
            f.write("[Preferences]\n")
            for key, value in lines.items():
                f.write(f"{key}={value}\n")

    def _wait_for_application(self, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise E2EError(f"the program ended early with status {self.proc.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == self.proc.pid and app.childCount > 0:
                        return app
                except Exception:
                    continue
            time.sleep(0.3)
        raise E2EError("the program never appeared on the accessibility bus")

    def main_window(self, timeout=15):
        return wait_for(lambda: find_in(self.root, pyatspi.ROLE_FRAME, None, depth=1), timeout,
                        "the main window")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def cleanup(self):
        self.close()
        shutil.rmtree(self.home, ignore_errors=True)


# Roles whose children are rows and cells: not searched unless asked for.
_ITEM_CONTAINERS = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST}


def _name(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def _role(acc):
    try:
        return acc.getRole()
    except Exception:
        return None


def find_all_in(root, role=None, name=None, depth=40, showing_only=True):
    """Every descendant with the role and name (None matches any), breadth first."""
    found = []
    queue = [(root, 0)]
    while queue:
        acc, level = queue.pop(0)
        try:
            count = acc.childCount
        except Exception:
            continue
        for i in range(count):
            try:
                child = acc.getChildAtIndex(i)
            except Exception:
                continue
            if child is None:
                continue
            r = _role(child)
            if showing_only:
                try:
                    if not child.getState().contains(pyatspi.STATE_SHOWING):
                        continue
                except Exception:
                    continue
            if (role is None or r == role) and (name is None or _name(child) == name):
                found.append(child)
            if level + 1 < depth and r not in _ITEM_CONTAINERS:
                queue.append((child, level + 1))
    return found


def find_in(root, role=None, name=None, depth=40, showing_only=True):
    found = find_all_in(root, role, name, depth, showing_only)
    return found[0] if found else None


def wait_for(probe, timeout, what):
    deadline = time.time() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.time() >= deadline:
            raise E2EError(f"timed out waiting for {what}")
        time.sleep(0.2)


def find(root, role, name, timeout=10):
    return wait_for(lambda: find_in(root, role, name), timeout, f"{pyatspi.Role(role)!s} '{name}'")


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "toggle", "Toggle", "SetFocus"):
            action.doAction(i)
            return
    if action.nActions > 0:
        action.doAction(0)
        return
    raise E2EError(f"'{_name(acc)}' has no action")


def is_checked(acc):
    return acc.getState().contains(pyatspi.STATE_CHECKED)


def is_enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def is_showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def table_rows(table):
    """The cells of a table or tree view as a list of dicts keyed by column caption."""
    t = table.queryTable()
    headers = []
    for c in range(t.nColumns):
        header = None
        try:
            cell = t.getColumnHeader(c)
            header = _name(cell) if cell else None
        except Exception:
            header = None
        if not header:
            header = t.getColumnDescription(c)
        headers.append(header)
    rows = []
    for r in range(t.nRows):
        row = {}
        for c in range(t.nColumns):
            cell = t.getAccessibleAt(r, c)
            row[headers[c]] = _name(cell) if cell else ""
        rows.append(row)
    return rows


def screenshot(name):
    """A picture of the whole screen when BRX_E2E_SHOTS names a folder."""
    folder = os.environ.get("BRX_E2E_SHOTS")
    if not folder or not shutil.which("import"):
        return
    os.makedirs(folder, exist_ok=True)
    time.sleep(1)  # let windows that were covered repaint
    subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def run(tests):
    """Runs each test function; exit status 1 when any failed."""
    failed = 0
    for test in tests:
        log(f"--- {test.__name__}")
        try:
            test()
            log(f"PASS {test.__name__}")
        except Exception as error:  # a failing step or a broken bus: report and go on
            failed += 1
            log(f"FAIL {test.__name__}: {error!r}")
    sys.exit(1 if failed else 0)
