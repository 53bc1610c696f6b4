#pragma once

#include "config/LinuxPlatformServices.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

// The platform services for tests. Every call is recorded as (operation,
// path, target). File operations (trash, delete, move, copy) act on the real
// file system by default, through the Linux implementation, so a test sees
// files disappear; with realFileOperations = false they are only recorded and
// succeed. The trash is a private folder of the fake, never the user's trash.
// Desktop calls (open, reveal, properties, sound, attention) and shutdown are
// only recorded: they never reach the desktop or the session manager.
// Folder listing, network test, icons and thumbnails are the real ones unless
// the test scripts them.
class FakePlatformServices : public brx::IPlatformServices
{
public:
    struct Call
    {
        QString operation; // the member's name: "deleteFile", "moveFile", "shutdown", ...
        QString path;
        QString target; // moveFile and copyFile only; "force" / "" for shutdown
        bool operator==(const Call &other) const = default;
    };

    FakePlatformServices();
    ~FakePlatformServices() override;

    // --- what the test scripts ---
    bool realFileOperations = true;
    // Operations on these paths fail without touching anything: key = operation
    // ("moveToTrash", "deleteFile", "moveFile", "copyFile", "openWithShell", ...).
    QHash<QString, QSet<QString>> failing;
    void failOn(const QString &operation, const QString &path) { failing[operation].insert(path); }
    int failError = 5; // EIO: the errno a scripted failure reports
    QSet<QString> networkFiles; // isNetworkFile answers true for these too
    QHash<brx::KnownFolder, QString> knownFolders; // empty: the real answer
    std::optional<QStringList> systemFolderList; // empty: the real list
    QHash<QString, QImage> thumbnails; // scripted thumbnails; others are the real ones
    QHash<QString, QIcon> icons; // scripted icons; others are the real ones
    bool showPropertiesResult = true;
    bool soundResult = true;
    bool attentionResult = true;
    bool shutdownResult = true;
    bool instanceLockHeld = true;

    // --- what the test reads (after any worker thread has stopped) ---
    mutable QList<Call> calls;
    QStringList operations() const; // the operation names in call order
    QList<Call> callsOf(const QString &operation) const;
    QString trashFolder() const { return m_trash.path() + QLatin1Char('/'); }

    std::optional<QString> knownFolder(brx::KnownFolder which) const override;
    QStringList systemFolders() const override;
    std::optional<std::vector<brx::FolderEntry>> listFolder(const QString &folder) const override;
    bool isNetworkFile(const QString &path) const override;
    // Recorded as "moveToTrash", "deleteFile" and "moveFile" with the paths' texts.
    int trashName(const brx::THeldName &file) override;
    int deleteName(const brx::THeldName &file) override;
    int renameName(const brx::THeldName &file, const brx::THeldName &target, bool replace) override;
    bool copyFile(const QString &source, const QString &target) override;
    bool openWithShell(const QString &path) override;
    bool revealInFileManager(const QString &path) override;
    bool showProperties(const QString &path) override;
    QIcon fileIcon(const QString &path) const override;
    QImage thumbnail(const QString &path, const QSize &size) const override;
    bool playSound(const QString &waveFile) override;
    bool requestAttention() override;
    bool shutdown(bool force) override;
    std::unique_ptr<brx::IInstanceLock> acquireInstanceLock(const QString &name) override;

private:
    bool record(const QString &operation, const QString &path, const QString &target = {}) const;

    brx::LinuxPlatformServices m_real;
    QTemporaryDir m_trash;
    mutable QMutex m_mutex; // thumbnails are asked for from a worker thread
};
