#pragma once

#include "config/LinuxPlatformServices.h"

namespace brx {

// The platform services of the command line: the system's, without the ones
// that only a window uses. Opening a file with the desktop's program is
// refused; icons and thumbnails are never asked for here, and providing them
// would load Qt Gui into every run of the command line.
class CliPlatformServices final : public LinuxSystemServices
{
public:
    bool openWithShell(const QString &path) override;
    [[noreturn]] QIcon fileIcon(const QString &path) const override;
    [[noreturn]] QImage thumbnail(const QString &path, const QSize &size) const override;
};

} // namespace brx
