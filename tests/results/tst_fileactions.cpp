/*
 * Exercises the file-action passes (delete, remove, move, undo and link) over real files in a
 * temporary tree. ScriptedPrompts answers the questions, FakePlatformServices stands in for the
 * trash, deletion and moves, and a FixedClock stamps the session log. Fixture::add writes a file,
 * stamps it with searchTime and records its size, date and identity in a result row, so the passes
 * can tell a file changed since the search from one that did not. fill and onDisk turn patterns
 * such as "x.|x." into groups and back into strings of k and -. A test builds a pass from env(),
 * which rebuilds the TActionScope from searched and protectedFolders, runs it, and compares the
 * disk, rows, counters, log, prompts and errors; tests that need root, /dev/shm or btrfs skip when
 * they are missing.
 */
#include "config/ApplicationOption.h"
#include "results/FileActions.h"
#include "results/FileProbe.h"
#include "results/HeldPath.h"
#include "results/KeptCopy.h"
#include "results/LinkPass.h"
#include "results/MovePass.h"
#include "results/ResultList.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"
#include "results/UndoMoves.h"
#include "storage/LifetimeCounter.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

using Always = AlwaysAnswer;
// Short names for the answers used in the data tables.
const PromptButton Yes = PromptButton::Yes;
const PromptButton No = PromptButton::No;
const PromptButton Cancel = PromptButton::Cancel;
const PromptButton YesToAll = PromptButton::YesToAll;
const PromptButton NoToAll = PromptButton::NoToAll;

// Every file added is stamped with this time. Moving a file's time away from it makes the file
// changed since the search.
const QDateTime searchTime(QDate(2024, 5, 1), QTime(10, 0, 0));

struct Fixture;
const char *otherFileSystem(const Fixture &f, const QTemporaryDir &dest);

// Everything a pass works with, over real files in a temporary tree.
struct Fixture
{
    TempTree tree;
    ResultListModel model;
    // Checks the model's consistency on every change it signals, and fails the test at once on a
    // breach.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
    TApplicationOption options;
    FixedClock clock { QDate(2024, 6, 1) };
    TSessionLog log { options, clock };
    TLifetimeCounter lifetime;
    TInfo info;
    ScriptedPrompts prompts;
    FakePlatformServices platform;
    // The stop flag the passes share. abortInTheMiddle sets it, and changedFiles expects Cancel to
    // set it.
    std::atomic<bool> aborted { false };

    Fixture()
    {
        info.LifetimeCounters = &lifetime;
        options.logWriteDate = false; // "[time] message"; the stamp itself is tested with the log
    }
    TResultList &list() { return model.list(); }
    // The searched folder is the tree; protected folders as the test names them.
    QStringList protectedFolders;
    QStringList searched; // empty: the tree
    // env() hands out a pointer to this member and rebuilds it in place, so every env points at
    // the latest scope.
    TActionScope scope;
    // Passed on as sameContentGroups. When it is false, the link pass skips the group because its
    // files are not known to be equal.
    bool sameContent = true;

    // lstat gives the identity of a link itself, not of the file it points to.
    static TRowIdentity identityOf(const QString &path)
    {
        struct stat st = {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return IdentityOf(st);
    }

    TFileActionEnv env()
    {
        TFileActionEnv e;
        e.list = &list();
        e.options = &options;
        e.prompts = &prompts;
        e.platform = &platform;
        e.log = &log;
        e.info = &info;
        e.aborted = &aborted;
        // An empty searched list means the tree's root.
        scope = TActionScope(searched.isEmpty() ? QStringList { tree.root() } : searched, protectedFolders);
        e.scope = &scope;
        e.sameContentGroups = sameContent;
        return e;
    }

    // A file of the result as the search saw it: its row records the size and date on disk.
    QString add(const QString &relative, int group, bool marked, const QByteArray &content = "same content")
    {
        // The file's modification time is set to searchTime, and the status is read back, so the
        // row's Size and FileDate are exactly what the disk reports.
        const QString path = tree.file(relative, content, searchTime);
        TResultNodeRec rec;
        rec.Path = path;
        rec.GroupId = group;
        const TFileStatus st = TDiskFileProbe::instance().status(path, false);
        rec.Size = st.size;
        rec.FileDate = quint32(st.fileDate);
        rec.Identity = identityOf(path);
        // The mark is the rsChecked state of the row.
        rec.setState(rsChecked, marked);
        list().AddResultRow(std::move(rec));
        return path;
    }
    // Groups from a pattern: "x" a marked file, "." an unmarked one, "|" the next group.
    QStringList fill(const QString &pattern)
    {
        QStringList paths;
        int group = 1;
        int n = 0;
        for (const QChar c : pattern) {
            if (c == QLatin1Char('|')) {
                ++group;
                continue;
            }
            paths << add(QStringLiteral("g%1/f%2.txt").arg(group).arg(n++), group, c == QLatin1Char('x'));
        }
        return paths;
    }
    // Which of the paths still exist: "k" kept on disk, "-" gone, "|" as in fill.
    QString onDisk(const QString &pattern, const QStringList &paths) const
    {
        QString out;
        int n = 0;
        for (const QChar c : pattern) {
            if (c == QLatin1Char('|')) {
                out += c;
                continue;
            }
            out += QFileInfo::exists(paths.at(n++)) ? QLatin1Char('k') : QLatin1Char('-');
        }
        return out;
    }
    QStringList rowPaths() const
    {
        QStringList out;
        for (const TResultNodeRec &rec : model.list().rows())
            out << rec.Path;
        return out;
    }
    QStringList questions() const
    {
        QStringList out;
        for (const ScriptedPrompts::Shown &s : prompts.shown)
            out << s.text;
        return out;
    }
    // The log's messages without their "[time] " stamps.
    QStringList messages() const
    {
        QStringList out;
        // For example, "[time] Delete /t/a" becomes "Delete /t/a". A line without a leading '[' is
        // kept whole.
        for (QString line : log.Lines()) {
            if (line.startsWith(QLatin1Char('[')))
                line = line.mid(line.indexOf(QLatin1String("] ")) + 2);
            out << line;
        }
        return out;
    }
};

QString groupQuestion()
{
    return QLatin1String(ConfirmDeleteGroupText);
}

// Root is an effective user id of 0.
bool isRoot()
{
    return ::geteuid() == 0;
}

// The immutable attribute (chattr +i), which stops root as well; false where the file system
// has no such attribute.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Why dest (made on /dev/shm) is no other file system than the fixture's tree, or null.
const char *otherFileSystem(const Fixture &f, const QTemporaryDir &dest)
{
    struct stat a, b;
    if (!dest.isValid() || ::stat(QFile::encodeName(dest.path()), &a) != 0)
        return "no writable /dev/shm (tmpfs) to move to";
    if (::stat(QFile::encodeName(f.tree.root()), &b) == 0 && a.st_dev == b.st_dev)
        return "the temporary folder is on /dev/shm's file system";
    return nullptr;
}

// A btrfs file system on a loop device, made for the clone tests; `why`
// says why there is none (not root, no mkfs.btrfs, no loop devices).
struct CloneVolume
{
    QTemporaryDir image;
    QString mountPoint;
    QString why;

    CloneVolume()
    {
        if (!isRoot()) {
            why = QStringLiteral("mounting a btrfs image needs root");
            return;
        }
        const QString mkfs
            = QStandardPaths::findExecutable(QStringLiteral("mkfs.btrfs"), { "/usr/sbin", "/sbin" });
        if (mkfs.isEmpty()) {
            why = QStringLiteral("mkfs.btrfs is not installed (btrfs-progs)");
            return;
        }
        const QString file = image.filePath(QStringLiteral("volume.img"));
        QFile img(file);
        if (!img.open(QIODevice::WriteOnly) || !img.resize(160 * 1024 * 1024)) {
            why = QStringLiteral("no room for a 160 MB image");
            return;
        }
        img.close();
        const QString point = image.filePath(QStringLiteral("mnt"));
        QDir().mkpath(point);
        // mkfs runs quietly, and "mount -o loop" mounts the image file through a loop device. A
        // non-zero exit from either leaves the volume unusable.
        if (QProcess::execute(mkfs, { "-q", file }) != 0
            || QProcess::execute(QStringLiteral("mount"), { "-o", "loop", file, point }) != 0) {
            why = QStringLiteral("a btrfs image cannot be made or mounted here (no loop devices?)");
            return;
        }
        mountPoint = point;
    }
    ~CloneVolume()
    {
        // The destructor body runs before the members are destroyed, so the unmount comes before
        // image's folder is removed.
        if (!mountPoint.isEmpty())
            QProcess::execute(QStringLiteral("umount"), { mountPoint });
    }
};

// The physical place of a file's first extent, or -1.
qint64 firstExtent(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    // The header plus one fiemap_extent, zeroed and aligned for the fiemap struct.
    alignas(fiemap) char buffer[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
    auto *map = reinterpret_cast<fiemap *>(buffer);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = 1;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    const bool ok = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1;
    ::close(fd);
    return ok ? qint64(map->fm_extents[0].fe_physical) : -1;
}

// Names in a folder that a replacement leaves only while it is being made.
QStringList temporaryNames(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral(".*.dfl-*") }, QDir::Files | QDir::System | QDir::Hidden);
}

} // namespace

class TestFileActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Nothing here may reach the user's own trash.
        static QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    }

    void shortenPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        const QString name60 = QString(60, QLatin1Char('n'));
        const QString name59 = QString(59, QLatin1Char('n'));
        QTest::newRow("short path whole") << "/home/u/a.txt"
                                          << "/home/u/a.txt";
        // 1 + 51 + 8 = 60 characters is still shown whole; the row below, at 61 characters, is
        // shortened.
        QTest::newRow("exactly 60 whole") << "/" + QString(51, QLatin1Char('d')) + "/abc.txt"
                                          << "/" + QString(51, QLatin1Char('d')) + "/abc.txt";
        QTest::newRow("61 shortened") << "/" + QString(52, QLatin1Char('d')) + "/abc.txt"
                                      << "../abc.txt";
        QTest::newRow("name of 60") << "/a/" + name60 << "../" + name60;
        // The result is 62 characters, yet the name is kept whole. Adding the folder bb/ would
        // only make it longer.
        QTest::newRow("name of 59, no folder fits") << "/a/bb/" + name59 << "../" + name59;
        // The whole path is 62 characters. Kept from user on, it is 3 + 5 + 30 + 21 = 59; taking
        // home as well would give 64.
        QTest::newRow("inner folders while under 60")
            << "/home/user/" + QString(30, QLatin1Char('x')) + "/music/album/song.mp3"
            << "../user/" + QString(30, QLatin1Char('x')) + "/music/album/song.mp3";
        // Keeping users/ would give 63 characters, so the result starts at the long folder with 3
        // + 33 + 21 = 57.
        QTest::newRow("stops at the folder that would reach 60")
            << "/home/users/" + QString(33, QLatin1Char('x')) + "/music/album/song.mp3"
            << "../" + QString(33, QLatin1Char('x')) + "/music/album/song.mp3";
        QTest::newRow("no folder part") << name60 + "x"
                                        << "../" + name60 + "x";
    }
    void shortenPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(ShortenPathForLabel(path), shown);
    }

    // The questions of a deletion in their order, and what they decide.
    void deleteQuestions_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QList<Always>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("flagAfter");
        QTest::addColumn<bool>("stopped");
        // Group 1 is marked whole and asks once. Group 2 is partly marked and is deleted without
        // asking. flagAfter is options.isConfDelFileAll after the pass.
        QTest::newRow("whole group Yes")
            << "xx|x." << QList<Always> { { Yes, false } } << 1 << "--|-k" << true << false;
        QTest::newRow("whole group No skips it")
            << "xx|x." << QList<Always> { { No, false } } << 1 << "kk|-k" << true << false;
        QTest::newRow("Yes to All asks once")
            << "xx|xx|x." << QList<Always> { { YesToAll, false } } << 1 << "--|--|-k" << true << false;
        QTest::newRow("No to All asks once")
            << "xx|.x|xx" << QList<Always> { { NoToAll, false } } << 1 << "kk|k-|kk" << true << false;
        // Only No with the Always box ticked turns isConfDelFileAll off. The remaining whole
        // groups are then kept without asking, while the partly marked last group is still
        // deleted.
        QTest::newRow("No with Always skips every later group without asking")
            << "xx|xx|x." << QList<Always> { { No, true } } << 1 << "kk|kk|-k" << false << false;
        // Group 1's marked file is gone before group 2 asks. Cancel then stops the pass, so group
        // 3 is never reached.
        QTest::newRow("Cancel stops the pass")
            << "x.|xx|x." << QList<Always> { { Cancel, false } } << 1 << "-k|kk|kk" << true << true;
        QTest::newRow("partly marked groups ask nothing")
            << "x.|.x" << QList<Always> {} << 0 << "-k|k-" << true << false;
    }
    void deleteQuestions()
    {
        QFETCH(QString, pattern);
        QFETCH(QList<Always>, answers);
        QFETCH(int, questions);
        QFETCH(QString, disk);
        QFETCH(bool, flagAfter);
        QFETCH(bool, stopped);

        Fixture f;
        // Rows left alone in their group stay on the list, so the list count is the number of
        // files minus the files deleted.
        f.options.deleteIfNoPair = false;
        const QStringList paths = f.fill(pattern);
        f.prompts.alwaysAnswers = answers;
        TDeletePass pass(f.env());
        pass.Run(1);
        QCOMPARE(f.prompts.shown.size(), questions);
        for (const ScriptedPrompts::Shown &s : f.prompts.shown) {
            // Every question shown is the whole-group question with five buttons and the Always
            // box.
            QCOMPARE(s.text, groupQuestion());
            QCOMPARE(s.caption, QStringLiteral("Confirmation"));
            QCOMPARE(s.alwaysCaption, QStringLiteral("Always answer Yes"));
            QCOMPARE(s.buttons, PromptButtons::YesNoCancelNoToAllYesToAll);
        }
        QVERIFY(f.prompts.unanswered().isEmpty());
        QCOMPARE(f.onDisk(pattern, paths), disk);
        QCOMPARE(f.options.isConfDelFileAll, flagAfter);
        QCOMPARE(pass.wasStopped(), stopped);
        QVERIFY(pass.Errors().isEmpty());
        // Rows, counters and log agree with the disk.
        const int gone = int(disk.count(QLatin1Char('-')));
        QCOMPARE(f.list().count(), paths.size() - gone);
        QCOMPARE(f.info.DeletedFile, gone);
        QCOMPARE(f.lifetime.DeletedFiles(), gone);
        QCOMPARE(f.log.Count(), gone);
        // Every row that remains still has its file on disk.
        for (const QString &path : f.rowPaths())
            QVERIFY(QFileInfo::exists(path));
    }

    // Switched off after "Always answer Yes" with No: the next pass deletes without asking.
    void alwaysAnswerCarriesToTheNextPass()
    {
        Fixture f;
        const QStringList paths = f.fill(QStringLiteral("xx"));
        // No with Always keeps the files in the first pass and turns the question off. The second
        // pass therefore deletes them without asking again.
        f.prompts.alwaysAnswers = { { No, true } };
        TDeletePass(f.env()).Run();
        QCOMPARE(f.onDisk(QStringLiteral("xx"), paths), QStringLiteral("kk"));
        TDeletePass second(f.env());
        second.Run();
        QCOMPARE(f.prompts.shown.size(), 1);
        QCOMPARE(f.onDisk(QStringLiteral("xx"), paths), QStringLiteral("--"));
    }

    void confirmations()
    {
        Fixture f;
        // Yes with Always turns isConfRemItem off, so the second ConfirmRemove returns true
        // without asking. ConfirmDelete then gets No and returns false, leaving isConfDelFile on.
        f.prompts.alwaysAnswers = { { Yes, true }, { No, false } };
        QVERIFY(ConfirmRemove(f.prompts, f.options));
        QVERIFY(!f.options.isConfRemItem);
        QVERIFY(ConfirmRemove(f.prompts, f.options)); // not asked again
        QVERIFY(!ConfirmDelete(f.prompts, f.options));
        QCOMPARE(f.questions(),
            QStringList({ QLatin1String(ConfirmRemoveText), QLatin1String(ConfirmDeleteText) }));
        QVERIFY(f.options.isConfDelFile);
    }

    // The changed-file questions: the size first, then the date (focused).
    void changedFiles_data()
    {
        QTest::addColumn<bool>("sizeChanged");
        QTest::addColumn<bool>("dateChanged");
        QTest::addColumn<bool>("askFlag");
        QTest::addColumn<QList<Always>>("answers");
        QTest::addColumn<QStringList>("kinds"); // "size", "date"
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("size Yes") << true << false << true << QList<Always> { { Yes, false } }
                                  << QStringList { "size" } << true << false;
        QTest::newRow("size Yes then date Yes")
            << true << true << true << QList<Always> { { Yes, false }, { Yes, false } }
            << QStringList { "size", "date" } << true << false;
        QTest::newRow("size No asks no more") << true << true << true << QList<Always> { { No, false } }
                                              << QStringList { "size" } << false << false;
        QTest::newRow("date No") << false << true << true << QList<Always> { { No, false } }
                                 << QStringList { "date" } << false << false;
        QTest::newRow("switched off deletes")
            << true << true << false << QList<Always> {} << QStringList {} << true << false;
        QTest::newRow("Cancel stops") << true << false << true << QList<Always> { { Cancel, false } }
                                      << QStringList { "size" } << false << true;
    }
    void changedFiles()
    {
        QFETCH(bool, sizeChanged);
        QFETCH(bool, dateChanged);
        QFETCH(bool, askFlag);
        QFETCH(QList<Always>, answers);
        QFETCH(QStringList, kinds);
        QFETCH(bool, deleted);
        QFETCH(bool, stopped);

        Fixture f;
        f.options.isConfDelFileModified = askFlag;
        const QString a = f.add(QStringLiteral("a.txt"), 1, true);
        f.add(QStringLiteral("b.txt"), 1, false);
        const QString c = f.add(QStringLiteral("c.txt"), 2, true);
        f.add(QStringLiteral("d.txt"), 2, false);
        // Longer content with the same stamped time, so only the size differs from the row.
        if (sizeChanged)
            f.tree.file(QStringLiteral("a.txt"), "longer content than before", searchTime);
        // Moved by one hour, so the date differs whatever happened to the size.
        if (dateChanged)
            TempTree::setModified(a, searchTime.addSecs(3600));
        int focused = -1;
        f.prompts.alwaysAnswers = answers;
        TDeletePass pass(f.env());
        // Records the row given for the date question. Only a date question focuses a row; a size
        // question alone leaves focused at -1.
        pass.OnFocusRow = [&](int row) { focused = row; };
        pass.Run();

        QStringList expected;
        for (const QString &kind : kinds)
            expected << (kind == QLatin1String("size") ? SizeChangedText(a) : ModifiedText(a));
        QCOMPARE(f.questions(), expected);
        QCOMPARE(focused, kinds.contains(QStringLiteral("date")) ? 0 : -1);
        QCOMPARE(!QFileInfo::exists(a), deleted);
        QCOMPARE(pass.wasStopped(), stopped);
        // Cancel also raises the shared aborted flag.
        QCOMPARE(f.aborted.load(), stopped);
        // c.txt, in group 2, still goes unless the pass stopped at a.txt.
        QCOMPARE(QFileInfo::exists(c), stopped); // the next file goes unless the pass stopped
        QVERIFY(pass.Errors().isEmpty());
        QCOMPARE(f.rowPaths().contains(a), !deleted);
    }

    void texts()
    {
        // The texts are compared verbatim, including the \r inside them and their spacing before
        // '?' and after ','.
        QCOMPARE(SizeChangedText(QStringLiteral("/x/a")),
            QStringLiteral("File size of /x/a\rhas changed, delete anyway ?"));
        QCOMPARE(
            ModifiedText(QStringLiteral("/x/a")), QStringLiteral("/x/a has been modified,delete anyway ?"));
        QCOMPARE(MoveErrorText(QStringLiteral("/x/a"), QStringLiteral("/y/a")),
            QStringLiteral("Can't move /x/a\r to /y/a"));
    }

    // A file gone before its deletion: the row goes, nothing is counted as deleted.
    void fileGoneBeforeDeletion()
    {
        Fixture f;
        // Paths 0 and 3 are marked. Path 0 is removed before the pass, so only path 3 is deleted
        // and counted, and path 0 is only logged as not found.
        const QStringList paths = f.fill(QStringLiteral("x..|x."));
        QFile::remove(paths.at(0));
        TDeletePass pass(f.env());
        pass.Run();
        QVERIFY(pass.Errors().isEmpty());
        QCOMPARE(f.info.DeletedFile, 1);
        QCOMPARE(f.messages(),
            QStringList({ paths.at(0) + " not found", "Delete " + paths.at(3) + " to recycle bin" }));
        QVERIFY(!f.rowPaths().contains(paths.at(0)));
        // Dropping a row whose file is gone still changes the session.
        QVERIFY(pass.SessionModified());
    }

    // The kept-copy rule on real files.
    void keptCopy_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("intact copy") << "none" << true;
        QTest::newRow("hard link to the removed file") << "hardlink" << false;
        QTest::newRow("folder link makes both one file") << "folderlink" << false;
        QTest::newRow("file link to the removed file") << "filelink" << false;
        QTest::newRow("size changed") << "size" << false;
        QTest::newRow("date changed") << "date" << false;
        QTest::newRow("rewritten, its time put back") << "rewritten" << false;
        QTest::newRow("a folder on its way now a link") << "parentlink" << false;
        QTest::newRow("gone") << "gone" << false;
        QTest::newRow("replaced by a folder") << "folder" << false;
    }
    void keptCopy()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        Fixture f;
        const QString removed = f.add(QStringLiteral("a/f.txt"), 1, true);
        const QString copy = f.add(QStringLiteral("b/f.txt"), 1, false);
        const QByteArray r = QFile::encodeName(removed), c = QFile::encodeName(copy);
        if (change == QLatin1String("hardlink")) {
            // The copy becomes a second name of the removed file's inode, so deleting the removed
            // file would leave no independent copy.
            QVERIFY(::unlink(c) == 0 && ::link(r, c) == 0);
        } else if (change == QLatin1String("folderlink")) {
            QVERIFY(QDir(f.tree.path(QStringLiteral("b"))).removeRecursively());
            // A relative link: b/f.txt now resolves to a/f.txt itself.
            QVERIFY(::symlink("a", QFile::encodeName(f.tree.path(QStringLiteral("b")))) == 0);
        } else if (change == QLatin1String("filelink")) {
            QVERIFY(::unlink(c) == 0 && ::symlink(r, c) == 0);
        } else if (change == QLatin1String("size")) {
            f.tree.file(QStringLiteral("b/f.txt"), "other", searchTime);
        } else if (change == QLatin1String("date")) {
            TempTree::setModified(copy, searchTime.addDays(1));
        } else if (change == QLatin1String("rewritten")) {
            // Waits until a rewrite will get a later change time. The rewrite keeps the size and
            // the reset modification time, and differs by one letter.
            QVERIFY(TempTree::waitPastChangeTime(copy));
            f.tree.file(QStringLiteral("b/f.txt"), "same contenT", searchTime);
        } else if (change == QLatin1String("parentlink")) {
            // b/ swapped for a link to a folder holding an equal file.
            f.tree.file(QStringLiteral("elsewhere/f.txt"), "same content", searchTime);
            // b is swapped for a link to a folder holding equal bytes, so the copy's path now runs
            // through a link.
            QVERIFY(QDir(f.tree.root()).rename(QStringLiteral("b"), QStringLiteral("old-b")));
            QVERIFY(QFile::link(f.tree.path(QStringLiteral("elsewhere")), f.tree.path(QStringLiteral("b"))));
        } else if (change == QLatin1String("gone")) {
            QVERIFY(QFile::remove(copy));
        } else if (change == QLatin1String("folder")) {
            QVERIFY(QFile::remove(copy) && QDir().mkdir(copy));
        }
        // The deletion refuses the file without a kept copy and says why.
        f.options.deleteMethod = 1;
        f.options.isConfDelFileModified = false; // a second link changes the marked file's status too
        TDeletePass pass(f.env());
        pass.Run();
        QCOMPARE(QFileInfo::exists(removed), !kept);
        QCOMPARE(pass.Errors(),
            kept ? QStringList()
                 : QStringList { "Can't delete " + removed + ": no kept copy of it was found" });
        QCOMPARE(f.info.DeletedFile, kept ? 1 : 0);
        if (!kept) {
            // The refused file keeps its row, its place on the list and its mark.
            QVERIFY(f.list().row(0).isMarked()); // the row stays with its mark
            QCOMPARE(f.rowPaths().first(), removed);
        }
    }

    // The kept rows of a group are asked in turn; one that changed is given up, one that is
    // the removed file itself stays for the next file.
    void keptCopiesOfAGroup()
    {
        Fixture f;
        const QString a = f.add(QStringLiteral("a.txt"), 1, true);
        const QString b = f.add(QStringLiteral("b.txt"), 1, true);
        const QString changed = f.add(QStringLiteral("changed.txt"), 1, false);
        const QString same = f.add(QStringLiteral("same.txt"), 1, false);
        const QString good = f.add(QStringLiteral("good.txt"), 1, false);
        f.tree.file(QStringLiteral("changed.txt"), "longer content", searchTime);
        // same.txt becomes a second name of a.txt, as the search had recorded it.
        QVERIFY(QFile::remove(same));
        QVERIFY(::link(QFile::encodeName(a).constData(), QFile::encodeName(same).constData()) == 0);
        // The stored row gets same.txt's new identity, as if the search had seen it as a second
        // name of a.txt.
        TResultNodeRec &sameRow = const_cast<TResultNodeRec &>(f.list().row(3));
        sameRow.Identity = f.identityOf(same);

        const TActionScope scope({ f.tree.root() }, {});
        const TKeptRules rules { &scope, false };
        // Opens a path through the scope into a THeldFile, the form in which Find takes the file
        // being removed.
        const auto held = [&scope](const QString &path) {
            THeldFile file;
            ReachFile(scope, QFile::encodeName(path), file);
            return file;
        };
        TKeptCopies kept;
        // Loaded with the kept rows found by scanning the group that starts at row 0. changed.txt
        // no longer matches its row's size.
        kept.Reset(ScanGroupRun(f.list(), 0).kept);
        QVERIFY(kept.Find(held(a), true, rules)); // good.txt
        QVERIFY(QFile::remove(good));
        QVERIFY(!kept.Find(held(a), true, rules)); // same.txt is a.txt itself
        QVERIFY(kept.Find(held(b), true, rules)); // but a copy of b.txt
    }

    // The row to focus for a question is the row of the file asked about, after the rows of
    // the files deleted before it in the same step went.
    void focusFollowsRemovedRows()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        // Rows 0, 2 and 4 are marked, and only path 4's date is moved.
        const QStringList paths = f.fill(QStringLiteral("x.|x.|x."));
        TempTree::setModified(paths.at(4), searchTime.addDays(2));
        f.prompts.alwaysAnswers = { { Yes, false } };
        QString focusedPath;
        TDeletePass pass(f.env());
        pass.OnFocusRow = [&](int row) { focusedPath = f.list().row(row).Path; };
        pass.Run();
        QCOMPARE(f.questions(), QStringList { ModifiedText(paths.at(4)) });
        QCOMPARE(focusedPath, paths.at(4));
        // Rows 0 and 2 were gone when path 4 was asked about, so the row given was 2, not 4.
        // deleteIfNoPair is off, so the unmarked rows stay.
        QCOMPARE(f.rowPaths(), QStringList({ paths.at(1), paths.at(3), paths.at(5) }));
    }

    // Rows hidden by the group filter are left alone by every action but count as kept copies.
    void hiddenGroupsAreLeftAlone()
    {
        Fixture f;
        const QStringList paths = f.fill(QStringLiteral("x.|xx"));
        // Group 2, marked whole, is hidden. Unhidden, it would ask the group question.
        f.list().SetHidden(2, true);
        f.list().SetHidden(3, true);
        TDeletePass pass(f.env());
        pass.Run();
        QVERIFY(f.prompts.shown.isEmpty());
        QCOMPARE(f.onDisk(QStringLiteral("x.|xx"), paths), QStringLiteral("-k|kk"));
        // The move pass leaves the hidden group alone as well.
        TMovePass move(f.env(), f.tree.folder(QStringLiteral("dest")), mcAutoResolve);
        move.Run();
        QCOMPARE(f.onDisk(QStringLiteral("x.|xx"), paths), QStringLiteral("-k|kk"));
    }

    // The same check before a move.
    void keptCopyBeforeMove()
    {
        Fixture f;
        const QString removed = f.add(QStringLiteral("a/f.txt"), 1, true);
        const QString copy = f.add(QStringLiteral("b/f.txt"), 1, false);
        // The unmarked copy becomes a hard link of the marked file, so it does not count as a kept
        // copy.
        QVERIFY(::unlink(QFile::encodeName(copy)) == 0
            && ::link(QFile::encodeName(removed), QFile::encodeName(copy)) == 0);
        const QString dest = f.tree.folder(QStringLiteral("dest"));
        TMovePass pass(f.env(), dest, mcAutoResolve);
        pass.Run();
        QCOMPARE(pass.Errors(), QStringList { "Can't move " + removed + ": no kept copy of it was found" });
        QVERIFY(QFileInfo::exists(removed));
        QVERIFY(!QFileInfo::exists(dest + "f.txt"));
    }

    // A group marked whole and confirmed goes without a kept copy; hard links of one file among
    // its rows are all deleted, since the user chose them all.
    void wholeGroupIsNotChecked()
    {
        Fixture f;
        const QStringList paths = f.fill(QStringLiteral("xx"));
        // The one answer is for the whole-group question.
        f.prompts.alwaysAnswers = { { Yes, false } };
        TDeletePass pass(f.env());
        pass.Run();
        QVERIFY(pass.Errors().isEmpty());
        QCOMPARE(f.onDisk(QStringLiteral("xx"), paths), QStringLiteral("--"));
    }

    // A protected row restored as marked is never deleted or moved; it does count as the kept copy.
    void protectedRows()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        const QStringList paths = f.fill(QStringLiteral("xx|xx"));
        // The marked rows 1 and 3 are protected, so neither group is marked whole.
        f.list().SetDisabled(1, true);
        f.list().SetDisabled(3, true);
        TDeletePass pass(f.env());
        pass.Run();
        QVERIFY(f.prompts.shown.isEmpty()); // no group is whole: the protected files stay
        QCOMPARE(f.onDisk(QStringLiteral("xx|xx"), paths), QStringLiteral("-k|-k"));
        // The two protected rows are reported as skipped.
        QCOMPARE(pass.Skipped().size(), 2);
        QCOMPARE(f.rowPaths(), QStringList({ paths.at(1), paths.at(3) }));

        const QString dest = f.tree.folder(QStringLiteral("dest"));
        TMovePass move(f.env(), dest, mcAutoResolve);
        move.Run();
        QVERIFY(QFileInfo::exists(paths.at(1)));
        // The move finds only protected marked rows and moves nothing.
        QVERIFY(QDir(dest).isEmpty());

        // Remove takes them off the list; the files stay.
        f.prompts.alwaysAnswers = { { Yes, false } };
        // The remove question is answered Yes before the pass.
        QVERIFY(ConfirmRemove(f.prompts, f.options));
        TRemovePass remove(f.env());
        remove.Run();
        QCOMPARE(f.list().count(), 0);
        QVERIFY(QFileInfo::exists(paths.at(1)) && QFileInfo::exists(paths.at(3)));
    }

    void countersLogAndCompaction()
    {
        Fixture f;
        f.options.logWriteTime = false; // no stamp at all
        // Group 1 is a1 (marked) and a2; group 2 is b1 and b2 (marked) and b3. Every file has 1024
        // bytes.
        f.add(QStringLiteral("a1"), 1, true, QByteArray(1024, 'a'));
        f.add(QStringLiteral("a2"), 1, false, QByteArray(1024, 'a'));
        f.add(QStringLiteral("b1"), 2, true, QByteArray(1024, 'b'));
        f.add(QStringLiteral("b2"), 2, true, QByteArray(1024, 'b'));
        f.add(QStringLiteral("b3"), 2, false, QByteArray(1024, 'b'));
        TDeletePass pass(f.env());
        pass.setRecordActions(true);
        QList<int> percents;
        pass.OnProgress = [&](const TActionProgress &p) { percents << p.percent; };
        pass.Run();
        // Three deletions report 1/3, 2/3 and 3/3, which round to 33, 67 and 100.
        QCOMPARE(percents, QList<int>({ 33, 67, 100 }));
        QCOMPARE(pass.Actions(), f.log.Lines());
        QCOMPARE(f.info.DeletedFile, 3);
        // 3 × 1024 bytes.
        QCOMPARE(f.info.DeletedSpace, 3072);
        QCOMPARE(f.lifetime.DeletedFiles(), 3);
        QCOMPARE(f.lifetime.DeletedBytes(), 3072);
        QCOMPARE(f.log.Lines(),
            QStringList({ "Delete " + f.tree.path("a1") + " to recycle bin",
                "Delete " + f.tree.path("b1") + " to recycle bin",
                "Delete " + f.tree.path("b2") + " to recycle bin" }));
        // deleteIfNoPair: the single rows left went with them.
        QCOMPARE(f.list().count(), 0);
        // The fake's trash holds exactly the three files.
        QCOMPARE(QDir(f.platform.trashFolder()).entryList(QDir::Files).size(), 3);
        // Each deletion to the trash first asks isNetworkFile, then moveToTrash.
        QCOMPARE(f.platform.operations(),
            QStringList({ "isNetworkFile", "moveToTrash", "isNetworkFile", "moveToTrash", "isNetworkFile",
                "moveToTrash" }));

        // Permanent deletion logs without " to recycle bin"; logOnDeleteFile off still counts.
        Fixture g;
        g.options.deleteMethod = 1;
        g.options.logOnDeleteFile = false;
        g.fill(QStringLiteral("x."));
        TDeletePass quiet(g.env());
        quiet.Run();
        QVERIFY(quiet.Actions().isEmpty()); // not recorded unless asked for
        QCOMPARE(g.info.DeletedFile, 1);
        QCOMPARE(g.log.Count(), 0);
        QVERIFY(g.platform.operations().contains(QStringLiteral("deleteFile")));
        // Permanent deletion makes no isNetworkFile check.
        QVERIFY(!g.platform.operations().contains(QStringLiteral("isNetworkFile")));
    }

    void failedDeletionKeepsTheRow()
    {
        Fixture f;
        const QStringList paths = f.fill(QStringLiteral("x.|x."));
        // The fake fails moveToTrash for path 0 only. The error then carries "Input/output error".
        f.platform.failOn(QStringLiteral("moveToTrash"), paths.at(0));
        TDeletePass pass(f.env());
        pass.Run();
        QCOMPARE(pass.Errors(), QStringList { "Can't delete " + paths.at(0) + ": Input/output error" });
        QVERIFY(QFileInfo::exists(paths.at(0)));
        QVERIFY(!QFileInfo::exists(paths.at(2)));
        // Group 2 lost its marked file, and its last row left the list with it, since
        // deleteIfNoPair is left on here.
        QCOMPARE(f.rowPaths(), QStringList({ paths.at(0), paths.at(1) }));
        QVERIFY(f.list().row(0).isMarked());
        QCOMPARE(f.info.DeletedFile, 1);
    }

    void networkFiles_data()
    {
        QTest::addColumn<QList<Always>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("disk");
        // Both marked files are on the network, and each asks its own question.
        QTest::newRow("Yes deletes for good")
            << QList<Always> { { Yes, false }, { Yes, false } } << 2 << "-k|-k";
        QTest::newRow("No skips") << QList<Always> { { No, false }, { Yes, false } } << 2 << "kk|-k";
        QTest::newRow("No to All skips all") << QList<Always> { { NoToAll, false } } << 1 << "kk|kk";
        QTest::newRow("Yes to All") << QList<Always> { { YesToAll, false } } << 1 << "-k|-k";
        QTest::newRow("Cancel") << QList<Always> { { Cancel, false } } << 1 << "kk|kk";
    }
    void networkFiles()
    {
        QFETCH(QList<Always>, answers);
        QFETCH(int, questions);
        QFETCH(QString, disk);
        Fixture f;
        const QStringList paths = f.fill(QStringLiteral("x.|x."));
        // The fake reports paths 0 and 2 as network files.
        f.platform.networkFiles = { paths.at(0), paths.at(2) };
        f.prompts.alwaysAnswers = answers;
        TDeletePass pass(f.env());
        pass.Run();
        QCOMPARE(f.prompts.shown.size(), questions);
        QCOMPARE(f.prompts.shown.first().text, QLatin1String(ConfirmNetworkText));
        QCOMPARE(f.onDisk(QStringLiteral("x.|x."), paths), disk);
        // Never to the trash: the network file system has none of ours.
        QVERIFY(f.platform.callsOf(QStringLiteral("moveToTrash")).isEmpty());
        for (const QString &line : f.messages())
            QVERIFY2(!line.endsWith(QLatin1String("to recycle bin")), qPrintable(line));
    }

    void abortInTheMiddle()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        const QString pattern = QStringLiteral("x.|x.|x.|x.|x.");
        const QStringList paths = f.fill(pattern);
        TDeletePass pass(f.env());
        // The flag is raised once two files are done, so the pass stops before the third.
        pass.OnProgress = [&](const TActionProgress &p) {
            if (p.done == 2)
                f.aborted = true;
        };
        pass.Run(1);
        QVERIFY(pass.wasStopped());
        QCOMPARE(f.onDisk(pattern, paths), QStringLiteral("-k|-k|kk|kk|kk"));
        // Ten rows, minus the two that were deleted.
        QCOMPARE(f.list().count(), 8);
        QCOMPARE(f.info.DeletedFile, 2);
        int marked = 0;
        for (const TResultNodeRec &rec : f.list().rows())
            marked += rec.isMarked();
        // Groups 3 to 5 keep their marks.
        QCOMPARE(marked, 3); // the marks of the rows not reached are kept
    }

    // One change of the list per step, never one per row.
    void batchedListChanges()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        QString pattern;
        // 100 groups of "x.", which is 200 rows with 100 of them marked.
        for (int i = 0; i < 100; ++i)
            pattern += QStringLiteral("x.|");
        pattern.chop(1);
        f.fill(pattern);
        QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
        TDeletePass pass(f.env());
        int steps = 0;
        // Step returns true once the pass is done. The two false steps and the final step take 40
        // + 40 + 20 files.
        while (!pass.Step(40))
            ++steps;
        QCOMPARE(steps, 2); // 40 + 40 + 20
        QCOMPARE(f.list().count(), 100);
        // No rowsRemoved signal at all. The rows leave through model resets, and at most four are
        // allowed.
        QCOMPARE(removed.size(), 0);
        QVERIFY2(resets.size() <= 4, qPrintable(QString::number(resets.size())));
    }

    // A step bounded by time ends after the file that used it up, never before its first
    // file; its file count still bounds it too.
    void timeBoundSteps()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        f.fill(QStringLiteral("x.|x.|x.|x.|x."));
        TDeletePass pass(f.env());
        QList<int> deleted;
        // A zero time budget still lets each step finish one file. Four unfinished steps record 1
        // to 4, and the fifth completes the pass.
        while (!pass.Step(TStepBudget(std::chrono::milliseconds(0), 1000)))
            deleted << f.info.DeletedFile;
        QCOMPARE(deleted, (QList<int> { 1, 2, 3, 4 }));
        QCOMPARE(f.info.DeletedFile, 5);

        Fixture g;
        g.fill(QStringLiteral("x.|x.|x."));
        TDeletePass counted(g.env());
        // With an hour to spare, the cap of two files ends the first step, and the second step
        // finishes the last file.
        QVERIFY(!counted.Step(TStepBudget(std::chrono::hours(1), 2)));
        QCOMPARE(g.info.DeletedFile, 2);
        QVERIFY(counted.Step(TStepBudget(std::chrono::hours(1), 2)));
        QCOMPARE(g.info.DeletedFile, 3);
    }

    void remove()
    {
        Fixture f;
        f.options.logOnRemoveItem = true;
        // Rows 0 to 4, of which 3 and 4 are hidden. Only row 0 is marked and visible.
        const QStringList paths = f.fill(QStringLiteral("x..|xx"));
        f.list().SetHidden(3, true);
        f.list().SetHidden(4, true);
        TRemovePass pass(f.env());
        QList<int> percents;
        pass.OnProgress = [&](const TActionProgress &p) { percents << p.percent; };
        pass.Run();
        QCOMPARE(percents, QList<int>({ 20, 40, 60 }));
        QCOMPARE(f.rowPaths(), QStringList({ paths.at(1), paths.at(2), paths.at(3), paths.at(4) }));
        QCOMPARE(f.messages(), QStringList { "Remove " + paths.at(0) });
        QCOMPARE(f.info.DeletedFile, 0);
        QCOMPARE(f.lifetime.DeletedFiles() + f.lifetime.MovedFiles(), 0);
        for (const QString &path : paths)
            QVERIFY(QFileInfo::exists(path));
        // Remove only takes rows off the list and touches no file.
        QVERIFY(f.platform.calls.isEmpty());
    }

    void moveDestinationCheck()
    {
        TempTree t;
        const QString file = t.file(QStringLiteral("f"));
        QCOMPARE(CheckMoveDestination(QString()), QStringLiteral("Please select folder first"));
        QCOMPARE(CheckMoveDestination(t.path("none")), "Folder " + t.path("none") + " does not exist");
        QCOMPARE(CheckMoveDestination(file), file + " is not a folder");
        QCOMPARE(CheckMoveDestination(t.root()), QString());
    }

    void autoResolvedNames()
    {
        const QSet<QString> taken { "/d/a.txt", "/d/a(1).txt", "/d/.profile", "/d/noext" };
        const auto isTaken = [&](const QString &p) { return taken.contains(p); };
        // a.txt and a(1).txt are taken, so the number goes before the extension as (2). A leading
        // dot, as in .profile, is not an extension, nor is a dot in a folder's name.
        QCOMPARE(AutoResolvedName(QStringLiteral("/d/a.txt"), isTaken), QStringLiteral("/d/a(2).txt"));
        QCOMPARE(AutoResolvedName(QStringLiteral("/d/.profile"), isTaken), QStringLiteral("/d/.profile(1)"));
        QCOMPARE(AutoResolvedName(QStringLiteral("/d/noext"), isTaken), QStringLiteral("/d/noext(1)"));
        QCOMPARE(AutoResolvedName(QStringLiteral("/d.x/noext"), isTaken), QStringLiteral("/d.x/noext(1)"));
    }

    void moveConflicts_data()
    {
        QTest::addColumn<int>("conflict");
        QTest::addColumn<QString>("target"); // relative to dest; empty: not moved
        QTest::addColumn<QByteArray>("oldA"); // what dest/a.txt holds afterwards
        // dest already holds a.txt and a(1).txt. Auto resolve therefore lands on a(2).txt,
        // overwrite puts the source's content into a.txt, and skip leaves the source where it is.
        QTest::newRow("auto resolve") << int(mcAutoResolve) << "a(2).txt" << QByteArray("old a");
        QTest::newRow("overwrite") << int(mcOverwrite) << "a.txt" << QByteArray("same content");
        QTest::newRow("skip") << int(mcSkip) << "" << QByteArray("old a");
    }
    void moveConflicts()
    {
        QFETCH(int, conflict);
        QFETCH(QString, target);
        QFETCH(QByteArray, oldA);
        Fixture f;
        const QString source = f.add(QStringLiteral("src/a.txt"), 1, true);
        f.add(QStringLiteral("keep/a.txt"), 1, false);
        f.tree.file(QStringLiteral("dest/a.txt"), "old a");
        f.tree.file(QStringLiteral("dest/a(1).txt"), "old a1");
        const QString dest = f.tree.path(QStringLiteral("dest")); // without "/": the pass adds it
        TMovePass pass(f.env(), dest, TMoveConflict(conflict));
        pass.Run();
        QVERIFY(pass.Errors().isEmpty());
        QFile a(dest + "/a.txt");
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), oldA);
        QCOMPARE(QFileInfo::exists(source), target.isEmpty());
        if (target.isEmpty()) {
            QCOMPARE(f.log.Count(), 0);
            QCOMPARE(f.info.MovedFile, 0);
            QCOMPARE(f.list().count(), 2);
        } else {
            QCOMPARE(f.messages(), QStringList { "Move " + source + " to " + dest + "/" + target });
            QCOMPARE(f.info.MovedFile, 1);
            // The 12 bytes of "same content".
            QCOMPARE(f.lifetime.MovedBytes(), 12);
            QCOMPARE(f.list().count(), 0); // the kept row was left alone in its group
        }
    }

    void moveEdgeCases()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        const QString dest = f.tree.folder(QStringLiteral("dest"));
        // This marked file is already in the destination folder, so it is not moved.
        const QString inDest = f.add(QStringLiteral("dest/x.txt"), 1, true);
        f.add(QStringLiteral("k/x.txt"), 1, false);
        const QString gone = f.add(QStringLiteral("g/y.txt"), 2, true);
        f.add(QStringLiteral("k/y.txt"), 2, false);
        const QString fails = f.add(QStringLiteral("h/z.txt"), 3, true);
        f.add(QStringLiteral("k/z.txt"), 3, false);
        const QString moves = f.add(QStringLiteral("m/w.txt"), 4, true);
        f.add(QStringLiteral("k/w.txt"), 4, false);
        // Removed before the pass, so only "not found" is logged for it.
        QFile::remove(gone);
        // The fake fails moveFile for this file alone.
        f.platform.failOn(QStringLiteral("moveFile"), fails);
        f.options.logOnMoveFile = false;
        TMovePass pass(f.env(), dest, mcAutoResolve);
        pass.Run();
        QCOMPARE(
            pass.Errors(), QStringList { MoveErrorText(fails, dest + "z.txt") + ": Input/output error" });
        QVERIFY(QFileInfo::exists(inDest));
        QVERIFY(QFileInfo::exists(fails));
        QVERIFY(QFileInfo::exists(dest + "w.txt") && !QFileInfo::exists(moves));
        QCOMPARE(f.messages(), QStringList { gone + " not found" }); // logged whatever logOnMoveFile says
        QCOMPARE(f.info.MovedFile, 1); // counted whatever the log switches say
        QCOMPARE(f.lifetime.MovedFiles(), 1);
        QVERIFY(f.rowPaths().contains(inDest));
        QVERIFY(f.rowPaths().contains(fails));
        QVERIFY(!f.rowPaths().contains(gone));
        QVERIFY(!f.rowPaths().contains(moves));
        QVERIFY(pass.SessionModified());
    }

    // The destination reached through a link to it is the same folder.
    void moveIntoLinkedDestination()
    {
        Fixture f;
        const QString source = f.add(QStringLiteral("real/a.txt"), 1, true);
        f.add(QStringLiteral("k/a.txt"), 1, false);
        // alias points at real, so the marked file already lies in the destination. It stays, and
        // no a(1).txt appears.
        QVERIFY(::symlink("real", QFile::encodeName(f.tree.path(QStringLiteral("alias")))) == 0);
        TMovePass pass(f.env(), f.tree.path(QStringLiteral("alias")), mcAutoResolve);
        pass.Run();
        QVERIFY(QFileInfo::exists(source));
        QCOMPARE(QDir(f.tree.path(QStringLiteral("real"))).entryList(QDir::Files), QStringList { "a.txt" });
    }

    void moveToAnotherFileSystem()
    {
        Fixture f;
        QTemporaryDir dest(QStringLiteral("/dev/shm/brx-move-XXXXXX"));
        if (const char *why = otherFileSystem(f, dest))
            QSKIP(why);
        // 300000 bytes, so the move across file systems has real content to copy.
        const QString source = f.add(QStringLiteral("a.txt"), 1, true, QByteArray(300000, 'z'));
        f.add(QStringLiteral("b.txt"), 1, false, QByteArray(300000, 'z'));
        TMovePass pass(f.env(), dest.path(), mcAutoResolve);
        pass.Run();
        QVERIFY(pass.Errors().isEmpty());
        QVERIFY(!QFileInfo::exists(source));
        QFile moved(dest.path() + "/a.txt");
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray(300000, 'z'));
        // And back again by undo.
        const auto entries = UndoEntriesFromLog(f.log);
        QCOMPARE(int(entries.size()), 1);
        TUndoPass undo(f.env(), entries);
        undo.Run();
        QVERIFY(undo.Errors().isEmpty());
        QVERIFY(QFileInfo::exists(source));
        QVERIFY(!QFileInfo::exists(dest.path() + "/a.txt"));
        // The undone line leaves the log.
        QCOMPARE(f.log.Count(), 0);
    }

    // Undo takes back only the very file that was moved, to where it came from, whatever the
    // log shows, and its dry run refuses what the real run refuses.
    // Across file systems with "Overwrite": when the source cannot go, the target keeps its
    // old content and no copy is left beside it.
    void overwriteAcrossFileSystemsKeepsTheTargetWhenTheSourceStays()
    {
        Fixture f;
        QTemporaryDir dest(QStringLiteral("/dev/shm/brx-move-XXXXXX"));
        if (const char *why = otherFileSystem(f, dest))
            QSKIP(why);
        const QString source = f.add(QStringLiteral("a/report.txt"), 1, true, "new report");
        f.add(QStringLiteral("b/report.txt"), 1, false, "new report");
        const QString target = dest.path() + "/report.txt";
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old report");
        }
        f.platform.failOn(QStringLiteral("deleteFile"), source); // an immutable file, a sticky folder
        TMovePass pass(f.env(), dest.path(), mcOverwrite);
        pass.Run();
        QCOMPARE(pass.Errors().size(), 1);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old report"));
        QVERIFY(QFileInfo::exists(source));
        // The hidden entries are listed too. Only report.txt is there, so no temporary copy was
        // left beside it.
        QCOMPARE(QDir(dest.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "report.txt" });
        QCOMPARE(f.info.MovedFile, 0);
    }

    void undoChecksWhatItMoves_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why"); // empty: undone
        QTest::newRow("nothing changed") << "none" << QString();
        QTest::newRow("log without date and time") << "nostamp" << QString();
        QTest::newRow("moves not logged") << "nolog" << QString();
        QTest::newRow("another file in its place") << "replaced"
                                                   << "it is no longer the file that was moved";
        QTest::newRow("the moved file edited") << "edited"
                                               << "it is no longer the file that was moved";
        // The test expands "exists" to "<source> exists".
        QTest::newRow("its first place taken") << "taken"
                                               << "exists";
        QTest::newRow("its first place now protected") << "protected"
                                                       << "its first place is in a protected folder";
        QTest::newRow("its first place now a link")
            << "parentlink"
            << "a folder on the way to its first place is now a link or no folder";
    }
    void undoChecksWhatItMoves()
    {
        QFETCH(QString, change);
        QFETCH(QString, why);
        Fixture f;
        // nostamp turns the time stamp off, and nolog turns move logging off. Both rows still
        // expect the one undo entry and a successful undo.
        f.options.logWriteTime = change != QLatin1String("nostamp");
        f.options.logOnMoveFile = change != QLatin1String("nolog");
        const QString source = f.add(QStringLiteral("src/a.txt"), 1, true);
        f.add(QStringLiteral("k/a.txt"), 1, false);
        // A destination whose path holds " to ".
        const QString dest = f.tree.folder(QStringLiteral("Photos to sort"));
        TMovePass(f.env(), dest, mcAutoResolve).Run();
        // tree.folder's path ends with a separator, as the join here shows.
        const QString moved = dest + "a.txt";
        QVERIFY(QFileInfo::exists(moved));
        QCOMPARE(f.info.MovedFile, 1); // counted whatever the log switches say
        if (change == QLatin1String("replaced")) {
            QVERIFY(QFile::remove(moved));
            f.tree.file(QStringLiteral("Photos to sort/a.txt"), "same content");
        } else if (change == QLatin1String("edited")) {
            QVERIFY(TempTree::waitPastChangeTime(moved));
            // The same size and the reset time, but one letter differs and the change time has
            // moved on.
            f.tree.file(QStringLiteral("Photos to sort/a.txt"), "same contenT", searchTime);
        } else if (change == QLatin1String("taken")) {
            f.tree.file(QStringLiteral("src/a.txt"), "a new file");
        } else if (change == QLatin1String("protected")) {
            // The source folder is made protected only after the move.
            f.protectedFolders << f.tree.path(QStringLiteral("src"));
        } else if (change == QLatin1String("parentlink")) {
            QVERIFY(QDir(f.tree.root()).rename(QStringLiteral("src"), QStringLiteral("src-old")));
            // src is now a link to k.
            QVERIFY(QFile::link(f.tree.path(QStringLiteral("k")), f.tree.path(QStringLiteral("src"))));
        }
        const auto entries = UndoEntriesFromLog(f.log);
        QCOMPARE(int(entries.size()), 1);
        QCOMPARE(entries.front().Origin, source);
        QCOMPARE(entries.front().Destination, moved);
        const QString error = why.isEmpty() ? QString()
                                            : "Can't move " + moved + " to " + source + ": "
                + (why == QLatin1String("exists") ? source + " exists" : why);
        // The dry run comes first and must report the same refusal as the real run after it.
        for (const bool dry : { true, false }) {
            TUndoPass undo(f.env(), entries);
            undo.setDryRun(dry);
            undo.Run();
            QCOMPARE(undo.Errors(), error.isEmpty() ? QStringList() : QStringList { error });
        }
        // The moved file stays, and its log line remains, exactly when the undo was refused.
        QCOMPARE(QFileInfo::exists(moved), !why.isEmpty());
        QCOMPARE(f.log.IsAnyMovedFile(), !why.isEmpty());
    }

    void undo()
    {
        Fixture f;
        f.options.deleteIfNoPair = false;
        // The path contains " to ", like the log's separator, and must still be read back
        // correctly.
        const QString a = f.add(QStringLiteral("go to/a.txt"), 1, true);
        f.add(QStringLiteral("k/a.txt"), 1, false);
        const QString b = f.add(QStringLiteral("src/b.txt"), 2, true);
        f.add(QStringLiteral("k/b.txt"), 2, false);
        const QString dest = f.tree.folder(QStringLiteral("dest"));
        TMovePass(f.env(), dest, mcAutoResolve).Run();
        QVERIFY(!QFileInfo::exists(a) && !QFileInfo::exists(b));
        QVERIFY(f.log.IsAnyMovedFile());
        // b's old name is taken meanwhile: its undo fails and never replaces the new file.
        f.tree.file(QStringLiteral("src/b.txt"), "a new file");
        const auto entries = UndoEntriesFromLog(f.log);
        QCOMPARE(int(entries.size()), 2);
        // The entries keep the order of the moves: a first.
        QCOMPARE(entries.at(0).Origin, a);
        TUndoPass undo(f.env(), entries);
        undo.Run();
        QCOMPARE(
            undo.Errors(), QStringList { "Can't move " + dest + "b.txt to " + b + ": " + b + " exists" });
        QVERIFY(QFileInfo::exists(a));
        QFile newB(b);
        QVERIFY(newB.open(QIODevice::ReadOnly));
        QCOMPARE(newB.readAll(), QByteArray("a new file"));
        QVERIFY(QFileInfo::exists(dest + "b.txt"));
        QCOMPARE(f.log.Count(), 1); // b's line stays
        QVERIFY(f.log.Lines().first().endsWith(QLatin1String("b.txt to ") + dest + "b.txt"));
        QCOMPARE(f.info.MovedFile, 2); // undo subtracts nothing
        QCOMPARE(f.list().count(), 2); // nor does it put rows back
        // The three cases give true only for a session path that is not empty together with false
        // as the second argument.
        QVERIFY(UndoRewritesSession(QStringLiteral("/s.brx"), false));
        QVERIFY(!UndoRewritesSession(QString(), false));
        QVERIFY(!UndoRewritesSession(QStringLiteral("/s.brx"), true));
    }

    void dryRunChangesNothing()
    {
        Fixture f;
        const QStringList paths = f.fill(QStringLiteral("x.|xx"));
        f.prompts.alwaysAnswers = { { Yes, false } };
        TDeletePass pass(f.env());
        pass.setDryRun(true);
        pass.Run();
        // The marked files 0, 2 and 3 are planned. Group 2 is whole and is answered Yes.
        QCOMPARE(pass.Actions().size(), 3);
        QCOMPARE(f.onDisk(QStringLiteral("x.|xx"), paths), QStringLiteral("kk|kk"));
        QCOMPARE(f.list().count(), 4);
        QCOMPARE(f.log.Count(), 0);
        QCOMPARE(f.info.DeletedFile, 0);
        QVERIFY(!pass.SessionModified());

        const QString dest = f.tree.folder(QStringLiteral("dest"));
        // dest/f0.txt is taken, so the dry move plans f0(1).txt and creates nothing.
        f.tree.file(QStringLiteral("dest/f0.txt"));
        TMovePass move(f.env(), dest, mcAutoResolve);
        move.setDryRun(true);
        move.Run();
        QCOMPARE(move.Actions().first(), "Move " + paths.at(0) + " to " + dest + "f0(1).txt");
        QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList { "f0.txt" });
    }

    // Files that change under the pass, on the real disk.
    void faultMatrix_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only file") << "readonly-file";
        QTest::newRow("read-only folder") << "readonly-folder";
        QTest::newRow("vanished") << "vanished";
        QTest::newRow("replaced by a link") << "link";
        QTest::newRow("grown") << "grown";
    }
    void faultMatrix()
    {
        QFETCH(QString, fault);
        // Each fault is tried with deletion to the trash (method 0) and with permanent deletion
        // (method 1).
        for (const int method : { 0, 1 }) {
            Fixture f;
            f.options.deleteMethod = quint8(method);
            f.options.deleteIfNoPair = false;
            f.options.isConfDelFileModified = false; // a changed file goes without asking
            const QString a = f.add(QStringLiteral("d/a.txt"), 1, true);
            const QString keep = f.add(QStringLiteral("k/a.txt"), 1, false);
            const QString other = f.add(QStringLiteral("o/b.txt"), 2, true, "other");
            const QString otherKeep = f.add(QStringLiteral("k/b.txt"), 2, false, "other");
            bool expectDeleted = true;
            bool expectError = false;
            if (fault == QLatin1String("readonly-file")) {
                // The file is read-only, but its folder is writable, so the file is still expected
                // to go.
                QFile::setPermissions(a, QFile::ReadOwner);
            } else if (fault == QLatin1String("readonly-folder")) {
                // Root ignores permissions: the immutable attribute stands in for them then.
                if (isRoot() && !setImmutable(f.tree.path(QStringLiteral("d")), true))
                    QSKIP("running as root, which ignores permissions, on a file system without chattr +i");
                // Without write permission on the folder, a's deletion is expected to fail with an
                // error.
                QFile::setPermissions(f.tree.path(QStringLiteral("d")), QFile::ReadOwner | QFile::ExeOwner);
                expectDeleted = false;
                expectError = true;
            } else if (fault == QLatin1String("vanished")) {
                QFile::remove(a);
            } else if (fault == QLatin1String("link")) {
                QFile::remove(a);
                // a is replaced by a link to the kept copy. The deletion must refuse it and keep
                // the kept file.
                QVERIFY(::symlink(QFile::encodeName(keep), QFile::encodeName(a)) == 0);
                expectDeleted = false;
                expectError = true;
            } else if (fault == QLatin1String("grown")) {
                // Grown past its recorded size; with the question off, it goes anyway.
                f.tree.file(QStringLiteral("d/a.txt"), "grown beyond the recorded size", searchTime);
            }
            TDeletePass pass(f.env());
            pass.Run();
            if (fault == QLatin1String("readonly-folder") && isRoot())
                setImmutable(f.tree.path(QStringLiteral("d")), false);
            // Write permission is restored so the tree can be removed afterwards.
            QFile::setPermissions(
                f.tree.path(QStringLiteral("d")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Never more than what was marked, never a kept file.
            QVERIFY(QFileInfo::exists(keep));
            QVERIFY(QFileInfo::exists(otherKeep));
            QVERIFY(!QFileInfo::exists(other));
            if (fault != QLatin1String("vanished"))
                QCOMPARE(!QFileInfo::exists(a) && !QFileInfo(a).isSymLink(), expectDeleted);
            QCOMPARE(pass.Errors().size(), expectError ? 1 : 0);
            if (expectError)
                QVERIFY2(pass.Errors().first().startsWith("Can't delete " + a + ": "),
                    qPrintable(pass.Errors().first()));
            // Rows and counters agree with the disk.
            QCOMPARE(f.rowPaths().contains(a), expectError);
            // The other marked file always goes. a adds one unless its deletion is refused or it
            // had vanished.
            const int deleted = 1 + (expectDeleted && fault != QLatin1String("vanished") ? 1 : 0);
            QCOMPARE(f.info.DeletedFile, deleted);
            QCOMPARE(f.lifetime.DeletedFiles(), deleted);
        }
    }

    // Moves that cannot be done: the file stays where it was, whole, with its row and mark.
    void moveFaults_data()
    {
        QTest::addColumn<QString>("locked"); // the folder made unwritable: "source" or "dest"
        QTest::newRow("read-only source folder") << "source";
        QTest::newRow("read-only destination") << "dest";
    }
    void moveFaults()
    {
        QFETCH(QString, locked);
        Fixture f;
        const QString a = f.add(QStringLiteral("source/a.txt"), 1, true);
        f.add(QStringLiteral("k/a.txt"), 1, false);
        const QString dest = f.tree.folder(QStringLiteral("dest"));
        const QString folder = f.tree.path(locked);
        if (isRoot() && !setImmutable(folder, true))
            QSKIP("running as root, which ignores permissions, on a file system without chattr +i");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        TMovePass pass(f.env(), dest, mcAutoResolve);
        pass.Run();
        if (isRoot())
            setImmutable(folder, false);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(
            pass.Errors(), QStringList { MoveErrorText(a, dest + "a.txt") + ": Operation not permitted" });
        QFile file(a);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("same content"));
        QVERIFY(!QFileInfo::exists(dest + "a.txt"));
        QCOMPARE(f.rowPaths().first(), a);
        QVERIFY(f.list().row(0).isMarked());
        QCOMPARE(f.info.MovedFile, 0);
        QCOMPARE(f.log.Count(), 0);
    }

    // The real trash on a file system other than the home's: the file is either in a trash
    // folder of that file system or still in place with an error, never gone for good.
    void trashOnAnotherFileSystem()
    {
        if (::access("/dev/shm", W_OK) != 0)
            QSKIP("no writable /dev/shm (tmpfs) to try the trash on");
        QTemporaryDir dir(QStringLiteral("/dev/shm/brx-trash-XXXXXX"));
        QVERIFY(dir.isValid());
        // The per-user trash folder at the top of that file system, named .Trash- followed by the
        // user id.
        const QString trashDir = QStringLiteral("/dev/shm/.Trash-%1").arg(::getuid());
        // Remembered so that only a trash folder this test created is removed at the end.
        const bool trashExisted = QFileInfo::exists(trashDir);
        Fixture f;
        // The searched folder is the one on /dev/shm, so the scope covers the files.
        f.searched = QStringList { dir.path() };
        LinuxPlatformServices real;
        TFileActionEnv env = f.env();
        // The real platform services, not the fake.
        env.platform = &real;
        const QString a = dir.path() + "/a.txt";
        const QString b = dir.path() + "/b.txt";
        for (const QString &p : { a, b }) {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("trash me");
            file.close();
            TempTree::setModified(p, searchTime);
        }
        for (const QString &p : { a, b }) {
            TResultNodeRec rec;
            rec.Path = p;
            rec.GroupId = 1;
            rec.Size = 8;
            rec.FileDate = quint32(TDiskFileProbe::instance().status(p, false).fileDate);
            rec.setState(rsChecked, p == a);
            f.list().AddResultRow(std::move(rec));
        }
        TDeletePass pass(env);
        pass.Run();
        QVERIFY(QFileInfo::exists(b));
        // Both outcomes are accepted: in the trash of that file system, or still in place with one
        // error.
        if (pass.Errors().isEmpty()) {
            QVERIFY(!QFileInfo::exists(a));
            const QString inTrash = trashDir + "/files/a.txt";
            QVERIFY2(QFileInfo::exists(inTrash), qPrintable(inTrash));
            QFile::remove(inTrash);
            QFile::remove(trashDir + "/info/a.txt.trashinfo");
            if (!trashExisted)
                QDir(trashDir).removeRecursively();
        } else {
            QCOMPARE(pass.Errors().size(), 1);
            QVERIFY2(pass.Errors().first().startsWith("Can't delete " + a + ": "),
                qPrintable(pass.Errors().first()));
            QVERIFY(QFileInfo::exists(a));
        }
    }
    // Each kind of link over real files: the marked files keep their names
    // and now hold the kept file's bytes through a hard link, a symbolic
    // link or a clone that shares its extents and keeps its own owner, mode
    // and times; no temporary name is left; the rows leave the list.
    void replaceWithLink_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("hard") << int(TLinkKind::Hard);
        QTest::newRow("symbolic") << int(TLinkKind::Symbolic);
        QTest::newRow("clone") << int(TLinkKind::Clone);
    }
    void replaceWithLink()
    {
        QFETCH(int, kind);
        const TLinkKind linkKind = TLinkKind(kind);
        std::unique_ptr<CloneVolume> volume;
        // TMPDIR is saved so it can be restored right after the Fixture's tree is made. For clones
        // it points at the btrfs volume while the tree is created.
        const QByteArray tmp = qgetenv("TMPDIR");
        if (linkKind == TLinkKind::Clone) {
            volume = std::make_unique<CloneVolume>();
            if (!volume->why.isEmpty())
                QSKIP(qPrintable(volume->why));
            qputenv("TMPDIR", QFile::encodeName(volume->mountPoint));
        }
        Fixture f;
        qputenv("TMPDIR", tmp);
        // 200003 bytes.
        const QByteArray bytes = QByteArray(200000, 'q') + "end";
        const QString kept = f.add(QStringLiteral("a/x.bin"), 1, false, bytes);
        const QString b = f.add(QStringLiteral("b/x.bin"), 1, true, bytes);
        const QString c = f.add(QStringLiteral("c/x.bin"), 1, true, bytes);
        QVERIFY(QFile::setPermissions(c, QFile::ReadOwner | QFile::WriteOwner));
        // Changing c's permissions changed its status, so the row's identity is read again. c then
        // still counts as unchanged since the search.
        f.list().UpdateRow(2, [&c](TResultNodeRec &rec) { rec.Identity = Fixture::identityOf(c); });
        // The mode, time and owner before the clone, for the comparison below.
        struct stat before;
        QCOMPARE(::lstat(QFile::encodeName(c).constData(), &before), 0);

        TLinkPass pass(f.env(), linkKind);
        pass.Run();
        QCOMPARE(pass.Errors(), QStringList());
        QCOMPARE(pass.Replaced(), 2);
        // 2 × 200003 bytes.
        QCOMPARE(pass.FreedBytes(), 2 * qint64(bytes.size()));
        QCOMPARE(f.rowPaths(), QStringList()); // one file left of the group: it goes too
        struct stat k, st;
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &k), 0);
        for (const QString &path : { b, c }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
            QCOMPARE(temporaryNames(QFileInfo(path).path()), QStringList());
            switch (linkKind) {
            case TLinkKind::Hard:
                QCOMPARE(st.st_ino, k.st_ino);
                // Three names now share the inode: the kept file, b and c.
                QCOMPARE(st.st_nlink, nlink_t(3));
                break;
            case TLinkKind::Symbolic:
                QVERIFY(S_ISLNK(st.st_mode));
                // The link holds the kept file's absolute path.
                QCOMPARE(QFile::symLinkTarget(path), kept);
                break;
            case TLinkKind::Clone:
                // The clone has its own inode but shares the kept file's first extent.
                QVERIFY(st.st_ino != k.st_ino);
                QCOMPARE(firstExtent(path), firstExtent(kept));
                break;
            }
        }
        if (linkKind == TLinkKind::Clone) {
            QCOMPARE(::lstat(QFile::encodeName(c).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, before.st_mode & 07777);
            QCOMPARE(st.st_mtim.tv_sec, before.st_mtim.tv_sec);
            QCOMPARE(st.st_uid, before.st_uid);
        }
        // Clones are logged as "Clone … from"; hard and symbolic links as "Link … to".
        const QString verb = linkKind == TLinkKind::Clone ? "Clone " + b + " from " : "Link " + b + " to ";
        QVERIFY2(f.messages().first().startsWith(verb + kept), qPrintable(f.messages().first()));
    }

    // What a link never replaces: a protected file, a file changed since the
    // search, a file whose kept copy changed, a group marked whole, a group
    // of files not known to be equal, a file on another file system; a dry
    // run changes nothing.
    void linkRefusals()
    {
        const QByteArray bytes = "the same bytes";
        {
            Fixture f;
            f.add(QStringLiteral("a/x"), 1, false, bytes);
            const QString inProtected = f.add(QStringLiteral("p/x"), 1, true, bytes);
            const QString changed = f.add(QStringLiteral("c/x"), 1, true, bytes);
            // Group 2 is marked whole, so it has no unmarked file to link to.
            const QString wholeA = f.add(QStringLiteral("w/a"), 2, true, bytes);
            f.add(QStringLiteral("w/b"), 2, true, bytes);
            f.protectedFolders << f.tree.path(QStringLiteral("p"));
            // Moved by 60 seconds, so the file counts as changed since the search.
            QVERIFY(TempTree::setModified(changed, searchTime.addSecs(60)));
            TLinkPass pass(f.env(), TLinkKind::Hard);
            pass.Run();
            QCOMPARE(pass.Replaced(), 0);
            QCOMPARE(pass.Errors(), QStringList());
            QCOMPARE(pass.Skipped(),
                QStringList({ inProtected + ProtectedSuffix, changed + ": changed since the search",
                    "group 2: no unmarked file to link to" }));
            QVERIFY(QFileInfo::exists(wholeA));
        }
        {
            Fixture f;
            const QString kept = f.add(QStringLiteral("a/x"), 1, false, bytes);
            const QString b = f.add(QStringLiteral("b/x"), 1, true, bytes);
            // This time it is the kept copy that changed, which makes the link an error rather
            // than a skip.
            QVERIFY(TempTree::setModified(kept, searchTime.addSecs(60)));
            TLinkPass pass(f.env(), TLinkKind::Hard);
            pass.Run();
            QCOMPARE(pass.Errors(),
                QStringList("Can't link " + b + ": the kept copy " + kept + " changed since the search"));
        }
        {
            Fixture f;
            // The group is not known to be equal. The dry run must skip it and leave b a regular
            // file.
            f.sameContent = false;
            f.add(QStringLiteral("a/x"), 1, false, bytes);
            const QString b = f.add(QStringLiteral("b/x"), 1, true, bytes);
            TLinkPass pass(f.env(), TLinkKind::Symbolic);
            pass.setDryRun(true);
            pass.Run();
            QCOMPARE(pass.Skipped(), QStringList("group 1: its files are not known to be equal"));
            QVERIFY(QFileInfo(b).isFile() && !QFileInfo(b).isSymLink());
        }
        {
            Fixture f;
            QTemporaryDir other(QStringLiteral("/dev/shm/brx-link-XXXXXX"));
            if (const char *why = otherFileSystem(f, other))
                QSKIP(why);
            const QString kept = other.filePath(QStringLiteral("x"));
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            QVERIFY(TempTree::setModified(kept, searchTime));
            TResultNodeRec rec;
            rec.Path = kept;
            rec.GroupId = 1;
            rec.Size = bytes.size();
            rec.FileDate = quint32(TDiskFileProbe::instance().status(kept, false).fileDate);
            rec.Identity = Fixture::identityOf(kept);
            f.list().AddResultRow(std::move(rec));
            const QString b = f.add(QStringLiteral("b/x"), 1, true, bytes);
            // Both folders are searched, so the kept file on /dev/shm lies in the scope.
            f.searched = QStringList { f.tree.root(), other.path() };
            TLinkPass pass(f.env(), TLinkKind::Hard);
            pass.Run();
            QCOMPARE(pass.Errors(), QStringList("Can't link " + b + ": on another file system than " + kept));
            QVERIFY(QFileInfo(b).isFile());
        }
    }

    // Between making the link and putting it in place, the marked name gets
    // another file, or the marked file is written to: the name keeps what it
    // holds then, untouched, and no temporary name is left.
    void linkMeetsAChangeBeforeTheExchange()
    {
        const QByteArray bytes = "the same bytes";
        // inPlace false puts a new file under b's name; true rewrites the same file.
        for (const bool inPlace : { false, true }) {
            Fixture f;
            f.add(QStringLiteral("a/x"), 1, false, bytes);
            const QString b = f.add(QStringLiteral("b/x"), 1, true, bytes);
            TLinkPass pass(f.env(), TLinkKind::Hard);
            // Runs after the link has been made and before it is put in place.
            pass.OnBeforeExchange = [&](const QString &path) {
                QCOMPARE(path, b);
                if (!inPlace)
                    QVERIFY(QFile::remove(b));
                QFile file(b);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("written meanwhile");
            };
            pass.Run();
            QCOMPARE(pass.Replaced(), 0);
            QCOMPARE(pass.Errors().size(), 1);
            QVERIFY2(pass.Errors().first().startsWith("Can't link " + b + ": "),
                qPrintable(pass.Errors().first()));
            QFile file(b);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("written meanwhile"));
            QCOMPARE(temporaryNames(QFileInfo(b).path()), QStringList());
            // Both rows stay on the list.
            QCOMPARE(f.rowPaths().size(), 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileActions)
#include "tst_fileactions.moc"
