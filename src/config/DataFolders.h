#pragma once

#include <QString>

namespace brx {

// The per-user data folder (settings, counters, menus, thumbnail caches),
// ending in "/": the generic data location followed by "Brennox/DF/".
// BRX_DATA_FOLDER, when set, replaces it. Read once; the folder is created
// with its parents when missing, and a failure to create it is not reported.
QString DataFolder();

// The folder of the shipped read-only data (menu files, help pages, sound),
// ending in "/": the executable's folder when it holds the shipped data (a
// build tree), otherwise the installed data folder. BRX_PROGRAM_FOLDER, when
// set, replaces it. Read once, after the application object exists.
QString ProgramFolder();

// The executable's folder when it holds the shipped data (the general
// file-type menu), otherwise the installed data folder.
QString chooseProgramFolder(const QString &besideExecutable, const QString &installed);

// The data folder below a given base folder, without creating it.
QString dataFolderIn(const QString &base);
// path with exactly one "/" at its end.
QString withTrailingSlash(const QString &path);
// Creates folder with its parents; true when it exists afterwards.
bool ensureFolder(const QString &folder);

} // namespace brx
