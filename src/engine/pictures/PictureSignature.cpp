/*
 * Turns a decoded picture into its brightness signature and fills a record's picture data.
 * CollectPictureData loads the file with LoadPicture and stores its width and height. When a
 * signature is wanted, the image goes through DrawWorkBitmap, which stretches it onto an opaque
 * PicWorkSize square bitmap. SignatureOfWorkBitmap then reduces that bitmap to PicGrid x PicGrid
 * block values that sum to 1. The functions keep no state of their own between calls.
 */
#include "engine/pictures/PictureSignature.h"

#include "engine/ScannedFile.h"
#include "engine/pictures/PictureDecoders.h"

#include <cmath>

namespace brx {

QImage DrawWorkBitmap(const QImage &picture)
{
    // Premultiplied pixels are the picture over black once their alpha is dropped.
    const bool alpha = picture.hasAlphaChannel();
    QImage source
        = picture.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage work = source.scaled(PicWorkSize, PicWorkSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Premultiplied colour channels already hold the colour times alpha, so forcing alpha to 0xFF
    // gives the picture over black, and reinterpretAsFormat only relabels the pixels without
    // converting them.
    if (work.format() == QImage::Format_ARGB32_Premultiplied) {
        for (int y = 0; y < work.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(work.scanLine(y));
            for (int x = 0; x < work.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        work.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (work.format() != QImage::Format_RGB32) {
        work = work.convertToFormat(QImage::Format_RGB32);
    }
    return work;
}

TPictureSignature SignatureOfWorkBitmap(const QImage &work)
{
    TPictureSignature signature;
    signature.fill(0.0);
    // A bitmap of any other size yields the all-zero signature rather than reading outside the
    // block grid.
    if (work.width() != PicWorkSize || work.height() != PicWorkSize)
        return signature;
    const QImage rgb
        = work.format() == QImage::Format_RGB32 ? work : work.convertToFormat(QImage::Format_RGB32);

    // Grey values, counting the bright ones.
    std::array<uint8_t, PicWorkSize * PicWorkSize> grey;
    int bright = 0;
    for (int y = 0; y < PicWorkSize; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < PicWorkSize; ++x) {
            const QRgb p = line[x];
            // The weights sum to 256, so the grey value stays within 0..255; for example, white
            // gives (61+174+21)*255/256 = 255.
            const int g = (PicGreyRed * qRed(p) + PicGreyGreen * qGreen(p) + PicGreyBlue * qBlue(p)) / 256;
            grey[size_t(y * PicWorkSize + x)] = uint8_t(g);
            if (g >= PicDarkThreshold)
                ++bright;
        }
    }
    const int dark = PicWorkSize * PicWorkSize - bright;
    // Bright plus dark is always 65536. If fewer than half the pixels reach PicDarkThreshold,
    // every grey value is raised by PicBrightenStep and capped at 255, so grey 200 becomes 255.
    if (double(bright) / double(bright + dark) < PicBrightShare) {
        for (uint8_t &g : grey)
            g = uint8_t(std::min(255, g + PicBrightenStep));
    }

    for (int r = 0; r < PicGrid; ++r) {
        for (int c = 0; c < PicGrid; ++c) {
            int sum = 0;
            // Each block is 16 x 16 pixels, so its sum is at most 256 * 255 = 65280, which fits in
            // an int; its square root is about 255.5 at most.
            for (int y = r * PicBlockSize; y < (r + 1) * PicBlockSize; ++y)
                for (int x = c * PicBlockSize; x < (c + 1) * PicBlockSize; ++x)
                    sum += grey[size_t(y * PicWorkSize + x)];
            signature[size_t(r * PicGrid + c)] = sum > 0 ? std::sqrt(double(sum)) : 0.0;
        }
    }

    double s = 0.0;
    for (double v : signature)
        s += v;
    // Once a picture has been brightened its sum cannot be zero, so this guard mainly keeps the
    // all-zero signature of a wrongly sized bitmap from being divided by zero.
    if (s > 0.0) {
        for (double &v : signature)
            v /= s;
    }
    return signature;
}

TPictureSignature PictureSignature(const QImage &picture)
{
    return SignatureOfWorkBitmap(DrawWorkBitmap(picture));
}

bool CollectPictureData(TPicRec &rec, bool withSignature, TPictureFailure *failure)
{
    const std::optional<TDecodedPicture> pic = LoadPicture(rec.PathBytes(), withSignature, failure);
    // A failed load returns false with the record's dimension untouched.
    if (!pic)
        return false;
    rec.PicWidth = pic->width;
    rec.PicHeight = pic->height;
    if (withSignature) {
        // A load can give the dimension without an image; when a signature is wanted, this counts
        // as undecodable, even though width and height have already been written.
        if (pic->image.isNull()) {
            if (failure)
                *failure = TPictureFailure::Undecodable;
            return false;
        }
        rec.Signature = PictureSignature(pic->image);
    }
    return true;
}

} // namespace brx
