// libFuzzer target: any bytes as a picture of any supported type must decode
// or be refused, never crash. The first byte picks the type the extension names.
#include "engine/pictures/PictureDecoders.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const extensions[] = { "JPG", "PNG", "BMP", "GIF", "TIF", "TGA", "PPM", "ICO", "PCX",
        "PSD", "SGI", "PCD", "CUT", "RLA", "FAX", "PIC" };
    if (size < 1)
        return 0;
    const char *extension = extensions[data[0] % (sizeof extensions / sizeof *extensions)];
    const auto picture
        = brx::DecodePicture(QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)),
            QByteArrayView(extension), true);
    (void)picture;
    return 0;
}
