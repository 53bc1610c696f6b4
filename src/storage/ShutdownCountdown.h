#pragma once

#include <QString>

namespace brx {

class IPlatformServices;
class TApplicationOption;
class TLifetimeCounter;

// The seconds the user has to abort the shutdown after a search.
inline constexpr int AutoShutdownSeconds = 10;
// The countdown window's text before the remaining seconds.
inline constexpr char ShutdownCountdownText[] = "The PC will shutdown in";

// The shutdown countdown: the seconds left, ticked once a second by the
// countdown window. With 10 seconds it reads "10 s" when shown, then "9 s"
// down to "0 s"; the tick that reaches 0 ends it, ten ticks after it was
// shown. A countdown started at 0 (or below) ends at its first tick.
class TShutdownCountdown
{
public:
    explicit TShutdownCountdown(int seconds = AutoShutdownSeconds)
        : m_seconds(seconds)
    {
    }

    int Seconds() const { return m_seconds; }
    // The seconds followed by " s".
    QString Text() const;
    // One second has passed: one second less, never below 0. True when no
    // second is left and the window closes on its own.
    bool Tick();

private:
    int m_seconds;
};

// What follows a countdown that was not aborted: notes in the settings that
// the session was autosaved before a shutdown (so the next start reopens it),
// saves the settings and the lifetime counters to dataFolder, and asks the
// system to power off, ignoring inhibitors when forceShutdown is set. A
// failure to save is not reported; the shutdown is asked for all the same.
// Returns whether the shutdown request was accepted.
bool ShutdownAfterSearch(TApplicationOption &options, const TLifetimeCounter &counters,
    const QString &dataFolder, IPlatformServices &platform);

} // namespace brx
