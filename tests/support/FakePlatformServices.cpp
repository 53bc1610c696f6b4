#include "FakePlatformServices.h"

#include <QFileInfo>

using namespace brx;

namespace {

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
    QMutexLocker lock(&m_mutex);
    calls.append({ operation, path, target });
    return failing.value(operation).contains(path);
}

std::optional<QString> FakePlatformServices::knownFolder(KnownFolder which) const
{
    record(QStringLiteral("knownFolder"), QString::number(int(which)));
    if (knownFolders.contains(which))
        return knownFolders.value(which);
    return m_real.knownFolder(which);
}

QStringList FakePlatformServices::systemFolders() const
{
    record(QStringLiteral("systemFolders"), {});
    return systemFolderList ? *systemFolderList : m_real.systemFolders();
}

std::optional<std::vector<FolderEntry>> FakePlatformServices::listFolder(const QString &folder) const
{
    if (record(QStringLiteral("listFolder"), folder))
        return std::nullopt;
    return m_real.listFolder(folder);
}

bool FakePlatformServices::isNetworkFile(const QString &path) const
{
    record(QStringLiteral("isNetworkFile"), path);
    return networkFiles.contains(path) || m_real.isNetworkFile(path);
}

bool FakePlatformServices::moveToTrash(const QString &path)
{
    if (record(QStringLiteral("moveToTrash"), path))
        return false;
    if (!realFileOperations)
        return true;
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        return false; // files only
    // Into the fake's own trash folder, under a fresh name, so nothing is replaced.
    QString target = trashFolder() + QFileInfo(path).fileName();
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = trashFolder() + QString::number(n) + QLatin1Char('.') + QFileInfo(path).fileName();
    return m_real.moveFile(path, target, false) == MoveResult::Moved;
}

bool FakePlatformServices::deleteFile(const QString &path)
{
    if (record(QStringLiteral("deleteFile"), path))
        return false;
    return realFileOperations ? m_real.deleteFile(path) : true;
}

MoveResult FakePlatformServices::moveFile(const QString &source, const QString &target, bool overwrite)
{
    if (record(QStringLiteral("moveFile"), source, target))
        return MoveResult::Failed;
    return realFileOperations ? m_real.moveFile(source, target, overwrite) : MoveResult::Moved;
}

bool FakePlatformServices::copyFile(const QString &source, const QString &target)
{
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
    return !record(QStringLiteral("showProperties"), path) && showPropertiesResult;
}

QIcon FakePlatformServices::fileIcon(const QString &path) const
{
    record(QStringLiteral("fileIcon"), path);
    return icons.contains(path) ? icons.value(path) : m_real.fileIcon(path);
}

QImage FakePlatformServices::thumbnail(const QString &path, const QSize &size) const
{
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
    return shutdownResult;
}

std::unique_ptr<IInstanceLock> FakePlatformServices::acquireInstanceLock(const QString &name)
{
    record(QStringLiteral("acquireInstanceLock"), name);
    return std::make_unique<FakeInstanceLock>(instanceLockHeld);
}
