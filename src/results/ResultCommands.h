#pragma once

#include <QFile>
#include <QString>

class QFileInfo;
class QLocale;

namespace brx {

// What the result window's commands depend on.
struct TResultWindowState
{
    bool hasRows = false; // the list holds a row
    bool hasMarked = false; // a visible row is marked
    bool hasFocus = false; // a row has the focus
    bool busy = false; // a marking pass or a file action is running
    bool hasMovedFiles = false; // the session log holds moves that can be undone
    bool sameContentGroups = false; // the groups hold equal files (a true-duplicate search)
};

// Which of the result window's commands can run.
struct TResultCommandsEnabled
{
    // "Mark", "Find...", "Find next", "Filter" and "List View".
    bool listCommands = false;
    // "Delete", "Remove" and "Move To".
    bool markedCommands = false;
    // The row menu: open, open folder, mark / unmark, same folder, copy the
    // names and the properties.
    bool rowCommands = false;
    // "Undo Move".
    bool undo = false;
    // "Replace with link": marked files whose groups hold equal bytes.
    bool link = false;
    // The mark counter shows while the list holds a row, during a pass too.
    bool markCounterShown = false;
};

// Nothing runs while a pass runs; otherwise each command needs what it works on.
TResultCommandsEnabled ResultCommandsEnabled(const TResultWindowState &state);

// "rwxr-x---": the owner's, the group's and the others' permissions.
QString PermissionsText(QFile::Permissions permissions);

// The properties of a file as the file system tells them, for when no file
// manager shows them: path, size, dates, owner, group and permissions, one
// "Name : value" line each.
QString FilePropertiesText(const QString &path, const QFileInfo &info, const QLocale &locale);

// path + CR + "could not be found".
QString NotFoundText(const QString &path);

} // namespace brx
