/*
 * Takes an exclusive per-user flock on a lock file, held through an open descriptor until Release
 * or destruction. The path defaults to a file in XDG_RUNTIME_DIR when that names an absolute
 * folder the user owns. Otherwise it is a file in a per-user folder under /tmp, which take makes
 * with mode 700 and checks before opening the file.
 */
#include "results/ActionLock.h"

#include "config/PathText.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brx {

namespace {

// A folder that is the user's alone: made when missing, refused when it is
// a link or anyone else's.
bool ownFolder(const QByteArray &folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    // lstat is used rather than stat, so a link with the folder's name is refused, as is a folder
    // that group or others can reach.
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

QString reasonText(const QString &path, int error)
{
    return QStringLiteral("Cannot use the lock file %1: %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

TActionLock::~TActionLock()
{
    Release();
}

QString TActionLock::DefaultPath()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid())
        return PathToText(runtime) + QStringLiteral("/duplicate-finder-actions.lock");
    return QStringLiteral("/tmp/duplicate-finder-%1/actions.lock").arg(::getuid());
}

bool TActionLock::take(bool wait, QString *errorText, const QString &path)
{
    // Holding the lock already counts as success; the flock is not taken twice.
    if (m_fd >= 0)
        return true;
    const QByteArray file = TextToPath(path);
    const QByteArray folder = file.left(file.lastIndexOf('/'));
    // The fallback folder under /tmp is made here and must be the user's alone.
    if (folder == QByteArray("/tmp/duplicate-finder-") + QByteArray::number(::getuid())
        && !ownFolder(folder)) {
        if (errorText)
            *errorText = reasonText(path, EACCES);
        return false;
    }
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errorText)
            *errorText = reasonText(path, errno);
        return false;
    }
    // With LOCK_NB, a lock held elsewhere fails at once with EWOULDBLOCK, which is reported as the
    // busy text. Without it, the call blocks until the holder releases the lock or a signal breaks
    // the wait.
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        const int error = errno;
        ::close(fd);
        if (errorText)
            *errorText = error == EWOULDBLOCK ? QLatin1String(ActionBusyText) : reasonText(path, error);
        return false;
    }
    m_fd = fd;
    return true;
}

bool TActionLock::TryAcquire(QString *errorText, const QString &path)
{
    return take(false, errorText, path);
}

bool TActionLock::Acquire(QString *errorText, const QString &path)
{
    return take(true, errorText, path);
}

void TActionLock::Release()
{
    // Closing the descriptor drops the flock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace brx
