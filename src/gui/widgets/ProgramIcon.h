#pragma once

#include <QIcon>

namespace brx {

// The program's icon: "duplicate-finder" from the icon theme when installed,
// otherwise the copy built into the program (":/icons/duplicate-finder.svg").
// For the windows (QApplication::setWindowIcon) and the tray icon.
QIcon ProgramIcon();

} // namespace brx
