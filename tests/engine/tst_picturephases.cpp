/*
 * Tests the picture phases of the search: the distance limit derived from a similarity percentage,
 * the pair test PicturesSimilar, the grouping by GroupPictures and PhaseGroupPictures, and the
 * collection of sizes and signatures by PhaseCollectPictureData. Most tests build records in
 * memory whose signature is uniform except for one value moved by a delta, so the distance between
 * two records follows from their deltas alone. The grouping is also checked against
 * plainGroupPictures, a direct loop over the key-sorted list, on random data placed around the
 * limit. RecordingHost receives each phase's progress reports and lets a test react to them, for
 * example by raising the abort flag.
 */
#include "TempTree.h"

#include "engine/pictures/PictureDecoders.h"
#include "engine/pictures/PicturePhases.h"

#include <QImageWriter>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace brx;

namespace {

// Keeps each progress report as a (total, done) pair in the order posted; onPost runs after the
// pair is stored, so a callback can count reports through posts.size().
struct RecordingHost : IPhaseHost
{
    std::vector<std::pair<int64_t, int64_t>> posts;
    std::function<void()> onPost;
    void postProgress(int64_t total, int64_t done) override
    {
        posts.emplace_back(total, done);
        if (onPost)
            onPost();
    }
};

// Every value is 1/256, so records built on it differ only where picture() moves them.
TPictureSignature uniform()
{
    TPictureSignature s;
    s.fill(1.0 / 256.0);
    return s;
}

// A record whose signature is the uniform one moved by delta in its first value.
ScannedRecPtr picture(const QByteArray &path, double delta = 0.0, int w = 640, int h = 480, uint32_t date = 1)
{
    auto rec = makeScanned<TPicRec>(path);
    rec->Signature = uniform();
    // Only one value moves, so the Euclidean distance between two such signatures is the
    // difference of their deltas: 0.002 and -0.002 lie 0.004 apart.
    rec->Signature[0] += delta;
    rec->PicWidth = w;
    rec->PicHeight = h;
    rec->FileDate = date;
    return rec;
}

// Groups as "a,b|c,d", file names in row order.
QString groupsOf(const std::vector<TResultNodeRec> &rows)
{
    QString out;
    // The first row gets no separator; after it, a change of GroupId from the previous row writes
    // '|'. For example, ids 1,1,2 give "a,b|c".
    int32_t group = 0;
    for (const TResultNodeRec &row : rows) {
        if (!out.isEmpty())
            out += row.GroupId == group ? QLatin1Char(',') : QLatin1Char('|');
        group = row.GroupId;
        out += fileNamePart(row.Path);
    }
    return out;
}

// Runs GroupPictures on this function's own list with a fresh host and no abort flag. An empty
// result means no group was formed.
QString group(TScannedList list, const TSearchCriteria &c, std::vector<TResultNodeRec> *rowsOut = nullptr)
{
    RecordingHost host;
    std::vector<TResultNodeRec> rows;
    GroupPictures(list, c, host, nullptr, rows);
    if (rowsOut)
        *rowsOut = rows;
    return groupsOf(rows);
}

// Starts from the mode's defaults, then switches every key test off and comparison by looks on, so
// each test turns on only the key it checks.
TSearchCriteria pictureCriteria(int picSim)
{
    TSearchCriteria c = criteriaForMode(smPicture);
    c.searchMode = smPicture;
    c.isComparePic = true;
    c.picSim = picSim;
    c.isComparePicDim = false;
    c.isCompareFilename = false;
    c.isCompareFileExt = false;
    c.isCompareFileDate = false;
    return c;
}

// The grouping loop exactly as written down: sorted by key, the first record
// is the seed, every later record is examined in turn until one has another
// key, similar ones are taken out.
std::vector<TResultNodeRec> plainGroupPictures(TScannedList list, const TSearchCriteria &c)
{
    // Sorting puts records with equal keys next to each other, which lets the scan below stop at
    // the first record with another key.
    SortPicturesByKey(list, c);
    std::vector<TResultNodeRec> rows;
    // File type is not part of the key test, so with type alone no early stop happens and only
    // PicturesSimilar keeps the types apart.
    const bool keyCheck = c.isCompareFilename || c.isCompareFileDate || c.isComparePicDim;
    const auto row = [](const TScannedRec &r, int32_t g) {
        const auto &p = static_cast<const TPicRec &>(r);
        TResultNodeRec out;
        out.Path = p.PathText();
        out.Size = p.Size;
        out.FileDate = p.FileDate;
        out.GroupId = g;
        out.IconIndex = -1;
        out.tail().PicWidth = p.PicWidth;
        out.tail().PicHeight = p.PicHeight;
        return out;
    };
    // Group ids start at 1 and rise by one for each seed that finds a match.
    int32_t b = 1;
    while (!list.empty()) {
        const auto &p = static_cast<const TPicRec &>(*list[0]);
        bool placed = false;
        for (size_t i = 1; i < list.size();) {
            const auto &q = static_cast<const TPicRec &>(*list[i]);
            if (keyCheck && !PictureKeysMatch(p, q, c))
                break;
            if (PicturesSimilar(p, q, c)) {
                // The seed is written only once it has a match, so a seed that finds none leaves
                // no row.
                if (!placed) {
                    rows.push_back(row(p, b++));
                    placed = true;
                }
                rows.push_back(row(q, b - 1));
                // Erasing a taken record moves the next one to index i, so i only advances on a
                // miss.
                list.erase(list.begin() + qsizetype(i));
            } else {
                ++i;
            }
        }
        // The seed leaves the list whether it formed a group or not; the records it did not take
        // stay for later seeds.
        list.erase(list.begin());
    }
    return rows;
}

void writePicture(TempTree &tree, const QString &name, const QImage &img, const char *format)
{
    QImageWriter writer(tree.path(name), format);
    // On failure QVERIFY2 records the writer's message and returns from this helper only; the
    // calling test goes on.
    QVERIFY2(writer.write(img), qPrintable(writer.errorString()));
}

QImage gradient(int w, int h, int phase)
{
    // Channels vary with x, y and phase, each kept in 0..255 by the modulo, so pictures of
    // different phase have different pixels.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                qRgb((x * 255 / w + phase) % 256, (y * 255 / h + 2 * phase) % 256, (x + y + phase) % 256));
    return img;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows its namesake runs once
// per row.
class TestPicturePhases : public QObject
{
    Q_OBJECT

private slots:
    void distanceLimit_data()
    {
        QTest::addColumn<int>("picSim");
        QTest::addColumn<double>("limit");
        QTest::newRow("100") << 100 << 1.0;
        // The rows lie on one line, 1 plus 0.17 for each percent below 100: 90 gives 1 + 10 x 0.17
        // = 2.7, and 10 gives 1 + 90 x 0.17 = 16.3.
        QTest::newRow("90") << 90 << 2.7;
        QTest::newRow("50") << 50 << 9.5;
        QTest::newRow("10") << 10 << 16.3;
    }
    void distanceLimit()
    {
        QFETCH(int, picSim);
        QFETCH(double, limit);
        // The 1e-12 tolerance allows only for rounding in the computed limit.
        QVERIFY(std::abs(PictureDistanceLimit(picSim) - limit) < 1e-12);
    }

    // Signatures that differ by delta (Euclidean) have distance 1000 x delta.
    void similarityLimits_data()
    {
        QTest::addColumn<int>("picSim");
        QTest::addColumn<double>("delta");
        QTest::addColumn<bool>("similar");
        QTest::newRow("100 identical") << 100 << 0.0 << true;
        // 0.00099 gives a distance of 0.99, under the limit 1.0; 0.00101 gives 1.01, over it.
        QTest::newRow("100 within 0.001") << 100 << 0.00099 << true;
        QTest::newRow("100 beyond 0.001") << 100 << 0.00101 << false;
        QTest::newRow("10 within 16.3") << 10 << 0.0162 << true;
        QTest::newRow("10 beyond 16.3") << 10 << 0.0164 << false;
        // 0.0096 gives 9.6, just over the 9.5 allowed at 50 %.
        QTest::newRow("50 beyond 9.5") << 50 << 0.0096 << false;
    }
    void similarityLimits()
    {
        QFETCH(int, picSim);
        QFETCH(double, delta);
        QFETCH(bool, similar);
        const TSearchCriteria c = pictureCriteria(picSim);
        const ScannedRecPtr p = picture("/p/a.jpg");
        const ScannedRecPtr q = picture("/p/b.jpg", delta);
        // The pair test and the grouping must agree: two similar records form one group, and two
        // others leave no row at all.
        QCOMPARE(PicturesSimilar(static_cast<TPicRec &>(*p), static_cast<TPicRec &>(*q), c), similar);
        TScannedList list;
        list.push_back(picture("/p/a.jpg"));
        list.push_back(picture("/p/b.jpg", delta));
        QCOMPARE(group(std::move(list), c), similar ? QStringLiteral("a.jpg,b.jpg") : QString());
    }

    // With "Same dimension" alone the pixel count groups: 640 x 480 with 480 x 640.
    void sameDimension()
    {
        TSearchCriteria c = pictureCriteria(100);
        c.isComparePic = false;
        c.isComparePicDim = true;
        TScannedList list;
        // The deltas differ by 0.1 to 0.3, hundreds of times the limit, so any group here comes
        // from the dimension alone.
        list.push_back(picture("/p/a.png", 0.3, 640, 480));
        list.push_back(picture("/p/b.png", 0.0, 800, 600));
        list.push_back(picture("/p/c.png", 0.1, 480, 640));
        list.push_back(picture("/p/d.png", 0.0, 100, 200));
        std::vector<TResultNodeRec> rows;
        QCOMPARE(group(std::move(list), c, &rows), QStringLiteral("a.png,c.png"));
        // Each row keeps its own file's width and height, not the seed's: rows[1] is c.png at 480
        // x 640.
        QCOMPARE(rows[0].tail().PicWidth, 640);
        QCOMPARE(rows[0].tail().PicHeight, 480);
        QCOMPARE(rows[1].tail().PicWidth, 480);
        QCOMPARE(rows[1].GroupId, 1);
        QCOMPARE(rows[0].IconIndex, -1);
    }

    // The seed 800 x 600 meets only the other 800 x 600 files; those it does
    // not take become seeds themselves.
    void sameDimensionWithLooks()
    {
        TSearchCriteria c = pictureCriteria(100);
        c.isComparePicDim = true;
        TScannedList list;
        // a (delta 0) lies 100 from b and c (delta 0.1) at a limit of 1.0, so as the first 800 x
        // 600 seed it takes nobody and is dropped; b then seeds and takes c.
        list.push_back(picture("/p/a.jpg", 0.0, 800, 600));
        list.push_back(picture("/p/x.jpg", 0.0, 640, 480)); // looks like a, other size
        list.push_back(picture("/p/b.jpg", 0.1, 800, 600));
        list.push_back(picture("/p/c.jpg", 0.1, 800, 600));
        list.push_back(picture("/p/y.jpg", 0.0, 640, 480));
        // In the expected order the 640 x 480 group, with the smaller pixel count, comes first.
        QCOMPARE(group(std::move(list), c), QStringLiteral("x.jpg,y.jpg|b.jpg,c.jpg"));
    }

    // Files are compared with the seed only, and join at most one group.
    void seedOrder_data()
    {
        // In the first row, b and c lie 0.004 apart, yet both join because each is within 0.0027
        // of the seed a.
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<QString>("groups");
        // A = 0; the limit at 90 % is 2.7, so 0.002 is near A, 0.004 is not.
        QTest::newRow("A takes B and C") << 0.002 << -0.002 << QStringLiteral("a,b,c");
        // a finds nothing and leaves no row; b seeds and takes c, 0.001 away.
        QTest::newRow("only B and C") << 0.01 << 0.011 << QStringLiteral("b,c");
        // a takes c at 0.0015. b, 0.004 from a, stays alone because c is already gone when b
        // seeds.
        QTest::newRow("A takes C, B alone") << 0.004 << 0.0015 << QStringLiteral("a,c");
    }
    void seedOrder()
    {
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(QString, groups);
        TScannedList list;
        list.push_back(picture("/p/a"));
        list.push_back(picture("/p/b", b));
        list.push_back(picture("/p/c", c));
        QCOMPARE(group(std::move(list), pictureCriteria(90)), groups);
    }

    // Same name and type: names compare without regard to case; the key
    // sorts the list, so the groups come in the order of the names.
    void nameAndType()
    {
        TSearchCriteria c = pictureCriteria(100);
        c.isCompareFilename = true;
        TScannedList list;
        list.push_back(picture("/1/zebra.jpg"));
        list.push_back(picture("/2/Holiday.JPG"));
        list.push_back(picture("/3/holiday.png"));
        list.push_back(picture("/4/Zebra.jpg"));
        list.push_back(picture("/5/other.jpg"));
        // Names match without their type and regardless of case; other.jpg has no partner and is
        // left out.
        QCOMPARE(group(std::move(list), c), QStringLiteral("Holiday.JPG,holiday.png|zebra.jpg,Zebra.jpg"));
        c.isCompareFileExt = true;
        TScannedList typed;
        typed.push_back(picture("/2/Holiday.JPG"));
        typed.push_back(picture("/3/holiday.png"));
        typed.push_back(picture("/6/HOLIDAY.jpg"));
        // With the type compared too, holiday.png drops out, while .JPG and .jpg still match.
        QCOMPARE(group(std::move(typed), c), QStringLiteral("Holiday.JPG,HOLIDAY.jpg"));
        // Type alone: no early stop is asked for, the pair test keeps the types apart.
        c.isCompareFilename = false;
        TScannedList types;
        types.push_back(picture("/a.png"));
        types.push_back(picture("/b.jpg"));
        types.push_back(picture("/c.PNG"));
        QCOMPARE(group(std::move(types), c), QStringLiteral("a.png,c.PNG"));
    }

    void sameDate()
    {
        TSearchCriteria c = pictureCriteria(100);
        c.isCompareFileDate = true;
        TScannedList list;
        list.push_back(picture("/a", 0, 1, 1, 5));
        list.push_back(picture("/b", 0, 1, 1, 3));
        list.push_back(picture("/c", 0, 1, 1, 5));
        // b's date 3 differs, so only a and c, both dated 5, group; the equal 1 x 1 sizes are not
        // compared.
        QCOMPARE(group(std::move(list), c), QStringLiteral("a,c"));
    }

    // Progress every 50 files of the list's size; an abort keeps the groups
    // made so far and leaves the records not yet examined in the list.
    void progressAndAbort()
    {
        TScannedList list;
        // Deltas (i/2) x 0.01 make records 0 and 1, 2 and 3, and so on identical, while
        // neighbouring pairs lie 10 apart, far beyond 1.0 at 100 %, so each pair is one group.
        for (int i = 0; i < 300; ++i)
            list.push_back(picture(QByteArray("/p/") + QByteArray::number(i), (i / 2) * 0.01));
        std::atomic<bool> abort { false };
        RecordingHost host;
        host.onPost = [&] {
            // The flag is raised during the second report, after 100 records: 50 pairs give 100
            // rows with ids up to 50.
            if (host.posts.size() == 2)
                abort = true;
        };
        std::vector<TResultNodeRec> rows;
        GroupPictures(list, pictureCriteria(100), host, &abort, rows);
        QCOMPARE(host.posts.size(), size_t(2));
        // Reports come every 50 records, with the list's starting size as the total.
        QCOMPARE(host.posts[0], std::make_pair(int64_t(300), int64_t(50)));
        QCOMPARE(host.posts[1], std::make_pair(int64_t(300), int64_t(100)));
        QCOMPARE(rows.size(), size_t(100));
        QCOMPARE(rows.back().GroupId, 50);
        // The 200 records not yet examined stay in list order, starting with the 101st, /p/100.
        QCOMPARE(list.size(), size_t(200));
        QCOMPARE(list.front()->PathText(), QStringLiteral("/p/100"));
    }

    // The grouping skips pairs by bounds; its rows must be exactly those of
    // the plain loop, also for pairs right at the limit.
    void fastEqualsPlain_data()
    {
        QTest::addColumn<int>("picSim");
        QTest::addColumn<bool>("dimension");
        QTest::addColumn<bool>("name");
        QTest::addColumn<int>("count");
        QTest::newRow("100 %") << 100 << false << false << 900;
        QTest::newRow("90 %") << 90 << false << false << 900;
        QTest::newRow("50 %") << 50 << false << false << 700;
        QTest::newRow("10 %") << 10 << false << false << 500;
        QTest::newRow("70 % same dimension") << 70 << true << false << 900;
        QTest::newRow("95 % same name") << 95 << false << true << 600;
    }
    void fastEqualsPlain()
    {
        QFETCH(int, picSim);
        QFETCH(bool, dimension);
        QFETCH(bool, name);
        QFETCH(int, count);
        TSearchCriteria c = pictureCriteria(picSim);
        c.isComparePicDim = dimension;
        c.isCompareFilename = name;
        // The limit in signature units, since the distance is 1000 times the Euclidean difference:
        // at 100 % it is 1.0 / 1000 = 0.001.
        const double r = PictureDistanceLimit(picSim) / 1000.0;
        // A fixed seed for each row makes the data, and any failure, repeatable.
        QRandomGenerator random(uint32_t(picSim * 7919 + count));
        std::vector<TPictureSignature> sigs;
        TScannedList fast;
        TScannedList plain;
        for (int i = 0; i < count; ++i) {
            TPictureSignature s;
            // Out of ten: 0 to 3 give a new signature, 4 to 7 add noise to every value, 8 moves
            // one value by exactly r, and 9 moves it by one step above or below r.
            const int kind = random.bounded(10);
            if (kind < 4 || sigs.empty()) {
                // A new picture: smooth values near 1/256, normalised.
                double sum = 0;
                for (double &v : s) {
                    v = 1.0 / 256.0 * (0.7 + 0.6 * random.generateDouble());
                    sum += v;
                }
                for (double &v : s)
                    v /= sum;
            } else {
                // Near an earlier one: noise of about the limit, some pairs
                // right at it, in one value so the distance is exact.
                s = sigs[size_t(random.bounded(int(sigs.size())))];
                if (kind < 8) {
                    // With 256 values each moved by at most scale, the Euclidean move is at most
                    // 16 x scale, between 0.2 r and 1.4 r, so pairs fall on both sides of the
                    // limit.
                    const double scale = r * (0.2 + 1.2 * random.generateDouble()) / 16.0;
                    for (double &v : s)
                        v += scale * (random.generateDouble() * 2.0 - 1.0);
                } else if (kind == 8) {
                    s[size_t(random.bounded(256))] += r * (random.bounded(2) ? 1.0 : -1.0);
                } else {
                    // nextafter toward 1.0 or 0.0 gives the double just above or just below r,
                    // which is far below 1, to test both sides of the boundary.
                    s[size_t(random.bounded(256))] += std::nextafter(r, random.bounded(2) ? 1.0 : 0.0);
                }
            }
            sigs.push_back(s);
            // Three names, or two dimensions, make runs of equal keys.
            const QByteArray path = name
                ? "/p" + QByteArray::number(i) + "/n" + QByteArray::number(i % 3) + ".jpg"
                : "/p/" + QByteArray::number(i) + ".jpg";
            // Each list gets its own record with the same data, because both groupings consume
            // their list.
            for (TScannedList *list : { &fast, &plain }) {
                auto rec = makeScanned<TPicRec>(path);
                rec->Signature = s;
                // With dimension on, widths alternate between 100 and 110, giving two keys;
                // otherwise every record is 1 x 100.
                rec->PicWidth = dimension ? 100 + (i % 2) * 10 : 1;
                rec->PicHeight = 100;
                rec->FileDate = uint32_t(i);
                list->push_back(std::move(rec));
            }
        }
        const std::vector<TResultNodeRec> expected = plainGroupPictures(std::move(plain), c);
        std::vector<TResultNodeRec> rows;
        RecordingHost host;
        GroupPictures(fast, c, host, nullptr, rows);
        QVERIFY(expected.size() > 20); // the data does form groups
        QCOMPARE(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].Path, expected[i].Path);
            QCOMPARE(rows[i].GroupId, expected[i].GroupId);
            QVERIFY(rows[i] == expected[i]);
        }
        // Without an abort, the grouping uses up the whole list.
        QVERIFY(fast.empty());
    }

    // The collection reads every picture, drops what it cannot decode and
    // keeps the order of the list.
    void collection()
    {
        TempTree tree;
        QStringList names;
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("pic%1").arg(i, 2, 10, QLatin1Char('0'));
            switch (i % 4) {
            case 0:
                writePicture(tree, name + QStringLiteral(".png"), gradient(64 + i, 48, i), "png");
                names << name + QStringLiteral(".png");
                break;
            case 1:
                writePicture(tree, name + QStringLiteral(".jpg"), gradient(640, 480, i), "jpeg");
                names << name + QStringLiteral(".jpg");
                break;
            case 2:
                // Bytes that start like a GIF but hold no picture, so the collection must count
                // the file as undecodable.
                tree.file(name + QStringLiteral(".gif"), QByteArray("GIF89a broken"));
                break;
            default:
                writePicture(tree, name + QStringLiteral(".bmp"), gradient(480, 640, i), "bmp");
                names << name + QStringLiteral(".bmp");
                break;
            }
        }
        TSearchContext ctx;
        ctx.criteria = pictureCriteria(90);
        for (int i = 0; i < 24; ++i) {
            const QString name = QStringLiteral("pic%1").arg(i, 2, 10, QLatin1Char('0'));
            const char *ext[] = { ".png", ".jpg", ".gif", ".bmp" };
            auto rec = makeScanned<TPicRec>(
                QFile::encodeName(tree.root()), (name + QLatin1String(ext[i % 4])).toUtf8());
            // Records follow the files in order, pic00 first, each with its position as Index.
            rec->Index = i;
            ctx.ScannedFiles.push_back(std::move(rec));
        }
        // One that went away after the scan cannot be read.
        ctx.ScannedFiles.push_back(
            makeScanned<TPicRec>(QFile::encodeName(tree.path(QStringLiteral("gone.png")))));
        RecordingHost host;
        // Reads each record's file, keeps the decodable ones and lists the rest in
        // UndecodablePictures or UnreadableFiles.
        PhaseCollectPictureData(ctx, host);
        QStringList kept;
        for (const ScannedRecPtr &r : ctx.ScannedFiles)
            kept << fileNamePart(r->PathText()).toString();
        QCOMPARE(kept, names);
        // The broken pictures are counted, in list order.
        QStringList undecodable;
        for (const QByteArray &path : ctx.UndecodablePictures)
            undecodable << QString::fromUtf8(path).section(u'/', -1);
        QCOMPARE(undecodable,
            (QStringList { "pic02.gif", "pic06.gif", "pic10.gif", "pic14.gif", "pic18.gif", "pic22.gif" }));
        QCOMPARE(ctx.UnreadableFiles,
            std::vector<QByteArray> { QFile::encodeName(tree.path(QStringLiteral("gone.png"))) });
        QVERIFY(!host.posts.empty());
        // The last report counts all 25 records: the 24 written and the missing one.
        QCOMPARE(host.posts.back(), std::make_pair(int64_t(25), int64_t(25)));
        // After the collection, index 1 is pic01.jpg, the second kept file.
        const auto &jpg = static_cast<const TPicRec &>(*ctx.ScannedFiles[1]);
        QCOMPARE(jpg.PicWidth, 640);
        QCOMPARE(jpg.PicHeight, 480);
        double sum = 0;
        for (double v : jpg.Signature)
            sum += v;
        QVERIFY(qFuzzyCompare(sum, 1.0));

        // Same dimension only: 640 x 480 and 480 x 640 go together.
        TSearchContext dims;
        dims.criteria = pictureCriteria(90);
        dims.criteria.isComparePic = false;
        dims.criteria.isComparePicDim = true;
        // pic02.gif is broken and is dropped, which leaves three records.
        for (const QString &n : { QStringLiteral("pic01.jpg"), QStringLiteral("pic02.gif"),
                 QStringLiteral("pic03.bmp"), QStringLiteral("pic04.png") })
            dims.ScannedFiles.push_back(makeScanned<TPicRec>(QFile::encodeName(tree.path(n))));
        PhaseCollectPictureData(dims, host);
        QCOMPARE(dims.ScannedFiles.size(), size_t(3));
        PhaseGroupPictures(dims, host);
        // 640 x 480 and 480 x 640 share a pixel count; pic04.png, at 68 x 48, has no partner.
        QCOMPARE(groupsOf(dims.ResultBatch), QStringLiteral("pic01.jpg,pic03.bmp"));
        QCOMPARE(dims.ResultBatch[1].tail().PicWidth, 480);
    }

    // An abort before the collection leaves the list as it was.
    void collectionAborted()
    {
        TempTree tree;
        tree.file(QStringLiteral("bad.png"), QByteArray("nothing"));
        // The flag is set before the phase starts, so no file is examined and even bad.png, which
        // would be dropped, stays.
        std::atomic<bool> abort { true };
        TSearchContext ctx;
        ctx.abort = &abort;
        ctx.criteria = pictureCriteria(90);
        ctx.ScannedFiles.push_back(
            makeScanned<TPicRec>(QFile::encodeName(tree.path(QStringLiteral("bad.png")))));
        RecordingHost host;
        PhaseCollectPictureData(ctx, host);
        QCOMPARE(ctx.ScannedFiles.size(), size_t(1));
    }
};

// Runs the slots with a QCoreApplication; the .moc include supplies the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPicturePhases)
#include "tst_picturephases.moc"
