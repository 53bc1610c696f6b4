/*
 * Reaches the file a result row names without trusting its path text. The path is matched to the
 * deepest searched folder and opened one folder at a time with links refused, and the last folder
 * stays open so later actions work on that folder and name. TActionScope is built first, holding
 * the roots and the protected folders by device and inode, and ReachFile consults it at each step.
 * The identity and content helpers then compare what stands at the name with what the row
 * recorded.
 */
#include "results/HeldPath.h"

#include "config/DateTime.h"
#include "config/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brx {

namespace {

// O_PATH handles only hold a folder for the *at calls; with O_NOFOLLOW and O_DIRECTORY, a link or
// a non-folder at the name is not entered.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// An absolute path without a trailing "/" (but "/"), or empty.
QByteArray rootPath(const QString &folder)
{
    // Trailing slashes are dropped, so "/data//" becomes "/data" while "///" stays "/"; a relative
    // path gives empty.
    QByteArray path = TextToPath(folder);
    if (!path.startsWith('/'))
        return {};
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool isInside(QByteArrayView path, QByteArrayView root)
{
    if (root == "/")
        return path.size() > 1 && path.startsWith('/');
    // Strictly inside: "/data/x" lies in "/data", but "/data" itself and "/database" do not.
    return path.size() > root.size() + 1 && path.startsWith(root) && path.at(root.size()) == '/';
}

// The parts of a relative path; false for an empty, "." or ".." part.
bool splitParts(QByteArrayView rest, std::vector<QByteArrayView> &parts)
{
    parts.clear();
    qsizetype start = 0;
    // Using <= lets a trailing "/" produce a final empty part, so "a/" and an empty rest are
    // refused.
    while (start <= rest.size()) {
        qsizetype end = rest.indexOf('/', start);
        if (end < 0)
            end = rest.size();
        const QByteArrayView part = rest.sliced(start, end - start);
        if (part.isEmpty() || part == "." || part == "..")
            return false;
        parts.push_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

} // namespace

TFolderKey FolderKeyOf(const struct stat &st)
{
    return { quint64(st.st_dev), quint64(st.st_ino) };
}

TRowIdentity IdentityOf(const struct stat &st)
{
    return { quint64(st.st_dev), quint64(st.st_ino), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim) };
}

TActionScope::TActionScope(const QStringList &searched, const QStringList &protectedFolders)
{
    // Protected folders are loaded first because each root's UnderProtected below is computed from
    // them; one that is not absolute, cannot be stat'ed or is not a folder is dropped.
    for (const QString &folder : protectedFolders) {
        const QByteArray path = rootPath(folder);
        struct stat st;
        if (!path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            m_protected.push_back(FolderKeyOf(st));
    }
    for (const QString &folder : searched) {
        TRoot root;
        root.Path = rootPath(folder);
        if (root.Path.isEmpty())
            continue;
        root.UnderProtected = isProtectedPath(root.Path);
        m_roots.push_back(std::move(root));
    }
}

bool TActionScope::isProtected(const struct stat &folder) const
{
    const TFolderKey key = FolderKeyOf(folder);
    for (const TFolderKey &p : m_protected)
        if (p == key)
            return true;
    return false;
}

bool TActionScope::isProtectedPath(QByteArrayView folder) const
{
    if (m_protected.empty())
        return false;
    // The folder as it resolves now, and every folder above that.
    char *resolved = ::realpath(folder.toByteArray().constData(), nullptr);
    if (!resolved)
        return false;
    QByteArray path(resolved);
    std::free(resolved);
    for (;;) {
        struct stat st;
        if (::stat(path.isEmpty() ? "/" : path.constData(), &st) == 0 && isProtected(st))
            return true;
        if (path.isEmpty() || path == "/")
            return false;
        // Walks up one level: "/a/b" becomes "/a", then an empty string, which is stat'ed as "/"
        // before the loop ends.
        path.truncate(path.lastIndexOf('/'));
    }
}

const TActionScope::TRoot *TActionScope::rootOf(QByteArrayView path) const
{
    const TRoot *best = nullptr;
    for (const TRoot &root : m_roots)
        if (isInside(path, root.Path) && (!best || root.Path.size() > best->Path.size()))
            best = &root;
    return best;
}

QString CheckRowPath(const QString &path, const QStringList &searchedFolders)
{
    const QByteArray bytes = TextToPath(path);
    if (!bytes.startsWith('/'))
        return QStringLiteral("not an absolute path");
    std::vector<QByteArrayView> parts;
    if (!splitParts(QByteArrayView(bytes).sliced(1), parts))
        return QStringLiteral("not a plain path (it has an empty, \".\" or \"..\" part)");
    for (const QString &folder : searchedFolders) {
        const QByteArray root = rootPath(folder);
        if (!root.isEmpty() && isInside(bytes, root))
            return {};
    }
    return QStringLiteral("not inside a searched folder");
}

bool THeldFile::Restat()
{
    Exists = false;
    if (!Folder.isValid())
        return false;
    // The name is looked at relative to the held folder, not through the path, so renames of
    // folders above do not change what is examined.
    if (::fstatat(Folder.get(), Name.constData(), &Status, AT_SYMLINK_NOFOLLOW) != 0) {
        Error = errno;
        return false;
    }
    Exists = true;
    return true;
}

TReach ReachFile(const TActionScope &scope, QByteArrayView path, THeldFile &out)
{
    out = THeldFile();
    out.Path = path.toByteArray();
    const TActionScope::TRoot *root = scope.rootOf(path);
    std::vector<QByteArrayView> parts;
    // Skips the root and its separator; root "/" has no separator to skip. For "/s/a/b.txt" under
    // "/s" the parts are "a" and "b.txt".
    if (!root || !splitParts(path.sliced(root->Path.size() + (root->Path == "/" ? 0 : 1)), parts))
        return TReach::Outside;
    // The searched folder itself is taken as the user named it.
    TFd folder(::open(root->Path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid()) {
        out.Error = errno;
        return errno == ENOENT ? TReach::FolderMissing : TReach::Error;
    }
    bool protectedWay = root->UnderProtected;
    struct stat st;
    for (size_t i = 0;; ++i) {
        if (::fstat(folder.get(), &st) != 0) {
            out.Error = errno;
            return TReach::Error;
        }
        // Every folder on the way, the root included, is checked by key, so a protected folder
        // reached by another spelling still marks the file.
        protectedWay = protectedWay || scope.isProtected(st);
        // The last part is the file name and is not opened as a folder.
        if (i + 1 == parts.size())
            break;
        const QByteArray name = parts[i].toByteArray();
        TFd next(::openat(folder.get(), name.constData(), FolderFlags));
        if (!next.isValid()) {
            out.Error = errno;
            if (errno == ENOENT)
                return TReach::FolderMissing;
            if (errno == ELOOP || errno == ENOTDIR)
                return TReach::LinkInWay;
            return TReach::Error;
        }
        folder = std::move(next);
    }
    out.Folder = std::move(folder);
    out.Name = parts.back().toByteArray();
    out.Protected = protectedWay;
    // A missing name is still Reached, with Exists false; only other failures are errors.
    if (!out.Restat() && out.Error != ENOENT)
        return TReach::Error;
    out.Error = 0;
    return TReach::Reached;
}

bool TimesChanged(const struct stat &now, quint32 recordedDate, const TRowIdentity &recorded)
{
    if (recorded.isKnown())
        return nanoseconds(now.st_mtim) != recorded.ModifyNs || nanoseconds(now.st_ctim) != recorded.ChangeNs;
    return dosDateTimeFromUnix(int64_t(now.st_mtim.tv_sec)) != recordedDate;
}

TIdentityCheck CheckIdentity(
    const struct stat &now, qint64 recordedSize, quint32 recordedDate, const TRowIdentity &recorded)
{
    // Device and inode are compared first, so a different file of equal size and date is reported
    // as OtherFile.
    if (recorded.isKnown()) {
        if (quint64(now.st_dev) != recorded.Device || quint64(now.st_ino) != recorded.Inode)
            return TIdentityCheck::OtherFile;
    }
    if (qint64(now.st_size) != recordedSize)
        return TIdentityCheck::SizeChanged;
    if (TimesChanged(now, recordedDate, recorded))
        return TIdentityCheck::Modified;
    // Without a recorded identity, a match on size and DOS date is only Unknown, never Same.
    return recorded.isKnown() ? TIdentityCheck::Same : TIdentityCheck::Unknown;
}

bool SameContent(int a, int b)
{
    constexpr size_t Chunk = 1 << 16;
    std::vector<char> left(Chunk), right(Chunk);
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(a, left.data(), Chunk, offset);
        if (n < 0)
            return false;
        ssize_t got = 0;
        // Reads exactly as many bytes from b as a gave, at the same offset; b ending early or
        // failing means the content differs.
        while (got < n) {
            const ssize_t m = ::pread(b, right.data() + got, size_t(n - got), offset + got);
            if (m <= 0)
                return false;
            got += m;
        }
        // When a is at its end, b must be too; otherwise b is longer.
        if (n == 0) {
            char extra;
            return ::pread(b, &extra, 1, offset) == 0;
        }
        if (std::memcmp(left.data(), right.data(), size_t(n)) != 0)
            return false;
        offset += n;
    }
}

QString ErrorReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace brx
