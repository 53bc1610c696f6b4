/*
 * Command-line platform services: opening with the desktop's program always reports failure, and
 * asking for a file icon or a thumbnail prints why on stderr and aborts the process.
 */
#include "cli/CliPlatformServices.h"

#include <cstdio>
#include <cstdlib>

namespace brx {

bool CliPlatformServices::openWithShell(const QString &)
{
    return false;
}

QIcon CliPlatformServices::fileIcon(const QString &) const
{
    std::fputs("duplicate-finder-cli: file icons are not available on the command line\n", stderr);
    std::abort();
}

QImage CliPlatformServices::thumbnail(const QString &, const QSize &) const
{
    std::fputs("duplicate-finder-cli: thumbnails are not available on the command line\n", stderr);
    std::abort();
}

} // namespace brx
