/*
 * Finds, once per process, the per-user data folder (created when missing) and the folder of the
 * shipped data. An environment variable replaces either. Otherwise the program folder is the
 * executable's folder when it holds the shipped data, then the installed data folder, then the
 * executable's or the current folder. Each result passes through withTrailingSlash, so callers can
 * append file names directly.
 */
#include "config/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace brx {

namespace {

QString fromEnvironment(const char *name)
{
    // An unset variable and an empty one both count as not set, so the caller falls back to its
    // own search.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : withTrailingSlash(value);
}

// A folder holds the shipped data when the general file-type menu is there.
bool holdsShippedData(const QString &folder)
{
    return QFileInfo(folder + QStringLiteral("extension.ext")).isFile();
}

QString findProgramFolder()
{
    QString fromEnv = fromEnvironment("BRX_PROGRAM_FOLDER");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Without an application object there is no executable folder, so chooseProgramFolder falls
    // back to the installed folder, or else the current folder.
    const QString besideExecutable = QCoreApplication::instance()
        ? withTrailingSlash(QCoreApplication::applicationDirPath())
        : QString();
#ifdef BRX_INSTALL_DATADIR
    const QString installed = QStringLiteral(BRX_INSTALL_DATADIR);
#else
    const QString installed;
#endif
    return chooseProgramFolder(besideExecutable, installed);
}

} // namespace

QString withTrailingSlash(const QString &path)
{
    QString result = path;
    // Trailing slashes are cut down to one: "/x//" becomes "/x" and then "/x/". "/" keeps its
    // slash, and an empty path becomes "/".
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString chooseProgramFolder(const QString &besideExecutable, const QString &installed)
{
    if (!besideExecutable.isEmpty() && holdsShippedData(withTrailingSlash(besideExecutable)))
        return withTrailingSlash(besideExecutable);
    if (!installed.isEmpty())
        return withTrailingSlash(installed);
    return withTrailingSlash(besideExecutable.isEmpty() ? QDir::currentPath() : besideExecutable);
}

QString dataFolderIn(const QString &base)
{
    return withTrailingSlash(base) + QStringLiteral("Brennox/DF/");
}

bool ensureFolder(const QString &folder)
{
    return QDir().mkpath(folder);
}

QString DataFolder()
{
    static const QString folder = [] {
        QString f = fromEnvironment("BRX_DATA_FOLDER");
        if (f.isEmpty())
            f = dataFolderIn(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        ensureFolder(f);
        return f;
    }();
    return folder;
}

QString ProgramFolder()
{
    static const QString folder = findProgramFolder();
    return folder;
}

} // namespace brx
