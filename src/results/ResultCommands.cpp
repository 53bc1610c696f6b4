/*
 * Works out which result-window commands can run from a snapshot of the window's state, and
 * formats a file's permissions and properties as text.
 */
#include "results/ResultCommands.h"

#include "results/FileSizeText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace brx {

TResultCommandsEnabled ResultCommandsEnabled(const TResultWindowState &state)
{
    TResultCommandsEnabled enabled;
    const bool idle = !state.busy;
    enabled.listCommands = idle && state.hasRows;
    enabled.markedCommands = idle && state.hasMarked;
    enabled.rowCommands = idle && state.hasFocus;
    enabled.undo = idle && state.hasMovedFiles;
    // Link also needs the marked-file commands, so it too is off while busy.
    enabled.link = enabled.markedCommands && state.sameContentGroups;
    // Not gated on busy, unlike every other flag.
    enabled.markCounterShown = state.hasRows;
    return enabled;
}

QString PermissionsText(QFile::Permissions permissions)
{
    // Owner, group and others, three letters each: owner read and write with group read gives
    // "rw-r-----".
    const struct
    {
        QFile::Permission flag;
        char letter;
    } bits[] = { { QFile::ReadOwner, 'r' }, { QFile::WriteOwner, 'w' }, { QFile::ExeOwner, 'x' },
        { QFile::ReadGroup, 'r' }, { QFile::WriteGroup, 'w' }, { QFile::ExeGroup, 'x' },
        { QFile::ReadOther, 'r' }, { QFile::WriteOther, 'w' }, { QFile::ExeOther, 'x' } };
    QString text;
    for (const auto &bit : bits)
        text += permissions.testFlag(bit.flag) ? QLatin1Char(bit.letter) : QLatin1Char('-');
    return text;
}

QString FilePropertiesText(const QString &path, const QFileInfo &info, const QLocale &locale)
{
    // The many-argument arg fills %1 to %8 in one pass, so a "%2" inside the path is not replaced
    // in turn.
    return QStringLiteral("Path : %1\nSize : %2 (%3 bytes)\nModified : %4\nCreated : %5\nOwner : %6\n"
                          "Group : %7\nPermissions : %8")
        .arg(path, FormatFileSize(info.size(), locale), QString::number(info.size()),
            locale.toString(info.lastModified(), QLocale::ShortFormat),
            locale.toString(info.birthTime(), QLocale::ShortFormat), info.owner(), info.group(),
            PermissionsText(info.permissions()));
}

QString NotFoundText(const QString &path)
{
    return path + QLatin1Char('\n') + QStringLiteral("could not be found");
}

} // namespace brx
