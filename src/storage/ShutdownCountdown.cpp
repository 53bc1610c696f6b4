/*
 * Runs the countdown shown before an automatic shutdown. When the countdown is not aborted, it
 * saves the settings and the counters and then asks the platform to shut down.
 */
#include "storage/ShutdownCountdown.h"

#include "config/ApplicationOption.h"
#include "config/PlatformServices.h"
#include "storage/LifetimeCounter.h"

namespace brx {

QString TShutdownCountdown::Text() const
{
    return QString::number(m_seconds) + QLatin1String(" s");
}

bool TShutdownCountdown::Tick()
{
    // Clamped at zero: a countdown at 1 ticks to 0 and returns true, and one started at -3 stays
    // at -3 and also returns true.
    if (m_seconds > 0)
        --m_seconds;
    return m_seconds < 1;
}

bool ShutdownAfterSearch(TApplicationOption &options, const TLifetimeCounter &counters,
    const QString &dataFolder, IPlatformServices &platform)
{
    // The flag is set before SaveToIni so that it reaches the saved settings. Both save results
    // are discarded.
    options.isLastSessionAutoSavenShutdown = true;
    (void)options.SaveToIni(dataFolder + QLatin1String(SettingsFileName));
    (void)counters.Save(dataFolder + QLatin1String(LifetimeCounterFileName));
    return platform.shutdown(options.forceShutdown);
}

} // namespace brx
