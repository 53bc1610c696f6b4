// libFuzzer target: any bytes as the settings file must load without a crash,
// and what loads must save and load again to the same values.
#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/FontSpec.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class FixedClock final : public brx::IClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 7), QTime(12, 0)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("pair2Gon 1.0.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const FixedClock clock;
    brx::TApplicationOption options;
    options.LoadFromIni(path, clock);

    // Whatever was read survives a save and a load unchanged.
    if (!options.SaveToIni(path))
        return 0;
    brx::TApplicationOption again;
    again.LoadFromIni(path, clock);
    if (brx::EncodeFont(again.VTFont) != brx::EncodeFont(options.VTFont)
        || again.soundFile != options.soundFile || again.delbxcdate != options.delbxcdate
        || again.minFileSizeToSkip != options.minFileSizeToSkip || again.deleteMethod != options.deleteMethod
        || again.groupColor1 != options.groupColor1)
        std::abort();
    return 0;
}
