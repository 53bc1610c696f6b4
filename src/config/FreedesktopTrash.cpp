#include "config/FreedesktopTrash.h"

#include "config/PosixFile.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brx {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int WalkFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int MaxWalkSteps = 4096;
// Trash names: the file's own, then "stem.2.ext" ... "stem.20.ext", then random
// numbers, so trashing thousands of files of one name stays a few calls each.
constexpr int SequentialNames = 20;
constexpr int MaxNameTries = 1000;
constexpr qsizetype MaxExtension = 16;
constexpr char InfoSuffix[] = ".trashinfo";
constexpr qsizetype InfoSuffixSize = sizeof(InfoSuffix) - 1;

// A trash folder opened for one move: files/, info/ and the folders this call
// made, so that a failed move into a top folder's trash can remove them again.
struct TrashFolder
{
    TFd container; // $topdir/.Trash for the shared trash
    TFd root; // the trash folder itself
    TFd files;
    TFd info;
    QByteArray path; // absolute
    // (parent descriptor, name), outermost first; every parent is open while this lives.
    std::vector<std::pair<int, QByteArray>> made;

    void removeMade()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            ::unlinkat(it->first, it->second.constData(), AT_REMOVEDIR);
        made.clear();
    }
};

TTrashResult failure(int error)
{
    TTrashResult result;
    result.error = error;
    return result;
}

// The components of an absolute path, empty ones skipped; nothing when the path is
// relative or has "." or ".." (then components cannot be matched with folders).
std::optional<QList<QByteArray>> componentsOf(QByteArrayView path)
{
    if (!path.startsWith('/'))
        return std::nullopt;
    QList<QByteArray> parts;
    for (const QByteArray &part : path.toByteArray().split('/')) {
        if (part == "." || part == "..")
            return std::nullopt;
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

QByteArray absoluteOf(const QList<QByteArray> &parts)
{
    return '/' + parts.join('/');
}

bool isPlainName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// The folder of the home trash: $XDG_DATA_HOME when absolute, else $HOME/.local/share;
// nothing without an absolute HOME.
std::optional<QList<QByteArray>> dataFolder()
{
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.startsWith('/'))
        return componentsOf(data);
    const QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        return std::nullopt;
    return componentsOf(home + "/.local/share");
}

// How many leading components of the data folder exist (the rest is to be made)
// and the device they are on.
int locateDataFolder(const QList<QByteArray> &parts, qsizetype &existing, dev_t &device)
{
    for (qsizetype depth = parts.size(); depth >= 0; --depth) {
        struct stat st;
        if (::stat(absoluteOf(parts.first(depth)).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            existing = depth;
            device = st.st_dev;
            return 0;
        }
        if (errno != ENOENT)
            return errno;
    }
    return ENOENT;
}

// Opens the folder `name` below `parent` without following a link, making it with
// mode 0700 when it is missing (noted in made, when given).
int openOrMake(
    int parent, const QByteArray &name, TFd &out, std::vector<std::pair<int, QByteArray>> *made = nullptr)
{
    out.reset(::openat(parent, name.constData(), FolderFlags));
    if (out.isValid())
        return 0;
    if (errno != ENOENT)
        return errno;
    if (::mkdirat(parent, name.constData(), 0700) == 0) {
        if (made)
            made->emplace_back(parent, name);
    } else if (errno != EEXIST) {
        return errno;
    }
    out.reset(::openat(parent, name.constData(), FolderFlags));
    return out.isValid() ? 0 : errno;
}

int openContents(TrashFolder &trash)
{
    int error = openOrMake(trash.root.get(), "files", trash.files, &trash.made);
    if (!error)
        error = openOrMake(trash.root.get(), "info", trash.info, &trash.made);
    return error;
}

// $XDG_DATA_HOME/Trash, with whatever of it and of the data folder is missing made.
int openHomeTrash(const QList<QByteArray> &data, qsizetype existing, TrashFolder &trash)
{
    TFd folder(::open(absoluteOf(data.first(existing)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return errno;
    for (qsizetype i = existing; i < data.size(); ++i) {
        TFd next;
        if (const int error = openOrMake(folder.get(), data.at(i), next))
            return error;
        folder = std::move(next);
    }
    if (const int error = openOrMake(folder.get(), "Trash", trash.root))
        return error;
    trash.path = absoluteOf(data) + "/Trash";
    int error = openOrMake(trash.root.get(), "files", trash.files);
    if (!error)
        error = openOrMake(trash.root.get(), "info", trash.info);
    return error;
}

// $topdir/.Trash/$uid, when .Trash is a sticky folder and not a link, and $uid is ours.
int openSharedTrash(int top, const QByteArray &uid, TrashFolder &trash)
{
    trash.container.reset(::openat(top, ".Trash", FolderFlags));
    struct stat st;
    if (!trash.container.isValid() || ::fstat(trash.container.get(), &st) != 0)
        return errno;
    if (!(st.st_mode & S_ISVTX))
        return EXDEV;
    if (const int error = openOrMake(trash.container.get(), uid, trash.root, &trash.made))
        return error;
    if (::fstat(trash.root.get(), &st) != 0)
        return errno;
    if (st.st_uid != ::getuid())
        return EXDEV;
    return openContents(trash);
}

// $topdir/.Trash-$uid, when it is a folder (not a link) of this user with mode 0700.
int openOwnTrash(int top, const QByteArray &uid, TrashFolder &trash)
{
    const int error = openOrMake(top, ".Trash-" + uid, trash.root, &trash.made);
    if (error == ELOOP || error == ENOTDIR)
        return EXDEV; // a link or a file in its place
    if (error)
        return error;
    struct stat st;
    if (::fstat(trash.root.get(), &st) != 0)
        return errno;
    if (st.st_uid != ::getuid() || (st.st_mode & 07777) != 0700)
        return EXDEV;
    return openContents(trash);
}

int openTopTrash(int top, const QByteArray &topPath, TrashFolder &trash)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray base = topPath == "/" ? QByteArray() : topPath;
    if (openSharedTrash(top, uid, trash) == 0) {
        trash.path = base + "/.Trash/" + uid;
        return 0;
    }
    trash.removeMade();
    trash = TrashFolder();
    const int error = openOwnTrash(top, uid, trash);
    if (!error)
        trash.path = base + "/.Trash-" + uid;
    return error;
}

struct Place
{
    dev_t device = 0;
    quint64 inode = 0;
    quint64 mount = 0; // 0 where the kernel does not tell
};

int placeOf(int fd, Place &place)
{
    struct statx stx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &stx) != 0)
        return errno;
    place.device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    place.inode = stx.stx_ino;
    place.mount = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    return 0;
}

// The top folder of the mount parentFd is on, found by walking ".." while the device
// and mount stay the same and the folder changes; steps is how many levels up it is.
int findTopFolder(int parentFd, dev_t device, TFd &top, qsizetype &steps)
{
    TFd here(::openat(parentFd, ".", WalkFlags));
    Place at;
    if (!here.isValid())
        return errno;
    if (const int error = placeOf(here.get(), at))
        return error;
    if (at.device != device)
        return EXDEV; // the entry is a mount point of its own
    for (steps = 0; steps < MaxWalkSteps; ++steps) {
        TFd up(::openat(here.get(), "..", WalkFlags));
        Place above;
        if (!up.isValid())
            return errno;
        if (const int error = placeOf(up.get(), above))
            return error;
        if (above.device != at.device || above.mount != at.mount || above.inode == at.inode) {
            top = std::move(here);
            return 0;
        }
        here = std::move(up);
        at = above;
    }
    return ELOOP;
}

quint64 nameNumber(int attempt)
{
    if (attempt <= SequentialNames)
        return quint64(attempt);
    return SequentialNames + 1 + QRandomGenerator::global()->bounded(quint64(1) << 40);
}

// The name in files/ for try `number` (1: the file's own name): "stem.N.ext", short
// enough that NAME.trashinfo fits in one path component.
QByteArray trashNameFor(const QByteArray &name, quint64 number)
{
    const QByteArray suffix = number > 1 ? '.' + QByteArray::number(number) : QByteArray();
    qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || name.size() - dot > MaxExtension)
        dot = name.size();
    QByteArray stem = name.first(dot);
    const QByteArray extension = name.sliced(dot);
    const qsizetype room = NAME_MAX - InfoSuffixSize - suffix.size() - extension.size();
    if (stem.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(stem.at(cut)) & 0xC0) == 0x80)
            --cut; // keep UTF-8 characters whole
        stem.truncate(cut);
    }
    return stem + suffix + extension;
}

QByteArray infoText(const QByteArray &path, const QDateTime &now)
{
    const QDateTime when = (now.isValid() ? now : QDateTime::currentDateTime()).toLocalTime();
    return "[Trash Info]\nPath=" + TrashPathEncode(path)
        + "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() + '\n';
}

int writeAll(int fd, const QByteArray &data)
{
    return WriteAll(fd, data.constData(), size_t(data.size())) ? 0 : errno;
}

int renameNoReplace(int fromFd, const QByteArray &from, int toFd, const QByteArray &to)
{
    if (::renameat2(fromFd, from.constData(), toFd, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: the reserved .trashinfo keeps other
    // trash programs off the name, so a free name stays free.
    struct stat st;
    if (::fstatat(toFd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(fromFd, from.constData(), toFd, to.constData()) == 0 ? 0 : errno;
}

// Reserves a name with its .trashinfo, then renames the entry into files/.
TTrashResult moveInto(const TrashFolder &trash, int parentFd, const QByteArray &name, const QByteArray &info)
{
    for (int attempt = 1; attempt <= MaxNameTries; ++attempt) {
        const QByteArray trashName = trashNameFor(name, nameNumber(attempt));
        const QByteArray infoName = trashName + InfoSuffix;
        TFd infoFile(::openat(trash.info.get(), infoName.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFile.isValid()) {
            if (errno == EEXIST)
                continue;
            return failure(errno);
        }
        int error = 0;
        struct stat st;
        if (::fstatat(trash.files.get(), trashName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            error = EEXIST; // files/NAME without its info file: leave it alone
        else if (errno != ENOENT)
            error = errno;
        if (!error)
            error = writeAll(infoFile.get(), info);
        if (!error && ::fsync(infoFile.get()) != 0)
            error = errno;
        // An interrupted close has closed the file all the same.
        if (!error && !infoFile.close() && errno != EINTR)
            error = errno;
        if (!error)
            error = renameNoReplace(parentFd, name, trash.files.get(), trashName);
        if (!error) {
            TTrashResult result;
            result.ok = true;
            result.trashedAs = trash.path + "/files/" + trashName;
            return result;
        }
        infoFile.reset();
        ::unlinkat(trash.info.get(), infoName.constData(), 0);
        if (error != EEXIST)
            return failure(error);
    }
    return failure(EEXIST);
}

} // namespace

QByteArray TrashPathEncode(QByteArrayView absoluteOrRelativePath)
{
    // Qt keeps RFC 3986's unreserved characters; RFC 2396 adds !*'() to them.
    return absoluteOrRelativePath.toByteArray().toPercentEncoding("/!*'()");
}

TTrashResult TrashAt(int parentFd, QByteArrayView nameView, QByteArrayView absolutePath, const QDateTime &now)
{
    const QByteArray name = nameView.toByteArray();
    const std::optional<QList<QByteArray>> parts = componentsOf(absolutePath);
    if (!isPlainName(name) || !parts || parts->isEmpty() || parts->last() != name)
        return failure(EINVAL);
    struct stat st;
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(errno);
    if (S_ISDIR(st.st_mode))
        return failure(EISDIR);

    // Which trash is chosen hangs on the home trash's device: without one, none is.
    const std::optional<QList<QByteArray>> data = dataFolder();
    if (!data)
        return failure(ENOENT);
    qsizetype existing = 0;
    dev_t homeDevice = 0;
    if (const int error = locateDataFolder(*data, existing, homeDevice))
        return failure(error);

    TrashFolder trash;
    if (st.st_dev == homeDevice) {
        if (const int error = openHomeTrash(*data, existing, trash))
            return failure(error);
        return moveInto(trash, parentFd, name, infoText(absoluteOf(*parts), now));
    }

    TFd top;
    qsizetype steps = 0;
    if (const int error = findTopFolder(parentFd, st.st_dev, top, steps))
        return failure(error);
    const qsizetype topDepth = parts->size() - 1 - steps;
    if (topDepth < 0)
        return failure(EINVAL); // absolutePath names fewer folders than lie above the entry
    TTrashResult result;
    if (const int error = openTopTrash(top.get(), absoluteOf(parts->first(topDepth)), trash))
        result = failure(error);
    else
        result = moveInto(trash, parentFd, name, infoText(parts->sliced(topDepth).join('/'), now));
    if (!result.ok)
        trash.removeMade();
    return result;
}

} // namespace brx
