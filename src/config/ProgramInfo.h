#pragma once

#include <QString>

namespace brx {

// Who the program is: the about box, the window caption and the reports use these.
inline constexpr char ProgramName[] = "Brennox Duplicate Finder";
inline constexpr char ProgramVersion[] = "3.7.3";
inline constexpr char ProgramLicence[] = "GPL-3.0-or-later";

// The about box's text as rich text: name, version, what the program does,
// the licence, and the Qt version it was built with and runs on.
QString AboutText(const QString &qtRuntimeVersion, const QString &qtBuildVersion);

} // namespace brx
