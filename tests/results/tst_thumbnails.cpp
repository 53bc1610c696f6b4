/*
 * Checks the thumbnail pipeline. It covers the geometry that fits a picture into the 65 by 70 box
 * and paints it in a cell, the placeholder pictures, and TShellImageExtract, which makes a
 * thumbnail from a file. It also covers TThumbnailStore, which keeps thumbnails as BMP blobs in an
 * SQLite file, TThumbnailQueue, which orders requests, and TPreviews, which joins a
 * ResultListModel, a source and a store through a worker thread. Requests enter the queue newest
 * first. The worker takes only paths on screen, asks the source and appends the picture to the
 * store, and the ids land in the rows' ThumbId in batches on the main thread. The worker cases
 * hold the FakeThumbnailSource closed to freeze the worker inside one picture.
 */
#include "FakePlatformServices.h"
#include "FakeThumbnailSource.h"
#include "TempTree.h"

#include "results/Previews.h"
#include "results/ResultListModel.h"
#include "results/ShellImageExtract.h"
#include "results/ThumbnailGeometry.h"
#include "results/ThumbnailQueue.h"
#include "results/ThumbnailStore.h"

#include "results/ResultColumns.h"

#include <QBuffer>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace brx;

namespace {

// Format_RGB32 by default; Format_ARGB32 is passed where transparency matters.
QImage filled(const QSize &size, const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// Each channel may differ by less than 8, so small colour shifts from scaling still match.
bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 8 && qAbs(qGreen(pixel) - colour.green()) < 8
        && qAbs(qBlue(pixel) - colour.blue()) < 8;
}

// Counts the pixels whose colour is dominated by red, and those that are not white.
int redPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 150 && qBlue(p) < 150;
        }
    return n;
}

int inkedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

bool samePixels(const QImage &a, const QImage &b)
{
    // Both sides are converted to RGB32 first, so a 24-bit thumbnail compares equal to a 32-bit
    // original with the same pixels.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QString pathOf(int n)
{
    // Zero-padded to five digits, for example /pictures/00007.png.
    return QStringLiteral("/pictures/%1.png").arg(n, 5, 10, QLatin1Char('0'));
}

void fillRows(ResultListModel &model, int count)
{
    std::vector<TResultNodeRec> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows[size_t(i)].Path = pathOf(i);
        rows[size_t(i)].Size = 1000;
        // Two rows per group: rows 0 and 1 are group 1, rows 2 and 3 are group 2.
        rows[size_t(i)].GroupId = i / 2 + 1;
    }
    model.list().appendBatch(std::move(rows));
}

// Reads the CREATE statement of the thumbnail table straight from the SQLite schema through its
// own connection, so the check sees the file's real layout; gives an empty string when the file or
// the table is missing.
QString sqlOf(const QString &storePath)
{
    sqlite3 *db = nullptr;
    QString sql;
    if (sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'thumbnail'", -1, &st, nullptr)
                == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return sql;
}

// Runs one statement on the store's file through a separate connection, binding blob as parameter
// 1 when one is given; true only if opening, preparing and stepping to completion all succeed.
bool execOn(const QString &storePath, const QByteArray &sql, const QByteArray &blob = {})
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    if (ok && !blob.isNull())
        sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void fitIntoBox_data();
    void fitIntoBox();
    void paintedGeometry();
    void rowHeights_data();
    void rowHeights();

    void placeholders();
    void shellImageExtract();

    void storeRoundTrip();
    void storeNameDrawnAgainWhileTaken();
    void damagedStore();
    void storeNeverTakesAnotherFile();

    void queueOrderAndDrop();

    void workerTakesNewestOnScreen();
    void removedAndSortedRows();
    void oneModelChangePerBatch();
    void resetPastMaxRecords();
    void viewModeKeepsThumbnails();
    void realSourceThroughStore();
    void stopBetweenPictures();
};

void TestThumbnails::fitIntoBox_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("scaled");
    // The box is 65 by 70, so a 65 square fits unscaled and is centred vertically at (70 - 65) / 2
    // = 2 in integer division.
    QTest::newRow("usual 65 x 65") << QSize(65, 65) << QSize(65, 65) << QPoint(0, 2) << false;
    // Centred both ways: (65 - 20) / 2 = 22 and (70 - 41) / 2 = 14.
    QTest::newRow("small, centred") << QSize(20, 41) << QSize(20, 41) << QPoint(22, 14) << false;
    QTest::newRow("exactly the box") << QSize(65, 70) << QSize(65, 70) << QPoint(0, 0) << false;
    // Halving gives 65 by 32.5, rounded to 33, and the offset is (70 - 33) / 2 = 18.
    QTest::newRow("only wider: 32.5 rounds up") << QSize(130, 65) << QSize(65, 33) << QPoint(0, 18) << true;
    // A scale of 70 / 140 gives 32.5 by 70, rounded to 33, and the offset is (65 - 33) / 2 = 16.
    QTest::newRow("only taller") << QSize(65, 140) << QSize(33, 70) << QPoint(16, 0) << true;
    // Width needs 65 / 200 and height 70 / 100; the smaller ratio wins and gives 65 by 32.5,
    // rounded to 33.
    QTest::newRow("both, width more") << QSize(200, 100) << QSize(65, 33) << QPoint(0, 18) << true;
    // Height needs 70 / 280 = 0.25, which gives 25 by 70 centred at 20.
    QTest::newRow("both, height more") << QSize(100, 280) << QSize(25, 70) << QPoint(20, 0) << true;
    // Both ratios are 0.5; on a tie the width ratio is used, and the result is exactly the box.
    QTest::newRow("both, tie scales by width") << QSize(130, 140) << QSize(65, 70) << QPoint(0, 0) << true;
    // A height below one pixel is kept at 1, which is centred at (70 - 1) / 2 = 34.
    QTest::newRow("a line never gets 0 high") << QSize(10000, 1) << QSize(65, 1) << QPoint(0, 34) << true;
    QTest::newRow("a column never gets 0 wide") << QSize(1, 10000) << QSize(1, 70) << QPoint(32, 0) << true;
}

void TestThumbnails::fitIntoBox()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, size);
    QFETCH(QPoint, offset);
    QFETCH(bool, scaled);
    const TThumbnailFit fit = FitIntoBox(picture, ThumbnailBox);
    QCOMPARE(fit.size, size);
    QCOMPARE(fit.offset, offset);
    QCOMPARE(fit.scaled, scaled);
}

void TestThumbnails::paintedGeometry()
{
    const QRect cell(10, 20, 300, 75);
    // A 65 square in the cell at (10, 20) lands at (35, 24); the frame depends only on the cell
    // and spans (34, 25) to (100, 91).
    QCOMPARE(ThumbnailTarget(cell, QSize(65, 65)), QRect(35, 24, 65, 65));
    QCOMPARE(ThumbnailFrame(cell), QRect(QPoint(34, 25), QPoint(100, 91)));

    QImage canvas = filled(QSize(320, 100), Qt::white);
    {
        QPainter painter(&canvas);
        // A 130 square is larger than the box, so it is drawn as 65 by 65.
        PaintThumbnail(painter, cell, filled(QSize(130, 130), Qt::blue)); // too big: drawn scaled
    }
    const QColor frame = ThumbnailFrameColor();
    QCOMPARE(frame, QColor(216, 222, 225));
    QVERIFY(near(canvas.pixel(34, 60), frame)); // left side
    QVERIFY(near(canvas.pixel(100, 60), frame)); // right side
    QVERIFY(near(canvas.pixel(60, 91), frame)); // bottom
    QVERIFY(near(canvas.pixel(101, 60), Qt::white));
    QVERIFY(near(canvas.pixel(60, 92), Qt::white));
    QVERIFY(near(canvas.pixel(60, 50), Qt::blue)); // the picture inside
    QVERIFY(near(canvas.pixel(36, 26), Qt::blue));
    QVERIFY(near(canvas.pixel(99, 88), Qt::blue));
    // The picture covers rows 24 to 88, so row 90 inside the frame stays white.
    QVERIFY(near(canvas.pixel(60, 90), Qt::white)); // below the picture, inside the frame

    // No picture: the frame alone.
    QImage empty = filled(QSize(320, 100), Qt::white);
    {
        QPainter painter(&empty);
        // A null image draws only the frame.
        PaintThumbnail(painter, cell, QImage());
    }
    QVERIFY(near(empty.pixel(34, 60), frame));
    QVERIFY(near(empty.pixel(60, 50), Qt::white));
}

void TestThumbnails::rowHeights_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("letterW");
    QTest::addColumn<int>("height");
    // In text mode a letter width of 15 gives 20, while 16 gives 16 + 2 = 18.
    QTest::newRow("text, small font: 20") << 0 << 15 << 20;
    QTest::newRow("text, 16 + 2 = 18 kept") << 0 << 16 << 18;
    // Icon mode has a floor of 22 and thumbnail mode a floor of 75; above the floor the height is
    // letter width plus 2, so 30 gives 32 and 80 gives 82.
    QTest::newRow("icon, at least 22") << 1 << 13 << 22;
    QTest::newRow("icon, large font") << 1 << 30 << 32;
    QTest::newRow("thumbnail, at least 75") << 2 << 13 << 75;
    QTest::newRow("thumbnail, huge font") << 2 << 80 << 82;
}

void TestThumbnails::rowHeights()
{
    QFETCH(int, mode);
    QFETCH(int, letterW);
    QFETCH(int, height);
    QCOMPARE(RowHeightForViewMode(quint8(mode), letterW), height);
}

void TestThumbnails::placeholders()
{
    // The file-not-found placeholder is a 24-bit 65 square with a white corner and red marks; the
    // other placeholder has dark ink but no red.
    const QImage missing = PlaceholderThumbnail(TPlaceholder::FileNotFound);
    QCOMPARE(missing.size(), QSize(65, 65));
    QCOMPARE(missing.depth(), 24);
    QCOMPARE(missing.pixel(0, 0), qRgb(255, 255, 255));
    QVERIFY(redPixels(missing) > 20);

    const QImage none = PlaceholderThumbnail(TPlaceholder::NoThumbnail);
    QCOMPARE(none.size(), QSize(65, 65));
    QCOMPARE(redPixels(none), 0);
    QVERIFY(inkedPixels(none) > 20);
    // The text starts where it is placed and fits: nothing above the first
    // line, nothing cut at the right edge.
    for (const QImage &image : { none, missing }) {
        QCOMPARE(inkedPixels(image.copy(0, 0, 65, 15)), 0);
        QCOMPARE(inkedPixels(image.copy(63, 0, 2, 65)), 0);
    }
}

void TestThumbnails::shellImageExtract()
{
    TempTree tree;
    FakePlatformServices services;
    // Pictures put into services.thumbnails come from the platform; every other case here is
    // decoded from the file.
    TShellImageExtract source(services);

    // A missing file, or one inside a missing folder, yields the FileNotFound placeholder.
    QVERIFY(samePixels(source.MakeThumbnail(tree.path(QStringLiteral("gone.png"))),
        PlaceholderThumbnail(TPlaceholder::FileNotFound)));
    QVERIFY(samePixels(source.MakeThumbnail(tree.path(QStringLiteral("no folder/gone.png"))),
        PlaceholderThumbnail(TPlaceholder::FileNotFound)));
    const QImage noThumbnail = PlaceholderThumbnail(TPlaceholder::NoThumbnail);
    // Files that exist but decode to no picture, such as text or a truncated JPEG header, yield
    // NoThumbnail.
    QVERIFY(samePixels(source.MakeThumbnail(tree.file(QStringLiteral("notes.txt"), "text")), noThumbnail));
    QVERIFY(samePixels(
        source.MakeThumbnail(tree.file(QStringLiteral("broken.jpg"), "\xff\xd8\xff")), noThumbnail));
    const QString pipe = tree.path(QStringLiteral("pipe.png"));
    // Opening a FIFO for reading blocks until a writer appears, so this case would hang if the
    // extractor opened it.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(samePixels(source.MakeThumbnail(pipe), noThumbnail)); // returns: the FIFO is never opened

    // A picture decoded at thumbnail size, 24-bit.
    const QString wide = tree.path(QStringLiteral("wide.png"));
    QVERIFY(filled(QSize(400, 200), Qt::red).save(wide));
    const QImage thumb = source.MakeThumbnail(wide);
    // 400 by 200 fits to 65 by 32.5, rounded to 33.
    QCOMPARE(thumb.size(), QSize(65, 33));
    QCOMPARE(thumb.depth(), 24);
    QVERIFY(near(thumb.pixel(30, 15), Qt::red));

    // Transparency shows white; a picture the platform gives too large is fitted.
    const QString clear = tree.path(QStringLiteral("clear.png"));
    QVERIFY(filled(QSize(30, 30), Qt::transparent, QImage::Format_ARGB32).save(clear));
    // A fully transparent picture is laid over white, so its pixels read back as plain white.
    QCOMPARE(source.MakeThumbnail(clear).pixel(10, 10), qRgb(255, 255, 255));
    const QString big = tree.file(QStringLiteral("big.raw"), "x");
    services.thumbnails.insert(big, filled(QSize(300, 600), Qt::blue));
    // The platform's 300 by 600 picture is brought to a height of 65, and its width is scaled with
    // it: 32.5, rounded to 33.
    QCOMPARE(source.MakeThumbnail(big).size(), QSize(33, 65));
}

void TestThumbnails::storeRoundTrip()
{
    QTemporaryDir folder;
    // The drawn name is a number below 1000000 with the .bxc suffix, inside the given folder.
    const QString path = TThumbnailStore::DrawCachePath(folder.path());
    QVERIFY(path.endsWith(QStringLiteral(".bxc")));
    QVERIFY(QFileInfo(path).completeBaseName().toInt() < 1000000);
    {
        TThumbnailStore store(path);
        // A new store has no open file until the first Reset, so Append returns -1.
        QVERIFY(!store.isOpen());
        QCOMPARE(store.Append(filled(QSize(65, 65), Qt::red)), qint64(-1)); // closed until the first reset
        QVERIFY(store.Reset());
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(sqlOf(path).simplified(),
            QStringLiteral(
                "CREATE TABLE thumbnail (imageid INTEGER PRIMARY KEY AUTOINCREMENT, bitmap BLOB)"));

        QImage picture = filled(QSize(65, 33), Qt::yellow);
        picture.setPixel(3, 4, qRgb(10, 20, 30));
        // Keys come from the table's AUTOINCREMENT column, so the first two appends get 1 and 2.
        QCOMPARE(store.Append(picture), qint64(1));
        QCOMPARE(store.Append(filled(QSize(65, 65), Qt::cyan)), qint64(2));
        QCOMPARE(store.Count(), 2);
        QVERIFY(samePixels(store.Load(1), picture));
        // Keys past the end and negative keys load as a null image.
        QVERIFY(store.Load(3).isNull());
        QVERIFY(store.Load(-1).isNull());

        // A fresh connection reads what the store wrote: a 24-bit BMP in "bitmap".
        store.Close();
        // After Close and Reset the table is empty, and keys start again at 1.
        QVERIFY(store.Reset());
        QCOMPARE(store.Count(), 0);
        QVERIFY(store.Load(1).isNull());
        QCOMPARE(store.Append(picture), qint64(1)); // the keys start again
        QTemporaryDir other;
        const QString copy = other.path() + QStringLiteral("/copy.bxc");
        // The copy is read through a separate read-only connection, so the check sees what reached
        // the disk.
        QVERIFY(QFile::copy(path, copy));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        QCOMPARE(
            sqlite3_prepare_v2(db, "SELECT imageid, bitmap FROM thumbnail", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int64(st, 0), 1);
        const QByteArray blob(
            static_cast<const char *>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
        sqlite3_finalize(st);
        sqlite3_close(db);
        QVERIFY(blob.startsWith("BM"));
        // In a BMP file the bits-per-pixel field sits at offset 28: 14 bytes of file header plus
        // 14 into the info header.
        QCOMPARE(quint8(blob.at(28)), quint8(24)); // bits per pixel
        QVERIFY(samePixels(QImage::fromData(blob, "BMP"), picture));
    }
    // Destroying the store removes its file.
    QVERIFY(!QFileInfo::exists(path)); // deleted with its owner
}

void TestThumbnails::storeNameDrawnAgainWhileTaken()
{
    QTemporaryDir folder;
    // 5.bxc is an existing file and 6.bxc a dangling symbolic link; both count as taken, so the
    // draws 5 and 6 are rejected.
    QFile taken(folder.path() + QStringLiteral("/5.bxc"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    QVERIFY(
        QFile::link(folder.path() + QStringLiteral("/nowhere"), folder.path() + QStringLiteral("/6.bxc")));
    // The third draw, 1000007, gives 7.bxc, so a draw is reduced modulo 1000000.
    QList<quint32> draws { 5, 6, 1000007 };
    const QString path
        = TThumbnailStore::DrawCachePath(folder.path(), [&draws] { return draws.takeFirst(); });
    QCOMPARE(path, folder.path() + QStringLiteral("/7.bxc"));
}

void TestThumbnails::damagedStore()
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/1.bxc");
    TThumbnailStore store(path);
    QVERIFY(store.Reset());
    QCOMPARE(store.Append(filled(QSize(65, 65), Qt::red)), qint64(1));

    // Records that are no thumbnail of ours: not a bitmap, a header claiming a
    // huge picture, too large, no blob at all.
    QByteArray huge;
    {
        QBuffer buffer(&huge);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(filled(QSize(4, 4), Qt::red, QImage::Format_RGB888).save(&buffer, "BMP"));
    }
    // Width and height, at offsets 18 and 22 of the file, are overwritten with 60000, so the
    // header claims 3.6 billion pixels while the data holds 16.
    qint32 width = 60000;
    std::memcpy(huge.data() + 18, &width, 4);
    std::memcpy(huge.data() + 22, &width, 4);
    // These inserts bypass the store and add rows 2 to 5, each of which must load as a null image.
    QVERIFY(execOn(path, "INSERT INTO thumbnail (bitmap) VALUES (?1)", QByteArray("not a bitmap")));
    QVERIFY(execOn(path, "INSERT INTO thumbnail (bitmap) VALUES (?1)", huge));
    // One byte more than MaxBitmapBytes.
    QVERIFY(execOn(path, "INSERT INTO thumbnail (bitmap) VALUES (?1)",
        QByteArray(TThumbnailStore::MaxBitmapBytes + 1, 'B')));
    // An integer value where a blob is expected.
    QVERIFY(execOn(path, "INSERT INTO thumbnail (bitmap) VALUES (42)"));
    for (qint64 id = 2; id <= 5; ++id)
        QVERIFY2(store.Load(id).isNull(), qPrintable(QString::number(id)));

    // The file itself damaged under the open store: reads and writes fail quietly.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Every byte of the open database is overwritten; the calls below have no checks, because
        // passing only means they return without crashing.
        const QByteArray garbage(int(file.size()), '\x5a');
        file.write(garbage);
    }
    store.Load(1);
    for (int i = 0; i < 5; ++i)
        store.Append(filled(QSize(65, 65), Qt::green));
    for (qint64 id = 1; id < 10; ++id)
        store.Load(id);

    // A reset starts over with a sound file; a store whose file cannot be made stays closed.
    QVERIFY(store.Reset());
    QCOMPARE(store.Append(filled(QSize(65, 65), Qt::red)), qint64(1));
    // The folder does not exist, so Reset fails and the store keeps behaving as closed.
    TThumbnailStore blocked(folder.path() + QStringLiteral("/no such folder/1.bxc"));
    QVERIFY(!blocked.Reset());
    QVERIFY(!blocked.isOpen());
    QCOMPARE(blocked.Append(filled(QSize(65, 65), Qt::red)), qint64(-1));
    QVERIFY(blocked.Load(1).isNull());
}

void TestThumbnails::storeNeverTakesAnotherFile()
{
    // The name was drawn free, but something else is there by the first reset.
    QTemporaryDir folder;
    // 12.bxc is the name given to the store, but another file is already there.
    const QString taken = folder.path() + QStringLiteral("/12.bxc");
    QFile other(taken);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    other.close();
    {
        TThumbnailStore store(taken);
        QVERIFY(store.Reset());
        // Reset chooses another .bxc name instead of writing into the foreign file.
        QVERIFY(store.path() != taken);
        QVERIFY(store.path().endsWith(QStringLiteral(".bxc")));
        QCOMPARE(store.Append(filled(QSize(65, 65), Qt::red)), qint64(1));
        // The second Reset replaces the store's own file, not 12.bxc.
        QVERIFY(store.Reset()); // its own file is replaced
        QCOMPARE(store.Count(), 0);
    }
    // After the store is destroyed only the foreign file remains, and its content is unchanged.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({ QStringLiteral("12.bxc") }));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("someone else's"));
}

void TestThumbnails::queueOrderAndDrop()
{
    TThumbnailQueue queue;
    for (const char *p : { "a", "b", "c", "d" })
        QCOMPARE(queue.Push(QString::fromLatin1(p), 0), TRequestOutcome::Queued);
    QCOMPARE(queue.Push(QStringLiteral("b"), 7), TRequestOutcome::Queued); // moved to the front, not added
    QCOMPARE(queue.Pending(), QStringList({ "b", "d", "c", "a" }));

    // Only rows on screen are made; the others are dropped on the way.
    queue.SetVisible({ QStringLiteral("c"), QStringLiteral("a") });
    auto next = queue.WaitForNext();
    QVERIFY(next);
    QCOMPARE(next->Path, QStringLiteral("c"));
    QCOMPARE(queue.Pending(), QStringList({ "a" }));
    // Being made: not queued again; once made, answered from memory.
    QCOMPARE(queue.Push(QStringLiteral("c"), 2), TRequestOutcome::InProgress);
    // After Finish with image id 11, pushes of c are answered as Known.
    QCOMPARE(queue.Finish(*next, 11), TThumbnailQueue::TDelivery::DeliveredFirst);
    QCOMPARE(queue.Push(QStringLiteral("c"), 3), TRequestOutcome::Known);
    // One result comes from Finish; the other comes from the Known push of c at row 3, which
    // carries the stored id 11.
    const auto results = queue.TakeResults();
    QCOMPARE(results.size(), size_t(2));
    QCOMPARE(results[1].ImageId, qint64(11));
    QCOMPARE(results[1].Row, 3);

    // A request cleared while it is made is not delivered.
    next = queue.WaitForNext();
    QCOMPARE(next->Path, QStringLiteral("a"));
    // Clear(false) empties the queue but keeps the known ids, so c is still Known; Clear(true)
    // forgets them, so c is queued again.
    queue.Clear(false);
    QCOMPARE(queue.Finish(*next, 12), TThumbnailQueue::TDelivery::Dropped);
    QCOMPARE(queue.Push(QStringLiteral("c"), 3), TRequestOutcome::Known); // kept: the store was not reset
    queue.Clear(true);
    QCOMPARE(queue.Push(QStringLiteral("c"), 3), TRequestOutcome::Queued);

    queue.Push(QStringLiteral("x"), 0);
    // Remove takes the named paths out of the pending list.
    queue.Remove({ QStringLiteral("c") });
    QCOMPARE(queue.Pending(), QStringList({ "x" }));

    // Past MaxQueued the oldest request goes.
    for (int i = 0; i < TThumbnailQueue::MaxQueued; ++i)
        queue.Push(QString::number(i), i);
    // MaxQueued pushes on top of x push out x, the oldest, and the newest push ends up at the
    // front.
    QCOMPARE(queue.Count(), TThumbnailQueue::MaxQueued);
    QCOMPARE(queue.Pending().first(), QString::number(TThumbnailQueue::MaxQueued - 1));
    QVERIFY(!queue.Pending().contains(QStringLiteral("x")));
    queue.Stop();
    QVERIFY(!queue.WaitForNext()); // stopping wins over waiting work
}

// --- the whole machinery with the worker ---

void TestThumbnails::workerTakesNewestOnScreen()
{
    QTemporaryDir data;
    ResultListModel model;
    fillRows(model, 50);
    FakePlatformServices services;
    FakeThumbnailSource source;
    TPreviews previews(model, services, source, data.path());
    // The guard runs at scope exit, also when a failed check returns early.
    const auto openAtEnd = qScopeGuard([&source] { source.setOpen(true); }); // the worker never stays held

    // Before the first ResetPreviewCache there is no store, so the request is not queued.
    previews.RequestThumbnail(0);
    QCOMPARE(previews.Queue().Count(), 0); // no store before the first reset
    previews.ResetPreviewCache(true, true);
    QVERIFY(previews.IsCacheOpen());
    QVERIFY(QFileInfo(previews.CachePath()).isFile());
    QVERIFY(previews.CachePath().startsWith(data.path() + QLatin1Char('/')));
    // ThumbId -1 marks a row without a thumbnail.
    QCOMPARE(model.list().row(7).ThumbId, qint64(-1));

    previews.SetVisibleRows(0, 9);
    // With the source closed the worker stays inside row 0's picture, so the requests that follow
    // pile up in a known order.
    source.setOpen(false);
    previews.RequestThumbnail(0);
    QVERIFY(source.waitInside(pathOf(0)));
    for (int row = 1; row <= 9; ++row)
        previews.RequestThumbnail(row);
    previews.RequestThumbnail(3); // painted again: first again
    previews.RequestThumbnail(0); // being made: not queued again
    // Newest first: row 3 was pushed again last and left its old place, then come 9 down to 4,
    // then 2 and 1; row 0 is missing because it is being made.
    QCOMPARE(previews.Queue().Pending(),
        QStringList({ pathOf(3), pathOf(9), pathOf(8), pathOf(7), pathOf(6), pathOf(5), pathOf(4), pathOf(2),
            pathOf(1) }));

    // Scrolled: rows 0 to 4 left the screen.
    previews.SetVisibleRows(5, 14);
    source.setOpen(true);
    QTRY_VERIFY(model.list().row(5).ThumbId > 0);
    QTRY_COMPARE(previews.Queue().Count(), 0);
    // Rows 1 to 4 left the screen and were dropped, so the source was asked for row 0, then rows 9
    // down to 5.
    QCOMPARE(
        source.asked(), QStringList({ pathOf(0), pathOf(9), pathOf(8), pathOf(7), pathOf(6), pathOf(5) }));
    QTRY_VERIFY(model.list().row(0).ThumbId > 0); // made before it left: kept
    for (int row = 1; row <= 4; ++row)
        QCOMPARE(model.list().row(row).ThumbId, qint64(-1));
    // The picture loaded back from the store matches what the fake source makes, a dark green 65
    // square.
    QVERIFY(samePixels(previews.Thumbnail(9), filled(QSize(65, 65), Qt::darkGreen)));
    QVERIFY(previews.Thumbnail(1).isNull());

    // A row with a thumbnail asks for nothing.
    previews.RequestThumbnail(9);
    QCOMPARE(previews.Queue().Count(), 0);
}

void TestThumbnails::removedAndSortedRows()
{
    QTemporaryDir data;
    ResultListModel model;
    fillRows(model, 10);
    FakePlatformServices services;
    FakeThumbnailSource source;
    TPreviews previews(model, services, source, data.path());
    const auto openAtEnd = qScopeGuard([&source] { source.setOpen(true); }); // the worker never stays held
    previews.ResetPreviewCache(true, true);
    previews.SetVisibleRows(0, 9);

    source.setOpen(false);
    previews.RequestThumbnail(1);
    QVERIFY(source.waitInside(pathOf(1)));
    for (int row = 2; row <= 5; ++row)
        previews.RequestThumbnail(row);
    model.list().RemoveRow(3); // pathOf(3) goes, and its request with it
    QCOMPARE(previews.Queue().Pending(), QStringList({ pathOf(5), pathOf(4), pathOf(2) }));
    model.list().RemoveRowsIf([](const TResultNodeRec &r) { return r.Path == pathOf(4); }); // a reset
    // RemoveRowsIf resets the model, and the reset empties the whole queue, not only the request
    // of the removed path.
    QCOMPARE(previews.Queue().Count(), 0);

    // Sorted while its thumbnail is made: the result finds the row by its path.
    const int before = model.list().count();
    model.list().Sort(ctGroupId, true); // the rows move
    // Finds where pathOf(1) moved, because the result must follow the path and not the old row
    // number.
    const int rowOf1 = [&] {
        for (int i = 0; i < before; ++i)
            if (model.list().row(i).Path == pathOf(1))
                return i;
        return -1;
    }();
    QVERIFY(rowOf1 != 1);
    source.setOpen(true);
    // Only the moved row gets an id; every other row, including the old row 1, keeps -1.
    QTRY_VERIFY(model.list().row(rowOf1).ThumbId > 0);
    for (int i = 0; i < model.list().count(); ++i)
        if (i != rowOf1)
            QCOMPARE(model.list().row(i).ThumbId, qint64(-1));
}

void TestThumbnails::oneModelChangePerBatch()
{
    QTemporaryDir data;
    ResultListModel model;
    fillRows(model, 20);
    FakePlatformServices services;
    FakeThumbnailSource source;
    TPreviews previews(model, services, source, data.path());
    const auto openAtEnd = qScopeGuard([&source] { source.setOpen(true); }); // the worker never stays held
    previews.ResetPreviewCache(true, true);
    previews.SetVisibleRows(0, 19);
    for (int row = 0; row < 12; ++row)
        previews.RequestThumbnail(row);
    // Twelve results delivered while the user interface was busy ...
    QElapsedTimer timer;
    timer.start();
    // The wait runs no event loop, so the results pile up in the queue instead of being applied
    // one by one.
    while (previews.Queue().ResultCount() < 12 && timer.elapsed() < 20000)
        QThread::msleep(2);
    QCOMPARE(previews.Queue().ResultCount(), 12);
    // ... are set in one change of the model.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    for (int row = 0; row < 12; ++row)
        QVERIFY(model.list().row(row).ThumbId > 0);
}

void TestThumbnails::resetPastMaxRecords()
{
    QTemporaryDir data;
    ResultListModel model;
    // Five rows more than the store may hold.
    fillRows(model, TThumbnailStore::MaxRecords + 5);
    FakePlatformServices services;
    FakeThumbnailSource source;
    TPreviews previews(model, services, source, data.path());
    const auto openAtEnd = qScopeGuard([&source] { source.setOpen(true); }); // the worker never stays held
    previews.ResetPreviewCache(true, true);
    const QString store = previews.CachePath();
    previews.SetVisibleRows(0, model.list().count() - 1);

    for (int row = 0; row < TThumbnailStore::MaxRecords; ++row)
        previews.RequestThumbnail(row);
    const auto allMade = [&model] {
        for (int row = 0; row < TThumbnailStore::MaxRecords; ++row)
            if (model.list().row(row).ThumbId <= 0)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allMade(), 60000);
    // MaxRecords thumbnails fill the store exactly.
    QCOMPARE(previews.CachedCount(), TThumbnailStore::MaxRecords); // at the limit, not past it
    QVERIFY(!previews.Thumbnail(TThumbnailStore::MaxRecords - 1).isNull());

    previews.RequestThumbnail(TThumbnailStore::MaxRecords); // the 1001st
    // The request past the limit resets the store: every ThumbId returns to -1, the same file path
    // is reused, and at most the new thumbnail is held.
    QTRY_COMPARE(model.list().row(0).ThumbId, qint64(-1));
    for (int row = 0; row < model.list().count(); ++row)
        QCOMPARE(model.list().row(row).ThumbId, qint64(-1));
    QCOMPARE(previews.CachePath(), store);
    QVERIFY(previews.CachedCount() <= 1);
    QVERIFY(previews.Thumbnail(5).isNull());
    // The rows on screen ask again when painted, and are made anew.
    previews.RequestThumbnail(5);
    QTRY_VERIFY(model.list().row(5).ThumbId > 0);
}

void TestThumbnails::viewModeKeepsThumbnails()
{
    QTemporaryDir data;
    ResultListModel model;
    fillRows(model, 10);
    FakePlatformServices services;
    FakeThumbnailSource source;
    TPreviews previews(model, services, source, data.path());
    const auto openAtEnd = qScopeGuard([&source] { source.setOpen(true); }); // the worker never stays held
    previews.ResetPreviewCache(true, true);
    previews.SetVisibleRows(0, 9);
    previews.RequestThumbnail(2);
    QTRY_VERIFY(model.list().row(2).ThumbId > 0);
    const qint64 id = model.list().row(2).ThumbId;

    source.setOpen(false);
    previews.RequestThumbnail(3);
    QVERIFY(source.waitInside(pathOf(3)));
    previews.RequestThumbnail(4);
    // The worker is held inside row 3 and row 4 is queued; switching to text-only view empties the
    // queue.
    previews.SetViewMode(vmTextOnly);
    QCOMPARE(previews.Queue().Count(), 0);
    previews.RequestThumbnail(5);
    QCOMPARE(previews.Queue().Count(), 0); // no requests outside Thumbnail view
    source.setOpen(true);
    previews.SetViewMode(vmThumbnail);
    // Stored thumbnails show at once after switching back, without being made anew.
    QVERIFY(!previews.Thumbnail(2).isNull()); // at once

    // The worker makes one picture at a time, in order: once a later request
    // is done, the picture made while the mode changed is past.
    previews.RequestThumbnail(6);
    QTRY_VERIFY(model.list().row(6).ThumbId > 0);
    QCOMPARE(model.list().row(3).ThumbId, qint64(-1)); // made while the mode changed: not stored
    QCOMPARE(model.list().row(2).ThumbId, id);
}

void TestThumbnails::realSourceThroughStore()
{
    QTemporaryDir data;
    TempTree tree;
    const QString photo = tree.path(QStringLiteral("photo.png"));
    QVERIFY(filled(QSize(300, 150), Qt::magenta).save(photo));
    ResultListModel model;
    std::vector<TResultNodeRec> rows(3);
    rows[0].Path = photo;
    rows[1].Path = tree.path(QStringLiteral("deleted meanwhile.png"));
    // Three kinds of row: a real picture, a path that was never created, and a text file.
    rows[2].Path = tree.file(QStringLiteral("readme.txt"), "words");
    for (auto &r : rows)
        r.GroupId = 1;
    model.list().appendBatch(std::move(rows));

    FakePlatformServices services;
    TShellImageExtract source(services);
    {
        TPreviews previews(model, services, source, data.path());
        previews.ResetPreviewCache(true, true);
        previews.SetVisibleRows(0, 2);
        for (int row = 0; row < 3; ++row)
            previews.RequestThumbnail(row);
        // Placeholders are stored too, so every row gets a ThumbId, even without a picture.
        QTRY_VERIFY(model.list().row(0).ThumbId > 0 && model.list().row(1).ThumbId > 0
            && model.list().row(2).ThumbId > 0);
        const QImage thumb = previews.Thumbnail(0);
        // 300 by 150 fits to 65 by 32.5, rounded to 33.
        QCOMPARE(thumb.size(), QSize(65, 33));
        QVERIFY(near(thumb.pixel(30, 15), Qt::magenta));
        QVERIFY(samePixels(previews.Thumbnail(1), PlaceholderThumbnail(TPlaceholder::FileNotFound)));
        QVERIFY(samePixels(previews.Thumbnail(2), PlaceholderThumbnail(TPlaceholder::NoThumbnail)));
    }
    // Destroying TPreviews removes its store file from the data folder.
    QCOMPARE(QDir(data.path()).entryList({ QStringLiteral("*.bxc") }, QDir::Files), QStringList());
}

void TestThumbnails::stopBetweenPictures()
{
    QTemporaryDir data;
    ResultListModel model;
    fillRows(model, 40);
    FakePlatformServices services;
    FakeThumbnailSource source;
    TPreviews previews(model, services, source, data.path());
    const auto openAtEnd = qScopeGuard([&source] { source.setOpen(true); }); // the worker never stays held
    previews.ResetPreviewCache(true, true);
    previews.SetVisibleRows(0, 39);
    source.setOpen(false);
    for (int row = 0; row < 40; ++row)
        previews.RequestThumbnail(row);
    // The worker is inside its first picture, while the other requests are still being queued.
    QVERIFY(source.waitAsked(1));
    // A push that met the worker holding the queue waits for the retry timer.
    QTRY_COMPARE(previews.Queue().Count(), 39);
    // Stop returns once the picture being made is done; the rest stays queued.
    std::thread opener([&source] {
        // The source opens only after a delay, so StopThumbnailer is called while the worker is
        // still held and must wait for it.
        QThread::msleep(30);
        source.setOpen(true);
    });
    previews.StopThumbnailer();
    opener.join();
    QCOMPARE(source.asked().size(), 1);
    QCOMPARE(previews.Queue().Count(), 39);
    // The next request starts the worker again.
    const QString first = source.asked().at(0);
    // Picks a row whose request is still queued: row 1 if the worker's first picture was row 0,
    // otherwise row 0.
    const int firstRow = first == pathOf(0) ? 1 : 0;
    previews.RequestThumbnail(firstRow);
    QTRY_COMPARE(source.asked().size(), 40);
    // Pushing a queued path again moves it to the front, so that row is the next one asked.
    QCOMPARE(source.asked().at(1), pathOf(firstRow));
}

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
