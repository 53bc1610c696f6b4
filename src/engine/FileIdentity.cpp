/*
 * Tells whether a path or an open descriptor still names the file a search recorded, by running
 * stat without following a final link and comparing type, device and inode, size and date in that
 * order. Paths longer than PATH_MAX are reached by opening their folders one piece at a time with
 * openat and making the last call relative to the folder reached; Fd closes each intermediate
 * folder descriptor when it is replaced or when the call returns.
 */
#include "engine/FileIdentity.h"

#include "config/DateTime.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brx {

namespace {

// A path handed to one system call stays below this many bytes.
constexpr qsizetype kPieceLimit = PATH_MAX - 1;

// Each recorded part left at its sentinel (no device and inode, size -1, date 0) is skipped; the
// date is compared after converting st_mtime to the same DOS form as the recorded one.
TFileCheck compare(const struct stat &st, const TFileIdentity &recorded)
{
    if (!S_ISREG(st.st_mode))
        return TFileCheck::NotRegular;
    if (recorded.knowsFile() && !recorded.sameFile(identityOf(st)))
        return TFileCheck::OtherFile;
    if (recorded.Size >= 0 && int64_t(st.st_size) != recorded.Size)
        return TFileCheck::Changed;
    if (recorded.FileDate != 0 && dosDateTimeFromUnix(int64_t(st.st_mtim.tv_sec)) != recorded.FileDate)
        return TFileCheck::Changed;
    return TFileCheck::Same;
}

class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Opens the folders of a long path piece by piece until what is left fits
// one system call. Returns the folder (or dirFd itself, not owned, as -2 in
// owned) and the rest of the path.
bool reachLastPiece(int dirFd, QByteArrayView path, Fd &owned, int &at, QByteArrayView &rest)
{
    at = dirFd;
    rest = path;
    // Example with a 4096-byte PATH_MAX: from a 6000-byte path, the folder up to the last '/'
    // within the first 4095 bytes is opened and the rest after that slash is kept; a first 4095
    // bytes without any '/' fail with ENAMETOOLONG. A leading '/' (slash 0) opens the root, so
    // absolute paths work.
    while (rest.size() > kPieceLimit) {
        const qsizetype slash = rest.first(kPieceLimit).lastIndexOf('/');
        if (slash < 0) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string piece(rest.data(), size_t(slash == 0 ? 1 : slash));
        const int next = openat(at, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0)
            return false;
        // Only the latest folder stays open: reset closes the one before it.
        owned.reset(next);
        at = next;
        rest = rest.sliced(slash + 1);
    }
    return true;
}

} // namespace

long RaiseFileDescriptorLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        // When raising fails, the old soft limit is reported.
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            limit.rlim_cur = before;
    }
    return limit.rlim_cur == RLIM_INFINITY ? -1 : long(limit.rlim_cur);
}

TFileIdentity identityOf(const struct stat &st)
{
    TFileIdentity id;
    id.Device = uint64_t(st.st_dev);
    id.Inode = uint64_t(st.st_ino);
    id.Size = int64_t(st.st_size);
    id.FileDate = dosDateTimeFromUnix(int64_t(st.st_mtim.tv_sec));
    return id;
}

int openAnyLength(int dirFd, QByteArrayView path, int flags)
{
    Fd owned;
    int at = dirFd;
    QByteArrayView rest;
    if (!reachLastPiece(dirFd, path, owned, at, rest))
        return -1;
    const std::string last(rest.data(), size_t(rest.size()));
    return openat(at, last.c_str(), flags);
}

int lstatAnyLength(QByteArrayView path, struct stat &st)
{
    Fd owned;
    int at = AT_FDCWD;
    QByteArrayView rest;
    if (!reachLastPiece(AT_FDCWD, path, owned, at, rest))
        return -1;
    const std::string last(rest.data(), size_t(rest.size()));
    return fstatat(at, last.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

TFileCheck CheckFileIdentity(QByteArrayView path, const TFileIdentity &recorded)
{
    struct stat st;
    // An empty path, or any stat failure including an unreachable folder, counts as Missing.
    if (path.isEmpty() || lstatAnyLength(path, st) != 0)
        return TFileCheck::Missing;
    return compare(st, recorded);
}

TFileCheck CheckOpenFile(int fd, const TFileIdentity &recorded)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return TFileCheck::Missing;
    return compare(st, recorded);
}

bool SamePhysicalFile(QByteArrayView a, QByteArrayView b)
{
    struct stat sa;
    struct stat sb;
    if (a.isEmpty() || b.isEmpty() || lstatAnyLength(a, sa) != 0 || lstatAnyLength(b, sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace brx
