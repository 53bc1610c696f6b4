#pragma once

#include "config/LinuxPlatformServices.h"

#include <memory>

class QSoundEffect;

namespace brx {

// The platform services of the desktop program: adds what needs Qt Widgets
// and Qt Multimedia (the end-of-search sound and the attention request).
// Lives on the user-interface thread.
class DesktopPlatformServices : public LinuxPlatformServices
{
public:
    DesktopPlatformServices();
    ~DesktopPlatformServices() override;

    // Starts the sound and returns at once; a sound still playing is stopped.
    bool playSound(const QString &waveFile) override;
    // Alerts the active window, or else the main window, until it is activated.
    bool requestAttention() override;

private:
    // Kept until the next sound or the end of the program, so it can finish playing.
    std::unique_ptr<QSoundEffect> m_sound;
};

} // namespace brx
