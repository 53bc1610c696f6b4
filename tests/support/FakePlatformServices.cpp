/*
 * Each override first calls record, which appends the call under the mutex and says whether the
 * test scripted this operation and path to fail. File operations and the listing, thumbnail and
 * desktop calls return a failure at once when scripted. Otherwise file operations go to the Linux
 * implementation unless realFileOperations is off, and queries take a scripted answer before the
 * real one. Shutdown, the folder queries, the network test, icons and the instance lock ignore the
 * failing list.
 */
#include "FakePlatformServices.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

// A lock whose held answer is fixed when it is made.
class FakeInstanceLock final : public IInstanceLock
{
public:
    explicit FakeInstanceLock(bool held)
        : m_held(held)
    {
    }
    bool isHeld() const override { return m_held; }

private:
    bool m_held;
};

} // namespace

FakePlatformServices::FakePlatformServices() = default;
FakePlatformServices::~FakePlatformServices() = default;

QStringList FakePlatformServices::operations() const
{
    QStringList names;
    for (const Call &call : calls)
        names << call.operation;
    return names;
}

QList<FakePlatformServices::Call> FakePlatformServices::callsOf(const QString &operation) const
{
    QList<Call> found;
    for (const Call &call : calls)
        if (call.operation == operation)
            found << call;
    return found;
}

// Records the call and tells whether the test scripted it to fail.
bool FakePlatformServices::record(const QString &operation, const QString &path, const QString &target) const
{
    // Calls may come from a worker thread, so the append and the failing lookup share the lock.
    QMutexLocker lock(&m_mutex);
    calls.append({ operation, path, target });
    return failing.value(operation).contains(path);
}

std::optional<QString> FakePlatformServices::knownFolder(KnownFolder which) const
{
    // The folder is recorded as its enum's number in the path field.
    record(QStringLiteral("knownFolder"), QString::number(int(which)));
    if (knownFolders.contains(which))
        return knownFolders.value(which);
    return m_real.knownFolder(which);
}

QStringList FakePlatformServices::systemFolders() const
{
    record(QStringLiteral("systemFolders"), {});
    // A scripted list, even an empty one, replaces the real list.
    return systemFolderList ? *systemFolderList : m_real.systemFolders();
}

std::optional<std::vector<FolderEntry>> FakePlatformServices::listFolder(const QString &folder) const
{
    // A scripted failure looks like an unreadable folder.
    if (record(QStringLiteral("listFolder"), folder))
        return std::nullopt;
    return m_real.listFolder(folder);
}

bool FakePlatformServices::isNetworkFile(const QString &path) const
{
    record(QStringLiteral("isNetworkFile"), path);
    // networkFiles can only add network files, never hide a real one.
    return networkFiles.contains(path) || m_real.isNetworkFile(path);
}

int FakePlatformServices::trashName(const THeldName &file)
{
    if (record(QStringLiteral("moveToTrash"), file.Path))
        return failError;
    // With real operations off, the call succeeds without touching the file.
    if (!realFileOperations)
        return 0;
    struct stat st;
    // Not following links means a symbolic link is trashed itself; a missing name returns its
    // errno.
    if (::fstatat(file.Folder, file.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR; // files only
    // Into the fake's own trash folder, under a fresh name, so nothing is replaced.
    const int trash = ::open(QFile::encodeName(m_trash.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (trash < 0)
        return errno;
    // EEXIST starts the loop and keeps it going. RENAME_NOREPLACE refuses a taken name, so tries
    // go name, 1.name, 2.name and so on until a rename succeeds or fails another way. E.g. with
    // a.txt and 1.a.txt in the trash, the file lands as 2.a.txt.
    int error = EEXIST;
    for (int n = 0; error == EEXIST; ++n) {
        const QByteArray name = n == 0 ? file.Name : QByteArray::number(n) + '.' + file.Name;
        error
            = ::renameat2(file.Folder, file.Name.constData(), trash, name.constData(), RENAME_NOREPLACE) == 0
            ? 0
            : errno;
    }
    ::close(trash);
    // 0 on success, else the errno of the last try.
    return error;
}

int FakePlatformServices::deleteName(const THeldName &file)
{
    if (record(QStringLiteral("deleteFile"), file.Path))
        return failError;
    return realFileOperations ? m_real.deleteName(file) : 0;
}

int FakePlatformServices::renameName(const THeldName &file, const THeldName &target, bool replace)
{
    if (record(QStringLiteral("moveFile"), file.Path, target.Path))
        return failError;
    return realFileOperations ? m_real.renameName(file, target, replace) : 0;
}

bool FakePlatformServices::copyFile(const QString &source, const QString &target)
{
    // copyFile reports a plain false for a scripted failure, and true when real operations are
    // off.
    if (record(QStringLiteral("copyFile"), source, target))
        return false;
    return realFileOperations ? m_real.copyFile(source, target) : true;
}

bool FakePlatformServices::openWithShell(const QString &path)
{
    return !record(QStringLiteral("openWithShell"), path);
}

bool FakePlatformServices::revealInFileManager(const QString &path)
{
    return !record(QStringLiteral("revealInFileManager"), path);
}

bool FakePlatformServices::showProperties(const QString &path)
{
    // Properties also fail when showPropertiesResult is false; the sound and attention calls below
    // work the same way with their flags.
    return !record(QStringLiteral("showProperties"), path) && showPropertiesResult;
}

QIcon FakePlatformServices::fileIcon(const QString &path) const
{
    record(QStringLiteral("fileIcon"), path);
    return icons.contains(path) ? icons.value(path) : m_real.fileIcon(path);
}

QImage FakePlatformServices::thumbnail(const QString &path, const QSize &size) const
{
    // A scripted failure gives a null image.
    if (record(QStringLiteral("thumbnail"), path))
        return {};
    return thumbnails.contains(path) ? thumbnails.value(path) : m_real.thumbnail(path, size);
}

bool FakePlatformServices::playSound(const QString &waveFile)
{
    return !record(QStringLiteral("playSound"), waveFile) && soundResult;
}

bool FakePlatformServices::requestAttention()
{
    return !record(QStringLiteral("requestAttention"), {}) && attentionResult;
}

bool FakePlatformServices::shutdown(bool force)
{
    // Recorded only: a test never powers the machine off.
    record(QStringLiteral("shutdown"), {}, force ? QStringLiteral("force") : QString());
    // The force flag only shapes the recorded target; the answer is always shutdownResult.
    return shutdownResult;
}

std::unique_ptr<IInstanceLock> FakePlatformServices::acquireInstanceLock(const QString &name)
{
    record(QStringLiteral("acquireInstanceLock"), name);
    // Each lock takes instanceLockHeld as it is at this call.
    return std::make_unique<FakeInstanceLock>(instanceLockHeld);
}
