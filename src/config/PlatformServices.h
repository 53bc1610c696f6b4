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
    bool isHidden = false; // the name begins with "."
    bool isSystem = false; // neither a regular file nor a directory (device, FIFO, socket)
    bool isReadOnly = false; // the user may not write it
    bool isSymLink = false;
    qint64 size = 0;
    QDateTime lastWrite; // local time
};

// A name in an open folder. The file actions work on names in folders they
// hold open, reached without following links, so that nothing done to the
// path text on the way (a folder swapped for a link) can redirect them.
struct THeldName
{
    int Folder = -1; // an open folder (O_PATH will do)
    QByteArray Name; // one component, raw bytes
    QString Path; // the whole path as text, for messages and the trash's record
};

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

    // The file actions' calls: 0 when done, otherwise the errno of the
    // failure. Callers judge success by looking at the name afterwards too.
    // Into the freedesktop trash of the file's own file system, never copied.
    virtual int trashName(const THeldName &file) = 0;
    virtual int deleteName(const THeldName &file) = 0;
    // A rename inside one file system (EXDEV across them): never over an
    // existing name unless replace is set, and then in one step.
    virtual int renameName(const THeldName &file, const THeldName &target, bool replace) = 0;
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
