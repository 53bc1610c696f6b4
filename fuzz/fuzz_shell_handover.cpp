// libFuzzer target: any bytes as the file manager's hand-over file must parse
// or be refused without a crash, and a parsed mode is one of the four.
#include "config/ShellHandOver.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<brx::TShellHandOver> handOver = brx::ParseShellHandOver(bytes);
    if (handOver && handOver->mode && *handOver->mode > 3)
        std::abort();
    return 0;
}
