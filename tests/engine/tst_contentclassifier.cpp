/*
 * Tests that ClassifyContent sorts files of one size into classes of byte-identical content, each
 * class listing member indexes in input order and leaving out files that match no other. Each test
 * writes fixture files into a TempTree and records their physical identity with filesOf before any
 * change is made. It then runs the classifier through a PosixContentReader, a CountingReader or
 * the ScriptedReader below. The checks cover the classes, the bytes read per file, opens and read
 * hints, CRCs, body-round counts, skip and abort, memory-budget batching, files replaced or linked
 * behind the scan, and failing opens. ScriptedReader wraps the real reader so a test can inject
 * open codes and limit how much of each part counts as cached.
 */
#include "CountingReader.h"
#include "TempTree.h"

#include "engine/ContentClassifier.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace brx;

namespace {

// Answers the next opens of chosen files with given codes, then opens for real.
class ScriptedReader final : public IContentReader
{
public:
    // Queued codes for a path are returned in order, one per open, before any real open happens.
    // QHash::operator[] adds an empty list for paths without a script, so those paths fall
    // straight through to the real reader.
    int open(const QByteArray &path, const TFileIdentity &expected) override
    {
        QList<int> &next = codes[path];
        if (!next.isEmpty())
            return next.takeFirst();
        const int h = m_real.open(path, expected);
        // Only real, non-negative handles are counted as open; an injected code never raises the
        // count.
        openNow += h >= 0;
        // mostOpen keeps the peak of openNow, so a test can see how many files were held at once.
        mostOpen = std::max(mostOpen, openNow);
        return h;
    }
    int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) override
    {
        return m_real.readAt(handle, offset, buffer, length);
    }
    void close(int handle) override
    {
        // Tests expect openNow to be back at 0 after classification, so every real handle must
        // reach close.
        --openNow;
        m_real.close(handle);
    }
    // Up to this many bytes of each part count as in memory; -1: none.
    int64_t readCachedAt(int handle, int64_t offset, char *buffer, int64_t length) override
    {
        // Simulates a prefix of the file already sitting in memory. With cachedBytes 1000, a
        // request for 65536 bytes returns at most 1000, and the classifier must read the rest
        // normally. With -1, nothing is cached and 0 is returned.
        return cachedBytes < 0
            ? 0
            : m_real.readAt(handle, offset, buffer, std::min<int64_t>(length, cachedBytes));
    }
    int64_t cachedBytes = -1;
    // Keyed by the native path as passed to open; the values are IContentReader codes such as
    // kNoDescriptors, consumed from the front.
    QHash<QByteArray, QList<int>> codes;
    int openNow = 0;
    int mostOpen = 0;

private:
    // Every open, read and close not answered by a script goes to this real POSIX reader.
    PosixContentReader m_real;
};

// Renders the classes as "0,2|1,3": member indexes joined by commas, classes by '|'. An empty
// result gives an empty string.
QString classesText(const TClassifyResult &r)
{
    QStringList classes;
    for (const auto &c : r.classes) {
        QStringList members;
        for (int m : c.members)
            members << QString::number(m);
        classes << members.join(',');
    }
    return classes.join('|');
}

// Byte i is (i * 31 + seed) mod 256, so seed 7 gives 7, 38, 69, and so on. Two buffers with the
// same seed are equal until a test alters a byte.
QByteArray pattern(qint64 size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 31 + seed) & 0xFF);
    return data;
}

// Copies just the member lists, so a result can be compared with a nested vector literal.
std::vector<std::vector<int>> membersOf(const TClassifyResult &r)
{
    std::vector<std::vector<int>> out;
    for (const auto &c : r.classes)
        out.push_back(c.members);
    return out;
}

// The files as a scan records them: with their physical identity now.
std::vector<TContentFile> filesOf(const std::vector<QByteArray> &paths)
{
    std::vector<TContentFile> files;
    for (const QByteArray &p : paths) {
        struct stat st;
        // lstat does not follow a symlink. A path that no longer exists gets a default
        // TFileIdentity instead of failing the helper.
        files.push_back({ p, lstat(p.constData(), &st) == 0 ? identityOf(st) : TFileIdentity {} });
    }
    return files;
}

// Writes a fixture file; its path in the file system's encoding.
QByteArray nativeFile(TempTree &t, const QString &name, const QByteArray &content = {})
{
    // t.file returns a QString; encodeName turns it into the byte path that the POSIX reader
    // opens.
    return QFile::encodeName(t.file(name, content));
}

} // namespace

// Qt Test object whose slots each run one scenario; the _data slots feed rows to the slot of the
// same name.
class TestContentClassifier : public QObject
{
    Q_OBJECT
private slots:
    void classesOfIdenticalFiles_data();
    void classesOfIdenticalFiles();
    void readsOnlyWhatItMust();
    void crcOfEachClass();
    void emptyAndVanishedFiles();
    void roundsFollowTheRoundSize_data();
    void roundsFollowTheRoundSize();
    void skipAndAbort();
    void sameClassesWithinAnyBudget_data();
    void sameClassesWithinAnyBudget();
    void openOnceFromHeadToBody();
    void partsPartlyInMemory();
    void fileReplacedWhileHeldIsRefused_data();
    void fileReplacedWhileHeldIsRefused();
    void physicalFileTakesPartOnce_data();
    void physicalFileTakesPartOnce();
    void filesThatCannotBeOpened_data();
    void filesThatCannotBeOpened();
};

void TestContentClassifier::classesOfIdenticalFiles_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("kinds"); // one letter per file: equal letters, equal content
    QTest::addColumn<QString>("expected"); // classes as letters of members
    // Only the last byte carries the letter. "aba" makes files 0 and 2 equal and leaves file 1
    // alone, so only "0,2" is reported.
    QTest::newRow("A = C, B differs") << qint64(1000) << QByteArray("aba") << "0,2";
    QTest::newRow("all differ") << qint64(1000) << QByteArray("abc") << "";
    QTest::newRow("two pairs") << qint64(9000) << QByteArray("abab") << "0,2|1,3";
    // Ten 70000-byte files: three kinds of three members each, plus file 9 ('d'), which matches
    // nothing and is left out.
    QTest::newRow("many, bucketed") << qint64(70000) << QByteArray("abcabcabcd") << "0,3,6|1,4,7|2,5,8";
    // In a one-byte file the only byte is the kind letter, so head and tail coincide.
    QTest::newRow("one byte file") << qint64(1) << QByteArray("aab") << "0,1";
}

void TestContentClassifier::classesOfIdenticalFiles()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, kinds);
    QFETCH(QString, expected);
    TempTree t;
    std::vector<QByteArray> paths;
    for (int i = 0; i < kinds.size(); ++i) {
        // Contents of one kind are equal; kinds differ only in their last byte.
        QByteArray data = pattern(size, 7);
        // Sharing every byte but the last forces the classifier past the head before it can tell
        // kinds apart.
        data[size - 1] = kinds[i];
        paths.push_back(nativeFile(t, QStringLiteral("f%1").arg(i), data));
    }
    PosixContentReader reader;
    // Default options; the size passed is the size all listed files are expected to have.
    const TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, {});
    QStringList classes;
    for (const auto &c : r.classes) {
        QStringList members;
        for (int m : c.members)
            members << QString::number(m);
        classes << members.join(',');
    }
    QCOMPARE(classes.join('|'), expected);
}

void TestContentClassifier::readsOnlyWhatItMust()
{
    TempTree t;
    // 3 MiB files, large enough that head, body and tail are separate reads.
    const qint64 size = 3 * 1024 * 1024;
    QByteArray base = pattern(size, 1);
    QByteArray early = base;
    // Offset 10 lies inside the head, so this file should fail at the first comparison.
    early[10] = 'x';
    QByteArray late = base;
    // Flipping the lowest bit of the final byte leaves the head equal and puts the difference in
    // the tail.
    late[size - 1] = char(late[size - 1] ^ 1);
    const std::vector<QByteArray> paths = { nativeFile(t, "a", base), nativeFile(t, "early", early),
        nativeFile(t, "late", late), nativeFile(t, "copy", base) };
    CountingReader reader;
    TClassifyOptions options;
    const TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, options);
    // a and copy are the only identical pair; early and late each match nothing.
    QCOMPARE(membersOf(r), (std::vector<std::vector<int>> { { 0, 3 } }));
    // Different within the first block: only that block is read.
    QCOMPARE(reader.bytes[paths[1]], options.headBytes);
    // Different in the last byte: the head and the tail, never the whole file.
    QCOMPARE(reader.bytes[paths[2]], options.headBytes + options.tailBytes);
    // Identical files: every byte once, the tail twice.
    QCOMPARE(reader.bytes[paths[0]], size + options.tailBytes);
    QCOMPARE(reader.bytes[paths[3]], size + options.tailBytes);
}

void TestContentClassifier::crcOfEachClass()
{
    TempTree t;
    // 100 and 4096 bytes fit in the head; with 64 KiB rounds, 200000 bytes span several body
    // rounds. The class CRC must equal zlib's crc32 of the whole file started from 0.
    for (qint64 size : { qint64(100), qint64(4096), qint64(200000) }) {
        const QByteArray data = pattern(size, 3);
        const std::vector<QByteArray> paths = { nativeFile(t, QStringLiteral("x%1").arg(size), data),
            nativeFile(t, QStringLiteral("y%1").arg(size), data) };
        PosixContentReader reader;
        TClassifyOptions options;
        options.computeCrc = true;
        options.roundBytes = 65536; // several body rounds
        const TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, options);
        QCOMPARE(r.classes.size(), size_t(1));
        QCOMPARE(r.classes[0].crc,
            uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(size))));
    }
}

void TestContentClassifier::emptyAndVanishedFiles()
{
    TempTree t;
    std::vector<QByteArray> empty = { nativeFile(t, "e1"), nativeFile(t, "e2"), nativeFile(t, "e3") };
    // e2 is deleted before filesOf runs, so it is recorded with an empty identity and has to be
    // dropped.
    QFile::remove(QFile::decodeName(empty[1]));
    CountingReader reader;
    TClassifyResult r = ClassifyContent(filesOf(empty), 0, reader, {});
    QCOMPARE(membersOf(r), (std::vector<std::vector<int>> { { 0, 2 } }));
    // Zero-size files are classed without a single byte being read.
    QVERIFY(reader.bytes.isEmpty());

    // A file replaced by one of another size since the scan belongs to nothing.
    const QByteArray data = pattern(5000, 9);
    std::vector<QByteArray> paths
        = { nativeFile(t, "p1", data), nativeFile(t, "p2", data), nativeFile(t, "p3", data + "more") };
    r = ClassifyContent(filesOf(paths), 5000, reader, {});
    QCOMPARE(membersOf(r), (std::vector<std::vector<int>> { { 0, 1 } }));
}

void TestContentClassifier::roundsFollowTheRoundSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("chunksPerRound");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("lastByteDiffers");
    // 5242881 bytes is 5 MiB plus one. 105 chunks of 50000 give 5250000-byte rounds, and one round
    // covers the file.
    QTest::newRow("one round of 105 chunks") << qint64(5242881) << 105 << 1 << false;
    // Seven chunks make 350000-byte rounds: 15 of them cover 5250000 bytes, which is at least the
    // file size, while 14 cover only 4900000.
    QTest::newRow("rounds of 7 chunks") << qint64(5242881) << 7 << 15 << false;
    // A differing last byte is caught by the tail check, so no body round runs at all.
    QTest::newRow("differs in the last byte") << qint64(5242881) << 7 << 0 << true;
}

void TestContentClassifier::roundsFollowTheRoundSize()
{
    QFETCH(qint64, size);
    QFETCH(int, chunksPerRound);
    QFETCH(int, rounds);
    QFETCH(bool, lastByteDiffers);
    TempTree t;
    QByteArray data = pattern(size, 5);
    const QByteArray a = nativeFile(t, "a", data);
    if (lastByteDiffers)
        data[size - 1] = char(data[size - 1] ^ 0x40);
    const QByteArray b = nativeFile(t, "b", data);
    PosixContentReader reader;
    TClassifyOptions options;
    // Rounds are set as a whole number of 50000-byte chunks per the row.
    options.roundBytes = int64_t(chunksPerRound) * 50000;
    options.memoryBudget = 2 * options.roundBytes; // both files' rounds fit
    const TClassifyResult r = ClassifyContent(filesOf({ a, b }), size, reader, options);
    QCOMPARE(r.classes.size(), size_t(lastByteDiffers ? 0 : 1));
    QCOMPARE(r.bodyRounds, rounds);
}

void TestContentClassifier::skipAndAbort()
{
    TempTree t;
    const qint64 size = 2 * 1024 * 1024;
    const QByteArray data = pattern(size, 2);
    const std::vector<QByteArray> paths = { nativeFile(t, "a", data), nativeFile(t, "b", data) };
    PosixContentReader reader;

    std::atomic<bool> skip { false };
    std::atomic<bool> assumeSame { false };
    TClassifyOptions options;
    options.roundBytes = 65536;
    options.skip = &skip;
    options.assumeSame = &assumeSame;
    // The callback raises skip as soon as any progress is reported, so the request arrives
    // mid-comparison.
    options.progress = [&](int64_t done, int64_t) {
        if (done > 0)
            skip = true;
    };
    TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, options);
    QVERIFY(r.skipped);
    QVERIFY(r.classes.empty()); // a skipped pair counts as different
    QVERIFY(!skip); // the request is taken
    // 2 MiB in 64 KiB rounds would be 32 rounds; fewer than 10 shows the pair was dropped soon
    // after the request.
    QVERIFY(r.bodyRounds < 10);

    std::atomic<bool> abort { false };
    TClassifyOptions aborting;
    aborting.roundBytes = 65536;
    aborting.abort = &abort;
    // Same trigger as above, but abort ends the whole classification and reports aborted.
    aborting.progress = [&](int64_t done, int64_t) {
        if (done > 0)
            abort = true;
    };
    r = ClassifyContent(filesOf(paths), size, reader, aborting);
    QVERIFY(r.aborted);
    QVERIFY(r.classes.empty());
}

void TestContentClassifier::sameClassesWithinAnyBudget_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<bool>("batched");
    // 40 files: 4 kinds in the head, and within each kind 3 kinds in the last byte.
    QTest::newRow("small files, all held") << qint64(3000) << qint64(1) << false;
    // 15000 bytes holds five 3000-byte files at once.
    QTest::newRow("small files, batches of 5") << qint64(3000) << qint64(5 * 3000) << true;
    // 1000 bytes is less than one file, so files must be taken in the smallest batches.
    QTest::newRow("small files, one at a time") << qint64(3000) << qint64(1000) << true;
    QTest::newRow("large files, all held") << qint64(300000) << qint64(1) << false;
    QTest::newRow("large files, batches") << qint64(300000) << qint64(100000) << true;
}

void TestContentClassifier::sameClassesWithinAnyBudget()
{
    QFETCH(qint64, size);
    QFETCH(qint64, budget);
    QFETCH(bool, batched);
    TempTree t;
    std::vector<QByteArray> paths;
    for (int i = 0; i < 40; ++i) {
        // The classes are (i % 4, (i / 4) % 3), 12 in all, with three or four members each. File
        // 17 falls into the class with 5 and 29; once 17 is set apart, 5 and 29 still form a pair,
        // so 12 classes remain.
        QByteArray data = pattern(size, 3);
        data[5] = char('a' + i % 4);
        data[size - 1] = char('a' + (i / 4) % 3);
        if (i == 17)
            data[size / 2] = 'x'; // differs in the middle of the body only
        paths.push_back(nativeFile(t, QStringLiteral("f%1").arg(i), data));
    }
    const std::vector<TContentFile> files = filesOf(paths);
    PosixContentReader reader;
    TClassifyOptions whole;
    whole.computeCrc = true;
    // A 2^40-byte budget holds everything, so this run serves as the unbatched reference with no
    // batched splits.
    whole.memoryBudget = int64_t(1) << 40;
    const TClassifyResult expected = ClassifyContent(files, size, reader, whole);
    QCOMPARE(expected.classes.size(), size_t(12));
    QCOMPARE(expected.batchedSplits, 0);

    TClassifyOptions options = whole;
    options.memoryBudget = batched ? budget : whole.memoryBudget;
    options.roundBytes = 65536;
    const TClassifyResult r = ClassifyContent(files, size, reader, options);
    // Classes, their order and each CRC must match the reference run whatever the budget.
    QCOMPARE(classesText(r), classesText(expected));
    for (size_t c = 0; c < r.classes.size(); ++c)
        QCOMPARE(r.classes[c].crc, expected.classes[c].crc);
    // batchedSplits is nonzero exactly when a small budget was applied.
    QCOMPARE(r.batchedSplits > 0, batched);
}

void TestContentClassifier::openOnceFromHeadToBody()
{
    TempTree t;
    const qint64 size = 3 * 1024 * 1024;
    const QByteArray data = pattern(size, 8);
    QByteArray other = data;
    // Offset size - 2 lies in the tail region, so c is dropped before the body is read.
    other[size - 2] = 'x';
    const std::vector<QByteArray> paths
        = { nativeFile(t, "a", data), nativeFile(t, "b", data), nativeFile(t, "c", other) };
    CountingReader reader;
    TClassifyOptions options;
    // 1 MiB rounds split each 3 MiB file into a few body rounds.
    options.roundBytes = 1 << 20;
    const TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, options);
    QCOMPARE(classesText(r), QString("0,1"));
    // Head, tail and every body round from one descriptor.
    for (const QByteArray &p : paths)
        QCOMPARE(reader.opens[p], 1);
    // Every part read was announced to the reader first, and every body
    // round of a file still in question together with the round before.
    QCOMPARE(reader.unannounced, 0);
    // File a, which stays in question to the end, is expected to receive exactly seven read hints.
    QCOMPARE(reader.hints[paths[0]].size(), 2 + 3 + 2);
}

void TestContentClassifier::partsPartlyInMemory()
{
    // Each part is taken partly from memory and the rest read: files that
    // differ on either side of that line are told apart.
    TempTree t;
    const qint64 size = 200000;
    const QByteArray data = pattern(size, 2);
    QByteArray early = data;
    early[100] = 'x';
    QByteArray late = data;
    late[3000] = 'x';
    QByteArray body = data;
    body[150000] = 'x';
    const std::vector<QByteArray> paths = { nativeFile(t, "a", data), nativeFile(t, "early", early),
        nativeFile(t, "late", late), nativeFile(t, "b", data), nativeFile(t, "body", body) };
    // Nothing cached, zero bytes, 1000 bytes (so offset 100 is in memory but 3000 is not), and
    // 2^30 (the whole file).
    for (int64_t cached : { int64_t(-1), int64_t(0), int64_t(1000), int64_t(1) << 30 }) {
        ScriptedReader reader;
        reader.cachedBytes = cached;
        TClassifyOptions options;
        options.computeCrc = true;
        options.roundBytes = 65536;
        const TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, options);
        QCOMPARE(classesText(r), QString("0,3"));
        QCOMPARE(r.classes[0].crc,
            uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(size))));
        // Every handle opened in each pass must be closed again.
        QCOMPARE(reader.openNow, 0);
    }
}

void TestContentClassifier::fileReplacedWhileHeldIsRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("change");
    // The copy is renamed over b, so the name now points to a new inode with the same bytes.
    QTest::newRow("replaced by a copy") << qint64(300000) << "copy";
    // b's name disappears altogether while its descriptor may still be held.
    QTest::newRow("moved away") << qint64(300000) << "move";
    QTest::newRow("two pieces") << qint64(6000) << "copy";
}

void TestContentClassifier::fileReplacedWhileHeldIsRefused()
{
    QFETCH(qint64, size);
    QFETCH(QString, change);
    TempTree t;
    const QByteArray data = pattern(size, 1);
    const std::vector<QByteArray> paths
        = { nativeFile(t, "a", data), nativeFile(t, "b", data), nativeFile(t, "c", data) };
    CountingReader reader;
    // b is replaced after it was read: the descriptor still reads the
    // scanned file, but its name now stands for another one.
    reader.beforeCheck = [&] {
        if (change == "copy") {
            const QByteArray fresh = nativeFile(t, "fresh", data);
            // rename replaces the directory entry in one step; the old inode stays readable
            // through any open descriptor.
            QCOMPARE(rename(fresh.constData(), paths[1].constData()), 0);
        } else {
            QCOMPARE(rename(paths[1].constData(), QFile::encodeName(t.path("elsewhere")).constData()), 0);
        }
    };
    const TClassifyResult r = ClassifyContent(filesOf(paths), size, reader, {});
    // b is excluded rather than matched, yet it is not reported as unreadable.
    QCOMPARE(classesText(r), QString("0,2"));
    QVERIFY(r.unreadable.empty());
}

namespace {

// Changes the tree of x/f, y/f and z/f as a user or another program might.
void changeTree(TempTree &t, const QString &change)
{
    const QByteArray x = QFile::encodeName(t.path("x/f"));
    const QByteArray y = QFile::encodeName(t.path("y/f"));
    // Each change is applied to y/f; an empty change leaves the tree alone.
    if (change == "link") {
        QCOMPARE(unlink(y), 0);
        // y/f becomes a second name for x/f's inode.
        QCOMPARE(link(x, y), 0);
    } else if (change == "file-link") {
        QCOMPARE(unlink(y), 0);
        // y/f becomes a symlink to x/f, which lstat sees as a link rather than the file.
        QCOMPARE(symlink(x, y), 0);
    } else if (change == "folder-link") {
        QCOMPARE(rename(QFile::encodeName(t.path("y")), QFile::encodeName(t.path("y.old"))), 0);
        // The whole y folder is moved aside and replaced by a link to x, so y/f now resolves to
        // x/f.
        QCOMPARE(symlink(QFile::encodeName(t.path("x")), QFile::encodeName(t.path("y"))), 0);
    }
}

} // namespace

void TestContentClassifier::physicalFileTakesPartOnce_data()
{
    QTest::addColumn<QString>("before"); // changed before the files are recorded
    QTest::addColumn<QString>("after"); // changed between recording and comparing
    QTest::addColumn<QString>("expected");
    // Three distinct files with equal content form one class.
    QTest::newRow("unchanged") << ""
                               << ""
                               << "0,1,2";
    // Both paths are recorded with the same identity, and only one of them may take part.
    QTest::newRow("hard link recorded twice") << "link"
                                              << ""
                                              << "0,2";
    QTest::newRow("hard link made after the scan") << ""
                                                   << "link"
                                                   << "0,2";
    QTest::newRow("file replaced by a link") << ""
                                             << "file-link"
                                             << "0,2";
    QTest::newRow("folder replaced by a link") << ""
                                               << "folder-link"
                                               << "0,2";
}

void TestContentClassifier::physicalFileTakesPartOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, expected);
    TempTree t;
    const QByteArray data = pattern(70000, 4);
    const std::vector<QByteArray> paths
        = { nativeFile(t, "x/f", data), nativeFile(t, "y/f", data), nativeFile(t, "z/f", data) };
    // Changes in before are seen by filesOf; changes in after happen behind the recorded
    // identities.
    changeTree(t, before);
    const std::vector<TContentFile> files = filesOf(paths);
    changeTree(t, after);
    PosixContentReader reader;
    const TClassifyResult r = ClassifyContent(files, data.size(), reader, {});
    QCOMPARE(classesText(r), expected);
    QVERIFY(r.unreadable.empty());
}

void TestContentClassifier::filesThatCannotBeOpened_data()
{
    QTest::addColumn<QList<int>>("codes"); // what opening y answers first
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("unreadable");
    const int none = IContentReader::kNoDescriptors;
    // kNoDescriptors is a shortage the classifier recovers from: y is opened again later and all
    // three still match.
    QTest::newRow("out of descriptors once") << QList<int> { none } << "0,1,2" << false;
    QTest::newRow("out of descriptors a while") << QList<int> { none, none, none } << "0,1,2" << false;
    // kUnreadable keeps y out of the class and lists index 1 in unreadable.
    QTest::newRow("cannot be read") << QList<int> { IContentReader::kUnreadable } << "0,2" << true;
    // kReplaced also keeps y out, but y is not listed as unreadable.
    QTest::newRow("no longer the scanned file") << QList<int> { IContentReader::kReplaced } << "0,2" << false;
}

void TestContentClassifier::filesThatCannotBeOpened()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, expected);
    QFETCH(bool, unreadable);
    TempTree t;
    const QByteArray data = pattern(300000, 6);
    const std::vector<QByteArray> paths
        = { nativeFile(t, "x", data), nativeFile(t, "y", data), nativeFile(t, "z", data) };
    ScriptedReader reader;
    // y's first opens return these codes; later opens reach the real file.
    reader.codes[paths[1]] = codes;
    TClassifyOptions options;
    options.roundBytes = 65536;
    const TClassifyResult r = ClassifyContent(filesOf(paths), data.size(), reader, options);
    QCOMPARE(classesText(r), expected);
    QCOMPARE(r.unreadable, unreadable ? std::vector<int> { 1 } : std::vector<int> {});
    QCOMPARE(reader.openNow, 0);
    // Short of descriptors, the held files were let go: one file open at a time from then on.
    if (codes.contains(IContentReader::kNoDescriptors))
        QCOMPARE(reader.mostOpen, 1);
}

QTEST_GUILESS_MAIN(TestContentClassifier)
#include "tst_contentclassifier.moc"
