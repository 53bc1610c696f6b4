/*
 * Exercises TrashAt and TrashPathEncode against the freedesktop.org trash layout, in which a file
 * moves into a trash folder's files/ and gets a matching info/NAME.trashinfo that holds a
 * percent-encoded Path and a DeletionDate. init points XDG_DATA_HOME at a fresh temporary folder
 * so that the home trash lands there. cleanup restores HOME, XDG_DATA_HOME and the working folder,
 * then deletes both temporary trees byte by byte. All file access uses raw POSIX calls on
 * QByteArray paths, so names that are not UTF-8 keep their exact bytes. The top-folder tests mount
 * a tmpfs, which needs root and is otherwise skipped, to get a second file system on which
 * .Trash/UID or .Trash-UID is used.
 */
#include "config/FreedesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

// The deletion time passed to every TrashAt call; WhenText is how each info file must spell it, to
// the second and without a zone.
const QDateTime When(QDate(2024, 3, 5), QTime(14, 7, 9));
const QByteArray WhenText = "DeletionDate=2024-03-05T14:07:09\n";
// Marks a variable as absent from the environment, which is distinct from an empty value, so that
// cleanup unsets it instead of setting it empty.
const QByteArray Unset = "<unset>";

QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// Raw file helpers: the names under test are not UTF-8, so nothing goes through QString.
bool put(const QByteArray &path, const QByteArray &content)
{
    // O_EXCL makes put fail when the path already exists, so a test never silently overwrites an
    // entry; the 0644 mode is still reduced by the umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure, and so does a failing close.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray contentOf(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Returns a marker instead of an empty array, so a missing file never compares equal to empty
    // content.
    if (fd < 0)
        return "<unreadable>";
    QByteArray content;
    char buffer[4096];
    ssize_t n;
    // Reads until end of file or error, whichever comes first.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

bool exists(const QByteArray &path)
{
    struct stat st;
    // lstat does not follow links, so a symlink counts as existing even when its target is gone.
    return ::lstat(path.constData(), &st) == 0;
}

int modeOf(const QByteArray &path)
{
    struct stat st;
    // Keeps the permission bits together with setuid, setgid and sticky, and gives -1 for a
    // missing entry.
    return ::lstat(path.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The names in a folder, sorted; "<missing>" when it cannot be read.
QByteArrayList entriesOf(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return { "<missing>" };
    QByteArrayList names;
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    ::closedir(dir);
    // Sorted so that comparisons do not depend on readdir order.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a tree byte-exactly (QDir::removeRecursively cannot spell names that are not UTF-8).
void removeTree(const QByteArray &path)
{
    // Errors are ignored and 0 is returned, so the walk goes on past an entry it cannot remove.
    const auto remove = [](const char *entry, const struct stat *, int, FTW *) {
        ::remove(entry);
        return 0;
    };
    ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

QByteArray infoFor(const QByteArray &encodedPath)
{
    // The exact info file expected for an already encoded Path value.
    return "[Trash Info]\nPath=" + encodedPath + "\n" + WhenText;
}

// Trashes path through an open descriptor of its folder, as the program does.
TTrashResult trash(const QByteArray &path, QByteArray name = {})
{
    // The name defaults to everything after the last slash.
    const qsizetype slash = path.lastIndexOf('/');
    if (name.isNull())
        name = path.sliced(slash + 1);
    // std::max keeps "/" for a file directly under the root: for "/f.bin" slash is 0 and first(1)
    // gives "/". O_DIRECTORY makes the open fail unless the prefix is a folder.
    const int parent = ::open(path.first(std::max<qsizetype>(slash, 1)).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened yields a failed result carrying errno and no trashed path.
    if (parent < 0)
        return { false, errno, {} };
    const TTrashResult result = TrashAt(parent, name, path, When);
    ::close(parent);
    return result;
}

// A tmpfs mounted on a temporary folder: a second file system for the top folder rules.
class Tmpfs
{
public:
    // Mounts only when running as root. problem records the first reason the mount did not happen.
    explicit Tmpfs(const char *options = "mode=0755")
    {
        if (::geteuid() != 0)
            m_problem = "mounting a tmpfs needs root";
        else if (!m_dir.isValid())
            m_problem = "no temporary folder";
        else if (::mount("tmpfs", bytes(m_dir.path()).constData(), "tmpfs", 0, options) != 0)
            m_problem = QByteArray("mount -t tmpfs failed: ") + std::strerror(errno);
    }
    // The destructor body runs before m_dir is destroyed, so the tmpfs is detached first and
    // QTemporaryDir then removes the now-empty mount point; MNT_DETACH lets the unmount go through
    // even while something still uses it.
    ~Tmpfs()
    {
        if (m_problem.isEmpty())
            ::umount2(bytes(m_dir.path()).constData(), MNT_DETACH);
    }
    // Empty when mounted, else why not.
    QByteArray problem() const { return m_problem; }
    // The mount point, which is the top folder of the tmpfs.
    QByteArray top() const { return bytes(m_dir.path()); }

private:
    QTemporaryDir m_dir;
    QByteArray m_problem;
};

// What the top folder holds before trashing: a sticky 01777 .Trash, a 0777 .Trash, .Trash as a
// link, .Trash-UID as a link, .Trash-UID with mode 0755, or .Trash-UID owned by another user.
enum class TopSetup {
    None,
    StickyTrash,
    PlainTrash,
    LinkedTrash,
    OwnTrashLink,
    OwnTrashMode,
    OwnTrashOwner,
};

} // namespace

// Lets TopSetup serve as a QTest data column.
Q_DECLARE_METATYPE(TopSetup)

class TestFreedesktopTrash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pathEncoding_data();
    void pathEncoding();
    void nonUtf8NameTrashedByteExactly();
    void clashTakesNextName();
    void entryKinds_data();
    void entryKinds();
    void homeTrashPlace_data();
    void homeTrashPlace();
    void topFolderTrash_data();
    void topFolderTrash();
    void topFolderOfBindMount();
    void topFolderFailureLeavesNothing();

private:
    // The HOME value seen before the test, or Unset.
    QByteArray m_home;
    QByteArray m_dataHome;
    // Saved because homeTrashPlace changes the working folder.
    QString m_workingFolder;
    std::unique_ptr<QTemporaryDir> m_data; // XDG_DATA_HOME, one per test
    std::unique_ptr<QTemporaryDir> m_tree; // the files to trash
};

void TestFreedesktopTrash::init()
{
    // Saving Unset instead of an empty value keeps an unset variable apart from an empty one.
    m_home = qEnvironmentVariableIsSet("HOME") ? qgetenv("HOME") : Unset;
    m_dataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME") ? qgetenv("XDG_DATA_HOME") : Unset;
    m_workingFolder = QDir::currentPath();
    // A new pair is made in each init, so every test function and data row starts with an empty
    // trash and tree.
    m_data = std::make_unique<QTemporaryDir>();
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid() && m_tree->isValid());
    // Puts the home trash at m_data/Trash for the test.
    qputenv("XDG_DATA_HOME", bytes(m_data->path()));
}

void TestFreedesktopTrash::cleanup()
{
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value == Unset)
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("HOME", m_home);
    restore("XDG_DATA_HOME", m_dataHome);
    // Restored before removal so that a later test does not run inside a deleted folder.
    QDir::setCurrent(m_workingFolder);
    // removeTree is used because QDir::removeRecursively cannot spell names that are not UTF-8.
    removeTree(bytes(m_data->path()));
    removeTree(bytes(m_tree->path()));
}

void TestFreedesktopTrash::pathEncoding_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("encoded");
    // '%' itself is escaped as %25, so a literal "%41" in a name is not read back as an escape.
    QTest::newRow("percent sign") << QByteArray("/home/u/report%41.txt")
                                  << QByteArray("/home/u/report%2541.txt");
    QTest::newRow("line break") << QByteArray("/a/b\nc") << QByteArray("/a/b%0Ac");
    QTest::newRow("space") << QByteArray("/a/my file") << QByteArray("/a/my%20file");
    // UTF-8 bytes are escaped one by one with upper-case hex, and a lone Latin-1 byte is escaped
    // as it stands, with no conversion in either case.
    QTest::newRow("UTF-8 e-acute") << QByteArray("/a/caf\xc3\xa9") << QByteArray("/a/caf%C3%A9");
    QTest::newRow("Latin-1 byte") << QByteArray("/a/caf\xe9") << QByteArray("/a/caf%E9");
    // A relative path stays relative, and '/', letters, digits and -_.!~*'() pass through
    // unchanged.
    QTest::newRow("unreserved kept") << QByteArray("rel/Az09-_.!~*'()") << QByteArray("rel/Az09-_.!~*'()");
    QTest::newRow("reserved and controls")
        << QByteArray("/a#?;:@&=+$,\t\x7f") << QByteArray("/a%23%3F%3B%3A%40%26%3D%2B%24%2C%09%7F");
}

void TestFreedesktopTrash::pathEncoding()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, encoded);
    QCOMPARE(TrashPathEncode(path), encoded);
}

void TestFreedesktopTrash::nonUtf8NameTrashedByteExactly()
{
    const QByteArray folder = bytes(m_tree->path());
    const QByteArray marked = folder + "/caf\xe9.bin";
    // The sibling is the name the marked file would get after a trip through QString; it must stay
    // untouched, which shows the raw bytes were used.
    const QByteArray sibling = folder + "/caf\xef\xbf\xbd.bin"; // the same name with U+FFFD
    QVERIFY(put(marked, "marked") && put(sibling, "sibling"));

    const TTrashResult result = trash(marked);
    QVERIFY2(result.ok, std::strerror(result.error));
    const QByteArray trashFolder = bytes(m_data->path()) + "/Trash";
    QCOMPARE(result.trashedAs, trashFolder + "/files/caf\xe9.bin");
    QCOMPARE(contentOf(result.trashedAs), QByteArray("marked"));
    QVERIFY(!exists(marked));
    QCOMPARE(contentOf(sibling), QByteArray("sibling"));
    QCOMPARE(entriesOf(trashFolder + "/files"), QByteArrayList { "caf\xe9.bin" });
    // The info file is named after the trashed file plus .trashinfo, and Path is the encoded
    // folder followed by the encoded name.
    QCOMPARE(contentOf(trashFolder + "/info/caf\xe9.bin.trashinfo"),
        infoFor(TrashPathEncode(folder) + "/caf%E9.bin"));
}

void TestFreedesktopTrash::clashTakesNextName()
{
    const QByteArray root = bytes(m_tree->path());
    const QByteArray trashFolder = bytes(m_data->path()) + "/Trash";
    for (const char *folder : { "/a", "/b", "/c" })
        QVERIFY(::mkdir(root + folder, 0755) == 0);
    QVERIFY(put(root + "/a/report.txt", "first") && put(root + "/b/report.txt", "second")
        && put(root + "/c/notes.txt", "mine"));

    QVERIFY(trash(root + "/a/report.txt").ok);
    const TTrashResult second = trash(root + "/b/report.txt");
    QVERIFY(second.ok);
    // The second report.txt gets a counter before its extension: report.2.txt.
    QCOMPARE(second.trashedAs, trashFolder + "/files/report.2.txt");
    QCOMPARE(contentOf(trashFolder + "/files/report.txt"), QByteArray("first"));
    QCOMPARE(contentOf(trashFolder + "/files/report.2.txt"), QByteArray("second"));
    QCOMPARE(contentOf(trashFolder + "/info/report.txt.trashinfo"), infoFor(root + "/a/report.txt"));
    QCOMPARE(contentOf(trashFolder + "/info/report.2.txt.trashinfo"), infoFor(root + "/b/report.txt"));

    // files/NAME without an info file (another program's half-done move) is left alone.
    QVERIFY(put(trashFolder + "/files/notes.txt", "stray"));
    const TTrashResult third = trash(root + "/c/notes.txt");
    QVERIFY(third.ok);
    // A name already taken in files/ is skipped even when info/ has no entry for it.
    QCOMPARE(third.trashedAs, trashFolder + "/files/notes.2.txt");
    QCOMPARE(contentOf(trashFolder + "/files/notes.txt"), QByteArray("stray"));
    QCOMPARE(contentOf(third.trashedAs), QByteArray("mine"));
    // No info file is made for the stray entry.
    QCOMPARE(entriesOf(trashFolder + "/info"),
        (QByteArrayList { "notes.2.txt.trashinfo", "report.2.txt.trashinfo", "report.txt.trashinfo" }));
}

void TestFreedesktopTrash::entryKinds_data()
{
    QTest::addColumn<QByteArray>("entry");
    // The error column holds the expected errno.
    QTest::addColumn<QByteArray>("name"); // passed as the name; null: the entry's last component
    QTest::addColumn<int>("error"); // 0: trashed
    // Folders are refused with EISDIR.
    QTest::newRow("folder refused") << QByteArray("folder") << QByteArray() << EISDIR;
    // A symlink to a folder is moved as the link itself, and its target is left in place.
    QTest::newRow("link to a folder moved as the link") << QByteArray("link") << QByteArray() << 0;
    QTest::newRow("missing entry") << QByteArray("gone") << QByteArray() << ENOENT;
    QTest::newRow("name with a slash") << QByteArray("folder/inner") << QByteArray("folder/inner") << EINVAL;
    // "other" exists, but the path ends in "link", so the call is refused and neither entry moves.
    QTest::newRow("path not ending in the name") << QByteArray("link") << QByteArray("other") << EINVAL;
}

void TestFreedesktopTrash::entryKinds()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, name);
    QFETCH(int, error);
    const QByteArray root = bytes(m_tree->path());
    // The same tree is built for every row: a folder, a link to it and a plain file.
    QVERIFY(::mkdir(root + "/folder", 0755) == 0 && put(root + "/folder/inner", "kept"));
    QVERIFY(::symlink("folder", root + "/link") == 0);
    QVERIFY(put(root + "/other", "other"));

    const TTrashResult result = trash(root + '/' + entry, name);
    QCOMPARE(result.error, error);
    QCOMPARE(result.ok, error == 0);
    // The folder's content survives every row, including the moved link.
    QCOMPARE(contentOf(root + "/folder/inner"), QByteArray("kept"));
    if (result.ok) {
        struct stat st;
        // The trashed entry must still be a symlink, which shows the link was not followed.
        QVERIFY(::lstat(result.trashedAs.constData(), &st) == 0 && S_ISLNK(st.st_mode));
        QCOMPARE(entriesOf(root), (QByteArrayList { "folder", "other" }));
    } else {
        QCOMPARE(entriesOf(root), (QByteArrayList { "folder", "link", "other" }));
        // A refused entry leaves no trash folder behind, so the checks come before anything is
        // created.
        QVERIFY(!exists(bytes(m_data->path()) + "/Trash"));
    }
}

void TestFreedesktopTrash::homeTrashPlace_data()
{
    // "@" stands for a fresh temporary folder; Unset removes the variable.
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("expected"); // the trash folder; empty: none
    // Missing folders on the XDG_DATA_HOME path are created.
    QTest::newRow("data folder made")
        << QByteArray("@/missing/share") << Unset << QByteArray("@/missing/share/Trash");
    // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
    QTest::newRow("relative XDG_DATA_HOME ignored")
        << QByteArray("rel/share") << QByteArray("@/home") << QByteArray("@/home/.local/share/Trash");
    QTest::newRow("empty XDG_DATA_HOME ignored")
        << QByteArray("") << QByteArray("@/home") << QByteArray("@/home/.local/share/Trash");
    // With no usable base the result is ENOENT and the file stays.
    QTest::newRow("no HOME, no XDG_DATA_HOME") << Unset << Unset << QByteArray();
    // A relative HOME is refused as well.
    QTest::newRow("relative HOME") << Unset << QByteArray("home") << QByteArray();
}

void TestFreedesktopTrash::homeTrashPlace()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, expected);
    QTemporaryDir place;
    // The working folder is made current so that any path resolved against it would leave entries
    // there, which is checked below.
    QTemporaryDir working;
    QVERIFY(place.isValid() && working.isValid());
    const QByteArray at = bytes(place.path());
    QVERIFY(::mkdir(at + "/home", 0755) == 0);
    // value is a copy of the pair's member, so replace fills in the "@" without touching the table
    // row.
    for (auto [name, value] : { std::pair { "XDG_DATA_HOME", dataHome }, std::pair { "HOME", home } }) {
        if (value == Unset)
            qunsetenv(name);
        else
            qputenv(name, value.replace('@', at));
    }
    QVERIFY(QDir::setCurrent(working.path()));
    const QByteArray file = bytes(m_tree->path()) + "/f.bin";
    QVERIFY(put(file, "content"));

    const TTrashResult result = trash(file);
    QCOMPARE(entriesOf(bytes(working.path())), QByteArrayList());
    if (expected.isEmpty()) {
        QCOMPARE(result.ok, false);
        QCOMPARE(result.error, ENOENT);
        QVERIFY(exists(file));
        return;
    }
    expected.replace('@', at);
    QVERIFY2(result.ok, std::strerror(result.error));
    QCOMPARE(result.trashedAs, expected + "/files/f.bin");
    QCOMPARE(contentOf(result.trashedAs), QByteArray("content"));
    for (const char *folder : { "", "/files", "/info" })
        QCOMPARE(modeOf(expected + folder), 0700);
}

void TestFreedesktopTrash::topFolderTrash_data()
{
    QTest::addColumn<TopSetup>("setup");
    QTest::addColumn<QByteArray>("relative"); // the file below the top folder
    // The expected path is relative to the tmpfs top.
    QTest::addColumn<QByteArray>("expected"); // the trash folder below the top folder; empty: none
    const QByteArray uid = QByteArray::number(::getuid());
    // With nothing prepared, .Trash-UID is created even for a file deep below the top.
    QTest::newRow(".Trash-UID made") << TopSetup::None << QByteArray("sub/deep/f.bin") << ".Trash-" + uid;
    QTest::newRow("file in the top folder") << TopSetup::None << QByteArray("f.bin") << ".Trash-" + uid;
    // A sticky .Trash holds a per-user UID folder.
    QTest::newRow("sticky .Trash") << TopSetup::StickyTrash << QByteArray("sub/f.bin") << ".Trash/" + uid;
    // A .Trash without the sticky bit, or one that is a link, is passed over for .Trash-UID.
    QTest::newRow(".Trash without sticky bit")
        << TopSetup::PlainTrash << QByteArray("sub/f.bin") << ".Trash-" + uid;
    QTest::newRow(".Trash a link") << TopSetup::LinkedTrash << QByteArray("sub/f.bin") << ".Trash-" + uid;
    // A .Trash-UID that is a link, has mode 0755 or belongs to someone else is rejected, and no
    // other top trash is tried.
    QTest::newRow(".Trash-UID a link") << TopSetup::OwnTrashLink << QByteArray("sub/f.bin") << QByteArray();
    QTest::newRow(".Trash-UID mode 0755")
        << TopSetup::OwnTrashMode << QByteArray("sub/f.bin") << QByteArray();
    QTest::newRow(".Trash-UID of another user")
        << TopSetup::OwnTrashOwner << QByteArray("sub/f.bin") << QByteArray();
}

void TestFreedesktopTrash::topFolderTrash()
{
    QFETCH(TopSetup, setup);
    QFETCH(QByteArray, relative);
    QFETCH(QByteArray, expected);
    // A fresh tmpfs is mounted for each row.
    const Tmpfs tmpfs;
    if (!tmpfs.problem().isEmpty())
        QSKIP(tmpfs.problem().constData());
    const QByteArray top = tmpfs.top();
    const QByteArray own = top + "/.Trash-" + QByteArray::number(::getuid());
    const QByteArray elsewhere = top + "/elsewhere"; // what a link points at
    QVERIFY(::mkdir(top + "/sub", 0755) == 0 && ::mkdir(top + "/sub/deep", 0755) == 0);
    // chmod follows mkdir because the umask trims the mode given to mkdir; elsewhere is sticky and
    // world-writable, so it would pass the .Trash checks if a link were followed.
    QVERIFY(::mkdir(elsewhere, 01777) == 0 && ::chmod(elsewhere, 01777) == 0);
    switch (setup) {
    case TopSetup::None:
        break;
    case TopSetup::StickyTrash:
    case TopSetup::PlainTrash: {
        const mode_t mode = setup == TopSetup::StickyTrash ? 01777 : 0777;
        QVERIFY(::mkdir(top + "/.Trash", mode) == 0 && ::chmod(top + "/.Trash", mode) == 0);
        break;
    }
    case TopSetup::LinkedTrash:
        QVERIFY(::symlink("elsewhere", top + "/.Trash") == 0);
        break;
    case TopSetup::OwnTrashLink: // to a folder that would pass every other check
        // The link target is set to 0700 so that it would satisfy the .Trash-UID checks if it were
        // followed.
        QVERIFY(::chmod(elsewhere, 0700) == 0 && ::symlink("elsewhere", own) == 0);
        break;
    case TopSetup::OwnTrashMode:
        QVERIFY(::mkdir(own, 0755) == 0 && ::chmod(own, 0755) == 0);
        break;
    case TopSetup::OwnTrashOwner:
        // Handing the folder to another uid needs root, which the tmpfs has already required.
        QVERIFY(::mkdir(own, 0700) == 0 && ::chown(own, ::getuid() + 1, ::getgid()) == 0);
        break;
    }
    const QByteArray file = top + '/' + relative;
    QVERIFY(put(file, "content"));
    // A snapshot of the top folder, used to prove that a failed call changed nothing there.
    const QByteArrayList before = entriesOf(top);

    const TTrashResult result = trash(file);
    // elsewhere stays empty, showing that neither link was followed.
    QCOMPARE(entriesOf(elsewhere), QByteArrayList()); // no link was followed
    if (expected.isEmpty()) {
        QCOMPARE(result.ok, false);
        QCOMPARE(result.error, EXDEV); // the only trash left is the home one
        QCOMPARE(contentOf(file), QByteArray("content"));
        QCOMPARE(entriesOf(top), before);
        // A rejected .Trash-UID gets no files/ or info/ inside it; the link case is skipped
        // because listing it would list elsewhere.
        if (setup != TopSetup::OwnTrashLink)
            QCOMPARE(entriesOf(own), QByteArrayList());
        return;
    }
    QVERIFY2(result.ok, std::strerror(result.error));
    const QByteArray trashFolder = top + '/' + expected;
    QCOMPARE(result.trashedAs, trashFolder + "/files/f.bin");
    QVERIFY(!exists(file));
    QCOMPARE(contentOf(result.trashedAs), QByteArray("content"));
    // In a top-folder trash, Path is relative to the top folder, for example "sub/deep/f.bin".
    QCOMPARE(contentOf(trashFolder + "/info/f.bin.trashinfo"), infoFor(relative));
    // A .Trash-UID created by the call has mode 0700.
    if (expected.startsWith(".Trash-"))
        QCOMPARE(modeOf(trashFolder), 0700);
    // No UID folder is created inside a .Trash that lacks the sticky bit.
    if (setup == TopSetup::PlainTrash)
        QCOMPARE(entriesOf(top + "/.Trash"), QByteArrayList());
    QCOMPARE(entriesOf(bytes(m_data->path())), QByteArrayList()); // the home trash is not touched
}

void TestFreedesktopTrash::topFolderOfBindMount()
{
    // A folder of the tmpfs bound onto another of its folders: one device, two mounts,
    // and a file cannot be renamed from one to the other.
    const Tmpfs tmpfs;
    if (!tmpfs.problem().isEmpty())
        QSKIP(tmpfs.problem().constData());
    const QByteArray top = tmpfs.top();
    QVERIFY(::mkdir(top + "/sub", 0755) == 0 && ::mkdir(top + "/bound", 0755) == 0);
    // The bind mount shares the tmpfs device, so the test depends on the mount point top/bound,
    // not the tmpfs top, being taken as the top folder.
    if (::mount(top + "/sub", top + "/bound", nullptr, MS_BIND, nullptr) != 0)
        QSKIP(QByteArray(QByteArray("mount --bind failed: ") + std::strerror(errno)).constData());
    // Declared after tmpfs and so destroyed first, which detaches the bind mount before the tmpfs
    // goes.
    const auto unbind = qScopeGuard([&] { ::umount2(top + "/bound", MNT_DETACH); });
    QVERIFY(put(top + "/bound/f.bin", "content"));

    const TTrashResult result = trash(top + "/bound/f.bin");
    QVERIFY2(result.ok, std::strerror(result.error));
    const QByteArray trashFolder = top + "/bound/.Trash-" + QByteArray::number(::getuid());
    QCOMPARE(result.trashedAs, trashFolder + "/files/f.bin");
    // Path is relative to the bind mount point.
    QCOMPARE(contentOf(trashFolder + "/info/f.bin.trashinfo"), infoFor("f.bin"));
}

void TestFreedesktopTrash::topFolderFailureLeavesNothing()
{
    // Room for the top folder, the file, .Trash-UID, files/ and info/, not for the .trashinfo.
    const Tmpfs tmpfs("mode=0755,nr_inodes=5");
    if (!tmpfs.problem().isEmpty())
        QSKIP(tmpfs.problem().constData());
    const QByteArray file = tmpfs.top() + "/f.bin";
    QVERIFY(put(file, "content"));

    const TTrashResult result = trash(file);
    QCOMPARE(result.ok, false);
    // Running out of inodes for the info file reports ENOSPC.
    QCOMPARE(result.error, ENOSPC);
    // The .Trash-UID, files/ and info/ made along the way are expected to be gone again, and the
    // file stays where it was.
    QCOMPARE(entriesOf(tmpfs.top()), QByteArrayList { "f.bin" });
    QCOMPARE(contentOf(file), QByteArray("content"));
}

QTEST_GUILESS_MAIN(TestFreedesktopTrash)
#include "tst_freedesktoptrash.moc"
