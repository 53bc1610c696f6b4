// libFuzzer target: any bytes as an MP3 file must give tags or nothing, never a crash.
#include "engine/Mp3Tags.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("input.mp3"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const brx::TMp3TagReader reader;
    const brx::TMp3Tags tags = reader.ReadTags(QFile::encodeName(path));
    (void)tags;
    return 0;
}
