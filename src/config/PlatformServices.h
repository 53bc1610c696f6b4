#pragma once

#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace brx {

enum class KnownFolder { AppData, Documents };

// One entry of a folder listing.
struct FolderEntry
{
    QString name;
    bool isDirectory = false;
    bool isHidden = false;   // the name begins with "."
    bool isSystem = false;   // neither a regular file nor a directory (device, FIFO, socket)
    bool isReadOnly = false; // the user may not write it
    bool isSymLink = false;
    qint64 size = 0;
    QDateTime lastWrite; // local time
};

enum class MoveResult { Moved, TargetExists, Failed };

// Held for the life of the process; released when destroyed.
class IInstanceLock
{
public:
    virtual ~IInstanceLock() = default;
    virtual bool isHeld() const = 0;
};

// The desktop and shell services the program uses, behind one seam so tests
// can replace them. Operations that cannot be carried out report failure.
class IPlatformServices
{
public:
    virtual ~IPlatformServices() = default;

    // A full path without a trailing "/", or nothing when unknown.
    virtual std::optional<QString> knownFolder(KnownFolder which) const = 0;
    // The system folders that "Exclude program && system folder" leaves out.
    virtual QStringList systemFolders() const = 0;
    // Nothing when the folder cannot be listed. Symbolic links are reported, never followed.
    virtual std::optional<std::vector<FolderEntry>> listFolder(const QString &folder) const = 0;
    // True when the file is on a network file system.
    virtual bool isNetworkFile(const QString &path) const = 0;

    // Success is judged by the file being gone afterwards.
    virtual bool moveToTrash(const QString &path) = 0;
    virtual bool deleteFile(const QString &path) = 0;
    // Never overwrites an existing target unless overwrite is set. Across file
    // systems the copy is checked before the source is removed.
    virtual MoveResult moveFile(const QString &source, const QString &target, bool overwrite) = 0;
    // Fails when the target exists.
    virtual bool copyFile(const QString &source, const QString &target) = 0;

    virtual bool openWithShell(const QString &path) = 0;
    // Shows the file selected in the file manager, or opens its folder.
    virtual bool revealInFileManager(const QString &path) = 0;
    // False when no file manager answered; the caller then shows its own dialog.
    virtual bool showProperties(const QString &path) = 0;

    virtual QIcon fileIcon(const QString &path) const = 0;
    // A null image on failure.
    virtual QImage thumbnail(const QString &path, const QSize &size) const = 0;

    // False when the sound could not be started; errors are otherwise ignored.
    virtual bool playSound(const QString &waveFile) = 0;
    // Asks the desktop to draw the user's attention to the program's window.
    virtual bool requestAttention() = 0;
    // Asks the session manager to power off; force ignores inhibitors.
    virtual bool shutdown(bool force) = 0;
    // The single-instance lock "Brennox_DuplicateFinder".
    virtual std::unique_ptr<IInstanceLock> acquireInstanceLock(const QString &name) = 0;
};

} // namespace brx
