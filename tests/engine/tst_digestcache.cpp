/*
 * Tests the digest cache: TDigestCache rows in SQLite keyed by device, inode, size, modification
 * time and status-change time, and SetApartByDigests, which uses cached head and tail digests to
 * decide which files cannot equal any other. The Search helper runs the true-duplicate phases in
 * pipeline order against real files, with a CountingReader that counts reads per name. With it,
 * tests check that a second search skips files the cache sets apart, while changed files are read
 * again. Further tests cover damaged, blocked or concurrently held caches, which are bypassed, and
 * racy, stale or uncommitted rows, which are not kept.
 */
#include "CountingReader.h"
#include "TempTree.h"

#include "engine/ContentClassifier.h"
#include "engine/DigestCache.h"
#include "engine/DigestFilter.h"
#include "engine/TrueDuplicatePhases.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTest>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

using namespace brx;

namespace {

// Byte i is (i * 7 + seed) mod 256; equal seeds and sizes give equal content.
QByteArray bytes(qint64 size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + seed) & 0xFF);
    return data;
}

// Wall-clock nanoseconds on the same realtime basis as st_mtim and st_ctim, so cache times and
// file times compare directly.
int64_t nowNs()
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Host that ignores every progress and comparison callback the phases make.
struct NoHost final : IPhaseHost, IComparisonHost
{
    void postProgress(int64_t, int64_t) override { }
    void OnCheckContent(int) override { }
    void OnComparingFile(int, int64_t, bool, const QString &, const QString &) override { }
};

// One true-duplicate search over the given files, phase after phase as the
// pipeline runs it, with the digest cache at cachePath (none when empty).
// Files count as written long before the search, so that fresh test files
// may be kept in the cache.
struct Search
{
    // largeFrom defaults to 5242880 bytes (5 MiB); tests pass 60000 so their 70000- and
    // 100000-byte files take the large-file path.
    explicit Search(const QString &cache, int64_t large = 5242880)
        : cachePath(cache)
        , largeFrom(large)
    {
    }
    QString cachePath;
    int64_t largeFrom; // minFileSizeToMultithreading
    CountingReader reader;
    // Set by run to whether openDigestCache produced a cache.
    bool cacheOpened = false;

    // Groups as "name,name|name,name", names in the order of the result.
    QString run(const QStringList &paths)
    {
        TSearchContext ctx;
        ctx.criteria.isCompareFileContent = true;
        ctx.settings.minFileSizeToMultithreading = largeFrom;
        ctx.settings.allowSkip = false;
        ctx.settings.DigestCachePath = cachePath;
        // Adding 3600 * 10^9 ns puts the scan start one hour ahead, so even files just written
        // fall well outside any recent-change window.
        ctx.ScanStartNs = nowNs() + 3600 * int64_t(1000000000);
        int32_t index = 0;
        for (const QString &p : paths) {
            const QByteArray path = QFile::encodeName(p);
            struct stat st;
            // An unreadable path yields a message in place of groups, and that makes the caller's
            // comparison fail.
            if (lstat(path.constData(), &st) != 0)
                return QStringLiteral("cannot stat ") + p;
            auto rec = makeScanned<dataTp>(path);
            rec->Size = st.st_size;
            rec->Index = index++;
            rec->Device = st.st_dev;
            rec->Inode = st.st_ino;
            // Both times are in nanoseconds, matching the units of TDigestKey.
            rec->ModifyNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            rec->ChangeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
            ctx.ScannedFiles.push_back(std::move(rec));
        }
        NoHost host;
        PhaseSortBySize(ctx, host);
        // The cache is opened after the sort and before data collection, which is the phase that
        // can take digests from it.
        ctx.openDigestCache();
        cacheOpened = ctx.DigestCache != nullptr;
        PhaseCollectData(ctx, host, reader);
        PhaseBuildWorkList(ctx, host);
        std::atomic<bool> skip { false };
        const std::atomic<bool> assumeSame { false };
        // CompareContent runs only when the work list holds something to compare.
        if (!ctx.WorkList.empty())
            CompareContent(ctx, host, reader, skip, assumeSame);
        // Stores the digests gathered by this search, so the next Search with the same path can
        // use them.
        ctx.saveDigestCache();
        QStringList groups;
        QStringList current;
        int group = 0;
        for (const TResultNodeRec &row : ctx.ResultBatch) {
            // Result rows of one group are adjacent; a change of GroupId flushes the names
            // collected so far. Only the file name after the last '/' is kept.
            if (row.GroupId != group && !current.isEmpty()) {
                groups << current.join(',');
                current.clear();
            }
            group = row.GroupId;
            current << row.Path.section('/', -1);
        }
        if (!current.isEmpty())
            groups << current.join(',');
        return groups.join('|');
    }
    // Counts the reads CountingReader saw for files with this name.
    int reads(const char *name) const { return reader.readsOfName(name); }
};

bool execSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // True only if the database opens and the statement succeeds; the handle is closed in either
    // case.
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Fields in the order device, inode, size, modification time, status-change time, as the rows of
// keyMustMatchInEveryField_data show.
const TDigestKey kKey { 7, 42, 1000, 111, 222 };

// Digests of a head only, with no tail known.
TFileDigests someDigests()
{
    TFileDigests d;
    d.HeadLength = 1000;
    d.Head = 0x1234;
    return d;
}

} // namespace

// Lets TDigestKey be used as a QTest data column.
Q_DECLARE_METATYPE(brx::TDigestKey)

class TestDigestCache : public QObject
{
    Q_OBJECT

private slots:
    void digestsOnlySetApartWhatDiffers();
    void keyMustMatchInEveryField_data();
    void keyMustMatchInEveryField();
    void secondSearchReadsNothingOfFilesSetApart();
    void changedFileIsReadAgain_data();
    void changedFileIsReadAgain();
    void damagedCacheIsIgnoredAndRebuilt_data();
    void damagedCacheIsIgnoredAndRebuilt();
    void unusableDataFolderMeansNoCache();
    void filesWrittenDuringTheSearchAreNotKept();
    void rowsUnusedForManySearchesAreDropped();
    void concurrentSearchGoesWithoutAndUncommittedLeavesNothing();
};

void TestDigestCache::digestsOnlySetApartWhatDiffers()
{
    // Builds digests over a 4096-byte head, with an optional tail.
    const auto head = [](uint64_t h, int64_t tailLength = 0, uint64_t tail = 0) {
        TFileDigests d;
        d.HeadLength = 4096;
        d.Head = h;
        d.TailLength = tailLength;
        d.Tail = tail;
        return std::optional<TFileDigests>(d);
    };
    using List = std::vector<std::optional<TFileDigests>>;
    // Different heads: each file is alone.
    QCOMPARE(SetApartByDigests(List { head(1), head(2), head(3) }), (std::vector<char> { 1, 1, 1 }));
    // Equal heads prove nothing; a tail known on one side only proves nothing either.
    QCOMPARE(SetApartByDigests(List { head(1), head(1), head(2) }), (std::vector<char> { 0, 0, 1 }));
    // The tails 5 and 6 differ, but the middle file has no tail and could equal either of the
    // others, so none of the three can be set apart.
    QCOMPARE(SetApartByDigests(List { head(1, 4096, 5), head(1), head(1, 4096, 6) }),
        (std::vector<char> { 0, 0, 0 }));
    // With both tails known and different, each file is set apart.
    QCOMPARE(SetApartByDigests(List { head(1, 4096, 5), head(1, 4096, 6) }), (std::vector<char> { 1, 1 }));
    // A file without digests may equal anyone: nobody is set apart.
    QCOMPARE(SetApartByDigests(List { head(1), head(2), std::nullopt }), (std::vector<char> { 0, 0, 0 }));
    // Heads over different lengths are not compared.
    TFileDigests shortHead = *head(2);
    shortHead.HeadLength = 100;
    QCOMPARE(SetApartByDigests(List { head(1), shortHead }), (std::vector<char> { 0, 0 }));
}

void TestDigestCache::keyMustMatchInEveryField_data()
{
    QTest::addColumn<TDigestKey>("changed");
    QTest::newRow("same") << kKey;
    // Each row changes exactly one key field by one; only the unchanged key may find the row.
    QTest::newRow("device") << TDigestKey { 8, 42, 1000, 111, 222 };
    QTest::newRow("inode") << TDigestKey { 7, 43, 1000, 111, 222 };
    QTest::newRow("size") << TDigestKey { 7, 42, 1001, 111, 222 };
    QTest::newRow("modification time") << TDigestKey { 7, 42, 1000, 112, 222 };
    QTest::newRow("status-change time") << TDigestKey { 7, 42, 1000, 111, 223 };
}

void TestDigestCache::keyMustMatchInEveryField()
{
    QFETCH(TDigestKey, changed);
    TempTree tree;
    const QString path = tree.path("digests.sqlite");
    {
        // The first cache is destroyed at the end of this block; a second open while it still
        // existed would be refused, as the last test shows.
        auto cache = TDigestCache::open(path, nowNs());
        QVERIFY(cache);
        cache->record(kKey, someDigests());
        QVERIFY(cache->commit());
    }
    auto cache = TDigestCache::open(path, nowNs());
    QVERIFY(cache);
    const auto found = cache->find(changed);
    // A lookup succeeds only when every field equals the recorded key.
    QCOMPARE(found.has_value(), changed == kKey);
    if (found)
        QCOMPARE(found->Head, someDigests().Head);
}

void TestDigestCache::secondSearchReadsNothingOfFilesSetApart()
{
    TempTree tree;
    const QString cache = tree.path("data/digests.sqlite");
    tree.folder("data");
    const QByteArray same = bytes(3000, 1);
    // All files are one of three sizes, so files of one size are only compared among themselves.
    QStringList files = {
        tree.file("a1", same), tree.file("a2", same), // identical
        tree.file("b", bytes(3000, 2)), // same size, other head
        tree.file("c1", bytes(9000, 3)), // equal heads, other bodies
        tree.file("c2", bytes(9000, 3).left(8000) + bytes(1000, 9)),
        tree.file("l1", bytes(100000, 4)), // large: equal heads, other tails
        tree.file("l2", bytes(100000, 4).left(90000) + bytes(10000, 5)), tree.file("m1", bytes(70000, 6)),
        tree.file("m2", bytes(70000, 6)), // large and identical
    };
    const QString expected = QStringLiteral("a1,a2|m1,m2");

    // The first search has no digests yet, so it reads every file and fills the cache.
    Search first { cache, 60000 };
    QCOMPARE(first.run(files), expected);
    QVERIFY(first.cacheOpened);
    for (const char *name : { "a1", "a2", "b", "c1", "c2", "l1", "l2", "m1", "m2" })
        QVERIFY2(first.reads(name) > 0, name);

    Search second { cache, 60000 };
    QCOMPARE(second.run(files), expected);
    // b, the c pair and the l pair differ by cached digests alone, so none of them is opened.
    for (const char *name : { "b", "c1", "c2", "l1", "l2" })
        QVERIFY2(second.reads(name) == 0, name);
    // Files that still look identical are compared byte for byte, whole.
    for (const char *name : { "a1", "a2", "m1", "m2" })
        QVERIFY2(second.reads(name) > 0, name);

    // Without the cache everything is read again, with the same result.
    Search off { QString(), 60000 };
    QCOMPARE(off.run(files), expected);
    QVERIFY(off.reads("b") > 0 && off.reads("l2") > 0);

    // A new file of a known size may equal any of them: the whole size is read.
    files << tree.file("b2", bytes(3000, 7));
    Search third { cache, 60000 };
    QCOMPARE(third.run(files), expected);
    QVERIFY(third.reads("b") > 0 && third.reads("b2") > 0);
    QCOMPARE(third.reads("c1"), 0);
}

void TestDigestCache::changedFileIsReadAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("content, modification time put back") << "content";
    QTest::newRow("replaced by another inode") << "inode";
    QTest::newRow("size") << "size";
}

void TestDigestCache::changedFileIsReadAgain()
{
    QFETCH(QString, change);
    TempTree tree;
    const QString cache = tree.path("digests.sqlite");
    const QByteArray x = bytes(5000, 1);
    const QStringList files = { tree.file("x", x), tree.file("y", bytes(5000, 2)),
        tree.file("z", bytes(6000, 3)), tree.file("w", bytes(6000, 4)) };
    Search first { cache };
    // x and y differ, and z and w differ, so the first search finds no group.
    QCOMPARE(first.run(files), QString());

    // Afterwards one file equals x; its cached digests say it does not.
    struct stat before;
    if (change == "content") {
        QVERIFY(lstat(QFile::encodeName(files[1]).constData(), &before) == 0);
        QFile f(files[1]);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(x), qint64(x.size()));
        f.close();
        // Restores y's access and modification times; the write and utimensat still move its
        // status-change time, so its key no longer matches.
        const struct timespec times[2] = { before.st_atim, before.st_mtim };
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(files[1]).constData(), times, 0) == 0);
    } else if (change == "inode") {
        QVERIFY(lstat(QFile::encodeName(files[1]).constData(), &before) == 0);
        const QString fresh = tree.file("fresh", x);
        const struct timespec times[2] = { before.st_atim, before.st_mtim };
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0) == 0);
        // The renamed file carries y's old times but has a new inode, so the key no longer
        // matches.
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(files[1]).constData()) == 0);
    } else {
        // z had 6000 bytes; it now has x's 5000 and meets x and y.
        QVERIFY(QFile::resize(files[2], 0));
        QFile f(files[2]);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(x);
    }
    Search second { cache };
    // The changed file must be compared by its content rather than by its stale digests.
    QCOMPARE(second.run(files), change == "size" ? QStringLiteral("x,z") : QStringLiteral("x,y"));
}

void TestDigestCache::damagedCacheIsIgnoredAndRebuilt_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("garbage bytes") << "garbage";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("other schema version") << "version";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("a row's digest altered") << "row";
    QTest::newRow("empty file") << "empty";
}

void TestDigestCache::damagedCacheIsIgnoredAndRebuilt()
{
    QFETCH(QString, damage);
    TempTree tree;
    const QString cache = tree.path("digests.sqlite");
    // a1 and a2 are identical: digests that were trusted after the damage
    // could only lose that group.
    const QByteArray same = bytes(200000, 1);
    const QStringList files
        = { tree.file("a1", same), tree.file("a2", same), tree.file("b", bytes(200000, 2)) };
    Search first { cache };
    QCOMPARE(first.run(files), QStringLiteral("a1,a2"));

    if (damage == "garbage") {
        QFile f(cache);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Overwrites the database with 8192 bytes that are not SQLite data.
        f.write(bytes(8192, 9));
    } else if (damage == "truncated") {
        // Keeps half the file plus 100 bytes.
        QVERIFY(QFile::resize(cache, QFileInfo(cache).size() / 2 + 100));
    } else if (damage == "version") {
        // Sets a schema version the cache does not use.
        QVERIFY(execSql(cache, "PRAGMA user_version = 99"));
    } else if (damage == "foreign") {
        QVERIFY(QFile::remove(cache));
        // A database that has a digest table, but with an unrelated layout.
        QVERIFY(execSql(cache, "CREATE TABLE digest(x); INSERT INTO digest VALUES(1)"));
    } else if (damage == "row") {
        // Alters the head and tail digests of the row with the smallest inode.
        QVERIFY(execSql(cache,
            "UPDATE digest SET head = head + 1, tail = tail + 1 "
            "WHERE inode = (SELECT min(inode) FROM digest)"));
    } else {
        QVERIFY(QFile::resize(cache, 0));
    }

    Search second { cache };
    QCOMPARE(second.run(files), QStringLiteral("a1,a2"));
    // Despite the damage a cache is still opened, and a1 and b are read again in full.
    QVERIFY(second.cacheOpened);
    QVERIFY(second.reads("a1") > 0 && second.reads("b") > 0);
    // Made anew: it serves the next search.
    Search third { cache };
    QCOMPARE(third.run(files), QStringLiteral("a1,a2"));
    // The cache written by the second search sets b apart in the third without reading it.
    QCOMPARE(third.reads("b"), 0);
}

void TestDigestCache::unusableDataFolderMeansNoCache()
{
    TempTree tree;
    const QStringList files = { tree.file("a1", "same"), tree.file("a2", "same"), tree.file("b", "diff") };
    // The data folder's place holds a file: no folder can be made or written
    // there, whoever runs the test (a chmod would not stop root).
    tree.file("notAFolder", "x");
    const QString blocked = tree.path("notAFolder/digests.sqlite");
    // Opening fails at a path whose parent is a regular file.
    QVERIFY(!TDigestCache::open(blocked, nowNs()));
    Search search { blocked };
    QCOMPARE(search.run(files), QStringLiteral("a1,a2"));
    // The search still gives the right groups without a cache.
    QVERIFY(!search.cacheOpened);

    // A folder without write permission, where permissions hold.
    if (geteuid() != 0) {
        const QString folder = tree.folder("readonly");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        Search ro { folder + "/digests.sqlite" };
        QCOMPARE(ro.run(files), QStringLiteral("a1,a2"));
        QVERIFY(!ro.cacheOpened);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestDigestCache::filesWrittenDuringTheSearchAreNotKept()
{
    TempTree tree;
    const QString path = tree.path("digests.sqlite");
    const int64_t start = nowNs();
    auto cache = TDigestCache::open(path, start);
    QVERIFY(cache);
    TDigestKey recent = kKey;
    // ChangeNs lies 1 ns inside the kRacyNs window before the cache's start time, so this row is
    // refused at commit.
    recent.ChangeNs = start - TDigestCache::kRacyNs + 1;
    TDigestKey old = kKey;
    old.Inode = 43;
    // ChangeNs lies 1 ns outside the window, with the modification time equal to it, so this row
    // is kept.
    old.ChangeNs = start - TDigestCache::kRacyNs - 1;
    old.ModifyNs = old.ChangeNs;
    cache->record(recent, someDigests());
    cache->record(old, someDigests());
    QVERIFY(cache->commit());
    QCOMPARE(cache->rowCount(), 1);
    QVERIFY(cache->find(old).has_value());
}

void TestDigestCache::rowsUnusedForManySearchesAreDropped()
{
    TempTree tree;
    const QString path = tree.path("digests.sqlite");
    TDigestKey used = kKey;
    used.Inode = 1;
    {
        auto cache = TDigestCache::open(path, nowNs());
        cache->record(kKey, someDigests());
        cache->record(used, someDigests());
        QVERIFY(cache->commit());
    }
    // Each open followed by a commit counts as one search. kKey is never looked up, while used is
    // found every time.
    for (int search = 0; search < TDigestCache::kMaxSearchesUnused + 1; ++search) {
        // The cache of the previous pass is destroyed at the end of that pass, before this open.
        auto cache = TDigestCache::open(path, nowNs());
        QVERIFY(cache);
        QVERIFY(cache->find(used).has_value());
        QVERIFY(cache->commit());
    }
    auto cache = TDigestCache::open(path, nowNs());
    QCOMPARE(cache->rowCount(), 1);
    // After kMaxSearchesUnused + 1 searches without use, kKey's row is gone and only used's row
    // remains.
    QVERIFY(!cache->find(kKey).has_value());
}

void TestDigestCache::concurrentSearchGoesWithoutAndUncommittedLeavesNothing()
{
    TempTree tree;
    const QString path = tree.path("digests.sqlite");
    auto first = TDigestCache::open(path, nowNs());
    QVERIFY(first);
    // Another search while the first one runs: no cache for it, no waiting long.
    QVERIFY(!TDigestCache::open(path, nowNs()));
    first->record(kKey, someDigests());
    // Destroying the cache without commit discards the recorded row.
    first.reset(); // ended without commit: nothing kept
    auto second = TDigestCache::open(path, nowNs());
    QVERIFY(second);
    QCOMPARE(second->rowCount(), 0);
    second->record(kKey, someDigests());
    QVERIFY(second->commit());
    // Only after a commit is the row counted.
    QCOMPARE(second->rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestDigestCache)
#include "tst_digestcache.moc"
