/*
 * Exercises LinuxPlatformServices against real files in temporary trees, a throwaway home folder
 * and a private D-Bus daemon. main creates a temporary home and points HOME and the XDG variables
 * at it before QGuiApplication exists. It then hands the same QTemporaryDir to the test object,
 * which keeps only a reference, so main's folder must outlive the run. File tests build trees with
 * TempTree and open the parent folder as Held does, producing THeldName values. The D-Bus test
 * starts its own daemon, serves FakeFileManager and FakeLogind from a second thread, and points
 * PrivateBusServices at it for both buses.
 */
#include "TempTree.h"
#include "config/LinuxPlatformServices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace brx;

namespace {

// Returns a marker text when the file cannot be opened, so a failed content comparison prints a
// readable value.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Builds a picture filled with one colour; the thumbnail and icon tests save these images and
// later sample a single pixel to tell which image came back.
QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Each channel may differ by up to 7, so scaling or format conversion can shift a colour slightly
// and still match: red 255 against 250 passes, 255 against 247 fails.
bool sameColour(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 8 && qAbs(qGreen(pixel) - colour.green()) < 8
        && qAbs(qBlue(pixel) - colour.blue()) < 8;
}

// Searches by exact name and returns a pointer into the vector, valid only while that vector
// lives, or nullptr when no entry has the name.
const FolderEntry *findEntry(const std::vector<FolderEntry> &entries, const QString &name)
{
    for (const FolderEntry &entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// --- stand-ins for the file manager and logind on a private bus ---

struct Inhibitor
{
    // Mirrors one logind inhibitor record as the test fills it: what is blocked, such as
    // sleep:shutdown, who asks and why, the mode (block or delay), then uid and pid.
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
};

// Marshals the record as one D-Bus structure of four strings followed by two uint values; the
// field order must match operator>> exactly.
QDBusArgument &operator<<(QDBusArgument &argument, const Inhibitor &inhibitor)
{
    argument.beginStructure();
    argument << inhibitor.what << inhibitor.who << inhibitor.why << inhibitor.mode << inhibitor.uid
             << inhibitor.pid;
    argument.endStructure();
    return argument;
}

// Reads the structure back in the same order operator<< wrote it.
const QDBusArgument &operator>>(const QDBusArgument &argument, Inhibitor &inhibitor)
{
    argument.beginStructure();
    argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid
        >> inhibitor.pid;
    argument.endStructure();
    return argument;
}

} // namespace

// Registers Inhibitor with Qt's meta-type system, which qDBusRegisterMetaType needs before it can
// bind the type and its list to the operators above.
Q_DECLARE_METATYPE(Inhibitor)

class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Returns a copy under the lock, because the slots run on the service thread while the test
    // thread reads the calls.
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    // Exported through ExportAllSlots; records the call name and the URIs, ignoring the second
    // argument, so the test can compare the exact URIs sent.
    void ShowItems(const QStringList &uris, const QString &)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("ShowItems ") + uris.join(QLatin1Char(' '));
    }
    void ShowItemProperties(const QStringList &uris, const QString &)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("ShowItemProperties ") + uris.join(QLatin1Char(' '));
    }

private:
    // Guards m_calls; it is mutable so that the const calls() can lock it.
    mutable QMutex m_mutex;
    QStringList m_calls;
};

class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Sets what the next ListInhibitors call returns; it is called from the test thread while the
    // object lives on the service thread, hence the lock.
    void setInhibitors(const QList<Inhibitor> &inhibitors)
    {
        QMutexLocker lock(&m_mutex);
        m_inhibitors = inhibitors;
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    // Logs each call before answering, so the test can see whether the services asked before
    // powering off.
    QList<Inhibitor> ListInhibitors()
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("ListInhibitors");
        return m_inhibitors;
    }
    // Records the interactive flag the caller sent; the test expects false on every call.
    void PowerOff(bool interactive)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("PowerOff %1").arg(interactive ? "true" : "false");
    }

private:
    mutable QMutex m_mutex;
    QList<Inhibitor> m_inhibitors;
    QStringList m_calls;
};

// The real services, talking to the private bus for both session and system.
class PrivateBusServices : public LinuxPlatformServices
{
public:
    explicit PrivateBusServices(const QString &connectionName)
        : m_name(connectionName)
    {
    }

protected:
    // Both buses resolve to the same named connection, so file-manager calls on the session bus
    // and logind calls on the system bus all reach the private daemon.
    QDBusConnection sessionBus() const override { return QDBusConnection(m_name); }
    QDBusConnection systemBus() const override { return QDBusConnection(m_name); }

private:
    QString m_name;
};

// All test functions share one LinuxPlatformServices; the home comes from main, so the environment
// is already redirected when the services are built.
class TestPlatformServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void knownAndSystemFolders();
    void listFolderEntries();
    void listFolderFailures();
    void networkFiles();
    void mountTypes_data();
    void mountTypes();

    void renameName_data();
    void renameName();
    void renameNameAcrossDevices();
    void copyFile();
    void deleteName();
    void trashName();

    void thumbnailDecoded();
    void thumbnailCache_data();
    void thumbnailCache();
    void fileIcons();
    void instanceLock();

    void fileManagerAndShutdownOverDBus();

private:
public:
    explicit TestPlatformServices(const QTemporaryDir &home)
        : m_home(home)
    {
    }

private:
    const QTemporaryDir &m_home; // HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR live here
    // Constructed together with the test object, after main has redirected the XDG variables.
    LinuxPlatformServices m_services;
};

// Fails early if the redirection did not reach Qt: the data location must resolve inside the
// temporary home, or the trash and cache tests would touch the user's real folders.
void TestPlatformServices::initTestCase()
{
    QVERIFY(m_home.isValid());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        m_home.path() + QStringLiteral("/data"));
}

// Keeps the user's trash, thumbnail cache and runtime folder out of the tests:
// set before Qt starts, since the platform plugin already asks for them.
static bool useTestHome(const QTemporaryDir &home)
{
    // With an invalid temporary folder there is nothing to point the variables at; main then exits
    // with 1.
    if (!home.isValid())
        return false;
    const QString root = home.path();
    // Creates the folders the variables below name, plus Documents, which knownAndSystemFolders
    // expects under HOME.
    for (const char *folder : { "data", "cache", "runtime", "Documents" })
        if (!QDir(root).mkpath(QString::fromLatin1(folder)))
            return false;
    // Leaves the runtime folder accessible only to its owner, as XDG runtime folders are expected
    // to be.
    QFile::setPermissions(
        root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qunsetenv("XDG_CONFIG_HOME"); // user-dirs.dirs then comes from the test's HOME (absent)
    return true;
}

void TestPlatformServices::knownAndSystemFolders()
{
    // AppData must map to the redirected data folder and Documents to HOME/Documents.
    QCOMPARE(m_services.knownFolder(KnownFolder::AppData), m_home.path() + QStringLiteral("/data"));
    QCOMPARE(m_services.knownFolder(KnownFolder::Documents), m_home.path() + QStringLiteral("/Documents"));
    const QStringList system = m_services.systemFolders();
    // Each listed root must appear in the system list; QVERIFY2 names the one that is missing.
    for (const char *folder : { "/usr", "/etc", "/boot", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64",
             "/libx32", "/var/lib", "/snap" })
        QVERIFY2(system.contains(QString::fromLatin1(folder)), folder);
}

// Builds a folder with one entry of each kind and checks the flags, sizes and times that
// listFolder reports for each of them.
void TestPlatformServices::listFolderEntries()
{
    TempTree tree;
    const QDateTime written(QDate(2021, 3, 4), QTime(5, 6, 8));
    tree.file(QStringLiteral("plain.txt"), "12345", written);
    tree.file(QStringLiteral(".hidden"), "x");
    tree.folder(QStringLiteral("sub"));
    const QString readOnly = tree.file(QStringLiteral("locked.txt"), "r");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner));
    // A sparse file past 4 GB: the size must not be cut to 32 bits.
    const qint64 bigSize = (qint64(5) << 30) + 3;
    {
        QFile big(tree.path(QStringLiteral("big.bin")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize extends the file without writing data, so the 5 GiB + 3 bytes (5368709123) cost
        // little disk space where the file system supports holes.
        QVERIFY(big.resize(bigSize));
    }
    // Opening a FIFO for reading would block until a writer comes: the listing must return.
    QCOMPARE(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    QVERIFY(QFile::link(tree.path(QStringLiteral("sub")), tree.path(QStringLiteral("folderLink"))));
    QVERIFY(QFile::link(tree.path(QStringLiteral("pipe")), tree.path(QStringLiteral("pipeLink"))));
    // Points at a name that is never created, so this link dangles.
    QVERIFY(QFile::link(tree.path(QStringLiteral("gone")), tree.path(QStringLiteral("dangling"))));

    const auto entries = m_services.listFolder(tree.root());
    QVERIFY(entries.has_value());
    // Nine names were created above; no '.' or '..' entries may be counted among them.
    QCOMPARE(entries->size(), size_t(9));

    const FolderEntry *plain = findEntry(*entries, QStringLiteral("plain.txt"));
    QVERIFY(plain);
    // A plain visible file has none of the kind flags set.
    QVERIFY(!plain->isDirectory && !plain->isHidden && !plain->isSystem && !plain->isSymLink);
    QCOMPARE(plain->size, qint64(5));
    QCOMPARE(plain->lastWrite, written);

    QVERIFY(findEntry(*entries, QStringLiteral(".hidden"))->isHidden);
    const FolderEntry *sub = findEntry(*entries, QStringLiteral("sub"));
    QVERIFY(sub->isDirectory && !sub->isSystem);
    QCOMPARE(findEntry(*entries, QStringLiteral("big.bin"))->size, bigSize);

    const FolderEntry *pipe = findEntry(*entries, QStringLiteral("pipe"));
    // A FIFO is neither a folder nor a link, but it is flagged as system.
    QVERIFY(pipe->isSystem && !pipe->isDirectory && !pipe->isSymLink);

    // Links are reported as links, never as what they point to.
    for (const char *name : { "folderLink", "pipeLink", "dangling" }) {
        const FolderEntry *link = findEntry(*entries, QString::fromLatin1(name));
        QVERIFY2(link, name);
        QVERIFY2(link->isSymLink && link->isSystem && !link->isDirectory, name);
    }

    const FolderEntry *locked = findEntry(*entries, QStringLiteral("locked.txt"));
    // The read-only check is skipped when running as root, because root's access is not limited by
    // permission bits.
    if (::geteuid() != 0)
        QVERIFY(locked->isReadOnly);
    QVERIFY(!plain->isReadOnly);
}

void TestPlatformServices::listFolderFailures()
{
    TempTree tree;
    // A missing path and a regular file both give no value, while an empty folder gives a value
    // with no entries; the two outcomes must stay distinct.
    QVERIFY(!m_services.listFolder(tree.path(QStringLiteral("missing"))).has_value());
    QVERIFY(!m_services.listFolder(tree.file(QStringLiteral("file.txt"), "x")).has_value());
    const auto empty = m_services.listFolder(tree.folder(QStringLiteral("empty")));
    QVERIFY(empty.has_value() && empty->empty());

    if (::geteuid() == 0)
        QSKIP("running as root: folder permissions do not stop root");
    const QString closed = tree.folder(QStringLiteral("closed"));
    tree.file(QStringLiteral("closed/inside.txt"), "x");
    // Removes every permission so that opening the folder fails.
    QVERIFY(QFile::setPermissions(closed, {}));
    const bool listed = m_services.listFolder(closed).has_value();
    // Restores the permissions before the assertion, so the folder stays deletable even when the
    // check fails.
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!listed);
}

// Only negative cases are tested here: a local file and a missing one must both report false.
void TestPlatformServices::networkFiles()
{
    TempTree tree;
    QVERIFY(!m_services.isNetworkFile(tree.file(QStringLiteral("local.txt"), "x")));
    QVERIFY(!m_services.isNetworkFile(tree.path(QStringLiteral("missing.txt"))));
}

void TestPlatformServices::mountTypes_data()
{
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QByteArray>("expected");
    // Device 254:0 never matches the 0:52 asked for below, so this line alone yields nothing.
    const QByteArray root = "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n";
    // Optional fields such as shared: and master: come before the ' - ' separator; the file-system
    // type is the first field after it.
    const QByteArray sshfs = "120 30 0:52 / /home/u/remote rw,nosuid,nodev,relatime shared:70 master:3 - "
                             "fuse.sshfs u@host:/ rw,user_id=1000\n";
    QTest::newRow("sshfs") << root + sshfs << QByteArray("fuse.sshfs");
    // With no optional fields, the separator follows the mount options directly.
    QTest::newRow("no optional fields")
        << QByteArray("121 30 0:52 / /mnt rw - fuse.rclone remote: rw\n") << QByteArray("fuse.rclone");
    QTest::newRow("other device") << root << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The rows from here on are malformed, and each must give an empty result rather than a guess.
    QTest::newRow("no separator") << QByteArray("120 30 0:52 / /home/u/remote rw fuse.sshfs\n")
                                  << QByteArray();
    QTest::newRow("separator last") << QByteArray("120 30 0:52 / /mnt rw -\n") << QByteArray();
    QTest::newRow("short line") << QByteArray("0:52\n120 30\n\n") << QByteArray();
    // The separator appears before the mount point and option fields.
    QTest::newRow("separator too early") << QByteArray("120 30 0:52 - fuse.sshfs\n") << QByteArray();
    // The explicit length keeps the embedded NUL bytes, where the C-string constructor would stop
    // at the first one.
    QTest::newRow("binary") << QByteArray("\0\xff 0:52 \0 - \n", 14) << QByteArray();
}

void TestPlatformServices::mountTypes()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QByteArray, expected);
    // Static call taking the mount text directly, so the rows need no real mount table.
    QCOMPARE(LinuxPlatformServices::mountTypeOf(mountInfo, 0, 52), expected);
}

namespace {

// A name in its folder, held open as the file actions hold it.
struct Held
{
    // Opens the parent folder with O_PATH, a descriptor usable only as a base for *at calls, and
    // pairs it with the encoded base name and the full path.
    explicit Held(const QString &path)
        : folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_PATH | O_DIRECTORY))
        , name { folder, QFile::encodeName(QFileInfo(path).fileName()), path }
    {
    }
    // Closes the folder descriptor; copying is deleted so that the descriptor is closed once.
    ~Held() { ::close(folder); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    // Declared before name, so the folder is opened before name copies the descriptor; swapping
    // the two members would copy a value that is not yet set.
    int folder;
    THeldName name;
};

} // namespace

void TestPlatformServices::renameName_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("replace");
    // Holds 0 on success, or the errno the rename returns.
    QTest::addColumn<int>("expected");
    QTest::newRow("new name") << false << false << 0;
    QTest::newRow("existing target kept") << true << false << int(EEXIST);
    QTest::newRow("existing target replaced") << true << true << 0;
    QTest::newRow("replace, no target") << false << true << 0;
}

void TestPlatformServices::renameName()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, replace);
    QFETCH(int, expected);

    TempTree tree;
    const QString source = tree.file(QStringLiteral("a/song.mp3"), "source");
    const QString target = tree.path(QStringLiteral("b/song.mp3"));
    tree.folder(QStringLiteral("b"));
    if (targetExists)
        tree.file(QStringLiteral("b/song.mp3"), "older target");

    // Both names are held before the call, the way the file actions hold them.
    const Held from(source), to(target);
    QCOMPARE(m_services.renameName(from.name, to.name, replace), expected);
    // On failure both files must keep their contents, so a refused rename leaves both names alone.
    if (expected == 0) {
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(contentOf(target), QByteArray("source"));
    } else {
        QCOMPARE(contentOf(source), QByteArray("source"));
        QCOMPARE(contentOf(target), QByteArray("older target"));
    }
}

// A rename never copies: across file systems it says so and changes nothing.
void TestPlatformServices::renameNameAcrossDevices()
{
    TempTree tree;
    struct stat shm, tmp;
    // Skips unless /dev/shm is on a different device from the temporary tree; comparing st_dev
    // tells the two file systems apart.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(tree.root()).constData(), &tmp) != 0
        || shm.st_dev == tmp.st_dev)
        QSKIP("/dev/shm and the temporary folder are not two file systems here");
    QTemporaryDir other(QStringLiteral("/dev/shm/brx-test-XXXXXX"));
    QVERIFY(other.isValid());
    const QString source = tree.file(QStringLiteral("picture.jpg"), "picture");
    const Held from(source), to(other.filePath(QStringLiteral("picture.jpg")));
    // EXDEV, an untouched source and no target together show that no copy-and-delete fallback ran.
    QCOMPARE(m_services.renameName(from.name, to.name, false), int(EXDEV));
    QCOMPARE(contentOf(source), QByteArray("picture"));
    QVERIFY(!QFileInfo::exists(other.filePath(QStringLiteral("picture.jpg"))));
}

void TestPlatformServices::copyFile()
{
    TempTree tree;
    const QDateTime written(QDate(2020, 2, 29), QTime(23, 59, 58));
    const QString source = tree.file(QStringLiteral("source.txt"), "new content", written);
    const QString existing = tree.file(QStringLiteral("existing.txt"), "keep me");

    // An existing target is neither replaced nor truncated.
    QVERIFY(!m_services.copyFile(source, existing));
    QCOMPARE(contentOf(existing), QByteArray("keep me"));

    const QString copy = tree.path(QStringLiteral("copy.txt"));
    QVERIFY(m_services.copyFile(source, copy));
    QCOMPARE(contentOf(copy), QByteArray("new content"));
    // The copy carries over the source's modification time, not the time it was made.
    QCOMPARE(QFileInfo(copy).lastModified(), written);
    QCOMPARE(contentOf(source), QByteArray("new content"));

    // A FIFO is refused at once, not waited on; nothing is left at the target.
    const QString pipe = tree.path(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!m_services.copyFile(pipe, tree.path(QStringLiteral("pipe copy"))));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("pipe copy"))));
    // A missing source also fails and creates no target.
    QVERIFY(!m_services.copyFile(
        tree.path(QStringLiteral("missing")), tree.path(QStringLiteral("missing copy"))));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("missing copy"))));
}

void TestPlatformServices::deleteName()
{
    TempTree tree;
    const QString file = tree.file(QStringLiteral("doomed.txt"), "x");
    {
        const Held held(file);
        // Deleting through the held folder and name; a second attempt on the same name reports
        // ENOENT.
        QCOMPARE(m_services.deleteName(held.name), 0);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(m_services.deleteName(held.name), int(ENOENT));
    }
    const QString folder = tree.folder(QStringLiteral("folder"));
    {
        const Held held(tree.path(QStringLiteral("folder")));
        // A folder is refused with EISDIR and left in place.
        QCOMPARE(m_services.deleteName(held.name), int(EISDIR));
        QVERIFY(QFileInfo(folder).isDir());
    }
    // A link is removed, never what it points to.
    const QString target = tree.file(QStringLiteral("target.txt"), "t");
    QVERIFY(QFile::link(target, tree.path(QStringLiteral("link"))));
    // Held opens the link's parent and not the link, so it is the link's own name that gets
    // removed while target.txt keeps its content.
    const Held link(tree.path(QStringLiteral("link")));
    QCOMPARE(m_services.deleteName(link.name), 0);
    QCOMPARE(contentOf(target), QByteArray("t"));
}

void TestPlatformServices::trashName()
{
    TempTree tree;
    const QString file = tree.file(QStringLiteral("to trash.txt"), "bin me");
    // Trashing into the home's trash is tested only on a shared file system, so the test skips
    // when the tree lives on another one.
    if (QStorageInfo(file) != QStorageInfo(m_home.path()))
        QSKIP("the temporary folder and the test's home are on different file systems");
    const Held held(file);
    QCOMPARE(m_services.trashName(held.name), 0);
    QVERIFY(!QFileInfo::exists(file));
    const QString trash = m_home.path() + QStringLiteral("/data/Trash/");
    // The trashed file keeps its name under files/, and info/ gains a .trashinfo record that holds
    // a Path= line.
    QCOMPARE(contentOf(trash + QStringLiteral("files/to trash.txt")), QByteArray("bin me"));
    QVERIFY(contentOf(trash + QStringLiteral("info/to trash.txt.trashinfo")).contains("Path="));
}

void TestPlatformServices::thumbnailDecoded()
{
    TempTree tree;
    const QString wide = tree.path(QStringLiteral("wide.png"));
    QVERIFY(filled(QSize(200, 100), Qt::red).save(wide));
    const QImage thumb = m_services.thumbnail(wide, QSize(65, 65));
    // Fitting 200x100 into 65x65 keeps the aspect ratio: the width is 65 and the height is
    // 100*65/200 = 32.5, which comes out as 33.
    QCOMPARE(thumb.size(), QSize(65, 33));
    QVERIFY(sameColour(thumb.pixel(30, 15), Qt::red));

    // A small picture is not enlarged.
    const QString small = tree.path(QStringLiteral("small.png"));
    QVERIFY(filled(QSize(20, 40), Qt::blue).save(small));
    QCOMPARE(m_services.thumbnail(small, QSize(65, 65)).size(), QSize(20, 40));

    // Undecodable content, an empty file, a missing path and a FIFO each give a null image; the
    // FIFO case would hang the test if the call waited for a writer.
    QVERIFY(
        m_services.thumbnail(tree.file(QStringLiteral("text.png"), "not a picture"), QSize(65, 65)).isNull());
    QVERIFY(m_services.thumbnail(tree.file(QStringLiteral("empty.jpg"), {}), QSize(65, 65)).isNull());
    QVERIFY(m_services.thumbnail(tree.path(QStringLiteral("missing.png")), QSize(65, 65)).isNull());
    const QString pipe = tree.path(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(m_services.thumbnail(pipe, QSize(65, 65)).isNull());
}

void TestPlatformServices::thumbnailCache_data()
{
    QTest::addColumn<QString>("flavour");
    QTest::addColumn<int>("mtimeShift");
    QTest::addColumn<bool>("fromCache");
    // mtimeShift moves the cached Thumb::MTime away from the picture's real time; any difference
    // makes the entry stale, so the picture itself is decoded instead.
    QTest::newRow("matching Thumb::MTime") << "normal" << 0 << true;
    QTest::newRow("stale Thumb::MTime") << "normal" << -100 << false;
    // A large entry of 256 pixels is scaled down to the 65x65 request.
    QTest::newRow("only a large entry, scaled down") << "large" << 0 << true;
    QTest::newRow("stale large entry") << "large" << 1 << false;
}

void TestPlatformServices::thumbnailCache()
{
    QFETCH(QString, flavour);
    QFETCH(int, mtimeShift);
    QFETCH(bool, fromCache);

    TempTree tree;
    const QString picture = tree.path(QStringLiteral("photo with space.png"));
    QVERIFY(filled(QSize(100, 100), Qt::red).save(picture));
    const qint64 mtime = QFileInfo(picture).lastModified().toSecsSinceEpoch();

    // The path comes from the class's own static helper, so the test writes exactly where the
    // lookup will read; it must lie under the redirected cache folder.
    const QString cached = LinuxPlatformServices::thumbnailCachePath(picture, flavour);
    QVERIFY(
        cached.startsWith(m_home.path() + QStringLiteral("/cache/thumbnails/") + flavour + QLatin1Char('/')));
    QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
    // Entry sides follow the freedesktop thumbnail sizes: 128 for normal and 256 for large.
    const int side = flavour == QLatin1String("large") ? 256 : 128;
    QImage entry = filled(QSize(side, side), Qt::green);
    // Thumb::URI must be the fully encoded file URI, so the space in the name becomes %20.
    entry.setText(QStringLiteral("Thumb::URI"), QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded));
    entry.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime + mtimeShift));
    QVERIFY(entry.save(cached, "png"));

    const QImage thumb = m_services.thumbnail(picture, QSize(65, 65));
    QCOMPARE(thumb.size(), QSize(65, 65));
    // Green means the cached entry was used, and red means the picture itself was decoded.
    QVERIFY(sameColour(thumb.pixel(32, 32), fromCache ? QColor(Qt::green) : QColor(Qt::red)));
    // Removes the entry so that it does not linger in the shared cache folder for later rows.
    QFile::remove(cached);
}

void TestPlatformServices::fileIcons()
{
    TempTree tree;
    // Icon files and desktop entries bring their own icon.
    const QString ico = tree.path(QStringLiteral("own.ico"));
    QVERIFY(filled(QSize(16, 16), Qt::blue).save(ico, "ico"));
    // A blue centre proves that the .ico file's own picture was used, not a theme icon.
    QVERIFY(sameColour(m_services.fileIcon(ico).pixmap(16, 16).toImage().pixel(8, 8), Qt::blue));

    const QString png = tree.path(QStringLiteral("app.png"));
    QVERIFY(filled(QSize(16, 16), Qt::green).save(png));
    const QString desktop = tree.file(QStringLiteral("app.desktop"),
        "[Desktop Entry]\nType=Application\nName=App\nIcon = " + png.toUtf8() + "\n");
    QVERIFY(sameColour(m_services.fileIcon(desktop).pixmap(16, 16).toImage().pixel(8, 8), Qt::green));

    // Everything else gets the theme's icon of its type; a FIFO is not opened to find it.
    const QString pipe = tree.path(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The offscreen platform knows no icon folders; a desktop session does.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Skips when the theme lacks a generic text icon, since the checks on type icons depend on it.
    if (!QIcon::hasThemeIcon(QStringLiteral("text-x-generic")))
        QSKIP("no icon theme with MIME icons is installed");
    QVERIFY(!m_services.fileIcon(tree.file(QStringLiteral("notes.txt"), "text")).isNull());
    QVERIFY(!m_services.fileIcon(pipe).isNull());
    QVERIFY(!m_services.fileIcon(tree.folder(QStringLiteral("folder"))).isNull());
}

void TestPlatformServices::instanceLock()
{
    // Adding the process id keeps the lock name unique to this run.
    const QString name = QStringLiteral("brx-test-lock-%1").arg(QCoreApplication::applicationPid());
    auto first = m_services.acquireInstanceLock(name);
    QVERIFY(first && first->isHeld());
    // The lock file lives in the redirected runtime folder, named after the lock with .lock added.
    QVERIFY(QFileInfo::exists(m_home.path() + QStringLiteral("/runtime/") + name + QStringLiteral(".lock")));
    {
        // A second acquisition by the same process still returns an object, but that object
        // reports the lock as not held while the first one exists.
        auto second = m_services.acquireInstanceLock(name);
        QVERIFY(second);
        QVERIFY(!second->isHeld());
    }
    // Dropping the failed second attempt must leave the first lock held.
    QVERIFY(first->isHeld());
    // Releasing the first lock lets a new acquisition succeed.
    first.reset();
    auto third = m_services.acquireInstanceLock(name);
    QVERIFY(third->isHeld());
}

void TestPlatformServices::fileManagerAndShutdownOverDBus()
{
    // A private bus with stand-ins for the file manager and logind; the real
    // session and system buses are never used here.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QTemporaryDir socketFolder;
    QVERIFY(socketFolder.isValid());
    const QString address = QStringLiteral("unix:path=") + socketFolder.filePath(QStringLiteral("bus"));
    QTemporaryFile config;
    QVERIFY(config.open());
    // The config listens only on the private socket, uses EXTERNAL authentication and lets any
    // connection own any name and send anywhere, so the fakes can claim the well-known names.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>"
        + address.toUtf8()
        + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
          "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    QProcess bus;
    bus.setProgram(daemon);
    // --nofork keeps the daemon a child that QProcess can kill, and --print-address=1 writes the
    // address to stdout, which waitForReadyRead watches.
    bus.setArguments({ QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
        QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--print-address=1") });
    bus.start();
    QVERIFY(bus.waitForStarted(5000));
    QVERIFY(bus.waitForReadyRead(5000)); // the address is printed once the bus listens

    // Both the struct and its list must be registered before the logind fake can return
    // QList<Inhibitor> over the bus.
    qDBusRegisterMetaType<Inhibitor>();
    qDBusRegisterMetaType<QList<Inhibitor>>();
    QThread serviceThread; // answers while the calls below block the test's thread
    FakeFileManager fileManager;
    FakeLogind logind;
    // The objects move to the service thread before it starts, so their slots run there.
    fileManager.moveToThread(&serviceThread);
    logind.moveToThread(&serviceThread);
    serviceThread.start();
    // Runs on every exit path, including failed checks: it disconnects both named connections
    // before it stops the thread and kills the daemon.
    const auto stop = qScopeGuard([&] {
        QDBusConnection::disconnectFromBus(QStringLiteral("brx-test-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("brx-test-client"));
        serviceThread.quit();
        serviceThread.wait();
        bus.kill();
        bus.waitForFinished(5000);
    });

    // Two separate connections to one daemon, so client calls reach the service objects as real
    // bus messages.
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("brx-test-service"));
    QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("brx-test-client"));
    QVERIFY2(service.isConnected() && client.isConnected(), qPrintable(service.lastError().message()));
    // The services look up the client connection by this name.
    PrivateBusServices services(QStringLiteral("brx-test-client"));

    // Nobody answers yet: properties report failure so the caller shows its own dialog.
    QVERIFY(!services.showProperties(QStringLiteral("/tmp/a b.txt")));

    QVERIFY(service.registerObject(
        QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    // The path with a space must be sent as a percent-encoded file URI.
    QVERIFY(services.revealInFileManager(QStringLiteral("/tmp/a b.txt")));
    QVERIFY(services.showProperties(QStringLiteral("/tmp/a b.txt")));
    QCOMPARE(fileManager.calls(),
        (QStringList { QStringLiteral("ShowItems file:///tmp/a%20b.txt"),
            QStringLiteral("ShowItemProperties file:///tmp/a%20b.txt") }));

    // Shutdown: logind's PowerOff, never interactive; without force a block inhibitor stops it.
    QVERIFY(!services.shutdown(false)); // no logind yet
    QVERIFY(service.registerObject(
        QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));
    // sleep:shutdown covers shutdown and the mode is block, so an unforced shutdown must stop
    // after listing the inhibitors.
    logind.setInhibitors({ { QStringLiteral("sleep:shutdown"), QStringLiteral("Editor"),
        QStringLiteral("unsaved"), QStringLiteral("block"), 1000, 42 } });
    QVERIFY(!services.shutdown(false));
    // Only ListInhibitors was called, so PowerOff was never sent.
    QCOMPARE(logind.calls(), QStringList { QStringLiteral("ListInhibitors") });
    // A forced shutdown skips the inhibitor check: PowerOff follows with no further
    // ListInhibitors.
    QVERIFY(services.shutdown(true));
    QCOMPARE(logind.calls().last(), QStringLiteral("PowerOff false"));

    // One inhibitor only delays shutdown and the other blocks only handle-power-key, so neither
    // one stops the unforced shutdown below.
    logind.setInhibitors({ { QStringLiteral("shutdown"), QStringLiteral("Desktop"),
                               QStringLiteral("save state"), QStringLiteral("delay"), 1000, 43 },
        { QStringLiteral("handle-power-key"), QStringLiteral("Desktop"), QStringLiteral("keys"),
            QStringLiteral("block"), 1000, 43 } });
    QVERIFY(services.shutdown(false));
    // Skipping the two calls recorded earlier leaves exactly this call's pair: listing, then
    // PowerOff.
    QCOMPARE(logind.calls().mid(2),
        (QStringList { QStringLiteral("ListInhibitors"), QStringLiteral("PowerOff false") }));
}

int main(int argc, char *argv[])
{
    // The home must exist and the environment must be set before QGuiApplication is built, and the
    // home must outlive test, which keeps a reference to it.
    QTemporaryDir home;
    if (!useTestHome(home))
        return 1;
    QGuiApplication app(argc, argv);
    TestPlatformServices test(home);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_platformservices.moc"
