// libFuzzer target: any bytes as a file-type menu file must load without a crash.
#include "config/TextFile.h"
#include "storage/FileTypeMenu.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    brx::TFileTypeMenu menu;
    menu.LoadLines(brx::splitLines(brx::decodeText(bytes)));
    return 0;
}
