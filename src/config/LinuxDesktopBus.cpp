/*
 * Reaches the desktop's file manager and logind over D-Bus, with blocking calls that give up after
 * five seconds. revealInFileManager and showProperties pass one file URL to the file manager
 * interface. Revealing falls back to opening the containing folder with openWithShell when the
 * call gets no proper reply. shutdown asks logind on the system bus to power off, first listing
 * inhibitors unless forced and backing out when one blocks shutdown.
 */
#include "config/LinuxPlatformServices.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace brx {

// The desktop's services over D-Bus: the file manager and logind. They live
// apart from the rest so that the command line, which needs none of them,
// never loads the D-Bus libraries.

namespace {

constexpr int DBusTimeoutMs = 5000;

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString FileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindManager = QStringLiteral("org.freedesktop.login1.Manager");

QDBusMessage callFileManager(const QDBusConnection &bus, const QString &method, const QString &path)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(FileManagerService, FileManagerPath, FileManagerService, method);
    // ShowItems and ShowItemProperties take a list of URIs and a startup id. The id is left empty,
    // and the path is made absolute before it becomes a file URL.
    message << QStringList {
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
    } << QString();
    // A disconnected bus yields an error reply instead of a call, so callers see it like any
    // failed method.
    if (!bus.isConnected())
        return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no session bus"));
    return bus.call(message, QDBus::Block, DBusTimeoutMs);
}

// True when ListInhibitors names a program that blocks shutting down.
bool shutdownBlocked(const QDBusMessage &reply)
{
    // An error reply or an unexpected signature counts as not blocked, so shutdown then goes
    // ahead.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(ssssuu)"))
        return false;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    bool blocked = false;
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        // The what field is a colon-separated list of locks. Only a "block" inhibitor that names
        // "shutdown" stops power-off; other modes such as "delay" do not.
        if (mode == QLatin1String("block")
            && what.split(QLatin1Char(':')).contains(QLatin1String("shutdown")))
            blocked = true;
    }
    list.endArray();
    return blocked;
}

} // namespace

bool LinuxPlatformServices::revealInFileManager(const QString &path)
{
    // Only a reply message counts as shown; a timeout or an absent file manager falls through to
    // opening the folder.
    if (callFileManager(sessionBus(), QStringLiteral("ShowItems"), path).type() == QDBusMessage::ReplyMessage)
        return true;
    return openWithShell(QFileInfo(path).absolutePath());
}

bool LinuxPlatformServices::showProperties(const QString &path)
{
    return callFileManager(sessionBus(), QStringLiteral("ShowItemProperties"), path).type()
        == QDBusMessage::ReplyMessage;
}

bool LinuxPlatformServices::shutdown(bool force)
{
    const QDBusConnection bus = systemBus();
    if (!bus.isConnected())
        return false;
    if (!force) {
        const QDBusMessage list = QDBusMessage::createMethodCall(
            LogindService, LogindPath, LogindManager, QStringLiteral("ListInhibitors"));
        if (shutdownBlocked(bus.call(list, QDBus::Block, DBusTimeoutMs)))
            return false;
    }
    QDBusMessage powerOff = QDBusMessage::createMethodCall(
        LogindService, LogindPath, LogindManager, QStringLiteral("PowerOff"));
    powerOff << false; // not interactive: no authentication dialog
    return bus.call(powerOff, QDBus::Block, DBusTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

QDBusConnection LinuxPlatformServices::sessionBus() const
{
    return QDBusConnection::sessionBus();
}

QDBusConnection LinuxPlatformServices::systemBus() const
{
    return QDBusConnection::systemBus();
}

} // namespace brx
