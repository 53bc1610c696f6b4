#pragma once

#include "config/PlatformServices.h"

#include <QByteArray>
#include <QDBusConnection>

namespace brx {

// The platform services that need no graphical user interface: POSIX calls
// for files and the freedesktop trash. Opening a file, its icon and its
// thumbnail, and the file manager and logind over D-Bus, are left to
// LinuxPlatformServices, so that a program built on this class alone (the
// command line) never loads Qt Gui or the D-Bus libraries.
class LinuxSystemServices : public IPlatformServices
{
public:
    LinuxSystemServices();
    ~LinuxSystemServices() override;

    std::optional<QString> knownFolder(KnownFolder which) const override;
    QStringList systemFolders() const override;
    // Symbolic links are reported with isSymLink and isSystem set (a link is
    // neither a regular file nor a folder); their targets are never looked at.
    // Devices, FIFOs and sockets are only stat'ed, never opened.
    std::optional<std::vector<FolderEntry>> listFolder(const QString &folder) const override;
    bool isNetworkFile(const QString &path) const override;

    int trashName(const THeldName &file) override;
    int deleteName(const THeldName &file) override;
    int renameName(const THeldName &file, const THeldName &target, bool replace) override;
    // Creates the target exclusively, so an existing file is never truncated.
    // Keeps the source's permission bits and modification time.
    bool copyFile(const QString &source, const QString &target) override;

    // These need the desktop and report failure here.
    bool revealInFileManager(const QString &path) override;
    bool showProperties(const QString &path) override;
    bool playSound(const QString &waveFile) override;
    bool requestAttention() override;
    bool shutdown(bool force) override;
    // Never null; isHeld() tells whether this process got the lock.
    std::unique_ptr<IInstanceLock> acquireInstanceLock(const QString &name) override;

    // The file-system type that /proc/self/mountinfo text gives for the
    // device major:minor, or empty when no line names it. Malformed lines are
    // passed over.
    static QByteArray mountTypeOf(const QByteArray &mountInfo, quint32 major, quint32 minor);
    // The thumbnail cache file that freedesktop programs use for a file.
    static QString thumbnailCachePath(const QString &path, const QString &flavour);
    // (w, h) shrunk to fit into box keeping its aspect ratio; never enlarged,
    // never 0 in either dimension.
    static QSize fitInto(const QSize &size, const QSize &box);
};

// The platform services on a Linux desktop: the above, with files opened by
// the desktop's default program, icons and thumbnails from the icon theme
// and the freedesktop thumbnail cache, and the file manager and logind over
// D-Bus. Sound and window attention need the desktop program and report
// failure here (DesktopPlatformServices adds them).
class LinuxPlatformServices : public LinuxSystemServices
{
public:
    bool openWithShell(const QString &path) override;
    QIcon fileIcon(const QString &path) const override;
    QImage thumbnail(const QString &path, const QSize &size) const override;

    // The file manager's ShowItems, or else the folder opened with openWithShell.
    bool revealInFileManager(const QString &path) override;
    bool showProperties(const QString &path) override;
    // Without force, a "block" shutdown inhibitor held by any program stops
    // the request here; with force the inhibitors are not asked.
    bool shutdown(bool force) override;

protected:
    // The buses the desktop is asked on; tests point them at a private bus.
    virtual QDBusConnection sessionBus() const;
    virtual QDBusConnection systemBus() const;
};

} // namespace brx
