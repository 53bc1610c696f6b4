#include "TempTree.h"

#include "engine/FolderEntries.h"
#include "engine/PictureDecoders.h"
#include "engine/PicturePhases.h"
#include "engine/PictureSignature.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <cmath>
#include <thread>

#include <unistd.h>

using namespace brx;

namespace {

// A small picture with areas of different brightness and colour, so a decoder
// that swaps channels, flips rows or shifts planes gives another signature.
QImage testPicture(int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb c;
            if (x == y)
                c = qRgb(255, 255, 255);
            else if (y < h / 2)
                c = x < w / 2 ? qRgb(200, 30, 30) : qRgb(20, 40, 220);
            else
                c = x < w / 2 ? qRgb(30, 180, 60) : qRgb(10, 10, 10);
            img.setPixel(x, y, c);
        }
    }
    return img;
}

void putLE16(QByteArray &a, int v)
{
    a.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
void putBE16(QByteArray &a, int v)
{
    a.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}
void putBE32(QByteArray &a, quint32 v)
{
    putBE16(a, int(v >> 16));
    putBE16(a, int(v & 0xFFFF));
}

// Truevision TGA, uncompressed 24 bits, rows from the bottom.
QByteArray encodeTga(const QImage &img)
{
    QByteArray a;
    a.append(char(0)).append(char(0)).append(char(2));
    a.append(5, char(0));
    putLE16(a, 0);
    putLE16(a, 0);
    putLE16(a, img.width());
    putLE16(a, img.height());
    a.append(char(24)).append(char(0));
    for (int y = img.height() - 1; y >= 0; --y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            a.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
        }
    return a;
}

// Targa, 24 bits, run-length encoded (type 10), as ImageMagick writes it
// when asked for compression: a run of equal pixels is one packet.
QByteArray encodeTgaRle(const QImage &img)
{
    QByteArray a;
    a.append(char(0)).append(char(0)).append(char(10));
    a.append(5, char(0));
    putLE16(a, 0);
    putLE16(a, 0);
    putLE16(a, img.width());
    putLE16(a, img.height());
    a.append(char(24)).append(char(0));
    for (int y = img.height() - 1; y >= 0; --y) {
        for (int x = 0; x < img.width();) {
            const QRgb p = img.pixel(x, y);
            int run = 1;
            while (x + run < img.width() && run < 128 && img.pixel(x + run, y) == p)
                ++run;
            a.append(char(run > 1 ? 0x80 | (run - 1) : 0));
            a.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
            x += run;
        }
    }
    return a;
}

// Writes what fd 2 receives while the object lives into a file, so a test
// can tell whether a library printed to stderr.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        if (m_file.open()) {
            m_saved = ::dup(2);
            ::dup2(m_file.handle(), 2);
        }
    }
    ~StderrCapture() { restore(); }
    QByteArray take()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// ZSoft PCX, 24 bits as three planes of 8 bits, run-length encoded.
QByteArray encodePcx(const QImage &img)
{
    const int w = img.width(), h = img.height();
    const int bytesPerLine = (w + 1) & ~1;
    QByteArray a;
    a.append(char(0x0A)).append(char(5)).append(char(1)).append(char(8));
    putLE16(a, 0);
    putLE16(a, 0);
    putLE16(a, w - 1);
    putLE16(a, h - 1);
    putLE16(a, 72);
    putLE16(a, 72);
    a.append(48, char(0));
    a.append(char(0)).append(char(3));
    putLE16(a, bytesPerLine);
    putLE16(a, 1);
    putLE16(a, 0);
    putLE16(a, 0);
    a.append(128 - a.size(), char(0));
    for (int y = 0; y < h; ++y) {
        for (int plane = 0; plane < 3; ++plane) {
            QByteArray line(bytesPerLine, char(0));
            for (int x = 0; x < w; ++x) {
                const QRgb p = img.pixel(x, y);
                line[x] = char(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p));
            }
            for (int i = 0; i < bytesPerLine;) {
                int run = 1;
                while (i + run < bytesPerLine && run < 63 && line[i + run] == line[i])
                    ++run;
                const auto v = uchar(line[i]);
                if (run > 1 || v >= 0xC0)
                    a.append(char(0xC0 | run));
                a.append(char(v));
                i += run;
            }
        }
    }
    return a;
}

// PackBits: runs of three or more equal bytes repeated, the rest literal.
QByteArray packBits(const QByteArray &row)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < row.size()) {
        qsizetype run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.append(char(1 - run)).append(row[i]);
            i += run;
            continue;
        }
        qsizetype lit = 0;
        while (i + lit < row.size() && lit < 128
            && !(i + lit + 2 < row.size() && row[i + lit] == row[i + lit + 1]
                && row[i + lit] == row[i + lit + 2]))
            ++lit;
        out.append(char(lit - 1)).append(row.mid(i, lit));
        i += lit;
    }
    return out;
}

// Photoshop PSD, RGB, 8 bits, no layers; planes raw or PackBits.
QByteArray encodePsd(const QImage &img, bool packed = false)
{
    QByteArray a("8BPS");
    putBE16(a, 1);
    a.append(6, char(0));
    putBE16(a, 3);
    putBE32(a, quint32(img.height()));
    putBE32(a, quint32(img.width()));
    putBE16(a, 8);
    putBE16(a, 3);
    putBE32(a, 0); // colour mode data
    putBE32(a, 0); // image resources
    putBE32(a, 0); // layers and masks
    putBE16(a, packed ? 1 : 0);
    QList<QByteArray> rows;
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < img.height(); ++y) {
            QByteArray row;
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                row.append(char(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p)));
            }
            rows.append(packed ? packBits(row) : row);
        }
    if (packed)
        for (const QByteArray &row : rows)
            putBE16(a, int(row.size()));
    for (const QByteArray &row : rows)
        a.append(row);
    return a;
}

// SGI image, verbatim, three channels, rows from the bottom.
QByteArray encodeSgi(const QImage &img)
{
    QByteArray a;
    putBE16(a, 474);
    a.append(char(0)).append(char(1));
    putBE16(a, 3);
    putBE16(a, img.width());
    putBE16(a, img.height());
    putBE16(a, 3);
    putBE32(a, 0);
    putBE32(a, 255);
    a.append(512 - a.size(), char(0));
    for (int plane = 0; plane < 3; ++plane)
        for (int y = img.height() - 1; y >= 0; --y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                a.append(char(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p)));
            }
    return a;
}

// GIF with a palette of the picture's colours (at most 256). The LZW stream
// sends a clear code often enough that every code keeps 9 bits.
QByteArray encodeGif(const QImage &img)
{
    QHash<QRgb, int> index;
    QList<QRgb> palette;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) | 0xFF000000u;
            if (!index.contains(p)) {
                index.insert(p, int(palette.size()));
                palette.append(p);
            }
        }
    QByteArray a("GIF89a");
    putLE16(a, img.width());
    putLE16(a, img.height());
    a.append(char(0xF7)).append(char(0)).append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        a.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    a.append(char(0x2C));
    putLE16(a, 0);
    putLE16(a, 0);
    putLE16(a, img.width());
    putLE16(a, img.height());
    a.append(char(0)).append(char(8));

    QByteArray stream;
    quint32 bits = 0;
    int bitCount = 0;
    const auto emitCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            stream.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    emitCode(256);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (sinceClear == 250) {
                emitCode(256);
                sinceClear = 0;
            }
            emitCode(index.value(img.pixel(x, y) | 0xFF000000u));
            ++sinceClear;
        }
    emitCode(257);
    if (bitCount > 0)
        stream.append(char(bits & 0xFF));
    for (qsizetype i = 0; i < stream.size(); i += 255) {
        const QByteArray block = stream.mid(i, 255);
        a.append(char(block.size())).append(block);
    }
    a.append(char(0)).append(char(0x3B));
    return a;
}

QByteArray encodeQt(const QImage &img, const char *format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(img))
        return {};
    return out;
}

QByteArray encodeAs(const QImage &img, const QByteArray &how)
{
    if (how == "tga")
        return encodeTga(img);
    if (how == "tga-rle")
        return encodeTgaRle(img);
    if (how == "pcx")
        return encodePcx(img);
    if (how == "psd")
        return encodePsd(img);
    if (how == "psd-rle")
        return encodePsd(img, true);
    if (how == "sgi")
        return encodeSgi(img);
    if (how == "gif")
        return encodeGif(img);
    return encodeQt(img, how.constData(), 95);
}

QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace

class TestPictureSignature : public QObject
{
    Q_OBJECT

private slots:
    void blackPicture()
    {
        const TPictureSignature sig = PictureSignature(filled(100, 80, qRgb(0, 0, 0)));
        for (double v : sig)
            QCOMPARE(v, 1.0 / 256.0);
        QCOMPARE(PictureDistance(sig, PictureSignature(filled(7, 300, qRgb(0, 0, 0)))), 0.0);
    }

    // Transparent parts are drawn as black, whatever colour they hide.
    void transparentIsBlack()
    {
        QImage clear(50, 50, QImage::Format_ARGB32);
        clear.fill(qRgba(255, 255, 255, 0));
        QCOMPARE(PictureSignature(clear), PictureSignature(filled(50, 50, qRgb(0, 0, 0))));
    }

    // Rows 0 .. brightRows-1 of a 256 x 256 picture have grey value level, the
    // rest are black. Half the pixels at grey 75 is bright enough.
    void brightening_data()
    {
        QTest::addColumn<int>("brightRows");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("brightened");
        QTest::newRow("half at 75") << 128 << 75 << false;
        QTest::newRow("half at 74") << 128 << 74 << true;
        QTest::newRow("just under half") << 127 << 150 << true;
        QTest::newRow("all bright") << 256 << 90 << false;
    }
    void brightening()
    {
        QFETCH(int, brightRows);
        QFETCH(int, level);
        QFETCH(bool, brightened);
        QImage img = filled(256, 256, qRgb(0, 0, 0));
        for (int y = 0; y < brightRows; ++y)
            for (int x = 0; x < 256; ++x)
                img.setPixel(x, y, qRgb(level, level, level));
        const TPictureSignature sig = PictureSignature(img);
        // Block (0, 0) lies in the top rows, block (15, 15) at the bottom.
        const double top = level + (brightened ? 75 : 0);
        const double bottom = brightRows == 256 ? top : (brightened ? 75 : 0);
        if (bottom == 0) {
            QCOMPARE(sig[255], 0.0);
        } else {
            QVERIFY(qFuzzyCompare(sig[0] / sig[255], std::sqrt(top / bottom)));
        }
        double sum = 0;
        for (double v : sig)
            sum += v;
        QVERIFY(qFuzzyCompare(sum, 1.0));
    }

    // Red counts 61/256, green 174/256, blue 21/256: pure red (60) and pure
    // blue (20) are both dark, so both get 75 more.
    void greyWeights()
    {
        QImage img(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                img.setPixel(x, y, x < 128 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        const TPictureSignature sig = PictureSignature(img);
        QVERIFY(qFuzzyCompare(sig[0] / sig[15], std::sqrt((60.0 + 75) / (20.0 + 75))));
        // Pure green (173) is bright by itself.
        const TPictureSignature green = PictureSignature(filled(256, 256, qRgb(0, 255, 0)));
        QVERIFY(qFuzzyCompare(green[0] * 256, 1.0));
    }

    void jpegScaleIndex_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("scale");
        QTest::newRow("small") << 200 << 100 << 0;
        QTest::newRow("k=1") << 511 << 300 << 0;
        QTest::newRow("k=2 half") << 600 << 400 << 1;
        QTest::newRow("k=3 half") << 800 << 600 << 1;
        QTest::newRow("1024x768 quarter") << 1024 << 768 << 2;
        QTest::newRow("tall quarter") << 300 << 1300 << 2;
        QTest::newRow("k=6 eighth") << 1536 << 100 << 3;
        QTest::newRow("4000x3000 eighth") << 4000 << 3000 << 3;
    }
    void jpegScaleIndex()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, scale);
        QCOMPARE(JpegScaleIndex(w, h), scale);
    }

    // A JPEG is decoded by libjpeg at its reduced scale; the record keeps the full size.
    void jpegDecodedAtScale_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("full") << 300 << 200 << 0 << QSize(300, 200);
        QTest::newRow("half") << 600 << 400 << 1 << QSize(300, 200);
        QTest::newRow("quarter") << 1024 << 768 << 2 << QSize(256, 192);
        QTest::newRow("eighth") << 4000 << 3000 << 3 << QSize(500, 375);
    }
    void jpegDecodedAtScale()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, scale);
        QFETCH(QSize, decoded);
        const QImage src = testPicture(w, h);
        const QByteArray jpeg = encodeQt(src, "jpeg", 90);
        QVERIFY(!jpeg.isEmpty());
        const auto pic = DecodePicture(jpeg, ".jpg", true);
        QVERIFY(pic);
        QCOMPARE(pic->width, w);
        QCOMPARE(pic->height, h);
        QCOMPARE(pic->jpegScale, scale);
        QCOMPARE(pic->image.size(), decoded);
        QVERIFY(PictureDistance(PictureSignature(pic->image), PictureSignature(src)) < 3.0);
        // Without pixels only the dimension comes back.
        const auto dims = DecodePicture(jpeg, ".jpeg", false);
        QVERIFY(dims && dims->image.isNull());
        QCOMPARE(QSize(dims->width, dims->height), QSize(w, h));
    }

    // Every picture type written here is read back with its size and looks
    // like the picture it was made from.
    void typesAreRead_data()
    {
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QByteArray>("encoder");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("bmp") << QByteArray(".bmp") << QByteArray("bmp") << 0.0;
        QTest::newRow("dib") << QByteArray(".dib") << QByteArray("bmp") << 0.0;
        QTest::newRow("jpeg") << QByteArray(".jpeg") << QByteArray("jpeg") << 3.0;
        QTest::newRow("jpe") << QByteArray(".JPE") << QByteArray("jpeg") << 3.0;
        QTest::newRow("png") << QByteArray(".png") << QByteArray("png") << 0.0;
        QTest::newRow("gif") << QByteArray(".gif") << QByteArray("gif") << 0.0;
        QTest::newRow("tiff") << QByteArray(".tif") << QByteArray("tiff") << 0.0;
        QTest::newRow("tga") << QByteArray(".tga") << QByteArray("tga") << 0.0;
        QTest::newRow("vst") << QByteArray(".vst") << QByteArray("tga") << 0.0;
        QTest::newRow("tga run-length") << QByteArray(".tga") << QByteArray("tga-rle") << 0.0;
        QTest::newRow("ppm") << QByteArray(".ppm") << QByteArray("ppm") << 0.0;
        QTest::newRow("pgm") << QByteArray(".pgm") << QByteArray("pgm") << 20.0;
        QTest::newRow("ico") << QByteArray(".ico") << QByteArray("ico") << 0.0;
        QTest::newRow("pcx") << QByteArray(".pcx") << QByteArray("pcx") << 0.0;
        QTest::newRow("psd") << QByteArray(".psd") << QByteArray("psd") << 0.0;
        QTest::newRow("psd packed") << QByteArray(".pdd") << QByteArray("psd-rle") << 0.0;
        QTest::newRow("sgi") << QByteArray(".sgi") << QByteArray("sgi") << 0.0;
        QTest::newRow("rgb") << QByteArray(".rgb") << QByteArray("sgi") << 0.0;
        QTest::newRow("png named bmp") << QByteArray(".bmp") << QByteArray("png") << 0.0;
    }
    void typesAreRead()
    {
        QFETCH(QByteArray, extension);
        QFETCH(QByteArray, encoder);
        QFETCH(double, tolerance);
        const QImage src = testPicture();
        const QByteArray data = encodeAs(src, encoder);
        QVERIFY2(!data.isEmpty(), "the test cannot write this type");
        TempTree tree;
        const QString path = tree.file(QStringLiteral("picture") + QString::fromLatin1(extension), data);
        const auto rec = makeScanned<TPicRec>(QFile::encodeName(path));
        QVERIFY(CollectPictureData(*rec, true));
        QCOMPARE(rec->PicWidth, 64);
        QCOMPARE(rec->PicHeight, 48);
        // A grey type keeps the brightness only; the others the picture itself.
        const double d = PictureDistance(rec->Signature, PictureSignature(src));
        QVERIFY2(d <= tolerance + 1e-9, qPrintable(QString::number(d)));
    }

    // Qt's Targa reader refuses a run-length file with a warning: the file is
    // read by GraphicsMagick, and the warning stays off the log. Messages
    // outside decoding, and those of other threads, still go through.
    void decoderMessagesKeptQuiet()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("TgaHandler|imageio|libpng|Magick")));
        const QImage src = testPicture();
        const QByteArray rle = encodeTgaRle(src);
        std::atomic<bool> stop { false };
        QTest::ignoreMessage(QtWarningMsg, "while pictures are decoded elsewhere");
        std::thread other([&] {
            while (!stop)
                std::this_thread::yield();
            qWarning("while pictures are decoded elsewhere");
        });
        StderrCapture err;
        for (int i = 0; i < 20; ++i) {
            if (i == 10)
                stop = true;
            const auto pic = DecodePicture(rle, ".tga", true);
            QVERIFY(pic);
            QCOMPARE(pic->image.size(), QSize(64, 48));
            QCOMPARE(PictureDistance(PictureSignature(pic->image), PictureSignature(src)), 0.0);
        }
        // A PNG that ends early makes libpng complain.
        const QByteArray png = encodeQt(src, "png");
        DecodePicture(png.left(png.size() - 20), ".png", true);
        other.join();
        const QByteArray printed = err.take();
        QVERIFY2(printed.isEmpty(), printed.constData());
        QTest::ignoreMessage(QtWarningMsg, "after decoding");
        qWarning("after decoding");
    }

    // Every type of the picture pattern, written by ImageMagick from one
    // PNG, is decoded, or counted as undecodable when it is one of the raw
    // formats without a header that no decoder can read. Nothing reaches the
    // log or stderr.
    void imageMagickTypes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("flat"); // a picture of few colours: palette files
        for (const QString &token : PictureFilePattern.split(u';', Qt::SkipEmptyParts)) {
            const QString extension = token.mid(1).toLower();
            QTest::newRow(qPrintable(extension)) << extension << QStringList() << false;
        }
        QTest::newRow(".tga run-length") << ".tga" << QStringList { "-compress", "RLE" } << false;
        QTest::newRow(".tga palette") << ".tga" << QStringList() << true;
        QTest::newRow(".tga palette run-length") << ".tga" << QStringList { "-compress", "RLE" } << true;
        QTest::newRow(".tga grey") << ".tga" << QStringList { "-colorspace", "Gray" } << false;
        QTest::newRow(".bmp palette") << ".bmp" << QStringList() << true;
        QTest::newRow(".bmp run-length") << ".bmp" << QStringList { "-compress", "RLE" } << true;
        QTest::newRow(".tif palette") << ".tif" << QStringList() << true;
        QTest::newRow(".pcx palette") << ".pcx" << QStringList() << true;
        QTest::newRow(".sgi run-length") << ".sgi" << QStringList { "-compress", "RLE" } << false;
    }
    void imageMagickTypes()
    {
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        QFETCH(QString, extension);
        QFETCH(QStringList, options);
        QFETCH(bool, flat);
        TempTree tree;
        QImage base = flat ? filled(64, 48, qRgb(200, 30, 30)) : testPicture();
        if (flat) {
            for (int y = 10; y < 30; ++y)
                for (int x = 5; x < 40; ++x)
                    base.setPixel(x, y, qRgb(20, 40, 220));
        }
        const QString png = tree.path(QStringLiteral("base.png"));
        QVERIFY(base.save(png));
        const QString target = tree.path(QStringLiteral("picture") + extension);
        QProcess im;
        im.start(convert, QStringList { png } + options + QStringList { target });
        QVERIFY(im.waitForFinished(60000));
        if (im.exitCode() != 0 || !QFileInfo(target).isFile())
            QSKIP(qPrintable(QStringLiteral("ImageMagick does not write ") + extension));

        // Raw samples without a header: nothing in the file says its size.
        const QStringList headerless { ".rgb", ".rgba", ".pal" };
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        StderrCapture err;
        TPictureFailure failure = TPictureFailure::Unreadable;
        const auto pic = LoadPicture(QFile::encodeName(target).constData(), true, &failure);
        const QByteArray printed = err.take();
        QVERIFY2(printed.isEmpty(), printed.constData());
        if (headerless.contains(extension) && options.isEmpty()) {
            QVERIFY(!pic);
            QCOMPARE(failure, TPictureFailure::Undecodable);
            return;
        }
        QVERIFY2(pic, qPrintable(extension + QStringLiteral(" was not decoded")));
        QCOMPARE(failure, TPictureFailure::None);
        QVERIFY(!pic->image.isNull());
        // Photo CD and fax have sizes of their own; the rest keep the picture's.
        if (extension != QLatin1String(".pcd") && extension != QLatin1String(".fax"))
            QCOMPARE(QSize(pic->width, pic->height), QSize(64, 48));
    }

    // Random bytes, truncated and empty files with a picture extension are
    // dropped or read as far as they go; the process never ends.
    void malformedFiles()
    {
        const QImage src = testPicture(120, 90);
        const QList<QPair<QByteArray, QByteArray>> types = { { ".jpg", "jpeg" }, { ".png", "png" },
            { ".bmp", "bmp" }, { ".gif", "gif" }, { ".tif", "tiff" }, { ".tga", "tga" }, { ".ppm", "ppm" },
            { ".ico", "ico" }, { ".pcx", "pcx" }, { ".psd", "psd" }, { ".psd", "psd-rle" }, { ".sgi", "sgi" },
            { ".pcd", "pcx" }, { ".cut", "psd" }, { ".rla", "tga" }, { ".fax", "gif" }, { ".pic", "psd" } };
        QRandomGenerator random(20240601);
        for (const auto &[extension, encoder] : types) {
            QByteArray noise(4096, Qt::Uninitialized);
            for (char &c : noise)
                c = char(random.bounded(256));
            QVERIFY2(!DecodePicture(noise, extension, true), extension.constData());
            QVERIFY(!DecodePicture(QByteArray(), extension, true));
            const QByteArray good = encodeAs(src, encoder);
            for (const qsizetype cut : { qsizetype(1), qsizetype(10), qsizetype(17), qsizetype(100),
                     good.size() / 2, good.size() - 1 }) {
                DecodePicture(good.left(cut), extension, true);
                DecodePicture(good.left(cut), extension, false);
            }
            // A good header with the rest garbled.
            QByteArray garbled = good;
            for (qsizetype i = qMin<qsizetype>(40, garbled.size()); i < garbled.size(); i += 7)
                garbled[i] = char(random.bounded(256));
            DecodePicture(garbled, extension, true);
        }
    }

    // A JPEG whose header claims billions of pixels is refused, not allocated.
    void hugeJpegHeaderRefused()
    {
        QByteArray jpeg = encodeQt(testPicture(16, 16), "jpeg", 80);
        const qsizetype sof = jpeg.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        jpeg[sof + 5] = char(0xFF); // height 65280 and more
        jpeg[sof + 7] = char(0xFF); // width
        QVERIFY(!DecodePicture(jpeg, ".jpg", true));
        QVERIFY(!DecodePicture(jpeg, ".jpg", false));
    }

    void unreadableFileIsLeftOut()
    {
        TempTree tree;
        const QString text
            = tree.file(QStringLiteral("notes.png"), QByteArray("just some text, not a picture\n"));
        const auto rec = makeScanned<TPicRec>(QFile::encodeName(text));
        QVERIFY(!CollectPictureData(*rec, true));
        QVERIFY(!CollectPictureData(*rec, false));
        TPictureFailure failure = TPictureFailure::None;
        QVERIFY(!CollectPictureData(*rec, false, &failure));
        QCOMPARE(failure, TPictureFailure::Undecodable);
        const QString empty = tree.file(QStringLiteral("empty.gif"), QByteArray());
        QVERIFY(!CollectPictureData(*makeScanned<TPicRec>(QFile::encodeName(empty)), false, &failure));
        QCOMPARE(failure, TPictureFailure::Undecodable);
        const auto missing = makeScanned<TPicRec>(QFile::encodeName(tree.path(QStringLiteral("gone.jpg"))));
        QVERIFY(!CollectPictureData(*missing, false, &failure));
        QCOMPARE(failure, TPictureFailure::Unreadable);
        const QString folder = tree.folder(QStringLiteral("folder.bmp"));
        const auto dir = makeScanned<TPicRec>(QFile::encodeName(folder));
        QVERIFY(!CollectPictureData(*dir, false));
    }
};

QTEST_GUILESS_MAIN(TestPictureSignature)
#include "tst_picturesignature.moc"
