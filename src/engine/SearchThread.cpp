#include "engine/SearchThread.h"

#include "config/DateTime.h"
#include "config/PathText.h"
#include "engine/FileIdentity.h"
#include "results/Info.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <tuple>
#include <unistd.h>

namespace brx {

namespace {

// Beyond this depth a folder's descriptor is let go while a subfolder is
// walked and opened again afterwards, so very deep trees cannot run out of
// file descriptors. Fewer under a low descriptor limit: the rest of the
// program needs some too.
int heldDepth()
{
    constexpr rlim_t kMost = 48;
    constexpr rlim_t kReserve = 24;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return int(kMost);
    const rlim_t free = limit.rlim_cur > kReserve ? (limit.rlim_cur - kReserve) / 2 : 1;
    return int(std::clamp<rlim_t>(free, 1, kMost));
}

// Pseudo file systems that a search never enters, by their resolved path.
// Below /dev and /run a folder chosen on its own is walked (/dev/shm, drives
// mounted under /run/media); nothing below /proc and /sys is.
bool isPseudoFileSystem(const QString &folder)
{
    return folder.startsWith(QLatin1String("/proc/")) || folder.startsWith(QLatin1String("/sys/"))
        || folder == QLatin1String("/dev/") || folder == QLatin1String("/run/");
}

// File systems whose files are views of the kernel's state, never user data,
// wherever they are mounted. (devtmpfs reports itself as tmpfs: /dev is
// known by its path.)
bool isVirtualFileSystem(int fd)
{
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
    case HUGETLBFS_MAGIC:
    case EFIVARFS_MAGIC:
    case AUTOFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

struct DirEntry
{
    uint32_t nameOffset;
    unsigned char type;
};

// Reads a whole folder listing in the order the file system returns it.
bool readListing(int fd, std::vector<char> &names, std::vector<DirEntry> &entries)
{
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == EINTR ? true : !entries.empty();
        for (ssize_t pos = 0; pos < n;) {
            const auto *d = reinterpret_cast<const dirent64 *>(buffer + pos);
            pos += d->d_reclen;
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            entries.push_back({ uint32_t(names.size()), d->d_type });
            names.insert(names.end(), name, name + std::strlen(name) + 1);
        }
    }
}

int openFolder(int parentFd, const char *name)
{
    return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

// folder + name + tail in an array of exactly the needed size: the records
// of a large search hold hundreds of thousands of these.
QByteArray joinPath(const QByteArray &folder, const char *name, const char *tail = "")
{
    const qsizetype nameBytes = qsizetype(std::strlen(name));
    const qsizetype tailBytes = qsizetype(std::strlen(tail));
    QByteArray path(folder.size() + nameBytes + tailBytes, Qt::Uninitialized);
    char *out = path.data();
    std::memcpy(out, folder.constData(), size_t(folder.size()));
    std::memcpy(out + folder.size(), name, size_t(nameBytes));
    std::memcpy(out + folder.size() + nameBytes, tail, size_t(tailBytes));
    return path;
}

double dosDay(uint32_t dos)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const uint32_t date = dos >> 16;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 0x0F), int(date & 0x1F));
    return double(d.toJulianDay() - epoch);
}

} // namespace

TSearchThread::TSearchThread(
    Settings settings, TScannedList &output, TInfo *info, const std::atomic<bool> &abort, ProgressFn progress)
    : m_settings(std::move(settings))
    , m_filePattern(m_settings.pattern.filetype)
    , m_output(output)
    , m_info(info)
    , m_abort(abort)
    , m_progress(std::move(progress))
{
    for (const TNodeDataSearch &e : m_settings.exclusions) {
        QString folder = e.folder.trimmed();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        m_exclusionFolders.push_back(folder);
    }
    // The file side is its day at midnight, so the bounds compare as whole
    // days: a file from the first or the last day of the range is accepted.
    if (m_settings.criteria.minfiledate > 0)
        m_minDay = std::floor(m_settings.criteria.minfiledate);
    if (m_settings.criteria.maxfiledate > 0)
        m_maxDay = std::floor(m_settings.criteria.maxfiledate);
    if (m_info)
        m_accepted = m_info->SrcTotalFile;
}

void TSearchThread::run()
{
    m_sinceReport.start();
    m_heldDepth = heldDepth();
    m_firstOutput = m_output.size();
    for (const QString &p : std::as_const(m_settings.paths)) {
        if (aborted())
            break;
        QString path = p;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        walkRoot(path);
    }
    dropSecondNames();
    reportProgress(m_lastFolder, true);
}

// A file reached under a second name (another hard link, a bind mount of the
// file or of a folder) is the same file: it is kept once, under the name
// accepted first. Done once after the walk, so the walk holds no set of every
// file it saw.
void TSearchThread::dropSecondNames()
{
    const size_t first = m_firstOutput;
    const size_t count = m_output.size() - first;
    if (count < 2)
        return;
    const int32_t firstIndex = m_output[first]->Index;
    std::vector<TScannedRec *> byFile(count);
    for (size_t i = 0; i < count; ++i)
        byFile[i] = m_output[first + i].get();
    std::sort(byFile.begin(), byFile.end(), [](const TScannedRec *a, const TScannedRec *b) {
        return std::tie(a->Device, a->Inode, a->Index) < std::tie(b->Device, b->Inode, b->Index);
    });
    bool any = false;
    for (size_t i = 1; i < count; ++i) {
        if (byFile[i]->Device == byFile[i - 1]->Device && byFile[i]->Inode == byFile[i - 1]->Inode) {
            byFile[i]->Index = -1; // marked; the earlier one stays
            any = true;
        }
    }
    if (!any)
        return;
    byFile.clear();
    byFile.shrink_to_fit();
    int64_t droppedSpace = 0;
    size_t out = first;
    int32_t index = firstIndex;
    for (size_t i = first; i < m_output.size(); ++i) {
        if (m_output[i]->Index < 0) {
            droppedSpace += m_output[i]->Size;
            continue;
        }
        m_output[i]->Index = index++;
        if (out != i)
            m_output[out] = std::move(m_output[i]);
        ++out;
    }
    const int dropped = int(m_output.size() - out);
    m_output.resize(out);
    m_accepted -= dropped;
    if (m_info) {
        m_info->SrcTotalFile = m_accepted;
        m_info->SrcTotalSpace -= droppedSpace;
    }
}

void TSearchThread::walkRoot(const QString &path)
{
    // The folder the user chose is opened even when it is a link to a folder;
    // nothing below it is followed. Its records keep the path as given; the
    // exclusions and the pseudo file systems are matched against the folder
    // it resolves to, so "//proc", "/proc/../proc" or a link to /proc is /proc.
    const QByteArray encoded = TextToPath(path);
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(encoded.constData(), nullptr), &std::free);
    if (!resolved)
        return;
    QString match = PathToText(resolved.get());
    if (!match.endsWith(QLatin1Char('/')))
        match += QLatin1Char('/');
    if (isPseudoFileSystem(match))
        return;
    const int fd = open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        unreadable(encoded);
        return;
    }
    m_rootText = path;
    m_rootMatch = match;
    walk(fd, encoded, path, 0, 0);
}

bool TSearchThread::enterFolder(int dirFd, DevIno &id, uint64_t parentDevice)
{
    struct stat st;
    if (fstat(dirFd, &st) != 0)
        return false;
    id = { uint64_t(st.st_dev), uint64_t(st.st_ino) };
    // Only a mount point can lead onto another file system.
    if (id.dev != parentDevice && isVirtualFileSystem(dirFd))
        return false;
    return m_walkedFolders.insert(id).second;
}

// Walks the folder open at dirFd (owned: closed here) whose path is folder.
void TSearchThread::walk(
    int dirFd, const QByteArray &folder, const QString &folderText, int depth, uint64_t parentDevice)
{
    m_lastFolder = folderText;
    reportProgress(folderText, false);
    DevIno id {};
    if (!enterFolder(dirFd, id, parentDevice)) {
        close(dirFd);
        return;
    }

    std::vector<char> names;
    std::vector<DirEntry> entries;
    const bool listed = readListing(dirFd, names, entries);
    if (!listed) {
        unreadable(folder);
        close(dirFd);
        return;
    }

    // The exclusion entries whose folder fits this folder; an entry for every
    // file type below it excludes the whole subtree, which is then not walked.
    const QString match
        = m_rootMatch == m_rootText ? folderText : m_rootMatch + folderText.mid(m_rootText.size());
    std::vector<const TNodeDataSearch *> fits;
    for (size_t i = 0; i < m_exclusionFolders.size(); ++i) {
        const TNodeDataSearch &e = m_settings.exclusions[i];
        const QString &root = m_exclusionFolders[i];
        const bool fit = e.anyFolder || match == root
            || (e.recurse && match.size() > root.size() && match.startsWith(root));
        if (!fit)
            continue;
        if (e.recurse && e.issearchallfile && !e.anyFolder) {
            close(dirFd);
            return;
        }
        fits.push_back(&e);
    }

    const bool searchHidden = m_settings.criteria.issearchhidden;
    int fd = dirFd;
    for (const DirEntry &entry : entries) {
        if (aborted())
            break;
        const char *name = names.data() + entry.nameOffset;
        unsigned char type = entry.type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fd < 0 || fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR
                : S_ISREG(st.st_mode)  ? DT_REG
                : S_ISLNK(st.st_mode)  ? DT_LNK
                                       : DT_CHR;
        }
        if (type == DT_DIR) {
            if (!m_settings.subDirs || !m_settings.pattern.recurse)
                continue;
            if (name[0] == '.' && !searchHidden)
                continue;
            const QByteArray sub = joinPath(folder, name, "/");
            const QString subText = PathToText(sub);
            if (depth == 0 && isPseudoFileSystem(match + PathToText(name) + QLatin1Char('/')))
                continue;
            if (fd < 0)
                break; // this folder could not be opened again
            const int subFd = openFolder(fd, name);
            if (subFd < 0) {
                // Gone since the listing, or replaced by a link: nothing to say.
                if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)
                    unreadable(sub);
                continue;
            }
            if (depth >= m_heldDepth) {
                close(fd);
                fd = -1;
            }
            walk(subFd, sub, subText, depth + 1, id.dev);
            if (fd < 0) {
                // Open this folder again; if it is gone or replaced, the rest of it is skipped.
                fd = openAnyLength(
                    AT_FDCWD, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
                struct stat now;
                if (fd >= 0
                    && (fstat(fd, &now) != 0
                        || !(DevIno { uint64_t(now.st_dev), uint64_t(now.st_ino) } == id))) {
                    close(fd);
                    fd = -1;
                }
                if (fd < 0)
                    break;
            }
            continue;
        }
        // Links are not files of the search; devices, FIFOs and sockets are
        // never accepted, so they are not even looked at.
        if (type != DT_REG)
            continue;
        if (name[0] == '.' && !searchHidden)
            continue;
        considerFile(fd, name, folder, fits);
    }
    if (fd >= 0)
        close(fd);
}

bool TSearchThread::excludedByType(const char *name, const std::vector<const TNodeDataSearch *> &fits) const
{
    for (const TNodeDataSearch *e : fits) {
        if (e->issearchallfile)
            return true;
        if (TFilePattern(e->filetype).matches(PathToText(name)))
            return true;
    }
    return false;
}

void TSearchThread::considerFile(
    int dirFd, const char *name, const QByteArray &folder, const std::vector<const TNodeDataSearch *> &fits)
{
    if (!fits.empty() && excludedByType(name, fits))
        return;
    if (!m_settings.pattern.issearchallfile && !m_filePattern.matches(PathToText(name)))
        return;

    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return;
    const uint32_t dosDate = dosDateTimeFromUnix(int64_t(st.st_mtim.tv_sec));
    if (!acceptStat(st, dosDate))
        return;
    if (!m_settings.criteria.issearchreadonly && faccessat(dirFd, name, W_OK, AT_EACCESS) != 0)
        return;
    appendRecord(folder, name, st, dosDate);
}

bool TSearchThread::acceptStat(const struct stat &st, uint32_t dosDate) const
{
    const TSearchCriteria &c = m_settings.criteria;
    const int64_t size = int64_t(st.st_size);
    if (c.minfilesize > 0 && size < c.minfilesize)
        return false;
    if (c.maxfilesize > 0 && size > c.maxfilesize)
        return false;
    if (m_minDay > 0 || m_maxDay > 0) {
        const double day = dosDay(dosDate);
        if (m_minDay > 0 && day < m_minDay)
            return false;
        if (m_maxDay > 0 && day > m_maxDay)
            return false;
    }
    return !(c.isSkipZeroFile && size == 0);
}

void TSearchThread::appendRecord(
    const QByteArray &folder, const char *name, const struct stat &st, uint32_t dosDate)
{
    const int64_t size = int64_t(st.st_size);
    ScannedRecPtr rec;
    switch (m_settings.criteria.searchMode) {
    case smMp3:
        rec = makeScanned<TNodeTagRec>(folder, name);
        break;
    case smPicture:
        rec = makeScanned<TPicRec>(folder, name);
        break;
    default:
        rec = makeScanned<dataTp>(folder, name);
        break;
    }
    ++m_accepted;
    rec->Size = size;
    rec->FileDate = dosDate;
    rec->Index = m_accepted - 1;
    rec->Device = uint64_t(st.st_dev);
    rec->Inode = uint64_t(st.st_ino);
    rec->ModifyNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    rec->ChangeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    m_output.push_back(std::move(rec));
    if (m_info) {
        m_info->SrcTotalFile = m_accepted;
        m_info->SrcTotalSpace += size;
    }
}

void TSearchThread::unreadable(const QByteArray &folder)
{
    if (m_settings.unreadableFolders)
        m_settings.unreadableFolders->push_back(folder);
}

void TSearchThread::reportProgress(const QString &folder, bool force)
{
    if (!m_progress)
        return;
    if (!force && m_sinceReport.elapsed() < m_settings.updateInterval)
        return;
    m_sinceReport.restart();
    m_progress(m_accepted, folder);
}

} // namespace brx
