#pragma once

#include "storage/ShutdownCountdown.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace brx {

class IPlatformServices;
class TApplicationOption;
class TLifetimeCounter;

// The shutdown countdown: a modal window without caption or title-bar
// buttons, "The PC will shutdown in" and the remaining seconds ("10 s") on a
// red label, and "Abort". A one-second timer counts down; at 0 the window
// closes on its own with Accepted and the cancel flag untouched. "Abort",
// Escape or closing the window in any other way sets the caller's cancel
// flag and closes with Rejected, so only a countdown that ran out leads to a
// shutdown.
class TformCountdown : public QDialog
{
    Q_OBJECT
public:
    explicit TformCountdown(QWidget *parent = nullptr);

    // Set before the window is shown: the seconds to count down from
    // (AutoShutdownSeconds unless set) and the caller's cancel flag (not
    // owned; may be null).
    void setSeconds(int seconds);
    void setCancelFlag(bool *cancelled) { m_cancelled = cancelled; }

    int seconds() const { return m_countdown.Seconds(); }
    // What the red label shows: "10 s".
    QString secondsText() const;

public slots:
    // One second has passed; the window's timer calls it every 1000 ms.
    void tick();
    // "Abort": sets the cancel flag and closes the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TShutdownCountdown m_countdown;
    bool *m_cancelled = nullptr;
    QLabel *m_secondsLbl;
    QTimer *m_timer;
};

// Shows the countdown modally from seconds and waits for it. Returns true,
// and sets cancelled, when the user aborted; cancelled is left as it was
// when the countdown ran out.
bool RunShutdownCountdown(int seconds, bool &cancelled, QWidget *parent = nullptr);

// The end of the automatic save and shutdown after a search, once the
// session is saved: counts down AutoShutdownSeconds and, unless the user
// aborts, runs ShutdownAfterSearch (settings and counters saved, shutdown
// asked of platform with options.forceShutdown). True when the shutdown was
// asked for and accepted.
bool CountdownAndShutdown(TApplicationOption &options, const TLifetimeCounter &counters,
    const QString &dataFolder, IPlatformServices &platform, QWidget *parent = nullptr);

} // namespace brx
