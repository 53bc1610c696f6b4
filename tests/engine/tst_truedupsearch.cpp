/*
 * Tests the true-duplicate search in two ways: end to end through TSearchController on temporary
 * trees, and by calling its comparison phases directly on in-memory data. Search runs a controller
 * over a list of folders, waits for the single searchEnded signal and renders the resulting rows
 * as groups of file names. Its hook lets a test connect to the controller's signals before the
 * search starts. In the direct tests, a TSearchContext is filled by hand, MemoryReader serves file
 * contents from a hash, and the phase functions and CompareContent are called in order.
 */
#include "TempTree.h"

#include "engine/ContentClassifier.h"
#include "engine/SearchAborted.h"
#include "engine/SearchController.h"
#include "engine/TrueDuplicatePhases.h"
#include "results/Info.h"
#include "results/ResultList.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

using namespace brx;

namespace {

// Fills size bytes with (i * 7 + seed) mod 256, so seed 1 gives 1, 8, 15, and so on. Because 7 is
// odd, the pattern repeats only every 256 bytes. Equal seeds give equal data, and seeds that
// differ mod 256 give data that differs at every byte.
QByteArray bytes(qint64 size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + seed) & 0xFF);
    return data;
}

// Runs a whole search through the controller, as the program does.
struct Search
{
    TResultList list;
    TInfo info;
    TSearchCriteria criteria;
    TEngineSettings settings;
    int ended = 0;
    bool aborted = false;
    std::function<void(TSearchController &)> hook; // connects extra reactions

    // Groups as "name,name|name,name", names in row order.
    QString run(const QStringList &folders)
    {
        TSearchController controller(list);
        QObject::connect(&controller, &TSearchController::searchEnded, [this](bool a) {
            ++ended;
            aborted = a;
        });
        // Runs before StartSearch, so its connections catch the first signals of the search.
        if (hook)
            hook(controller);
        TNodeDataSearchList entries;
        for (const QString &f : folders) {
            TNodeDataSearch e;
            e.folder = f;
            entries.push_back(e);
        }
        if (!controller.StartSearch(criteria, entries, settings, {}, info))
            return QStringLiteral("not started");
        if (!QTest::qWaitFor([this] { return ended > 0; }, 60000))
            return QStringLiteral("timed out");
        QTest::qWait(50); // nothing may end it a second time
        return groups();
    }

    // Adjacent rows with the same GroupId form one group; names are joined by commas and groups by
    // '|', and only the last path component is kept. Rows with ids 1,1,2,2 and names A,C,X,Y give
    // "A,C|X,Y", and an empty list gives an empty string.
    QString groups() const
    {
        QStringList out;
        QStringList current;
        int group = 0;
        for (const auto &row : list.rows()) {
            if (row.GroupId != group && !current.isEmpty()) {
                out << current.join(',');
                current.clear();
            }
            group = row.GroupId;
            current << row.Path.section('/', -1);
        }
        if (!current.isEmpty())
            out << current.join(',');
        return out.join('|');
    }

    // Lists one id per run of equal ids, in row order: rows 1,1,2,2 give [1, 2].
    QList<int> groupIds() const
    {
        QList<int> ids;
        for (const auto &row : list.rows())
            if (ids.isEmpty() || ids.back() != row.GroupId)
                ids << row.GroupId;
        return ids;
    }
};

// Serves files from memory and calls onRead before every read.
// Safe to use from many workers once files is filled.
class MemoryReader final : public IContentReader
{
public:
    // The handle is the path's position in m_open. A path that is unknown, or whose stored size
    // differs from the expected size, is reported as kReplaced. Handles are never reused, since
    // close does nothing.
    int open(const QByteArray &path, const TFileIdentity &expected) override
    {
        const auto file = files.constFind(path);
        if (file == files.cend() || file->size() != expected.Size)
            return kReplaced;
        // Several workers may open files at once, and push_back can reallocate the vector, so both
        // appends and lookups take the lock.
        const std::lock_guard<std::mutex> guard(m_lock);
        m_open.push_back(path);
        return int(m_open.size() - 1);
    }
    int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) override
    {
        QByteArray path;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            path = m_open[size_t(handle)];
        }
        // onRead runs outside the lock, so a hook that sleeps or throws does not hold up other
        // workers' lookups.
        if (onRead)
            onRead(path, offset);
        // mid clips at the end of the data, so a read past the end returns fewer bytes, or none.
        const QByteArray part = files.value(path).mid(offset, length);
        std::copy(part.begin(), part.end(), buffer);
        return part.size();
    }
    void close(int) override { }
    int readsInFlight() const override { return inFlight; }
    QHash<QByteArray, QByteArray> files;
    std::function<void(const QByteArray &path, int64_t offset)> onRead;
    int inFlight = 1;

private:
    std::mutex m_lock;
    std::vector<QByteArray> m_open;
};

struct SilentPhaseHost final : IPhaseHost
{
    void postProgress(int64_t, int64_t) override { }
};

struct SilentHost final : IComparisonHost
{
    void OnCheckContent(int) override { }
    void OnComparingFile(int, int64_t, bool, const QString &, const QString &) override { }
};

// Counts what a view of the list hears.
struct ChangeCounter final : IResultListObserver
{
    // Each change is counted once, on its after-notification: resets on their own, every other
    // kind together in others. The about-to calls are ignored.
    int resets = 0;
    int others = 0;
    void listAboutToBeReset() override { }
    void listReset() override { ++resets; }
    void rowsAboutToBeInserted(int, int) override { }
    void rowsInserted() override { ++others; }
    void rowsAboutToBeRemoved(int, int) override { }
    void rowsRemoved() override { ++others; }
    void orderAboutToChange() override { }
    void orderChanged(const std::vector<int> &) override { ++others; }
    void rowsChanged(int, int) override { ++others; }
};

} // namespace

class TestTrueDuplicateSearch : public QObject
{
    Q_OBJECT
private slots:
    void identicalFilesFormGroups();
    void emptyFilesWhenAllowed();
    void sameNameIgnoresCase();
    void numberingHasNoGaps();
    void thresholdAndRounds_data();
    void thresholdAndRounds();
    void skipOfALargePair();
    void abortInEveryPhase_data();
    void abortInEveryPhase();
    void attributeOnlySearch();
    void emptyScanEndsWithEmptyResult();
    void sameFileIsNeverItsOwnDuplicate_data();
    void sameFileIsNeverItsOwnDuplicate();
    void pathsLongerThanTheSystemLimit();
    void resultIndependentOfReadsInFlight();
    void abortOrErrorKeepsTheGroupsBefore_data();
    void abortOrErrorKeepsTheGroupsBefore();
    void resultArrivesInOneChange_data();
    void resultArrivesInOneChange();
};

void TestTrueDuplicateSearch::identicalFilesFormGroups()
{
    TempTree t;
    const QByteArray a = bytes(3000, 1);
    QByteArray b = a;
    // B has A's size and differs only in its last byte, so only a comparison that reaches the end
    // keeps it apart from A.
    b[2999] = 'x';
    t.file("1/A", a);
    t.file("2/B", b);
    t.file("3/C", a);
    t.file("3/unique", bytes(1234, 2));
    Search s;
    // Sorted because the order within the group is not what this test checks.
    QStringList names = s.run({ t.root() }).split(',');
    names.sort();
    QCOMPARE(names, QStringList({ "A", "C" }));
    QVERIFY(!s.aborted);
    QCOMPARE(s.ended, 1);
    // The unique file shares its size with no other file, yet the scan still counts it.
    QCOMPARE(s.info.SrcTotalFile, 4);
    QCOMPARE(s.list.row(0).GroupId, 1);
    QCOMPARE(s.list.row(0).IconIndex, -1);
    QVERIFY(!s.list.row(0).isMarked());
}

void TestTrueDuplicateSearch::emptyFilesWhenAllowed()
{
    TempTree t;
    t.file("e1");
    t.file("e2");
    Search skipZero;
    // By default, files of size zero are skipped, so the two empty files give no group.
    QCOMPARE(skipZero.run({ t.root() }), QString());
    Search allowZero;
    allowZero.criteria.isSkipZeroFile = false;
    // Two names after splitting on ',' means one group "e1,e2"; two separate groups "e1|e2" would
    // give one.
    QCOMPARE(allowZero.run({ t.root() }).split(',').size(), 2);
}

void TestTrueDuplicateSearch::sameNameIgnoresCase()
{
    TempTree t;
    const QByteArray data = bytes(500, 3);
    t.file("x/Report.TXT", data);
    t.file("y/report.txt", data);
    t.file("z/other.txt", data);
    Search s;
    // All three files hold the same content, so only the name check decides; the two names that
    // match apart from case form the single group.
    s.criteria.isCompareFilename = true;
    QStringList names = s.run({ t.root() }).split(',');
    names.sort();
    QCOMPARE(names, QStringList({ "Report.TXT", "report.txt" }));
    QCOMPARE(s.groupIds(), QList<int>({ 1 }));
}

void TestTrueDuplicateSearch::numberingHasNoGaps()
{
    TempTree t;
    // Size 100: three files that differ pairwise; size 200 and 300: a pair each.
    t.file("d1", bytes(100, 1));
    t.file("d2", bytes(100, 2));
    t.file("d3", bytes(100, 3));
    t.file("p1", bytes(200, 4));
    t.file("p2", bytes(200, 4));
    t.file("q1", bytes(300, 5));
    t.file("q2", bytes(300, 5));
    Search s;
    const QString groups = s.run({ t.root() });
    // The three 100-byte files share a size but no content, so that candidate forms no group and
    // takes no number; the two real pairs get 1 and 2.
    QCOMPARE(s.groupIds(), QList<int>({ 1, 2 }));
    QVERIFY(groups.startsWith("p")); // ascending size
    QVERIFY(!groups.contains("d"));
}

void TestTrueDuplicateSearch::thresholdAndRounds_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("threads");
    // 5242880 is 5 * 1024 * 1024. The rows use that size and one byte more, with the thread counts
    // the row names tie to one round or to rounds of 7.
    QTest::newRow("at the threshold") << qint64(5242880) << 100;
    QTest::newRow("one byte more, one round") << qint64(5242881) << 105;
    QTest::newRow("one byte more, rounds of 7") << qint64(5242881) << 7;
}

void TestTrueDuplicateSearch::thresholdAndRounds()
{
    QFETCH(qint64, size);
    QFETCH(int, threads);
    TempTree t;
    // a and b are equal. c-last and d-middle have the same size and differ from them by one
    // flipped bit, at the end or in the middle, so for every thread count only a and b may group.
    const QByteArray data = bytes(size, 9);
    QByteArray last = data;
    last[size - 1] = char(last[size - 1] ^ 1);
    QByteArray middle = data;
    middle[size / 2] = char(middle[size / 2] ^ 1);
    t.file("a", data);
    t.file("b", data);
    t.file("c-last", last);
    t.file("d-middle", middle);
    Search s;
    s.settings.CthreadCount = threads;
    QStringList names = s.run({ t.root() }).split(',');
    names.sort();
    QCOMPARE(names, QStringList({ "a", "b" }));
}

void TestTrueDuplicateSearch::skipOfALargePair()
{
    TempTree t;
    // The two 6 MiB files are above minFileSizeToSkip and the small equal pair is below it, so
    // only the large pair can be skipped.
    const QByteArray data = bytes(6 * 1024 * 1024, 4);
    t.file("big1", data);
    t.file("big2", data);
    t.file("small1", "same");
    t.file("small2", "same");
    Search s;
    s.settings.allowSkip = true;
    s.settings.minFileSizeToSkip = 1024 * 1024;
    s.settings.CthreadCount = 1; // many rounds, so Skip is seen between them
    // Pressed as the comparison starts: the first large pair takes it.
    s.hook = [](TSearchController &c) {
        QObject::connect(&c, &TSearchController::comparisonStarted, [&c] { c.Skip(false); });
    };
    QStringList names = s.run({ t.root() }).split(',');
    names.sort();
    QCOMPARE(names, QStringList({ "small1", "small2" }));
    QVERIFY(!s.aborted);
}

void TestTrueDuplicateSearch::abortInEveryPhase_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("content");
    QTest::newRow("scan") << "scan" << true;
    QTest::newRow("(1/4) Sorting") << "(1/4) Sorting" << true;
    QTest::newRow("(2/4) Collecting Data") << "(2/4) Collecting Data" << true;
    QTest::newRow("(3/4) Sorting") << "(3/4) Sorting" << true;
    QTest::newRow("comparing") << "comparing" << true;
    QTest::newRow("(1/1) Comparing") << "(1/1) Comparing" << false;
}

void TestTrueDuplicateSearch::abortInEveryPhase()
{
    QFETCH(QString, when);
    QFETCH(bool, content);
    TempTree t;
    // Sizes i % 5 and seeds i % 3 make files i and i + 15 identical, so there are many same-size
    // candidates and real groups for each phase; the 6 MiB pair adds a long comparison.
    for (int i = 0; i < 40; ++i)
        t.file(QStringLiteral("f%1").arg(i), bytes(100 + i % 5, char(i % 3)));
    t.file("big1", bytes(6 * 1024 * 1024, 1));
    t.file("big2", bytes(6 * 1024 * 1024, 1));
    Search s;
    s.criteria.isCompareFileContent = content;
    QStringList captions;
    // Records each phase caption and the start of the comparison, and calls Abort when the named
    // point is reached.
    s.hook = [&](TSearchController &c) {
        QObject::connect(&c, &TSearchController::fileSearchStarted, [&] {
            if (when == "scan")
                c.Abort();
        });
        QObject::connect(&c, &TSearchController::phaseStarted, [&](bool, const QString &caption) {
            captions << caption;
            if (caption == when)
                c.Abort();
        });
        QObject::connect(&c, &TSearchController::comparisonStarted, [&] {
            captions << "comparing";
            if (when == "comparing")
                c.Abort();
        });
    };
    s.run({ t.root() });
    QCOMPARE(s.ended, 1);
    QVERIFY(s.aborted);
    // Nothing after the phase that was aborted starts.
    if (when != "scan") {
        QCOMPARE(captions.last(), when);
    } else {
        QVERIFY(captions.isEmpty());
    }
    // This class has no cleanup slot, so the shared abort flag is cleared here before the next
    // row.
    SearchAborted = false;
}

void TestTrueDuplicateSearch::attributeOnlySearch()
{
    TempTree t;
    t.file("a/song.mp3", "1234");
    t.file("b/SONG.mp3", "5678"); // same size and name, other content
    t.file("c/song.mp3", "123"); // other size
    t.file("d/other.mp3", "1234");
    Search s;
    s.criteria.isCompareFileContent = false;
    s.criteria.isCompareFilename = true;
    // Names are compared ignoring case and sizes still count. song.mp3 and SONG.mp3 (4 bytes each)
    // group despite different content; the 3-byte song.mp3 and other.mp3 do not.
    const QString groups = s.run({ t.root() });
    QCOMPARE(groups.split(',').size(), 2);
    QVERIFY(groups.contains("song.mp3") && groups.contains("SONG.mp3"));
    // The first Search is not run again. Its criteria, now without the size check, are copied to a
    // fresh Search, in which all three song files group.
    s.criteria.isCompareFileSize = false;
    Search noSize;
    noSize.criteria = s.criteria;
    QCOMPARE(noSize.run({ t.root() }).split(',').size(), 3);
}

void TestTrueDuplicateSearch::emptyScanEndsWithEmptyResult()
{
    TempTree t;
    t.folder("nothing");
    Search s;
    QCOMPARE(s.run({ t.root() }), QString());
    QCOMPARE(s.ended, 1);
    QVERIFY(!s.aborted);
    QVERIFY(s.list.isEmpty());
}

void TestTrueDuplicateSearch::sameFileIsNeverItsOwnDuplicate_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("afterScan"); // made between the scan and the comparison
    QTest::addColumn<qint64>("size");
    for (qint64 size : { qint64(3000), qint64(6 * 1024 * 1024) }) {
        // Each change is tried with a 3000-byte file and a 6 MiB file, tagged small and large by
        // comparing against 5242880.
        const QByteArray tag = size > 5242880 ? " (large)" : " (small)";
        QTest::newRow("hard link" + tag) << "link" << false << size;
        QTest::newRow("bind mount of the file" + tag) << "bind" << false << size;
        QTest::newRow("hard link made after the scan" + tag) << "link" << true << size;
        QTest::newRow("folder replaced by a link after the scan" + tag) << "folder-link" << true << size;
    }
}

void TestTrueDuplicateSearch::sameFileIsNeverItsOwnDuplicate()
{
    QFETCH(QString, change);
    QFETCH(bool, afterScan);
    QFETCH(qint64, size);
    TempTree t;
    // x/f and y/f hold equal content. z/other has the same size but other content, so it cannot
    // pair with either, and the only possible group would be a file paired with itself.
    const QByteArray x = QFile::encodeName(t.file("x/f", bytes(size, 3)));
    const QByteArray y = QFile::encodeName(t.file("y/f", bytes(size, 3)));
    t.file("z/other", bytes(size, 5));
    bool mounted = false;
    const auto apply = [&] {
        // "link" replaces y/f by a hard link to x/f. "bind" mounts x/f over y/f. "folder-link"
        // moves the folder y aside and puts a symbolic link to x in its place, so the scanned path
        // y/f then reaches x/f.
        if (change == "link") {
            QCOMPARE(unlink(y), 0);
            QCOMPARE(link(x, y), 0);
        } else if (change == "bind") {
            mounted = mount(x, y, nullptr, MS_BIND, nullptr) == 0;
        } else if (change == "folder-link") {
            QCOMPARE(std::rename(QFile::encodeName(t.path("y")), QFile::encodeName(t.path("y.old"))), 0);
            QCOMPARE(symlink(QFile::encodeName(t.path("x")), QFile::encodeName(t.path("y"))), 0);
        }
    };
    Search s;
    if (afterScan) {
        // Applied when the first sorting phase starts, after the scan has recorded y/f as a file
        // of its own.
        s.hook = [&](TSearchController &c) {
            QObject::connect(&c, &TSearchController::phaseStarted, [&](bool, const QString &caption) {
                if (caption == "(1/4) Sorting")
                    apply();
            });
        };
    } else {
        apply();
    }
    // Mounting needs privileges; when the mount failed, the row is skipped rather than run without
    // the change.
    if (change == "bind" && !mounted)
        QSKIP("bind mounts need the right to mount");
    const QString groups = s.run({ t.root() });
    // Unmounted before the comparison, because a failing QCOMPARE returns from the test and would
    // leave the mount in place.
    if (mounted)
        umount2(y, MNT_DETACH);
    QCOMPARE(groups, QString());
    QVERIFY(!s.aborted);
}

void TestTrueDuplicateSearch::pathsLongerThanTheSystemLimit()
{
    TempTree t;
    // deepTree returns how many files it made, all with the same content, so all 120 must land in
    // one group with id 1.
    QCOMPARE(t.deepTree(60, 120, "same content"), 120); // about 7300 bytes deep
    Search s;
    QCOMPARE(s.run({ t.root() }).split(',').size(), 120);
    QCOMPARE(s.groupIds(), QList<int> { 1 });
}

void TestTrueDuplicateSearch::resultIndependentOfReadsInFlight()
{
    // Small and large files in many candidate groups, each read taking a
    // while of its own, so that the workers end their groups in any order.
    const auto search = [](int inFlight) {
        // The scanned records are built by hand and the phases are called directly, so only the
        // number of reads in flight changes between runs.
        std::atomic<bool> abort { false };
        TSearchContext ctx;
        ctx.abort = &abort;
        ctx.settings.minFileSizeToMultithreading = 20000;
        MemoryReader reader;
        reader.inFlight = inFlight;
        for (int i = 0; i < 150; ++i) {
            // Odd indices get 1000 to 1006 bytes and even ones 30000 to 30002, above
            // minFileSizeToMultithreading. The last byte, 'a' + (i / 14) % 3, splits each size
            // into content classes. Files 1 and 43 are both 1001 bytes ending in 'a', so they are
            // duplicates, while file 15, also 1001 bytes, ends in 'b'.
            const qsizetype size = i % 2 ? 1000 + i % 7 : 30000 + i % 3;
            QByteArray data = bytes(size, 1);
            data[size - 1] = char('a' + (i / 14) % 3);
            auto rec = makeScanned<dataTp>("/m/", "f" + QByteArray::number(i));
            rec->Size = size;
            rec->Index = i;
            // Distinct inodes on one device keep every record a separate file.
            rec->Device = 1;
            rec->Inode = uint64_t(i + 1);
            reader.files[rec->Path().toByteArray()] = data;
            ctx.ScannedFiles.push_back(std::move(rec));
        }
        reader.onRead = [](const QByteArray &path, int64_t offset) {
            // Each read sleeps 0 to 399 microseconds, depending on path and offset, so the order
            // in which workers finish varies between runs.
            std::this_thread::sleep_for(std::chrono::microseconds((qHash(path) + offset) % 400));
        };
        SilentPhaseHost phaseHost;
        PhaseSortBySize(ctx, phaseHost);
        PhaseCollectData(ctx, phaseHost, reader);
        PhaseBuildWorkList(ctx, phaseHost);
        SilentHost host;
        std::atomic<bool> skip { false };
        const std::atomic<bool> assumeSame { false };
        CompareContent(ctx, host, reader, skip, assumeSame);
        // Each row carries its group number, so equal lists mean equal groups, equal numbering and
        // equal row order.
        QStringList rows;
        for (const TResultNodeRec &row : ctx.ResultBatch)
            rows << QString::number(row.GroupId) + ' ' + row.Path;
        return rows;
    };
    const QStringList one = search(1);
    QVERIFY(one.size() > 100);
    QCOMPARE(search(16), one);
    QCOMPARE(search(5), one);
}

void TestTrueDuplicateSearch::abortOrErrorKeepsTheGroupsBefore_data()
{
    QTest::addColumn<QString>("event"); // while the body of the large pair is read
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("groups");
    const QString small = "s1a,s1b|s2a,s2b|s3a,s3b";
    QTest::newRow("nothing happens") << "" << true << "" << small + "|big1,big2";
    QTest::newRow("abort") << "abort" << false << "" << small;
    QTest::newRow("error") << "error" << true << "the disk is on fire" << small;
    QTest::newRow("out of memory") << "bad_alloc" << true << "Out of memory" << small;
}

void TestTrueDuplicateSearch::abortOrErrorKeepsTheGroupsBefore()
{
    QFETCH(QString, event);
    QFETCH(bool, completed);
    QFETCH(QString, error);
    QFETCH(QString, groups);
    // Three small pairs compared while their data was collected, then one
    // large pair that the comparison reads.
    std::atomic<bool> abort { false };
    TSearchContext ctx;
    ctx.abort = &abort;
    // The 400000-byte pair is above this value and the 1000-to-1002-byte pairs are below it.
    ctx.settings.minFileSizeToMultithreading = 100000;
    MemoryReader reader;
    int32_t index = 0;
    // Each group's Text is its 1-based position. All files of a group hold bytes(size, 1), so
    // every group is a true pair; the small pairs get content classes 0 to 2 and the large pair
    // gets -1.
    const auto addGroup = [&](const QList<QByteArray> &names, int64_t size, int32_t contentClass) {
        TWorkGroup g;
        g.Text = QString::number(ctx.WorkList.size() + 1);
        for (const QByteArray &name : names) {
            reader.files[name] = bytes(size, 1);
            g.Files.push_back({ name, size, 0, index, contentClass, 1, uint64_t(index + 1) });
            ++index;
        }
        ctx.WorkList.push_back(std::move(g));
    };
    addGroup({ "s1a", "s1b" }, 1000, 0);
    addGroup({ "s2a", "s2b" }, 1001, 1);
    addGroup({ "s3a", "s3b" }, 1002, 2);
    addGroup({ "big1", "big2" }, 400000, -1);
    // Reads of the small files, and the first read of each large file at offset 0, pass untouched;
    // the event fires on a later read of a large file's body.
    reader.onRead = [&](const QByteArray &path, int64_t offset) {
        if (!path.startsWith("big") || offset == 0)
            return;
        if (event == "abort")
            abort = true;
        else if (event == "error")
            throw std::runtime_error("the disk is on fire");
        else if (event == "bad_alloc")
            throw std::bad_alloc();
    };
    SilentHost host;
    std::atomic<bool> skip { false };
    const std::atomic<bool> assumeSame { false };
    QString message;
    // An abort makes CompareContent return false with no message. A thrown runtime_error or
    // bad_alloc still returns true, with the exception's text or "Out of memory" in message.
    QCOMPARE(CompareContent(ctx, host, reader, skip, assumeSame, &message), completed);
    QCOMPARE(message, error);
    QStringList formed;
    QStringList current;
    int32_t group = 0;
    for (const TResultNodeRec &row : ctx.ResultBatch) {
        if (row.GroupId != group && !current.isEmpty()) {
            formed << current.join(',');
            current.clear();
        }
        // When a new group starts, formed has just grown by one, so ids must run 1, 2, 3 with no
        // gaps, also after an abort or error.
        QCOMPARE(row.GroupId, formed.size() + 1); // numbered in order, from 1
        group = row.GroupId;
        current << row.Path;
    }
    if (!current.isEmpty())
        formed << current.join(',');
    // In every row the three small groups survive; the large pair appears only when nothing
    // interrupted its read.
    QCOMPARE(formed.join('|'), groups);
}

void TestTrueDuplicateSearch::resultArrivesInOneChange_data()
{
    QTest::addColumn<bool>("content");
    QTest::newRow("content comparison") << true;
    QTest::newRow("attributes only") << false;
}

// The groups of a search, single rows dropped and bands coloured, reach a view
// as one reset and nothing else.
void TestTrueDuplicateSearch::resultArrivesInOneChange()
{
    QFETCH(bool, content);
    TempTree t;
    // In both modes only 1/A and 3/A group. By content, B differs in its last byte; by name and
    // size, B and unique have other names.
    const QByteArray a = bytes(3000, 1);
    QByteArray b = a;
    b[2999] = 'x';
    t.file("1/A", a);
    t.file("2/B", b);
    t.file("3/A", a);
    t.file("3/unique", bytes(1234, 2));
    Search s;
    s.criteria.isCompareFileContent = content;
    s.criteria.isCompareFilename = !content;
    ChangeCounter counter;
    // Set before the search, so every change made to the list during it is counted.
    s.list.setObserver(&counter);
    QCOMPARE(s.run({ t.root() }), QStringLiteral("A,A"));
    QCOMPARE(counter.resets, 1);
    QCOMPARE(counter.others, 0);
    // The bands are already coloured, yet the only notification the view got was the one reset.
    QCOMPARE(s.list.row(0).Band, quint8(1));
    // counter is destroyed before s, so the list is left holding no pointer to it.
    s.list.setObserver(nullptr);
}

QTEST_GUILESS_MAIN(TestTrueDuplicateSearch)
#include "tst_truedupsearch.moc"
