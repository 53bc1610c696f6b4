#pragma once

class QTabBar;

namespace brx {

// Tab bars as screen readers and the accessibility bus see them: each tab is
// a page tab named by its caption, reported disabled while the tab is
// disabled and selected while it is the current one, and pressed to select
// it. Installed once, before the first window is shown.
void installAccessibleTabBars();

// Tells the accessibility bus that the tabs' enabled or current state may
// have changed (QTabBar has no signal for setTabEnabled).
void notifyTabStatesChanged(QTabBar *bar);

} // namespace brx
