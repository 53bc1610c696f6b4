#include "engine/pictures/PictureDecoders.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <magick/api.h>

namespace brx {

namespace {

// ---------------------------------------------------------------------------
// Decoder messages

// How deep the calling thread is in DecodePicture.
thread_local int t_decoding = 0;
// The handler installed before ours: every message that is not dropped goes
// there. Set under g_installLock, right after ours was installed.
std::atomic<QtMessageHandler> g_nextHandler { nullptr };
std::atomic<bool> g_filterInstalled { false };
std::mutex g_installLock;

void decoderMessageFilter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (t_decoding > 0 && type != QtFatalMsg)
        return;
    QtMessageHandler next = g_nextHandler.load(std::memory_order_acquire);
    if (!next) {
        // Another thread is installing the filter: wait until it stored the previous handler.
        const std::lock_guard<std::mutex> guard(g_installLock);
        next = g_nextHandler.load(std::memory_order_acquire);
    }
    if (next)
        next(type, context, message);
}

// Marks the calling thread as decoding for its lifetime.
class DecodingScope
{
public:
    DecodingScope()
    {
        InstallDecoderMessageFilter();
        ++t_decoding;
    }
    ~DecodingScope() { --t_decoding; }
    DecodingScope(const DecodingScope &) = delete;
    DecodingScope &operator=(const DecodingScope &) = delete;
};

// GraphicsMagick reports through these when a coder calls them directly;
// the result of a read is taken from its exception and image alone.
void magickSilent(const ExceptionType, const char *, const char *) { }

// ---------------------------------------------------------------------------
// libjpeg

// libjpeg reports a fatal error by calling error_exit, which must not return;
// ours jumps back to the decoder, so a broken file never ends the process.
struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(cinfo->err)->jump, 1);
}

// Warnings (a truncated file, a corrupt segment) are not errors: libjpeg goes
// on and fills what is missing, as every viewer shows such a file.
void jpegSilent(j_common_ptr, int) { }
void jpegSilentOutput(j_common_ptr) { }

// Where the decoded rows go. Lives outside the jump's frame.
struct JpegTarget
{
    bool withPixels = false;
    int32_t width = 0;
    int32_t height = 0;
    int scale = 0;
    QImage image;
    QByteArray cmykRow;
};

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kJpegRgb32 = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kJpegRgb32 = JCS_EXT_ARGB;
#endif

// Only objects without destructors live in this frame, so the jump back from
// jpegErrorExit skips nothing that needs cleaning up.
bool runJpeg(jpeg_decompress_struct *cinfo, JpegErrorManager *jerr, const unsigned char *data,
    unsigned long size, JpegTarget *out)
{
    if (setjmp(jerr->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    // A huge progressive picture would need its whole coefficient buffer; above
    // this libjpeg refuses instead of exhausting memory.
    cinfo->mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    out->width = int32_t(std::min<JDIMENSION>(cinfo->image_width, INT32_MAX));
    out->height = int32_t(std::min<JDIMENSION>(cinfo->image_height, INT32_MAX));
    if (int64_t(out->width) * int64_t(out->height) > MaxPicturePixels)
        jpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    // Without pixels the eighth scale is enough to prove that the file decodes.
    out->scale = out->withPixels ? JpegScaleIndex(out->width, out->height) : 3;
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1u << out->scale;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : kJpegRgb32;
    jpeg_start_decompress(cinfo);

    const JDIMENSION w = cinfo->output_width;
    if (out->withPixels) {
        out->image = QImage(int(w), int(cinfo->output_height), QImage::Format_RGB32);
        if (out->image.isNull())
            jpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
        if (cmyk)
            out->cmykRow.resize(qsizetype(w) * 4);
    } else {
        out->cmykRow.resize(qsizetype(w) * 4);
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        JSAMPROW row = (out->withPixels && !cmyk) ? out->image.scanLine(y)
                                                  : reinterpret_cast<JSAMPROW>(out->cmykRow.data());
        jpeg_read_scanlines(cinfo, &row, 1);
        if (out->withPixels && cmyk) {
            // Adobe's CMYK JPEG files store the inks inverted.
            const auto *in = reinterpret_cast<const unsigned char *>(out->cmykRow.constData());
            auto *dst = reinterpret_cast<QRgb *>(out->image.scanLine(y));
            for (JDIMENSION x = 0; x < w; ++x, in += 4)
                dst[x] = qRgb(in[0] * in[3] / 255, in[1] * in[3] / 255, in[2] * in[3] / 255);
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

// The picture as it is shown from the picture as its file stores it: mirrored
// (left and right swapped), flipped (top and bottom swapped), then turned a
// quarter clockwise, as the transformations of Qt's image readers say.
QImage shownPicture(QImage stored, QImageIOHandler::Transformations how)
{
    QImage image = stored.mirrored(how.testFlag(QImageIOHandler::TransformationMirror),
        how.testFlag(QImageIOHandler::TransformationFlip));
    if (how.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The orientation that a JPEG file's Exif data gives, read by Qt's JPEG
// reader from the headers alone.
QImageIOHandler::Transformations jpegOrientation(QByteArrayView data)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImageIOHandler::TransformationNone;
    return QImageReader(&buffer, "jpeg").transformation();
}

std::optional<TDecodedPicture> decodeJpeg(QByteArrayView data, bool withPixels)
{
    if (data.size() < 4)
        return std::nullopt;
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = jpegErrorExit;
    jerr.pub.emit_message = jpegSilent;
    jerr.pub.output_message = jpegSilentOutput;
    JpegTarget target;
    target.withPixels = withPixels;
    if (!runJpeg(&cinfo, &jerr, reinterpret_cast<const unsigned char *>(data.data()),
            static_cast<unsigned long>(data.size()), &target))
        return std::nullopt;
    if (target.width <= 0 || target.height <= 0)
        return std::nullopt;
    // A camera stores the picture as its sensor saw it and says in the Exif
    // data how to turn it; the picture is the one shown.
    const QImageIOHandler::Transformations how = jpegOrientation(data);
    const bool quarterTurn = how.testFlag(QImageIOHandler::TransformationRotate90);
    TDecodedPicture pic;
    pic.width = quarterTurn ? target.height : target.width;
    pic.height = quarterTurn ? target.width : target.height;
    pic.jpegScale = target.scale;
    if (withPixels)
        pic.image = shownPicture(std::move(target.image), how);
    return pic;
}

// ---------------------------------------------------------------------------
// libpng, through its simplified interface: it keeps its complaints in the
// image's message, where Qt's reader lets libpng print them to stderr.

bool isPng(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

std::optional<TDecodedPicture> decodePng(QByteArrayView data, bool withPixels)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), size_t(data.size())))
        return std::nullopt;
    if (png.width == 0 || png.height == 0 || png.width > INT32_MAX || png.height > INT32_MAX
        || int64_t(png.width) * int64_t(png.height) > MaxPicturePixels) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Decoded in full even without pixels, so a damaged file is refused.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png.format = PNG_FORMAT_BGRA;
#else
    png.format = PNG_FORMAT_ARGB;
#endif
    QImage image(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return std::nullopt;
    }
    if (!png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr))
        return std::nullopt; // finish_read frees the image on failure
    TDecodedPicture pic;
    pic.width = int32_t(png.width);
    pic.height = int32_t(png.height);
    if (withPixels)
        pic.image = std::move(image);
    return pic;
}

// ---------------------------------------------------------------------------
// Qt's image readers

// Qt's own limit is 256 MiB; pictures up to MaxPicturePixels at 32 bits are read.
constexpr int kQtAllocationLimitMiB = int(MaxPicturePixels * 4 >> 20);

// The picture of a file as it is shown: the readers turn the rows the way the
// file says they are stored (a TIFF's orientation tag, a JPEG's Exif
// orientation). Without a format the contents decide.
QImage readQt(QByteArrayView data, const QByteArray &format)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    reader.setAllocationLimit(kQtAllocationLimitMiB);
    reader.setAutoTransform(true);
    return reader.read();
}

// With a format that fails, the contents decide next unless strict: the
// extension may lie about the type.
std::optional<TDecodedPicture> decodeQt(
    QByteArrayView data, const QByteArray &format, bool withPixels, bool strict = false)
{
    QImage image = readQt(data, format);
    if (image.isNull() && !format.isEmpty() && !strict)
        image = readQt(data, {});
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    TDecodedPicture pic;
    pic.width = image.width();
    pic.height = image.height();
    if (withPixels)
        pic.image = std::move(image);
    return pic;
}

// ---------------------------------------------------------------------------
// Photoshop (PSD, PSB): the merged picture that Photoshop stores after the
// layers. GraphicsMagick as Debian ships it has no PSD reader.

class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data)
        : m_data(data)
    {
    }
    bool has(int64_t n) const { return n >= 0 && m_pos + n <= int64_t(m_data.size()); }
    bool skip(int64_t n)
    {
        if (!has(n))
            return false;
        m_pos += n;
        return true;
    }
    uint64_t be(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | uint8_t(m_data[qsizetype(m_pos++)]);
        return v;
    }
    const uint8_t *here() const { return reinterpret_cast<const uint8_t *>(m_data.data()) + m_pos; }

private:
    QByteArrayView m_data;
    int64_t m_pos = 0;
};

// Unpacks one PackBits row; false when the input or the row would overrun.
bool unpackBits(const uint8_t *in, int64_t inSize, uint8_t *out, int64_t outSize)
{
    int64_t i = 0, o = 0;
    while (o < outSize) {
        if (i >= inSize)
            return false;
        const int n = int8_t(in[i++]);
        if (n >= 0) {
            if (i + n + 1 > inSize || o + n + 1 > outSize)
                return false;
            std::memcpy(out + o, in + i, size_t(n) + 1);
            i += n + 1;
            o += n + 1;
        } else if (n != -128) {
            if (i >= inSize || o + 1 - n > outSize)
                return false;
            std::memset(out + o, in[i++], size_t(1 - n));
            o += 1 - n;
        }
    }
    return true;
}

std::optional<TDecodedPicture> decodePsd(QByteArrayView data, bool withPixels)
{
    ByteReader in(data);
    if (!in.has(26) || !data.startsWith("8BPS"))
        return std::nullopt;
    in.skip(4);
    const int version = int(in.be(2));
    if (version != 1 && version != 2)
        return std::nullopt;
    in.skip(6);
    const int channels = int(in.be(2));
    const int64_t height = int64_t(in.be(4));
    const int64_t width = int64_t(in.be(4));
    const int depth = int(in.be(2));
    const int mode = int(in.be(2));
    enum { Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8, Lab = 9 };
    const int needed = mode == Rgb ? 3 : mode == Cmyk ? 4 : 1;
    if (channels < needed || channels > 56 || width <= 0 || height <= 0 || width * height > MaxPicturePixels
        || width > INT32_MAX || height > INT32_MAX)
        return std::nullopt;
    if (!(depth == 8 || depth == 16 || depth == 32 || (depth == 1 && mode == Bitmap)))
        return std::nullopt;
    if (mode != Bitmap && mode != Grey && mode != Indexed && mode != Rgb && mode != Cmyk
        && mode != Multichannel && mode != Duotone && mode != Lab)
        return std::nullopt;

    // Colour mode data (the palette of an indexed picture), resources, layers.
    if (!in.has(4))
        return std::nullopt;
    const int64_t colourSize = int64_t(in.be(4));
    if (mode == Indexed && colourSize < 768)
        return std::nullopt;
    const uint8_t *palette = in.has(colourSize) ? in.here() : nullptr;
    if (!in.skip(colourSize) || !in.has(4) || !in.skip(int64_t(in.be(4))) || !in.has(version == 2 ? 8 : 4))
        return std::nullopt;
    const uint64_t layerSize = in.be(version == 2 ? 8 : 4);
    if (layerSize > uint64_t(data.size()) || !in.skip(int64_t(layerSize)) || !in.has(2))
        return std::nullopt;
    const int compression = int(in.be(2));
    if (compression != 0 && compression != 1)
        return std::nullopt;

    const int64_t rowBytes = (width * depth + 7) / 8;
    std::vector<int64_t> packed;
    if (compression == 1) {
        const int countBytes = version == 2 ? 4 : 2;
        if (!in.has(int64_t(channels) * height * countBytes))
            return std::nullopt;
        packed.resize(size_t(needed * height));
        for (int64_t k = 0; k < int64_t(channels) * height; ++k) {
            const int64_t n = int64_t(in.be(countBytes));
            if (k < needed * height)
                packed[size_t(k)] = n;
        }
    }
    // The planes the colour mode needs, 8 bits per sample.
    std::vector<QByteArray> planes(static_cast<size_t>(needed));
    QByteArray row(qsizetype(rowBytes), Qt::Uninitialized);
    for (int c = 0; c < needed; ++c) {
        planes[size_t(c)].resize(qsizetype(width * height));
        auto *plane = reinterpret_cast<uint8_t *>(planes[size_t(c)].data());
        for (int64_t y = 0; y < height; ++y) {
            auto *r = reinterpret_cast<uint8_t *>(row.data());
            if (compression == 1) {
                const int64_t n = packed[size_t(c * height + y)];
                if (!in.has(n) || !unpackBits(in.here(), n, r, rowBytes))
                    return std::nullopt;
                in.skip(n);
            } else {
                if (!in.has(rowBytes))
                    return std::nullopt;
                std::memcpy(r, in.here(), size_t(rowBytes));
                in.skip(rowBytes);
            }
            uint8_t *dst = plane + y * width;
            for (int64_t x = 0; x < width; ++x) {
                switch (depth) {
                case 1:
                    dst[x] = (r[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255; // a set bit is black
                    break;
                case 8:
                    dst[x] = r[x];
                    break;
                case 16:
                    dst[x] = r[2 * x]; // big-endian: the high byte
                    break;
                default: {
                    const uint32_t bits = uint32_t(r[4 * x]) << 24 | uint32_t(r[4 * x + 1]) << 16
                        | uint32_t(r[4 * x + 2]) << 8 | r[4 * x + 3];
                    float f;
                    std::memcpy(&f, &bits, 4);
                    dst[x] = uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
                }
                }
            }
        }
    }

    TDecodedPicture pic;
    pic.width = int32_t(width);
    pic.height = int32_t(height);
    if (!withPixels)
        return pic;
    pic.image = QImage(int(width), int(height), QImage::Format_RGB32);
    if (pic.image.isNull())
        return std::nullopt;
    for (int64_t y = 0; y < height; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(pic.image.scanLine(int(y)));
        for (int64_t x = 0; x < width; ++x) {
            const int64_t i = y * width + x;
            const auto at = [&](int c) { return uint8_t(planes[size_t(c)][qsizetype(i)]); };
            switch (mode) {
            case Rgb:
                dst[x] = qRgb(at(0), at(1), at(2));
                break;
            case Cmyk: // stored inverted: 255 is no ink
                dst[x] = qRgb(at(0) * at(3) / 255, at(1) * at(3) / 255, at(2) * at(3) / 255);
                break;
            case Indexed:
                dst[x] = qRgb(palette[at(0)], palette[256 + at(0)], palette[512 + at(0)]);
                break;
            default: // grey, bitmap, duotone, the first channel, the lightness of Lab
                dst[x] = qRgb(at(0), at(0), at(0));
            }
        }
    }
    return pic;
}

// ---------------------------------------------------------------------------
// GraphicsMagick

void initMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InitializeMagick(nullptr);
        // Its default handlers print to stderr.
        SetWarningHandler(magickSilent);
        SetErrorHandler(magickSilent);
        // The search already decodes one picture per core.
        SetMagickResourceLimit(ThreadsResource, 1);
        // It holds 8 bytes per pixel (16 bits per channel): half the pixels
        // of the other decoders take the same memory.
        SetMagickResourceLimit(PixelsResource, MaxPicturePixels / 2);
    });
}

// The format is always named, from a fixed list: the library is never asked
// to guess one from the contents or from the file's name, so a file cannot
// make it start an outside program or read another file.
std::optional<TDecodedPicture> decodeMagick(QByteArrayView data, const char *magick, bool withPixels)
{
    if (data.isEmpty())
        return std::nullopt;
    initMagick();
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    ImageInfo *info = CloneImageInfo(nullptr);
    std::strncpy(info->magick, magick, MaxTextExtent - 1);
    info->subimage = 0;
    info->subrange = 1;
    Image *image = BlobToImage(info, data.data(), size_t(data.size()), &exception);
    std::optional<TDecodedPicture> result;
    if (image && image->columns > 0 && image->rows > 0 && image->columns <= INT32_MAX
        && image->rows <= INT32_MAX && exception.severity < ErrorException) {
        TDecodedPicture pic;
        pic.width = int32_t(image->columns);
        pic.height = int32_t(image->rows);
        bool ok = true;
        if (withPixels) {
            pic.image = QImage(pic.width, pic.height, QImage::Format_ARGB32);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            const char *map = "BGRA";
#else
            const char *map = "ARGB";
#endif
            ok = !pic.image.isNull() && pic.image.bytesPerLine() == qsizetype(pic.width) * 4
                && DispatchImage(
                       image, 0, 0, image->columns, image->rows, map, CharPixel, pic.image.bits(), &exception)
                    == MagickPass;
        }
        if (ok)
            result = std::move(pic);
    }
    if (image)
        DestroyImageList(image);
    DestroyImageInfo(info);
    DestroyExceptionInfo(&exception);
    return result;
}

// ---------------------------------------------------------------------------
// Truevision Targa

// Byte 17 of the header, the image descriptor, says from which corner the
// stored pixels run: bit 5 set from the top row, clear from the bottom row;
// bit 4 set from the right column, clear from the left one. Qt's reader and
// GraphicsMagick's both honour bit 5 and leave bit 4 alone.
constexpr qsizetype kTgaDescriptor = 17;
constexpr uint8_t kTgaRightToLeft = 0x10;

std::optional<TDecodedPicture> decodeTga(QByteArrayView data, bool withPixels)
{
    // Qt reads the Targa 2.0 files (those with the footer), GraphicsMagick the rest.
    std::optional<TDecodedPicture> pic = decodeQt(data, "tga", withPixels, true);
    if (!pic) {
        // Another type under a Targa name.
        if (auto other = decodeQt(data, {}, withPixels))
            return other;
        pic = decodeMagick(data, "TGA", withPixels);
    }
    if (pic && withPixels && data.size() > kTgaDescriptor
        && (uint8_t(data[kTgaDescriptor]) & kTgaRightToLeft))
        pic->image = pic->image.mirrored(true, false);
    return pic;
}

// ---------------------------------------------------------------------------
// Which decoders a type gets

struct TypeRule
{
    const char *extension;
    const char *qtFormat; // Qt's reader to try first; nullptr: Qt cannot read the type
    const char *magick; // GraphicsMagick's coder; nullptr: none
};

// The picture types of "All Supported Types". Qt reads what it can,
// GraphicsMagick what Qt cannot read (and the BMP and TGA variants Qt's
// readers leave out), decodePsd the Photoshop files (decodeTga picks the
// reader of a Targa file); the types that none
// knows are still tried by Qt's content detection. TIFF stays with Qt alone: libtiff's error handler is
// global, and GraphicsMagick's would take over Qt's reads from other threads.
constexpr TypeRule kTypeRules[] = {
    { ".bmp", "bmp", "BMP" },
    { ".rle", "bmp", "BMP" },
    { ".dib", "bmp", "BMP" },
    { ".png", "png", nullptr },
    { ".gif", "gif", nullptr },
    { ".ico", "ico", nullptr },
    { ".tif", "tiff", nullptr },
    { ".tiff", "tiff", nullptr },
    { ".tga", "tga", "TGA" },
    { ".vst", "tga", "TGA" },
    { ".icb", "tga", "TGA" },
    { ".vda", "tga", "TGA" },
    { ".win", "tga", "TGA" },
    { ".ppm", "ppm", nullptr },
    { ".pgm", "pgm", nullptr },
    { ".pbm", "pbm", nullptr },
    { ".psd", nullptr, "PSD" }, // "PSD" is read by decodePsd
    { ".pdd", nullptr, "PSD" },
    { ".sgi", nullptr, "SGI" },
    { ".rgb", nullptr, "SGI" },
    { ".rgba", nullptr, "SGI" },
    { ".bw", nullptr, "SGI" },
    { ".pcx", nullptr, "PCX" },
    { ".pcc", nullptr, "PCX" },
    { ".pcd", nullptr, "PCD" },
    { ".cut", nullptr, "CUT" },
    { ".rla", nullptr, "RLA" },
    { ".rpf", nullptr, "RLA" },
    { ".fax", nullptr, "FAX" },
};

const TypeRule *ruleFor(QByteArrayView extension)
{
    for (const TypeRule &rule : kTypeRules)
        if (extension == QByteArrayView(rule.extension))
            return &rule;
    return nullptr;
}

} // namespace

int JpegScaleIndex(int32_t width, int32_t height)
{
    const int32_t k = std::max({ int32_t(1), width / 256, height / 256 });
    return std::min(k / 2, 3);
}

bool isJpegExtension(QByteArrayView extension)
{
    return extension == ".jpg" || extension == ".jpeg" || extension == ".jpe";
}

QByteArray pictureExtension(QByteArrayView path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    if (dot <= slash)
        return {};
    return path.sliced(dot).toByteArray().toLower();
}

void InstallDecoderMessageFilter()
{
    if (g_filterInstalled.load(std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> guard(g_installLock);
    if (g_filterInstalled.load(std::memory_order_relaxed))
        return;
    g_nextHandler.store(qInstallMessageHandler(decoderMessageFilter), std::memory_order_release);
    // libtiff, under Qt's TIFF reader, prints to stderr unless told
    // otherwise; its handlers are the process's, and nothing else here
    // wants its messages.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    g_filterInstalled.store(true, std::memory_order_release);
}

std::optional<TDecodedPicture> DecodePicture(QByteArrayView data, QByteArrayView extension, bool withPixels)
{
    if (data.isEmpty())
        return std::nullopt;
    const DecodingScope scope;
    // A PNG, whatever its name says, is read by libpng itself: Qt's reader
    // would let libpng print to stderr about a damaged file.
    if (isPng(data))
        return decodePng(data, withPixels);
    if (isJpegExtension(extension)) {
        if (auto pic = decodeJpeg(data, withPixels))
            return pic;
        return decodeQt(data, {}, withPixels);
    }
    const TypeRule *rule = ruleFor(extension);
    if (!rule) {
        // A type of the user's own pattern: whatever Qt recognises in it.
        return decodeQt(data, {}, withPixels);
    }
    if (rule->magick && std::strcmp(rule->magick, "TGA") == 0)
        return decodeTga(data, withPixels);
    if (rule->qtFormat) {
        if (auto pic = decodeQt(data, rule->qtFormat, withPixels))
            return pic;
        return rule->magick ? decodeMagick(data, rule->magick, withPixels) : std::nullopt;
    }
    if (std::strcmp(rule->magick, "PSD") == 0) {
        if (auto pic = decodePsd(data, withPixels))
            return pic;
    } else if (auto pic = decodeMagick(data, rule->magick, withPixels)) {
        return pic;
    }
    return decodeQt(data, {}, withPixels);
}

std::optional<TDecodedPicture> LoadPicture(const char *path, bool withPixels, TPictureFailure *failure)
{
    const auto fail = [failure](TPictureFailure why) -> std::optional<TDecodedPicture> {
        if (failure)
            *failure = why;
        return std::nullopt;
    };
    if (failure)
        *failure = TPictureFailure::None;
    QByteArray data;
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return fail(TPictureFailure::Unreadable);
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return fail(TPictureFailure::Unreadable);
        }
        // An empty file holds no picture; a larger one than any picture is not read.
        if (st.st_size <= 0 || st.st_size > MaxPictureFileSize) {
            ::close(fd);
            return fail(TPictureFailure::Undecodable);
        }
        data.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        bool readError = false;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            readError = n < 0;
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        if (readError)
            return fail(TPictureFailure::Unreadable);
        // A file that shrank while read is decoded as far as it goes.
        data.truncate(got);
    }
    std::optional<TDecodedPicture> pic = DecodePicture(data, pictureExtension(path), withPixels);
    if (!pic)
        return fail(TPictureFailure::Undecodable);
    return pic;
}

} // namespace brx
