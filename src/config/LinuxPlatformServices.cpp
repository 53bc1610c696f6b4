#include "config/LinuxPlatformServices.h"

#include "config/FreedesktopTrash.h"
#include "config/PathText.h"
#include "config/PosixFile.h"

#include "config/SystemFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <vector>

namespace brx {

namespace {

// File-system magic numbers (statfs f_type) of network file systems.
constexpr quint32 NfsMagic = 0x6969;
constexpr quint32 CifsMagic = 0xFF534D42;
constexpr quint32 SmbMagic = 0x517B;
constexpr quint32 Smb2Magic = 0xFE534D42;
constexpr quint32 CephMagic = 0x00C36400;
constexpr quint32 AfsMagic = 0x5346414F; // OpenAFS
constexpr quint32 KafsMagic = 0x6B414653; // the kernel's AFS client
constexpr quint32 V9fsMagic = 0x01021997; // 9P
constexpr quint32 FuseMagic = 0x65735546;

QByteArray encoded(const QString &path)
{
    return TextToPath(path); // names that are not UTF-8 keep their bytes
}

// Renames without ever replacing an existing name. Returns 0 or the errno.
int renameNoReplaceAt(int fromFolder, const char *from, int toFolder, const char *to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return error;
    // The file system cannot refuse to replace in a rename: a hard link can.
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        if (::unlinkat(fromFolder, from, 0) != 0) {
            error = errno;
            ::unlinkat(toFolder, to, 0);
            return error;
        }
        return 0;
    }
    error = errno;
    if (error == EEXIST || error == EXDEV)
        return error;
    // Neither (FAT, some network shares): look first, then rename.
    struct stat st;
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return EEXIST;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

// Copies the modes and times (and for a move the owner) of a file onto a copy of it; best effort.
void copyMetadata(int out, const struct stat &source, mode_t modeMask, bool keepOwner)
{
    if (keepOwner && ::fchown(out, source.st_uid, source.st_gid) != 0) {
        // Only root can give a file away; the moved file then belongs to us.
    }
    ::fchmod(out, source.st_mode & modeMask);
    const struct timespec times[2] = { source.st_atim, source.st_mtim };
    ::futimens(out, times);
}

// A regular file opened for reading; FIFOs and devices are refused without blocking.
int openRegularForReading(const QByteArray &path, int extraFlags, struct stat *st)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class InstanceLock final : public IInstanceLock
{
public:
    explicit InstanceLock(const QString &fileName)
        : m_file(fileName)
    {
        // A running owner keeps the lock however long it runs; only a dead owner's lock is stale.
        m_file.setStaleLockTime(0);
        m_held = m_file.tryLock(0);
    }
    bool isHeld() const override { return m_held; }

private:
    QLockFile m_file;
    bool m_held = false;
};

} // namespace

LinuxSystemServices::LinuxSystemServices() = default;
LinuxSystemServices::~LinuxSystemServices() = default;

std::optional<QString> LinuxSystemServices::knownFolder(KnownFolder which) const
{
    QString folder;
    switch (which) {
    case KnownFolder::AppData:
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case KnownFolder::Documents:
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    }
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

QStringList LinuxSystemServices::systemFolders() const
{
    return SystemFolderList();
}

std::optional<std::vector<FolderEntry>> LinuxSystemServices::listFolder(const QString &folder) const
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }

    std::vector<FolderEntry> entries;
    bool failed = false;
    for (;;) {
        errno = 0;
        const dirent *item = ::readdir(dir);
        if (!item) {
            failed = errno != 0;
            break;
        }
        const char *name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        struct stat st;
        // Never follow a link and never open an entry: a FIFO or device is only looked at.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // removed meanwhile, or not searchable

        FolderEntry entry;
        entry.name = QFile::decodeName(name);
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.isSymLink = S_ISLNK(st.st_mode);
        entry.isSystem = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        entry.isHidden = name[0] == '.';
        entry.isReadOnly
            = !entry.isSymLink && ::faccessat(fd, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
        entry.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        entry.lastWrite = QDateTime::fromMSecsSinceEpoch(
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::LocalTime);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir); // closes fd too
    if (failed)
        return std::nullopt;
    return entries;
}

bool LinuxSystemServices::isNetworkFile(const QString &path) const
{
    const QByteArray name = encoded(path);
    struct statfs fs;
    if (::statfs(name.constData(), &fs) != 0)
        return false;
    switch (quint32(fs.f_type)) {
    case NfsMagic:
    case CifsMagic:
    case SmbMagic:
    case Smb2Magic:
    case CephMagic:
    case AfsMagic:
    case KafsMagic:
    case V9fsMagic:
        return true;
    case FuseMagic: {
        // FUSE carries local file systems too; only sshfs is a network one.
        struct stat st;
        if (::stat(name.constData(), &st) != 0)
            return false;
        QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
        if (!mountInfo.open(QIODevice::ReadOnly))
            return false;
        return mountTypeOf(mountInfo.readAll(), major(st.st_dev), minor(st.st_dev)) == "fuse.sshfs";
    }
    default:
        return false;
    }
}

QByteArray LinuxSystemServices::mountTypeOf(const QByteArray &mountInfo, quint32 major, quint32 minor)
{
    const QByteArray device = QByteArray::number(major) + ':' + QByteArray::number(minor);
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields.at(2) != device)
            continue;
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"), 6);
        if (separator > 0 && separator + 1 < fields.size() && !fields.at(separator + 1).isEmpty())
            return fields.at(separator + 1);
    }
    return {};
}

int LinuxSystemServices::trashName(const THeldName &file)
{
    return TrashAt(file.Folder, file.Name, encoded(file.Path), QDateTime::currentDateTime()).error;
}

int LinuxSystemServices::deleteName(const THeldName &file)
{
    return ::unlinkat(file.Folder, file.Name.constData(), 0) == 0 ? 0 : errno;
}

int LinuxSystemServices::renameName(const THeldName &file, const THeldName &target, bool replace)
{
    if (replace)
        return ::renameat(file.Folder, file.Name.constData(), target.Folder, target.Name.constData()) == 0
            ? 0
            : errno;
    return renameNoReplaceAt(file.Folder, file.Name.constData(), target.Folder, target.Name.constData());
}

bool LinuxSystemServices::copyFile(const QString &source, const QString &target)
{
    const QByteArray to = encoded(target);
    struct stat st;
    TFd in(openRegularForReading(encoded(source), 0, &st));
    if (!in.isValid())
        return false;
    // O_EXCL: an existing file (or link) at the target is never opened, so never truncated.
    TFd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.isValid())
        return false;
    bool ok = CopyContent(in.get(), out.get());
    if (ok) {
        copyMetadata(out.get(), st, 0777, false);
        ok = out.close();
    }
    if (!ok)
        ::unlink(to.constData()); // ours: created by this call
    return ok;
}

QString LinuxSystemServices::thumbnailCachePath(const QString &path, const QString &flavour)
{
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QByteArray digest = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/thumbnails/") + flavour + QLatin1Char('/') + QString::fromLatin1(digest)
        + QStringLiteral(".png");
}

QSize LinuxSystemServices::fitInto(const QSize &size, const QSize &box)
{
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
}

bool LinuxSystemServices::revealInFileManager(const QString &)
{
    return false; // not available without the desktop
}

bool LinuxSystemServices::showProperties(const QString &)
{
    return false; // not available without the desktop
}

bool LinuxSystemServices::shutdown(bool)
{
    return false; // not available without the desktop
}

bool LinuxSystemServices::playSound(const QString &)
{
    return false; // not available without the desktop
}

bool LinuxSystemServices::requestAttention()
{
    return false; // not available without the desktop
}

std::unique_ptr<IInstanceLock> LinuxSystemServices::acquireInstanceLock(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    QString fileName = name.isEmpty() ? QStringLiteral("instance") : name;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return std::make_unique<InstanceLock>(folder + QLatin1Char('/') + fileName + QStringLiteral(".lock"));
}

} // namespace brx
