/*
 * Decides where a save may write. SaveTargetOf examines the path itself with lstat and accepts a
 * missing path or a regular file. It follows a symbolic link only when the link ends at a regular
 * file. CanSaveTo builds on that result and also checks the folder that would receive the file.
 */
#include "config/SaveTarget.h"

#include "config/PathText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace brx {

namespace {

QString notRegular(const QString &path)
{
    return path + QStringLiteral(": not a regular file");
}

} // namespace

QString SaveTargetOf(const QString &path, QString *reason)
{
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return QString();
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("no file name"));
    const QByteArray encoded = TextToPath(path);
    struct stat st;
    // lstat, not stat, so a link is seen as a link rather than as what it leads to.
    if (lstat(encoded.constData(), &st) != 0)
        return errno == ENOENT
            ? path
            : refuse(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISREG(st.st_mode))
        return path;
    if (!S_ISLNK(st.st_mode))
        return refuse(notRegular(path));
    // A link: its target is replaced only when that is a regular file.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(encoded.constData(), nullptr), &std::free);
    if (!resolved)
        return refuse(path + QStringLiteral(": a link to nothing"));
    if (stat(resolved.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(path + QStringLiteral(": a link to something that is not a regular file"));
    // The resolved absolute path is returned, so the save replaces the link's final target and the
    // link itself stays.
    return QFile::decodeName(resolved.get());
}

bool CanSaveTo(const QString &path, QString *reason)
{
    const QString target = SaveTargetOf(path, reason);
    if (target.isEmpty())
        return false;
    // For a new file or a regular file this is the folder named in path; for a link, the folder
    // that holds its target.
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray encoded = TextToPath(folder);
    struct stat st;
    if (stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (reason)
            *reason = folder + QStringLiteral(": no such folder");
        return false;
    }
    // The save writes a temporary file beside the target, then renames it.
    if (access(encoded.constData(), W_OK | X_OK) != 0) {
        if (reason)
            *reason = folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace brx
