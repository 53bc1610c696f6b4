#include "TempTree.h"

#include "engine/FolderEntries.h"
#include "engine/pictures/PictureDecoders.h"
#include "engine/pictures/PicturePhases.h"
#include "engine/pictures/PictureSignature.h"

#include <QBuffer>
#include <QHash>
#include <QImageIOHandler>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QTransform>

#include <cmath>
#include <thread>

#include <unistd.h>

using namespace brx;

namespace {

// A small picture with areas of different brightness and colour, another in
// each quarter and a white diagonal from the top left corner, so a decoder
// that swaps channels, turns the picture, runs its rows or columns the wrong
// way or shifts planes gives other pixels and another signature.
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

void putLE32(QByteArray &a, quint32 v)
{
    putLE16(a, int(v & 0xFFFF));
    putLE16(a, int(v >> 16));
}

// The corner a Targa file's pixels start from: bits 5 (top) and 4 (right)
// of its image descriptor.
enum TgaOrigin : quint8 {
    tgaBottomLeft = 0x00,
    tgaBottomRight = 0x10,
    tgaTopLeft = 0x20,
    tgaTopRight = 0x30
};

// Truevision TGA, 24 bits, the pixels from the origin's corner on:
// uncompressed (type 2), or run-length encoded (type 10) as ImageMagick
// writes it when asked for compression, a run of equal pixels being one
// packet. With the footer it is a Targa 2.0 file.
QByteArray encodeTga(const QImage &img, quint8 origin = tgaBottomLeft, bool rle = false, bool footer = false)
{
    QByteArray a;
    a.append(char(0)).append(char(0)).append(char(rle ? 10 : 2));
    a.append(5, char(0));
    putLE16(a, 0);
    putLE16(a, 0);
    putLE16(a, img.width());
    putLE16(a, img.height());
    a.append(char(24)).append(char(origin));
    const auto putPixel
        = [&a](QRgb p) { a.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))); };
    for (int row = 0; row < img.height(); ++row) {
        const int y = (origin & tgaTopLeft) ? row : img.height() - 1 - row;
        QList<QRgb> line;
        for (int column = 0; column < img.width(); ++column)
            line.append(img.pixel((origin & tgaBottomRight) ? img.width() - 1 - column : column, y));
        for (qsizetype x = 0; x < line.size();) {
            qsizetype run = 1;
            while (rle && x + run < line.size() && run < 128 && line[x + run] == line[x])
                ++run;
            if (rle)
                a.append(char(run > 1 ? 0x80 | (run - 1) : 0));
            putPixel(line[x]);
            x += run;
        }
    }
    if (footer) {
        putLE32(a, 0); // no extension area
        putLE32(a, 0); // no developer directory
        a.append("TRUEVISION-XFILE.").append(char(0));
    }
    return a;
}

// Windows bitmap, 24 bits: a positive height stores the rows from the
// bottom up, a negative one from the top down.
QByteArray encodeBmp(const QImage &img, bool topDown)
{
    const int w = img.width(), h = img.height();
    const int rowBytes = (w * 3 + 3) & ~3;
    QByteArray a("BM");
    putLE32(a, quint32(54 + rowBytes * h));
    putLE32(a, 0);
    putLE32(a, 54);
    putLE32(a, 40);
    putLE32(a, quint32(w));
    putLE32(a, quint32(topDown ? -h : h));
    putLE16(a, 1);
    putLE16(a, 24);
    putLE32(a, 0); // no compression
    putLE32(a, quint32(rowBytes * h));
    putLE32(a, 2835);
    putLE32(a, 2835);
    putLE32(a, 0);
    putLE32(a, 0);
    for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        QByteArray line;
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            line.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
        }
        a.append(line.leftJustified(rowBytes, char(0)));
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

// A JPEG file whose Exif data gives the orientation (1 to 8): the Exif
// segment goes right after the start of the file.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    QByteArray tiff("II*\0", 4);
    putLE32(tiff, 8); // the first directory
    putLE16(tiff, 1); // one entry: Orientation, a SHORT
    putLE16(tiff, 0x0112);
    putLE16(tiff, 3);
    putLE32(tiff, 1);
    putLE32(tiff, quint32(orientation));
    putLE32(tiff, 0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    putBE16(segment, int(payload.size()) + 2);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// A TIFF file that stores the picture turned back by how and names how in
// its orientation tag, so that a reader that follows the tag shows img.
QByteArray encodeTiffOriented(const QImage &img, QImageIOHandler::Transformations how)
{
    // The three used here are their own inverses.
    const QImage stored = img.mirrored(how.testFlag(QImageIOHandler::TransformationMirror),
        how.testFlag(QImageIOHandler::TransformationFlip));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(how);
    if (!writer.write(stored))
        return {};
    return out;
}

QByteArray encodeAs(const QImage &img, const QByteArray &how)
{
    if (how == "tga")
        return encodeTga(img);
    if (how == "tga-rle")
        return encodeTga(img, tgaBottomLeft, true);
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

// The largest difference of one colour channel between two pictures of one
// size, comparing the mean colours of block x block squares.
int largestDifference(const QImage &a, const QImage &b, int block)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int top = 0; top < x.height(); top += block)
        for (int left = 0; left < x.width(); left += block) {
            int sums[2][3] = {};
            for (int row = top; row < std::min(top + block, x.height()); ++row)
                for (int column = left; column < std::min(left + block, x.width()); ++column) {
                    const QRgb p[2] = { x.pixel(column, row), y.pixel(column, row) };
                    for (int i = 0; i < 2; ++i) {
                        sums[i][0] += qRed(p[i]);
                        sums[i][1] += qGreen(p[i]);
                        sums[i][2] += qBlue(p[i]);
                    }
                }
            const int count
                = (std::min(top + block, x.height()) - top) * (std::min(left + block, x.width()) - left);
            for (int channel = 0; channel < 3; ++channel)
                largest = std::max(largest, std::abs(sums[0][channel] - sums[1][channel]) / count);
        }
    return largest;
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

    // Every picture type written here is read back with its size and its
    // pixels, each corner where the source has it: files that store their rows
    // from the bottom, from the right or turned say so, and the picture comes
    // back the way it is shown. block: the side of the squares whose mean
    // colours are compared (1 pixel by pixel); tolerance: the largest
    // difference of a colour channel.
    void typesAreRead_data()
    {
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QImage>("expected");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("tolerance");
        const QImage src = testPicture();
        const QImage grey
            = src.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        const auto exact = [&](const char *name, const char *extension, const QByteArray &data) {
            QTest::newRow(name) << QByteArray(extension) << data << src << 1 << 0;
        };
        exact("bmp", ".bmp", encodeQt(src, "bmp"));
        exact("bmp bottom-up", ".bmp", encodeBmp(src, false));
        exact("bmp top-down", ".bmp", encodeBmp(src, true));
        exact("dib", ".dib", encodeQt(src, "bmp"));
        exact("png", ".png", encodeQt(src, "png"));
        exact("png named bmp", ".bmp", encodeQt(src, "png"));
        exact("gif", ".gif", encodeGif(src));
        exact("tiff", ".tif", encodeQt(src, "tiff"));
        exact("tiff from the bottom", ".tiff", encodeTiffOriented(src, QImageIOHandler::TransformationFlip));
        exact("tiff from the right", ".tif", encodeTiffOriented(src, QImageIOHandler::TransformationMirror));
        exact("tiff turned half", ".tif", encodeTiffOriented(src, QImageIOHandler::TransformationRotate180));
        exact("tga from the bottom left", ".tga", encodeTga(src, tgaBottomLeft));
        exact("tga from the top left", ".tga", encodeTga(src, tgaTopLeft));
        exact("tga from the bottom right", ".tga", encodeTga(src, tgaBottomRight));
        exact("tga from the top right", ".tga", encodeTga(src, tgaTopRight));
        exact("vst from the bottom left", ".vst", encodeTga(src));
        exact("tga run-length from the bottom left", ".tga", encodeTga(src, tgaBottomLeft, true));
        exact("tga run-length from the top right", ".tga", encodeTga(src, tgaTopRight, true));
        // Targa 2.0 files go to Qt's reader.
        exact("tga 2.0 from the bottom left", ".tga", encodeTga(src, tgaBottomLeft, false, true));
        exact("tga 2.0 from the top left", ".tga", encodeTga(src, tgaTopLeft, false, true));
        exact("tga 2.0 from the bottom right", ".tga", encodeTga(src, tgaBottomRight, false, true));
        exact("ppm", ".ppm", encodeQt(src, "ppm"));
        exact("ico", ".ico", encodeQt(src, "ico"));
        exact("pcx", ".pcx", encodePcx(src));
        exact("psd", ".psd", encodePsd(src));
        exact("psd packed", ".pdd", encodePsd(src, true));
        exact("sgi", ".sgi", encodeSgi(src));
        exact("rgb", ".rgb", encodeSgi(src));
        QTest::newRow("pgm") << QByteArray(".pgm") << encodeQt(src, "pgm") << grey << 1 << 0;
        // JPEG loses detail at the edges: 8 x 8 squares are compared.
        const QByteArray jpeg = encodeQt(src, "jpeg", 95);
        QTest::newRow("jpeg") << QByteArray(".jpeg") << jpeg << src << 8 << 24;
        QTest::newRow("jpe") << QByteArray(".JPE") << jpeg << src << 8 << 24;
        // Exif orientation 3: turned half; 6: stored a quarter anticlockwise,
        // shown a quarter clockwise; 8: the other way round.
        QTest::newRow("jpeg turned half")
            << QByteArray(".jpg") << withExifOrientation(encodeQt(src.mirrored(true, true), "jpeg", 95), 3)
            << src << 8 << 24;
        QTest::newRow("jpeg turned a quarter clockwise")
            << QByteArray(".jpg")
            << withExifOrientation(encodeQt(src.transformed(QTransform().rotate(-90)), "jpeg", 95), 6) << src
            << 8 << 24;
        QTest::newRow("jpeg turned a quarter anticlockwise")
            << QByteArray(".jpg")
            << withExifOrientation(encodeQt(src.transformed(QTransform().rotate(90)), "jpeg", 95), 8) << src
            << 8 << 24;
    }
    void typesAreRead()
    {
        QFETCH(QByteArray, extension);
        QFETCH(QByteArray, data);
        QFETCH(QImage, expected);
        QFETCH(int, block);
        QFETCH(int, tolerance);
        QVERIFY2(!data.isEmpty(), "the test cannot write this type");
        TempTree tree;
        const QString path = tree.file(QStringLiteral("picture") + QString::fromLatin1(extension), data);
        const auto pic = LoadPicture(QFile::encodeName(path).constData(), true);
        QVERIFY(pic);
        QCOMPARE(QSize(pic->width, pic->height), expected.size());
        QCOMPARE(pic->image.size(), expected.size());
        const int difference = largestDifference(pic->image, expected, block);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
        // The record of the search gets the same.
        const auto rec = makeScanned<TPicRec>(QFile::encodeName(path));
        QVERIFY(CollectPictureData(*rec, true));
        QCOMPARE(QSize(rec->PicWidth, rec->PicHeight), expected.size());
        QCOMPARE(rec->Signature, PictureSignature(pic->image));
    }

    // Qt's Targa reader refuses a run-length file with a warning: the file is
    // read by GraphicsMagick, and the warning stays off the log. Messages
    // outside decoding, and those of other threads, still go through.
    void decoderMessagesKeptQuiet()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("TgaHandler|imageio|libpng|Magick")));
        const QImage src = testPicture();
        const QByteArray rle = encodeTga(src, tgaBottomLeft, true);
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
        // ImageMagick writes a Targa file's rows from the top down and, unless
        // the picture's orientation says otherwise, names the bottom left
        // corner as where they start: every reader that follows the header
        // shows such a file upside down. Told the corner, it names the right one.
        if (QStringList { ".tga", ".vst", ".icb", ".vda", ".win" }.contains(extension))
            options += QStringList { "-orient", "TopLeft" };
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
        // The pixels where the picture has them: lossy types by 8 x 8
        // squares, grey ones by their brightness (ImageMagick weighs the
        // channels its own way). A bilevel picture, Photo CD and fax keep too
        // little of it to compare.
        if (extension == QLatin1String(".pbm") || extension == QLatin1String(".pcd")
            || extension == QLatin1String(".fax"))
            return;
        const bool grey = extension == QLatin1String(".pgm") || options.contains(QStringLiteral("Gray"));
        const bool lossy = isJpegExtension(extension.toLatin1());
        const QImage expected = grey ? base.convertToFormat(QImage::Format_Grayscale8) : base;
        const int difference = largestDifference(pic->image, expected, lossy ? 8 : 1);
        QVERIFY2(difference <= (lossy ? 24 : grey ? 48 : 0), qPrintable(QString::number(difference)));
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
