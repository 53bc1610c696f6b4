/*
 * Exercises TmFileScanW, the folder walk that turns chosen paths into a TScannedList of file
 * records and fills TInfo totals. The scan() helper wires a ScanSetup's paths, criteria, pattern,
 * exclusions, abort flag and progress callback into a fresh scanner, then calls Start and WaitFor.
 * Every test therefore reads results only after WaitFor has returned. scanNames reduces a walk to
 * sorted base names. Tests build throwaway trees with TempTree and cover filters, exclusions,
 * links, special files, duplicate physical files, abort, vanishing folders, progress throttling,
 * deep and long paths, and virtual file systems. Slots that need the right to mount skip without
 * it.
 */
#include "TempTree.h"

#include "config/DateTime.h"
#include "engine/mFileScanW.h"
#include "results/Info.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

// Output of one walk: files receives the records in the order they were found, and info receives
// the totals.
struct ScanResult
{
    TScannedList files;
    TInfo info;
    // Full paths in record order, for checks that depend on the folder as well as the name.
    QStringList paths() const
    {
        QStringList out;
        for (const auto &f : files)
            out << f->PathText();
        return out;
    }
    // Sorted base names, so the comparisons do not depend on the order in which directory entries
    // are read.
    QStringList names() const
    {
        QStringList out;
        for (const auto &f : files)
            out << f->PathText().section(QLatin1Char('/'), -1);
        out.sort();
        return out;
    }
};

// Inputs for one walk. The scanner gets abort by address, so setting it later reaches a running
// walk; abortStopsTheWalk does this from the progress callback. updateInterval 0 reports on every
// folder entered.
struct ScanSetup
{
    QStringList paths;
    TSearchCriteria criteria;
    TNodeDataSearch pattern;
    TNodeDataSearchList exclusions;
    std::atomic<bool> abort { false };
    TmFileScanW::TOnUpdateProgress onProgress;
    int updateInterval = 500;
};

// The scanner gets result.files and result.info by address, so result must outlive the walk. The
// tests read result right after WaitFor, relying on it returning only once the walk has ended.
void scan(ScanSetup &setup, ScanResult &result)
{
    TmFileScanW scanner;
    scanner.setPaths(setup.paths);
    scanner.setCriteria(setup.criteria);
    scanner.setPattern(setup.pattern);
    scanner.setExclusions(setup.exclusions);
    scanner.setOutput(&result.files);
    scanner.setStatistics(&result.info);
    scanner.setAbortFlag(&setup.abort);
    scanner.setUpdateInterval(setup.updateInterval);
    scanner.setOnUpdateProgress(setup.onProgress);
    scanner.Start();
    scanner.WaitFor();
}

// Default criteria and pattern leave every filter at the walk's own defaults, for tests that only
// vary the paths.
QStringList scanNames(
    const QStringList &paths, const TSearchCriteria &criteria = {}, const TNodeDataSearch &pattern = {})
{
    ScanSetup setup;
    setup.paths = paths;
    setup.criteria = criteria;
    setup.pattern = pattern;
    ScanResult result;
    scan(setup, result);
    return result.names();
}

// Lowers the soft limit of open files for its lifetime.
struct FileLimit
{
    // Only the soft limit is lowered and the hard limit is kept. An unprivileged process may raise
    // its soft limit back up to the hard limit, so the destructor can restore the saved value.
    explicit FileLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        struct rlimit lowered = saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { setrlimit(RLIMIT_NOFILE, &saved); }
    struct rlimit saved;
};

} // namespace

class TestFileScan : public QObject
{
    Q_OBJECT
private slots:
    void recordsAndStatistics();
    void hiddenEntries();
    void sizeBounds_data();
    void sizeBounds();
    void dateRange_data();
    void dateRange();
    void typePatternPicksRecordKind();
    void systemExclusions();
    void hugeSparseFile();
    void linksAreNotFollowed();
    void specialFilesAreNeverOpened();
    void onePhysicalFileIsOneRecord();
    void abortStopsTheWalk();
    void vanishingAndUnreadableFolders();
    void progressIsThrottled();
    void veryDeepTree_data();
    void veryDeepTree();
    void pathsLongerThanTheSystemLimit();
    void virtualFileSystemsAreNeverEntered_data();
    void virtualFileSystemsAreNeverEntered();
    void bindMountedFileIsOneRecord();
};

void TestFileScan::recordsAndStatistics()
{
    TempTree t;
    const QDateTime when(QDate(2021, 3, 4), QTime(10, 20, 30));
    t.file("a.txt", "hello", when);
    t.file("sub/b.bin", QByteArray(1000, 'x'), when);
    t.file("sub/deeper/c", "abc", when);

    ScanSetup setup;
    setup.paths = { t.root().chopped(1) }; // a trailing "/" is added by the walk
    ScanResult r;
    scan(setup, r);

    // Three files of 5, 1000 and 3 bytes give 1008 bytes in total.
    QCOMPARE(r.files.size(), size_t(3));
    QCOMPARE(r.info.SrcTotalFile, 3);
    QCOMPARE(r.info.SrcTotalSpace, qint64(5 + 1000 + 3));
    for (size_t i = 0; i < r.files.size(); ++i) {
        const auto &f = r.files[i];
        // Index numbers the records 0, 1, 2 in output order.
        QCOMPARE(f->Index, int(i));
        QCOMPARE(f->Kind, uint8_t(kindData));
        QVERIFY(f->PathText().startsWith(t.root()));
        QCOMPARE(f->Size, QFileInfo(f->PathText()).size());
        // FileDate holds a DOS date and time, which stores seconds in two-second steps. 10:20:30
        // has an even second, so it survives the round trip exactly.
        QCOMPARE(dosDateTimeToLocal(f->FileDate), when);
        // The test expects Crc to stay -1 after the walk, so no checksum is taken while scanning.
        QCOMPARE(static_cast<dataTp *>(f.get())->Crc, -1);
    }
    QVERIFY(r.paths().contains(t.root() + "sub/deeper/c"));
}

void TestFileScan::hiddenEntries()
{
    TempTree t;
    t.file("visible", "1");
    t.file(".hidden", "1");
    t.file(".secret/inside", "1");
    t.file("dir/.dotfile", "1");

    TSearchCriteria c;
    // By default hidden entries are skipped, along with everything under a hidden folder, so
    // ".secret/inside" vanishes with ".secret". With issearchhidden set, "inside" and
    // "dir/.dotfile" appear as well.
    QCOMPARE(scanNames({ t.root() }, c), QStringList({ "visible" }));
    c.issearchhidden = true;
    QCOMPARE(scanNames({ t.root() }, c), QStringList({ ".dotfile", ".hidden", "inside", "visible" }));
}

void TestFileScan::sizeBounds_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<bool>("skipZero");
    QTest::addColumn<QStringList>("expected");
    // A bound of 0 means no bound, and both bounds are inclusive. isSkipZeroFile drops s0 even
    // without bounds. In "min only", s0 goes because 0 < 11. In "max only", 19 keeps s0 and s10.
    QTest::newRow("no bounds") << qint64(0) << qint64(0) << true << QStringList { "s10", "s20", "s30" };
    QTest::newRow("zero allowed") << qint64(0) << qint64(0) << false
                                  << QStringList { "s0", "s10", "s20", "s30" };
    QTest::newRow("inclusive") << qint64(10) << qint64(20) << true << QStringList { "s10", "s20" };
    QTest::newRow("min only") << qint64(11) << qint64(0) << false << QStringList { "s20", "s30" };
    QTest::newRow("max only") << qint64(0) << qint64(19) << false << QStringList { "s0", "s10" };
}

void TestFileScan::sizeBounds()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(bool, skipZero);
    QFETCH(QStringList, expected);
    TempTree t;
    for (int n : { 0, 10, 20, 30 })
        t.file(QStringLiteral("s%1").arg(n), QByteArray(n, 'z'));
    TSearchCriteria c;
    c.minfilesize = min;
    c.maxfilesize = max;
    c.isSkipZeroFile = skipZero;
    QCOMPARE(scanNames({ t.root() }, c), expected);
}

void TestFileScan::dateRange_data()
{
    QTest::addColumn<QDate>("fileDay");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("day before") << QDate(2022, 5, 9) << false;
    QTest::newRow("first day") << QDate(2022, 5, 10) << true;
    QTest::newRow("inside") << QDate(2022, 5, 15) << true;
    QTest::newRow("last day") << QDate(2022, 5, 20) << true;
    QTest::newRow("day after") << QDate(2022, 5, 21) << false;
}

void TestFileScan::dateRange()
{
    QFETCH(QDate, fileDay);
    QFETCH(bool, accepted);
    TempTree t;
    // Early on the first day, late on the last: the pickers' times of day do not narrow the range.
    t.file(
        "f", "data", QDateTime(fileDay, fileDay == QDate(2022, 5, 10) ? QTime(0, 0, 2) : QTime(23, 59, 58)));
    TSearchCriteria c;
    c.minfiledate = toDateTime(QDateTime(QDate(2022, 5, 10), QTime(15, 30)));
    c.maxfiledate = toDateTime(QDateTime(QDate(2022, 5, 20), QTime(9, 0)));
    QCOMPARE(scanNames({ t.root() }, c).size(), accepted ? 1 : 0);
}

void TestFileScan::typePatternPicksRecordKind()
{
    TempTree t;
    t.file("one.mp3", "x");
    t.file("two.MP3", "x");
    t.file("three.Mp3", "x");
    t.file("notes.txt", "x");
    t.file("noext", "x");
    t.file("mp3", "x");

    ScanSetup setup;
    setup.paths = { t.root() };
    // The type pattern is matched without regard to case, and the empty entry after ";" selects
    // nothing. "mp3" (no dot), "noext" and "notes.txt" are left out. In MP3 mode every record is
    // of kind kindTag.
    setup.criteria.searchMode = smMp3;
    setup.pattern.issearchallfile = false;
    setup.pattern.filetype = QStringLiteral("*.MP3;");
    ScanResult r;
    scan(setup, r);
    QCOMPARE(r.names(), QStringList({ "one.mp3", "three.Mp3", "two.MP3" }));
    for (const auto &f : r.files)
        QCOMPARE(f->Kind, uint8_t(kindTag));

    TNodeDataSearch noExtension;
    noExtension.issearchallfile = false;
    // The test expects spaces around entries to be ignored and "*.." to select names without an
    // extension. So "mp3" and "noext" match along with notes.txt, but none of the .mp3 names do.
    noExtension.filetype = QStringLiteral(" *.. ; *.txt");
    QCOMPARE(scanNames({ t.root() }, {}, noExtension), QStringList({ "mp3", "noext", "notes.txt" }));

    TSearchCriteria pictures;
    pictures.searchMode = smPicture;
    ScanSetup picSetup;
    picSetup.paths = { t.root() };
    picSetup.criteria = pictures;
    ScanResult pr;
    scan(picSetup, pr);
    // In picture mode the records are TPicRec even for these non-image files, and their Signature
    // is all zeros, since the walk computes none.
    QCOMPARE(pr.files.front()->Kind, uint8_t(kindPic));
    const auto *pic = static_cast<TPicRec *>(pr.files.front().get());
    QVERIFY(std::all_of(pic->Signature.begin(), pic->Signature.end(), [](double v) { return v == 0.0; }));
}

void TestFileScan::systemExclusions()
{
    TempTree t;
    t.file("root.txt", "1");
    t.file("usr/bin/tool", "1");
    t.file("usr/share/doc/readme", "1");
    t.file("usrlocal/kept", "1"); // shares a prefix, is no subfolder
    t.file("etc/passwd.conf", "1");
    t.file("etc/hosts", "1");

    TSearchCriteria c;
    ScanSetup setup;
    setup.paths = { t.root() };
    setup.criteria = c;
    // The test expects two entries for the two folders given. The padded entry, naming a folder
    // absent from the tree, is therefore kept rather than dropped.
    setup.exclusions = BuildSystemExclusions(c, { t.root() + "usr", " " + t.root() + "bin " });
    QCOMPARE(setup.exclusions.size(), size_t(2));
    TNodeDataSearch confOnly; // an entry for some types only, in that folder only
    confOnly.folder = t.root() + "etc";
    confOnly.recurse = false;
    confOnly.issearchallfile = false;
    confOnly.filetype = QStringLiteral("*.CONF");
    setup.exclusions.push_back(confOnly);
    ScanResult r;
    scan(setup, r);
    // usr is excluded with everything below it, while usrlocal, which only shares the prefix,
    // stays. passwd.conf matches "*.CONF" without regard to case, and hosts in the same folder
    // stays.
    QCOMPARE(r.names(), QStringList({ "hosts", "kept", "root.txt" }));

    // A chosen folder is matched as it resolves.
    QCOMPARE(symlink(QFile::encodeName(t.root() + "usr").constData(),
                 QFile::encodeName(t.root() + "tools").constData()),
        0);
    // Three spellings of the excluded folder: through "..", through the symlink "tools", and with
    // a doubled slash (the root already ends in "/"). Each must resolve to usr and yield nothing.
    for (const QString &chosen : { t.root() + "etc/../usr", t.root() + "tools", t.root() + "/usr" }) {
        setup.paths = { chosen };
        ScanResult excluded;
        scan(setup, excluded);
        QVERIFY2(excluded.files.empty(), qPrintable(chosen));
    }

    c.isExcludeSysFolder = false;
    // With isExcludeSysFolder off, the list is empty whatever folders are passed.
    QVERIFY(BuildSystemExclusions(c, { "/usr" }).empty());
}

void TestFileScan::hugeSparseFile()
{
    TempTree t;
    const QString path = t.file("huge.img");
    // 5 × 1073741824 + 7 = 5368709127 bytes, beyond the 32-bit range, so Size and SrcTotalSpace
    // must hold 64-bit values.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    if (!f.resize(size))
        QSKIP("the file system cannot hold a sparse file of 5 GiB");
    f.close();
    ScanSetup setup;
    setup.paths = { t.root() };
    ScanResult r;
    scan(setup, r);
    QCOMPARE(r.files.size(), size_t(1));
    QCOMPARE(r.files.front()->Size, size);
    QCOMPARE(r.info.SrcTotalSpace, size);
}

void TestFileScan::linksAreNotFollowed()
{
    TempTree t;
    t.file("real/file.txt", "data");
    // The loop points at its own parent, so following it would recurse without end. The alias
    // would record file.txt a second time, and dangling leads nowhere. Only the real path may
    // appear.
    QVERIFY(QFile::link(t.root() + "real", t.root() + "real/loop")); // a loop
    QVERIFY(QFile::link(t.root() + "real/file.txt", t.root() + "alias.txt"));
    QVERIFY(QFile::link(t.root() + "missing", t.root() + "dangling"));
    ScanSetup setup;
    setup.paths = { t.root() };
    ScanResult r;
    scan(setup, r);
    QCOMPARE(r.paths(), QStringList({ t.root() + "real/file.txt" }));
}

void TestFileScan::specialFilesAreNeverOpened()
{
    TempTree t;
    t.file("plain", "1");
    const QByteArray fifo = QFile::encodeName(t.root() + "pipe");
    QCOMPARE(mkfifo(fifo.constData(), 0644), 0);
    TSearchCriteria c;
    c.isSearchSystem = true; // even then: a FIFO is no file of the search
    c.isSkipZeroFile = false;
    // Opening the FIFO for reading would block this test forever.
    QCOMPARE(scanNames({ t.root() }, c), QStringList({ "plain" }));
}

void TestFileScan::onePhysicalFileIsOneRecord()
{
    TempTree t;
    t.file("top.txt", "1");
    t.file("sub/a.txt", "22");
    t.file("sub/b.txt", "333");
    // hard.txt and sub/b.txt are one inode under two names, so exactly one of them may be recorded
    // (the check below uses inequality as exclusive or).
    QCOMPARE(::link(QFile::encodeName(t.root() + "sub/b.txt").constData(),
                 QFile::encodeName(t.root() + "hard.txt").constData()),
        0);

    // The subfolder listed before and after its parent: each file once.
    for (const QStringList &paths :
        { QStringList { t.root() + "sub", t.root() }, QStringList { t.root(), t.root() + "sub/" } }) {
        ScanSetup setup;
        setup.paths = paths;
        ScanResult r;
        scan(setup, r);
        QStringList names = r.names();
        QCOMPARE(names.size(), 3);
        QVERIFY(names.contains("top.txt"));
        QVERIFY(names.contains("a.txt"));
        QVERIFY(names.contains("b.txt") != names.contains("hard.txt"));
        QCOMPARE(r.info.SrcTotalFile, 3);
        // The last record has Index 2, so skipped duplicates take no index number.
        QCOMPARE(r.files.back()->Index, 2);
    }
}

void TestFileScan::abortStopsTheWalk()
{
    TempTree t;
    for (int i = 0; i < 20; ++i)
        t.file(QStringLiteral("d%1/f").arg(i), "x");

    ScanSetup before;
    before.paths = { t.root() };
    // With abort already set at Start, nothing is recorded.
    before.abort = true;
    ScanResult none;
    scan(before, none);
    QVERIFY(none.files.empty());

    ScanSetup during;
    during.paths = { t.root(), t.root() };
    during.updateInterval = 0; // report on entering every folder
    // found is the number of files recorded so far when a folder is entered. Once it reaches 3,
    // abort is raised.
    during.onProgress = [&during](int found, const QString &) {
        if (found >= 3)
            during.abort = true;
    };
    ScanResult some;
    scan(during, some);
    QVERIFY(some.files.size() >= 3);
    // Fewer than 20 files shows the walk stopped early, and the totals must match the records
    // actually kept.
    QVERIFY(some.files.size() < 20);
    QCOMPARE(some.info.SrcTotalFile, int(some.files.size()));
}

void TestFileScan::vanishingAndUnreadableFolders()
{
    TempTree t;
    t.file("keep/a", "1");
    t.file("gone/b", "1");
    t.file("gone/inner/c", "1");
    t.file("locked/d", "1");
    const QByteArray locked = QFile::encodeName(t.root() + "locked");
    // Mode 0 makes the folder unreadable for an ordinary user. Root ignores permissions, hence the
    // geteuid check below.
    chmod(locked.constData(), 0);

    ScanSetup setup;
    setup.paths = { t.root(), t.root() + "never-existed" };
    setup.updateInterval = 0;
    const QString gone = t.root() + "gone/";
    // Whichever of keep and gone is entered first, gone/inner is deleted before the walk can list
    // it. Entering keep removes all of gone, and entering gone removes inner.
    setup.onProgress = [&](int, const QString &folder) {
        if (folder == t.root() + "keep/")
            QDir(gone).removeRecursively();
        if (folder == gone)
            QDir(gone + "inner").removeRecursively();
    };
    ScanResult r;
    scan(setup, r);
    // Restores the mode so the temporary tree can be removed.
    chmod(locked.constData(), 0755);

    const QStringList names = r.names();
    QVERIFY(names.contains("a"));
    QVERIFY(!names.contains("c"));
    if (geteuid() != 0)
        QVERIFY(!names.contains("d"));
}

void TestFileScan::progressIsThrottled()
{
    // Enough folders that the first walk still runs when Start is called again.
    TempTree t;
    constexpr int kFolders = 500;
    for (int i = 0; i < kFolders; ++i)
        t.file(QStringLiteral("d%1/f").arg(i), "x");
    TmFileScanW scanner;
    TScannedList out;
    scanner.setPaths({ t.root() });
    scanner.setOutput(&out);
    std::atomic<bool> abort { false };
    scanner.setAbortFlag(&abort);
    QSignalSpy spy(&scanner, &TmFileScanW::WMFILEUPDATEPROGRESS);
    QSignalSpy ready(&scanner, &TmFileScanW::Ready);
    // An interval long enough never to pass during the walk, so only the closing report should
    // arrive.
    scanner.setUpdateInterval(60000);
    scanner.Start();
    scanner.WaitFor();
    QCOMPARE(out.size(), size_t(kFolders));
    // The first folder is reported at once only when the interval has passed;
    // the closing report always comes, with the final count.
    QCOMPARE(spy.count(), 1);
    // The report carries the count of files found, then a folder.
    QCOMPARE(spy.last().at(0).toInt(), kFolders);
    // It names the last folder entered, not the chosen one.
    const QString last = spy.last().at(1).toString();
    QVERIFY2(last.startsWith(t.root() + "d") && last.endsWith("/"), qPrintable(last));
    QCOMPARE(ready.count(), 1);
}

void TestFileScan::veryDeepTree_data()
{
    QTest::addColumn<int>("fileLimit"); // soft limit of open files, 0 as it is
    QTest::newRow("usual limit") << 0;
    QTest::newRow("40 open files") << 40;
}

void TestFileScan::veryDeepTree()
{
    // Deep folders let go of their parents' descriptors and open them again.
    QFETCH(int, fileLimit);
    TempTree t;
    QCOMPARE(t.deepTree(70, 3), 140);
    // Held in a unique_ptr so the limit is restored when the slot ends, including when a failed
    // QCOMPARE returns early.
    std::unique_ptr<FileLimit> limit;
    if (fileLimit > 0)
        limit = std::make_unique<FileLimit>(rlim_t(fileLimit));
    ScanSetup setup;
    setup.paths = { t.root() };
    ScanResult r;
    scan(setup, r);
    // Under the 40-file soft limit, all 140 files must still be found. This holds only while the
    // descriptors held at once stay under that limit.
    QCOMPARE(r.files.size(), size_t(140));
}

void TestFileScan::pathsLongerThanTheSystemLimit()
{
    TempTree t;
    const int files = t.deepTree(60, 120); // about 7300 bytes deep
    QCOMPARE(files, 120);
    ScanSetup setup;
    setup.paths = { t.root() };
    ScanResult r;
    scan(setup, r);
    QCOMPARE(r.files.size(), size_t(files));
    qsizetype longest = 0;
    for (const auto &f : r.files)
        longest = std::max(longest, f->Path().size());
    // PATH_MAX is 4096 on Linux. Recorded paths longer than that show that the walk does not
    // depend on handing a whole path to a single system call.
    QVERIFY(longest > PATH_MAX);
}

void TestFileScan::virtualFileSystemsAreNeverEntered_data()
{
    QTest::addColumn<QString>("chosen"); // "<tree>" is the temporary tree
    QTest::addColumn<QString>("mount"); // a file system mounted at <tree>/m first
    QTest::newRow("//proc") << "//proc"
                            << "";
    QTest::newRow("/proc/../proc") << "/proc/../proc"
                                   << "";
    QTest::newRow("/proc/self") << "/proc/self"
                                << "";
    QTest::newRow("/sys/kernel") << "/sys/kernel"
                                 << "";
    QTest::newRow("link to /proc") << "<tree>link"
                                   << "";
    QTest::newRow("proc mounted elsewhere") << "<tree>"
                                            << "proc";
    QTest::newRow("sysfs mounted elsewhere") << "<tree>"
                                             << "sysfs";
}

void TestFileScan::virtualFileSystemsAreNeverEntered()
{
    QFETCH(QString, chosen);
    QFETCH(QString, mount);
    TempTree t;
    t.file("m/placeholder", "1");
    QCOMPARE(symlink("/proc", QFile::encodeName(t.path("link")).constData()), 0);
    const QByteArray target = QFile::encodeName(t.path("m"));
    // Mounts proc or sysfs read-only over <tree>/m, hiding the placeholder. Without the right to
    // mount, the call fails and the row is skipped.
    if (!mount.isEmpty() && ::mount(mount.toLatin1(), target, mount.toLatin1(), MS_RDONLY, nullptr) != 0)
        QSKIP("mounting needs the right to mount");
    ScanSetup setup;
    setup.paths = { chosen.replace("<tree>", t.root()) };
    // Zero-size files are let through so that size filtering alone cannot explain an empty result;
    // most files under /proc report size 0.
    setup.criteria.isSkipZeroFile = false;
    ScanResult r;
    scan(setup, r);
    // Unmounted before the compare so a failing check does not leave the mount behind. MNT_DETACH
    // detaches the mount even while it is busy.
    if (!mount.isEmpty())
        umount2(target, MNT_DETACH);
    // Every row expects nothing. The symlink must not be followed, and the mounted file system
    // must not be entered.
    QCOMPARE(r.files.size(), size_t(0));
}

void TestFileScan::bindMountedFileIsOneRecord()
{
    TempTree t;
    t.file("real", "12345");
    t.file("other/target", "12345");
    t.file("other/more", "6");
    const QByteArray target = QFile::encodeName(t.path("other/target"));
    // The bind mount makes other/target show the 5 bytes of real as the same file.
    if (::mount(QFile::encodeName(t.path("real")), target, nullptr, MS_BIND, nullptr) != 0)
        QSKIP("bind mounts need the right to mount");
    ScanSetup setup;
    setup.paths = { t.root() + "other", t.root() };
    ScanResult r;
    scan(setup, r);
    umount2(target, MNT_DETACH);
    // Found first under other/target, the file is not recorded again as real.
    QCOMPARE(r.names(), QStringList({ "more", "target" }));
    QCOMPARE(r.info.SrcTotalFile, 2);
    // 5 bytes of target plus 1 byte of more give 6; real is not counted a second time.
    QCOMPARE(r.info.SrcTotalSpace, 6);
    QCOMPARE(r.files[0]->Index, 0);
    QCOMPARE(r.files[1]->Index, 1);
}

QTEST_GUILESS_MAIN(TestFileScan)
#include "tst_filescan.moc"
