/*
 * Gives each test its own temporary folder and fills it with real files, folders, modification
 * times and very deep trees, with every path built from root() plus a relative part. file()
 * creates missing parent folders first, and the dated overload stamps the time only once the write
 * has opened the file. deepTree() works through open folder handles rather than full paths and
 * marks the tree as deep, which makes the destructor remove it with rm.
 */
#include "TempTree.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

TempTree::TempTree() = default;

TempTree::~TempTree()
{
    // Paths past the system's limit are beyond QDir: rm works relative to folders.
    if (m_deep)
        QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), m_dir.path() });
}

QString TempTree::root() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempTree::path(const QString &relative) const
{
    return root() + relative;
}

int TempTree::deepTree(int levels, int nameBytes, const QByteArray &content)
{
    m_deep = true;
    // If the root cannot be opened, dir is negative, the loop never runs and 0 is returned.
    int dir = open(QFile::encodeName(root()).constData(), O_RDONLY | O_DIRECTORY);
    int files = 0;
    for (int level = 0; level < levels && dir >= 0; ++level) {
        for (const char *name : { "a", "z" }) {
            const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A file counts only when all of content was written in one call.
            if (fd >= 0 && write(fd, content.constData(), size_t(content.size())) == content.size())
                ++files;
            if (fd >= 0)
                close(fd);
        }
        // The level number is padded with 'd' to nameBytes, so level 3 with nameBytes 5 gives
        // "3dddd"; longer numbers are not cut.
        const QByteArray sub = QByteArray::number(level).leftJustified(nameBytes, 'd');
        mkdirat(dir, sub.constData(), 0755);
        // The next folder is opened before the current handle is closed; a failed open leaves next
        // negative, which ends the loop.
        const int next = openat(dir, sub.constData(), O_RDONLY | O_DIRECTORY);
        close(dir);
        dir = next;
    }
    if (dir >= 0)
        close(dir);
    return files;
}

QString TempTree::folder(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    // A relative part that already ends in "/" is returned unchanged.
    return full.endsWith(QLatin1Char('/')) ? full : full + QLatin1Char('/');
}

QString TempTree::file(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    // The empty result is what the dated overload tests to skip setModified.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(content);
    return full;
}

QString TempTree::file(const QString &relative, const QByteArray &content, const QDateTime &modified)
{
    const QString full = file(relative, content);
    if (!full.isEmpty())
        setModified(full, modified);
    return full;
}

bool TempTree::setModified(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    // The file must be open for setFileTime; ReadWrite keeps its contents.
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(modified, QFileDevice::FileModificationTime);
}

bool TempTree::waitPastChangeTime(const QString &path)
{
    struct stat st;
    // lstat reads a symlink's own change time, not its target's.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The kernel stamps files from the coarse real-time clock.
    const auto clockPassed = [&st] {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // Seconds are compared first, and nanoseconds only within the same second, so the clock
        // must be strictly later.
        return now.tv_sec > st.st_ctim.tv_sec
            || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec);
    };
    const QDeadlineTimer deadline(2000);
    while (!clockPassed()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}
