/*
 * Checks the search modes other than exact content through the command line: similar names, MP3
 * tags and similar pictures. Each test builds files in a TempTree and runs search with a --mode
 * and JSON output. It then compares the sorted names of all grouped files, so neither group order
 * nor order within a group matters. mp3WithId3v1, gradient and runLengthTga build the inputs in
 * memory.
 */
#include "CliRunner.h"
#include "TempTree.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace {

// The "groups" array of a JSON run. It is empty when the output is not a JSON object.
QJsonArray groupsOf(const CliRun &run)
{
    return QJsonDocument::fromJson(run.out).object()["groups"].toArray();
}

// The last path component of every file in every group, sorted so that any grouping order compares
// equal.
QStringList namesOf(const QJsonArray &groups)
{
    QStringList names;
    for (const auto &g : groups)
        for (const auto &f : g.toObject()["files"].toArray())
            names << f.toObject()["path"].toString().section('/', -1);
    names.sort();
    return names;
}

// A few MPEG audio frames and an ID3v1 tag.
QByteArray mp3WithId3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    // 20 copies of one 417-byte frame whose first three bytes hold the frame header, so the audio
    // comes before the tag.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    QByteArray data = frame.repeated(20);
    QByteArray tag("TAG");
    // After "TAG", each of title, artist and album is cut or zero-padded to exactly 30 bytes.
    for (const QByteArray &field : { title, artist, album })
        tag += field.leftJustified(30, '\0', true);
    // The tag is 3 + 3 × 30 = 93 bytes so far, and 35 zero bytes bring it to the 128 bytes it
    // takes at the end of the file.
    return data + tag + QByteArray(128 - tag.size(), '\0');
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// Targa, 24 bits, run-length encoded (type 10) with raw packets only: a
// type Qt's own reader refuses with a warning.
QByteArray runLengthTga(const QImage &image)
{
    // 12 header bytes with image type 10 at offset 2. Then come width and height as little-endian
    // 16-bit values, 24 bits per pixel, and a descriptor of 0.
    QByteArray a("\0\0\x0a\0\0\0\0\0\0\0\0\0", 12);
    for (const int v : { image.width(), image.height() })
        a.append(char(v & 0xFF)).append(char(v >> 8));
    a.append(char(24)).append(char(0));
    // Rows are written from the bottom up, matching descriptor 0.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); x += 128) {
            const int n = std::min(128, image.width() - x);
            // A count byte of n − 1 with the top bit clear starts a raw packet of n pixels, at
            // most 128. For a width of 32, each row is 1 + 32 × 3 = 97 bytes.
            a.append(char(n - 1));
            for (int i = x; i < x + n; ++i) {
                const QRgb p = image.pixel(i, y);
                // Each pixel is written as blue, green, red.
                a.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
            }
        }
    }
    return a;
}

} // namespace

class TestCliModes : public QObject
{
    Q_OBJECT
private slots:
    void similarNames();
    void mp3Tags();
    void pictures();
};

void TestCliModes::similarNames()
{
    TempTree t;
    t.file("a/summer holiday 2020.txt", "1");
    t.file("b/summer holiday 2021.txt", "22");
    t.file("c/tax return.txt", "333");
    const CliRun run
        = runCli({ "search", "--mode", "name", "--name-sim", "80", "--format", "json", t.root() });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out).object()["mode"].toString(), QString("similar-names"));
    QCOMPARE(namesOf(groupsOf(run)), QStringList({ "summer holiday 2020.txt", "summer holiday 2021.txt" }));
    // Without --name-sim the names would have to be equal, and no two are.
    const CliRun exact = runCli({ "search", "--mode", "name", "--format", "json", t.root() });
    QCOMPARE(groupsOf(exact).size(), 0);
}

void TestCliModes::mp3Tags()
{
    TempTree t;
    t.file("one/song.mp3", mp3WithId3v1("Night Train", "The Band", "Live"));
    // The same tags under another name and an upper-case extension. A third MP3 has other tags,
    // and notes.txt is no MP3.
    t.file("two/other name.MP3", mp3WithId3v1("Night Train", "The Band", "Live"));
    t.file("two/different.mp3", mp3WithId3v1("Morning", "Someone", "Else"));
    t.file("two/notes.txt", "not an mp3");
    const CliRun run = runCli({ "search", "--mode", "mp3", "--format", "json", t.root() });
    QCOMPARE(run.exitCode, 0);
    const QJsonArray groups = groupsOf(run);
    // Only the two Night Train files group, whatever their names.
    QCOMPARE(namesOf(groups), QStringList({ "other name.MP3", "song.mp3" }));
    const QJsonObject file = groups[0].toObject()["files"].toArray()[0].toObject();
    QCOMPARE(file["artist"].toString(), QString("The Band"));
    QCOMPARE(file["title"].toString(), QString("Night Train"));
    QCOMPARE(file["album"].toString(), QString("Live"));
    // Besides the tags, each file reports bitrate and length read from the audio.
    QVERIFY(file.contains("bitrate") && file.contains("length"));

    const CliRun text = runCli({ "search", "--mode", "mp3", t.root() });
    // The text output shows the tags in brackets, joined by " - ".
    QVERIFY2(text.out.contains("[The Band - Night Train - Live"), text.out.constData());
}

void TestCliModes::pictures()
{
    TempTree t;
    // a.png is 64×48, b.jpg is the same gradient at 128×96, and c.bmp is the 64×48 picture flipped
    // both ways.
    QVERIFY(gradient(64, 48).save(t.path("a.png")));
    QVERIFY(gradient(128, 96).save(t.path("b.jpg"), "JPEG", 95));
    QImage other = gradient(64, 48).mirrored(true, true);
    QVERIFY(other.save(t.path("c.bmp")));
    t.file("broken.png", "not a picture at all");
    // broken.png holds no picture, and d.tga is the gradient at 32×24 in the run-length format.
    t.file("d.tga", runLengthTga(gradient(32, 24)));
    const CliRun run = runCli(
        { "search", "--mode", "picture", "--pic-sim", "90", "--report-text", "--format", "json", t.root() });
    QCOMPARE(run.exitCode, 0);
    const QJsonArray groups = groupsOf(run);
    // At --pic-sim 90 the three sizes of the gradient group together. The flipped picture does not
    // join them, and broken.png fails to decode.
    QCOMPARE(namesOf(groups), QStringList({ "a.png", "b.jpg", "d.tga" }));
    for (const auto &f : groups[0].toObject()["files"].toArray()) {
        const QJsonObject o = f.toObject();
        QVERIFY(o["width"].toInt() == 32 || o["width"].toInt() == 64 || o["width"].toInt() == 128);
        // Every width is 4/3 of its height, for example 48 × 4 = 64 × 3.
        QCOMPARE(o["height"].toInt() * 4, o["width"].toInt() * 3);
    }
    // The decoders' complaints stay off stderr; the report counts the broken file.
    QVERIFY2(!run.err.contains("TgaHandler") && !run.err.contains("imageio"), run.err.constData());
    const QString report = QJsonDocument::fromJson(run.out).object()["report"].toString();
    // The report text ends its lines with "\r\n".
    QVERIFY2(report.contains("Pictures that could not be decoded : 1\r\n"), qPrintable(report));
    const CliRun sameDimension = runCli({ "search", "--mode", "picture", "--pic-sim", "90",
        "--same-dimension", "--format", "json", t.root() });
    // --same-dimension: the three similar pictures have three different sizes, so no group is
    // left.
    QCOMPARE(groupsOf(sameDimension).size(), 0);
}

QTEST_GUILESS_MAIN(TestCliModes)
#include "tst_cli_modes.moc"
