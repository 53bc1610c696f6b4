/*
 * Tests the phases that group scanned records by similar name or attributes, read MP3 tags into
 * candidates, and group tagged files. Each test fills a Search context's ScannedFiles or
 * CandidateFiles and runs a phase against a RecordingHost, which logs every progress post and can
 * set the abort flag from inside one. It then reads ResultBatch back as "group:name" text through
 * rowsText. The randomized tests rebuild the expected rows with plainGrouping, a direct walk over
 * the same pair test, so the indexed grouping must give every record the same group and the same
 * place.
 */
#include "TempTree.h"
#include "engine/SimilarityPhases.h"
#include "engine/StringComparison.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

using namespace brx;

namespace {

// A phase host that keeps every (total, done) pair in call order; onPost runs after the pair is
// stored, so a test can react to a given done count, for example by setting the abort flag.
struct RecordingHost final : IPhaseHost
{
    std::vector<std::pair<int64_t, int64_t>> posts;
    std::function<void(int64_t)> onPost;
    void postProgress(int64_t total, int64_t done) override
    {
        posts.emplace_back(total, done);
        // onPost is optional; an empty callable is skipped.
        if (onPost)
            onPost(done);
    }
};

// Tags by path; counts what was read.
struct FakeTagReader final : IMp3TagReader
{
    // Keyed by the exact path bytes; a path with no entry gets a default-constructed TMp3Tags.
    std::map<QByteArray, TMp3Tags> tags;
    // Mutable because ReadTags is const; holds every path asked for, in call order, including
    // paths with no entry.
    mutable QList<QByteArray> read;
    TMp3Tags ReadTags(const QByteArray &path) const override
    {
        read << path;
        const auto it = tags.find(path);
        return it == tags.end() ? TMp3Tags() : it->second;
    }
};

// Owns the abort flag that ctx.abort points at, so the context is only usable while its Search
// lives.
struct Search
{
    std::atomic<bool> abort { false };
    TSearchContext ctx;
    Search()
    {
        ctx.abort = &abort;
        // Only the file name is compared by default; tests switch on the other criteria they need.
        ctx.criteria.isCompareFileSize = false;
        ctx.criteria.isCompareFileExt = false;
        ctx.criteria.isCompareFilename = true;
    }
    // Appends a dataTp to ScannedFiles and returns a reference to it. The record lives behind a
    // pointer, so the reference stays valid when the vector grows.
    dataTp &add(const QByteArray &path, qint64 size = 1, quint32 date = 1)
    {
        auto rec = makeScanned<dataTp>(path);
        rec->Size = size;
        rec->FileDate = date;
        // Index is the record's position in ScannedFiles; indexedEqualsPlain uses it to find each
        // record's cached texts.
        rec->Index = int(ctx.ScannedFiles.size());
        // The reference is taken before the move, because rec is empty afterwards.
        dataTp &ref = *rec;
        ctx.ScannedFiles.push_back(std::move(rec));
        return ref;
    }
    // Appends to whichever list is passed, so the same helper fills ScannedFiles for the tag phase
    // and CandidateFiles for MP3 grouping. Bitrate 128 and TrackLength 200 are fixed here and read
    // back from result tails in mp3Groups.
    TNodeTagRec &addTagged(TScannedList &list, const QByteArray &path, const QString &artist,
        const QString &title, const QString &album)
    {
        auto rec = makeScanned<TNodeTagRec>(path);
        rec->Artist = artist;
        rec->Title = title;
        rec->Album = album;
        rec->Bitrate = 128;
        rec->TrackLength = 200;
        TNodeTagRec &ref = *rec;
        list.push_back(std::move(rec));
        return ref;
    }
};

// Rows as "group:name" joined by spaces.
QString rowsText(const std::vector<TResultNodeRec> &rows)
{
    QStringList out;
    for (const TResultNodeRec &row : rows)
        out << QStringLiteral("%1:%2").arg(row.GroupId).arg(row.Path.section('/', -1));
    return out.join(' ');
}

// The grouping as plainly defined: the first record is the seed, the list is
// walked from its end down to the second record, every match leaves it.
template <typename Test> QString plainGrouping(std::vector<const TScannedRec *> list, Test similar)
{
    // The list is taken by value, so erasing from it leaves the caller's list alone.
    QStringList out;
    int group = 0;
    while (!list.empty()) {
        const TScannedRec *seed = list.front();
        bool placed = false;
        // Walking downwards means an erase at i only shifts records already visited. Matches
        // therefore come out in reverse list order: with A like B and C, the rows are "1:A 1:C
        // 1:B".
        for (size_t i = list.size() - 1; i >= 1; --i) {
            if (similar(*seed, *list[i])) {
                // A seed gets a group number only when it has at least one match, so ungrouped
                // seeds use up no number.
                if (!placed) {
                    ++group;
                    out << QStringLiteral("%1:%2").arg(group).arg(seed->PathText().section('/', -1));
                    placed = true;
                }
                out << QStringLiteral("%1:%2").arg(group).arg(list[i]->PathText().section('/', -1));
                list.erase(list.begin() + qsizetype(i));
            }
        }
        // The seed leaves whether or not it was grouped; the next remaining record becomes the
        // next seed.
        list.erase(list.begin());
    }
    return out.join(' ');
}

// Random names built from few syllables, so that every threshold finds some
// matches: case changes, punctuation, copies and one-letter words included.
QByteArray randomName(QRandomGenerator &rng, int index)
{
    // A few short syllables, plus the one-letter words "x" and "7", keep names close enough that
    // pairs reach each threshold.
    static const char *const syllables[]
        = { "ka", "lo", "mi", "ne", "ro", "sa", "tu", "ve", "la", "ko", "x", "7" };
    static const char *const separators[] = { " ", " ", "_", "-", "  ", "", " (", ")" };
    static const char *const types[] = { ".mp3", ".MP3", ".jpg", "", ".txt" };
    QByteArray name;
    // One to three words of one to four syllables each. A quarter of the words are upper-cased,
    // and a separator may be empty, join words, or open or close a bracket.
    const int words = 1 + int(rng.bounded(3));
    for (int w = 0; w < words; ++w) {
        const int length = 1 + int(rng.bounded(4));
        QByteArray word;
        for (int s = 0; s < length; ++s)
            word += syllables[rng.bounded(12)];
        if (rng.bounded(4) == 0)
            word = word.toUpper();
        name += word;
        name += separators[rng.bounded(8)];
    }
    if (rng.bounded(5) == 0)
        name += QByteArray::number(rng.bounded(3));
    // The folder cycles through /d0 to /d6 by index. The type may be missing or upper-case, which
    // exercises case-insensitive extension comparison.
    return "/d" + QByteArray::number(index % 7) + "/" + name + types[rng.bounded(5)];
}

} // namespace

class TestSimilarityPhases : public QObject
{
    Q_OBJECT

private slots:
    void seedGroups_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("rows");
        // alpha beta ~ alpha 0.73, ~ beta 0.6; alpha and beta share nothing.
        QTest::newRow("A like B and C, B unlike C")
            << QByteArrayList { "alpha beta", "alpha", "beta" } << 50 << "1:alpha beta 1:beta 1:alpha";
        // The seed takes both B and C, and they appear in reverse list order after it.
        QTest::newRow("A like B and C, B like C")
            << QByteArrayList { "abcdef", "abcdeg", "abcdeh" } << 60 << "1:abcdef 1:abcdeh 1:abcdeg";
        // zzzz matches nothing, so it leaves without a group, and abcdef becomes the next seed.
        QTest::newRow("only B like C")
            << QByteArrayList { "zzzz", "abcdef", "abcdeg" } << 60 << "1:abcdef 1:abcdeg";
        // night takes nights, then abcd is the next seed and takes abcde as group 2: numbering
        // carries on across seeds.
        QTest::newRow("two groups, numbered on") << QByteArrayList { "night", "abcd", "nights", "abcde" }
                                                 << 80 << "1:night 1:nights 2:abcd 2:abcde";
        // At 100 only base names equal ignoring case match. The extension is not compared here, so
        // .JPG and .png pair up, while "holiday 1" and "holiday (1)" match neither each other nor
        // Holiday.
        QTest::newRow("equal ignoring case at 100")
            << QByteArrayList { "Holiday.JPG", "holiday 1.jpg", "holiday.png", "holiday (1).jpg" } << 100
            << "1:Holiday.JPG 1:holiday.png";
        // Below 100, normalised names are compared: "holiday 1" and "Holiday 1" are equal ignoring
        // case. "!!!" and "---" both normalise to empty text, and two empty texts score 1.0.
        QTest::newRow("normalised names equal below 100")
            << QByteArrayList { "holiday 1.jpg", "Holiday (1).jpg", "!!!.txt", "---.txt" } << 90
            << "1:holiday 1.jpg 1:Holiday (1).jpg 2:!!!.txt 2:---.txt";
    }
    void seedGroups()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(int, percent);
        QFETCH(QString, rows);
        Search s;
        // fnSim is a fraction, so 50 percent becomes 0.5.
        s.ctx.criteria.fnSim = percent / 100.0;
        for (const QByteArray &name : names)
            s.add("/f/" + name);
        RecordingHost host;
        PhaseCompareSimilarNames(s.ctx, host);
        QCOMPARE(rowsText(s.ctx.ResultBatch), rows);
        QVERIFY(s.ctx.ScannedFiles.empty()); // seeds and groups are released
        for (const TResultNodeRec &row : s.ctx.ResultBatch) {
            // Name-group rows carry no icon index and no tag tail, unlike the MP3 rows checked in
            // mp3Groups.
            QCOMPARE(row.IconIndex, -1);
            QVERIFY(!row.Tail);
        }
    }

    void attributeCriteria()
    {
        Search s;
        s.ctx.criteria.isCompareFilename = false;
        s.add("/a/one.txt", 5, 1);
        s.add("/a/two.TXT", 5, 2);
        s.add("/a/three.txt", 6, 1);
        s.add("/a/four.doc", 5, 1);
        RecordingHost host;
        Search all;
        all.ctx.criteria.isCompareFilename = false;
        for (const char *n : { "/a/1", "/a/2", "/a/3", "/a/4" })
            all.add(n);
        // With no criterion switched on, every record matches the first seed, giving a single
        // group listed in reverse after the seed.
        GroupSimilarNames(all.ctx, host);
        QCOMPARE(rowsText(all.ctx.ResultBatch), QStringLiteral("1:1 1:4 1:3 1:2"));

        // With size and extension on, one.txt is the seed. four.doc fails on type and three.txt
        // fails on size (6). two.TXT matches: same size, and TXT equals txt ignoring case. Dates
        // are not compared.
        s.ctx.criteria.isCompareFileExt = true;
        s.ctx.criteria.isCompareFileSize = true;
        GroupSimilarNames(s.ctx, host);
        QCOMPARE(rowsText(s.ctx.ResultBatch), QStringLiteral("1:one.txt 1:two.TXT"));
        // Each row keeps its own record's Size and FileDate, so the second row shows two.TXT's
        // date 2.
        QCOMPARE(s.ctx.ResultBatch[0].Size, qint64(5));
        QCOMPARE(s.ctx.ResultBatch[1].FileDate, 2u);
    }

    void progressAndAbort()
    {
        Search s;
        // Names equal but for case next to each other: 60 groups of two.
        for (int i = 0; i < 60; ++i) {
            s.add("/p/f" + QByteArray::number(i));
            s.add("/q/F" + QByteArray::number(i));
        }
        // At 1.0 each /p/fN pairs only with the /q/FN added right after it, since base names are
        // compared ignoring case.
        s.ctx.criteria.fnSim = 1.0;
        RecordingHost host;
        host.onPost = [&](int64_t done) {
            // The abort is raised from inside the progress post that reports 50, so the phase
            // stops before the 26th seed.
            if (done >= 50)
                s.abort = true;
        };
        GroupSimilarNames(s.ctx, host);
        // 25 seeds with one match each reach 50; the seed then ends the phase.
        QCOMPARE(host.posts.size(), size_t(1));
        QCOMPARE(host.posts[0], std::make_pair(int64_t(120), int64_t(50)));
        QCOMPARE(int(s.ctx.ResultBatch.size()), 50);
        QCOMPARE(s.ctx.ResultBatch.back().GroupId, 25);
        QCOMPARE(int(s.ctx.ScannedFiles.size()), 70); // not visited: still owned by the list
        // The records left are the unvisited tail in their original order: the 51st record added,
        // /p/f25, is first.
        QCOMPARE(s.ctx.ScannedFiles.front()->Index, 50);

        Search early;
        early.add("/p/a");
        early.add("/p/a copy");
        // Abort already set before the phase: no rows are produced even for a single pair.
        early.abort = true;
        GroupSimilarNames(early.ctx, host);
        QVERIFY(early.ctx.ResultBatch.empty());
    }

    // The indexed grouping gives exactly the rows of the plain walk.
    void indexedEqualsPlain_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        for (int seed = 1; seed <= 12; ++seed)
            QTest::addRow("names %d", seed) << seed << 2500;
    }
    void indexedEqualsPlain()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        QRandomGenerator rng { quint32(seed) };
        Search s;
        TSearchCriteria &c = s.ctx.criteria;
        // Seed 1 forces the exact-name path at 1.0; the other seeds draw a threshold from 0.10 to
        // 1.00.
        c.fnSim = seed == 1 ? 1.0 : (10 + int(rng.bounded(91))) / 100.0;
        // Seed 2 switches name comparison off, so only size, type and date can separate records.
        c.isCompareFilename = seed != 2;
        c.isCompareFileSize = rng.bounded(3) == 0;
        c.isCompareFileExt = rng.bounded(2) == 0;
        c.isCompareFileDate = rng.bounded(3) == 0;
        for (int i = 0; i < count; ++i)
            s.add(randomName(rng, i), qint64(rng.bounded(3)), quint32(rng.bounded(2)));

        // The pair test of the plain walk, with each file's texts worked out once.
        struct Texts
        {
            // lower serves the equal-text shortcut, and pairs feeds CommonPairCount. nameKey and
            // typeKey are the case-insensitive keys for exact base-name and extension comparison.
            QString lower;
            std::vector<uint64_t> pairs;
            QString nameKey, typeKey;
        };
        std::vector<Texts> texts;
        std::vector<const TScannedRec *> plainList;
        for (const auto &rec : s.ctx.ScannedFiles) {
            const QString path = rec->PathText();
            const QString normalized = NormalizeForSimilarity(BaseNamePart(path));
            texts.push_back({ LowerCased(normalized), LetterPairKeys(normalized),
                CaseInsensitiveKey(BaseNamePart(path)), CaseInsensitiveKey(ExtensionPart(path)) });
            plainList.push_back(rec.get());
        }
        // Criteria are checked in order: size first. The name test follows, as an exact key
        // comparison at 1.0 or a pair score otherwise. Names equal once lower-cased score 1.0
        // directly, which also covers two names that normalise to empty text. Extension and date
        // come last.
        const auto similar = [&](const TScannedRec &f, const TScannedRec &g) {
            if (c.isCompareFileSize && f.Size != g.Size)
                return false;
            const Texts &a = texts[size_t(f.Index)];
            const Texts &b = texts[size_t(g.Index)];
            if (c.isCompareFilename) {
                if (c.fnSim == 1.0) {
                    if (a.nameKey != b.nameKey)
                        return false;
                } else {
                    const double sim = a.lower == b.lower
                        ? 1.0
                        : PairSimilarity(
                            CommonPairCount(a.pairs.data(), a.pairs.size(), b.pairs.data(), b.pairs.size()),
                            int64_t(a.pairs.size() + b.pairs.size()));
                    // Reaching the threshold counts as similar, so a score of exactly 0.96 passes
                    // at 96 percent.
                    if (!(sim >= c.fnSim))
                        return false;
                }
            }
            if (c.isCompareFileExt && a.typeKey != b.typeKey)
                return false;
            return !(c.isCompareFileDate && f.FileDate != g.FileDate);
        };
        // The cached test agrees with the public one.
        for (int i = 0; i + 1 < 400; ++i)
            QCOMPARE(similar(*plainList[size_t(i)], *plainList[size_t(i) + 1]),
                IsSimilarNamePair(c, *plainList[size_t(i)], *plainList[size_t(i) + 1]));
        // Computed before the phase runs, because the phase empties ScannedFiles, whose records
        // plainList points at.
        const QString expected = plainGrouping(plainList, similar);

        RecordingHost host;
        TGroupingStats stats;
        // stats only receives candidate and compared-pair counts for the debug line; the test does
        // not check them.
        GroupSimilarNames(s.ctx, host, &stats);
        const QString rows = rowsText(s.ctx.ResultBatch);
        // Each seed's random names must form at least one group, or the comparison below would
        // prove nothing.
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows, expected);
        QVERIFY(s.ctx.ScannedFiles.empty());
        qDebug("threshold %.2f: %d rows, %lld candidates, %lld pairs compared", c.fnSim,
            int(s.ctx.ResultBatch.size()), qlonglong(stats.candidates), qlonglong(stats.comparedPairs));
    }

    void collectTags()
    {
        Search s;
        FakeTagReader reader;
        // Artist and album must be usable for a file to become a candidate; the title is not
        // required.
        s.ctx.criteria.isCompareAlbum = true;
        s.ctx.criteria.isCompareArtist = true;
        s.ctx.criteria.isCompareTitle = false;
        const QByteArrayList paths { "/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3", "/m/e.mp3" };
        for (const QByteArray &p : paths)
            s.addTagged(s.ctx.ScannedFiles, p, {}, {}, {});
        // Whitespace around a tag is trimmed, as a's expected "Artist" and "Album" show, while
        // bitrate and length are copied as given.
        reader.tags["/m/a.mp3"] = { " Artist\t", "", "Album\n", 192, 240 };
        // An album of spaces counts as no album, so b stays behind. c has no entry at all and
        // stays behind too.
        reader.tags["/m/b.mp3"] = { "Artist", "Title", "  ", 128, 10 }; // no album
        reader.tags["/m/d.mp3"] = { "X", "", "Y", -1, -1 };
        reader.tags["/m/e.mp3"] = { "\x01", "T", "Y", -1, -1 }; // artist only a control character
        RecordingHost host;
        CollectMp3Tags(s.ctx, host, reader);
        // The files are read from the end of the list back to its start.
        QCOMPARE(
            reader.read, (QList<QByteArray> { "/m/e.mp3", "/m/d.mp3", "/m/c.mp3", "/m/b.mp3", "/m/a.mp3" }));
        // Usable files in reverse order of finding, the others stay where they were.
        QCOMPARE(int(s.ctx.CandidateFiles.size()), 2);
        const auto &d = static_cast<const TNodeTagRec &>(*s.ctx.CandidateFiles[0]);
        const auto &a = static_cast<const TNodeTagRec &>(*s.ctx.CandidateFiles[1]);
        QCOMPARE(d.Path().toByteArray(), QByteArray("/m/d.mp3"));
        QCOMPARE(a.Artist, QStringLiteral("Artist"));
        QCOMPARE(a.Album, QStringLiteral("Album"));
        QCOMPARE(a.Bitrate, 192);
        QCOMPARE(a.TrackLength, 240);
        // Unusable files stay in ScannedFiles in their original relative order: b, c, e.
        QCOMPARE(int(s.ctx.ScannedFiles.size()), 3);
        QCOMPARE(s.ctx.ScannedFiles[0]->Path().toByteArray(), QByteArray("/m/b.mp3"));

        // No tag criterion: every file is usable, even without tags.
        Search open;
        open.ctx.criteria.isCompareArtist = open.ctx.criteria.isCompareTitle
            = open.ctx.criteria.isCompareAlbum = false;
        for (int i = 0; i < 120; ++i)
            open.addTagged(open.ctx.ScannedFiles, "/m/" + QByteArray::number(i), {}, {}, {});
        RecordingHost counted;
        // The abort is raised during the second post, at 100 of 120.
        counted.onPost = [&](int64_t done) {
            if (done == 100)
                open.abort = true;
        };
        CollectMp3Tags(open.ctx, counted, reader);
        QCOMPARE(counted.posts, (std::vector<std::pair<int64_t, int64_t>> { { 120, 50 }, { 120, 100 } }));
        // The file whose post raised the abort is not moved, so 99 candidates remain and 120 - 99
        // = 21 are left in ScannedFiles.
        QCOMPARE(int(open.ctx.CandidateFiles.size()), 99); // the 100th is not moved
        QCOMPARE(int(open.ctx.ScannedFiles.size()), 21);
    }

    void filesReplacedSinceTheScanAreNotRead()
    {
        TempTree t;
        const QByteArray a = QFile::encodeName(t.file("a.mp3", "same"));
        const QByteArray b = QFile::encodeName(t.file("b.mp3", "same"));
        const QByteArray c = QFile::encodeName(t.file("c.mp3", "same"));
        Search s;
        s.ctx.criteria.isCompareArtist = s.ctx.criteria.isCompareTitle = s.ctx.criteria.isCompareAlbum
            = false;
        for (const QByteArray &p : { a, b, c }) {
            // Device, inode and size come from lstat at scan time, so a replaced file no longer
            // matches its record.
            TNodeTagRec &rec = s.addTagged(s.ctx.ScannedFiles, p, {}, {}, {});
            struct stat st;
            QCOMPARE(lstat(p.constData(), &st), 0);
            rec.Device = st.st_dev;
            rec.Inode = st.st_ino;
            rec.Size = st.st_size;
        }
        // b becomes a second name of a, c a link to it: neither is the scanned file.
        QCOMPARE(unlink(b.constData()), 0);
        // b now shares a's inode, which differs from the inode scanned for b. c becomes a symlink,
        // and lstat reports the link's own inode.
        QCOMPARE(link(a.constData(), b.constData()), 0);
        QCOMPARE(unlink(c.constData()), 0);
        QCOMPARE(symlink(a.constData(), c.constData()), 0);
        FakeTagReader reader;
        RecordingHost host;
        CollectMp3Tags(s.ctx, host, reader);
        // Only a, whose identity is unchanged, is handed to the reader.
        QCOMPARE(reader.read, QList<QByteArray> { a });
        QCOMPARE(int(s.ctx.CandidateFiles.size()), 1);
    }

    void mp3Groups()
    {
        Search s;
        TSearchCriteria &c = s.ctx.criteria;
        c.isCompareFilename = false;
        c.isCompareTitle = false;
        // Artist must match exactly (1.0) while the album needs 0.8. The title and file name are
        // ignored.
        c.artistSim = 1.0;
        c.albumSim = 0.8;
        TScannedList &work = s.ctx.CandidateFiles;
        s.addTagged(work, "/m/1.mp3", "Queen", "A", "A Night at the Opera");
        s.addTagged(work, "/m/2.mp3", "Abba", "B", "Arrival");
        s.addTagged(work, "/m/3.mp3", "QUEEN", "C", "Night at the Operas");
        // The trailing space keeps 4.mp3's artist from matching at 1.0, so it forms no group even
        // though its album equals 1.mp3's.
        s.addTagged(work, "/m/4.mp3", "Queen ", "D", "A Night at the Opera");
        // Arrival! and Arrival normalise to the same text and score 1.0. The raised bitrate shows
        // up in this record's result tail.
        s.addTagged(work, "/m/5.mp3", "abba", "E", "Arrival!").Bitrate = 320;
        RecordingHost host;
        PhaseGroupMp3Files(s.ctx, host);
        QCOMPARE(rowsText(s.ctx.ResultBatch), QStringLiteral("1:1.mp3 1:3.mp3 2:2.mp3 2:5.mp3"));
        // The fourth row is 5.mp3, and its tail carries that file's own tags, bitrate and track
        // length.
        const TResultTail &tail = s.ctx.ResultBatch[3].tail();
        QCOMPARE(tail.Artist, QStringLiteral("abba"));
        QCOMPARE(tail.Album, QStringLiteral("Arrival!"));
        QCOMPARE(tail.Bitrate, 320);
        QCOMPARE(tail.TrackLength, 200);
        QVERIFY(s.ctx.ResultBatch[0].Tail);
        QVERIFY(work.empty());
    }

    void mp3IndexedEqualsPlain_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed = 1; seed <= 8; ++seed)
            QTest::addRow("tags %d", seed) << seed;
    }
    void mp3IndexedEqualsPlain()
    {
        QFETCH(int, seed);
        // The seed is scaled so this test draws a different random sequence from
        // indexedEqualsPlain.
        QRandomGenerator rng { quint32(seed * 101) };
        Search s;
        TSearchCriteria &c = s.ctx.criteria;
        const auto threshold
            = [&] { return rng.bounded(4) == 0 ? 1.0 : (10 + int(rng.bounded(91))) / 100.0; };
        c.isCompareFilename = rng.bounded(4) == 0;
        c.isCompareFileExt = rng.bounded(2) == 0;
        c.isCompareFileDate = rng.bounded(4) == 0;
        // Seed 1 leaves the artist out, covering grouping without it.
        c.isCompareArtist = seed != 1;
        c.isCompareTitle = rng.bounded(3) != 0;
        c.isCompareAlbum = rng.bounded(3) != 0;
        c.artistSim = threshold();
        c.titleSim = threshold();
        c.albumSim = threshold();
        // Tags drawn from a few texts, changed a little, so that groups form.
        QStringList pool;
        for (int i = 0; i < 12; ++i)
            pool << QString::fromUtf8(randomName(rng, 0)).section(QLatin1Char('/'), -1);
        // Each tag is a pool name that is upper-cased, given " (live)", given an inserted q, or
        // left as is, so near-matches form at every threshold.
        const auto text = [&] {
            QString t = pool[int(rng.bounded(int(pool.size())))];
            switch (rng.bounded(4)) {
            case 0:
                return t.toUpper();
            case 1:
                return t + QStringLiteral(" (live)");
            case 2:
                return t.insert(int(rng.bounded(int(t.size()) + 1)), QLatin1Char('q'));
            default:
                return t;
            }
        };
        std::vector<const TScannedRec *> plainList;
        for (int i = 0; i < 700; ++i) {
            TNodeTagRec &rec = s.addTagged(s.ctx.CandidateFiles, randomName(rng, i), text(), text(), text());
            rec.FileDate = quint32(rng.bounded(2));
            plainList.push_back(&rec);
        }
        const QString expected = plainGrouping(plainList, [&](const TScannedRec &f, const TScannedRec &g) {
            return IsSimilarMp3Pair(
                c, static_cast<const TNodeTagRec &>(f), static_cast<const TNodeTagRec &>(g));
        });
        RecordingHost host;
        GroupMp3Files(s.ctx, host);
        qDebug("%d rows", int(s.ctx.ResultBatch.size()));
        QCOMPARE(rowsText(s.ctx.ResultBatch), expected);
    }

    void thresholdsOutsideTheRange()
    {
        for (const double t : { 0.0, 1.5 }) {
            Search s;
            s.ctx.criteria.fnSim = t;
            s.add("/a/abc");
            s.add("/a/xyz");
            RecordingHost host;
            GroupSimilarNames(s.ctx, host);
            // At 0.0 any score passes, so names with no letter pair in common still group. At 1.5
            // they stay apart. Either way ScannedFiles is emptied.
            QCOMPARE(rowsText(s.ctx.ResultBatch), t == 0.0 ? QStringLiteral("1:abc 1:xyz") : QString());
            QVERIFY(s.ctx.ScannedFiles.empty());
        }
    }
};

QTEST_GUILESS_MAIN(TestSimilarityPhases)
#include "tst_similarityphases.moc"
