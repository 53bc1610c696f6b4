import sys, os, time
import pyatspi
from driver import *
from test_review import make_tree, start, find_any, menu_item
from test_search import dismiss_guide, result_list
tree, kept, deleted = make_tree()
app = start(tree)
def dump(acc, depth=0, maxd=4):
    try:
        st = acc.getState()
        log("  " * depth, acc.getRoleName(), repr(acc.name), acc.childCount, "showing" if st.contains(pyatspi.STATE_SHOWING) else "")
    except Exception as e:
        log("  " * depth, "ERR", e); return
    if depth < maxd:
        for i in range(acc.childCount):
            dump(acc.getChildAtIndex(i), depth + 1, maxd)
try:
    window = app.main_window()
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "SEARCH"))
    dismiss_guide(app, timeout=30)
    table = result_list(window)
    wait_for(lambda: table_rows(table), 20, "rows")
    mark = find_any(window, "Mark")
    a = mark.queryAction()
    log("Mark:", mark.getRoleName(), [a.getName(i) for i in range(a.nActions)])
    log("press")
    press(mark)
    log("pressed")
    screenshot("dbg2")
    log("dump")
    dump(mark, 0, 3)
finally:
    app.cleanup()
