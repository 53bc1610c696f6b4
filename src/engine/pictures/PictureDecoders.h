#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <optional>

namespace brx {

// A picture as the picture mode loads it.
struct TDecodedPicture
{
    int32_t width = 0; // of the picture itself, whatever scale it was decoded at
    int32_t height = 0;
    QImage image; // the pixels, JPEG files at their reduced scale; null when not asked for
    int jpegScale = -1; // 0 full, 1 half, 2 quarter, 3 eighth; -1 when libjpeg did not decode it
};

// Files larger than this are not read: no picture of the supported types needs more.
inline constexpr int64_t MaxPictureFileSize = int64_t(512) << 20;

// Pictures with more pixels are refused before they are decoded: a few bytes
// of header must not make the program allocate gigabytes.
inline constexpr int64_t MaxPicturePixels = int64_t(256) << 20;

// The JPEG decoding scale for a picture of width x height: k = the largest of
// 1, width div 256 and height div 256; the scale is k div 2, at most 3.
int JpegScaleIndex(int32_t width, int32_t height);

// Whether a lower-case extension with its dot is one of the JPEG types.
bool isJpegExtension(QByteArrayView extension);

// Decodes a picture held in memory. The extension (lower case, with its dot)
// picks the decoders to try: libjpeg for the JPEG types, Qt's image readers,
// GraphicsMagick for the types Qt cannot read. Without withPixels only the
// dimensions are kept, but the picture is still decoded in full so a file
// that cannot be read is refused. Nothing when no decoder reads it.
std::optional<TDecodedPicture> DecodePicture(QByteArrayView data, QByteArrayView extension, bool withPixels);

// Why a picture file takes no part in a search.
enum class TPictureFailure {
    None,
    Unreadable, // it could not be opened or read
    Undecodable, // it was read, but no decoder reads it (or it is empty or too large)
};

// Reads the file at path (file-system bytes, NUL-terminated) and decodes it by
// its extension. The file is closed before decoding starts. When nothing comes
// back, failure (if given) says why.
std::optional<TDecodedPicture> LoadPicture(
    const char *path, bool withPixels, TPictureFailure *failure = nullptr);

// Decoders report damaged or unusual files through Qt's messages (Qt's image
// readers, libpng and libtiff through them) and their own handlers
// (GraphicsMagick). While a picture is decoded, the messages of the decoding
// thread are dropped: the file is counted instead. Messages of other threads,
// and of this one outside decoding, go on to the handler that was installed
// before. Installed once, on the first decoding; safe to call from any thread.
void InstallDecoderMessageFilter();

// The lower-case extension of a path with its dot, or empty.
QByteArray pictureExtension(QByteArrayView path);

} // namespace brx
