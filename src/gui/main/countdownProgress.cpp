/*
 * The shutdown countdown: a frameless modal dialog with the countdown text, the seconds left in a
 * red label, and Abort. A single-shot timer, restarted after each tick, advances
 * TShutdownCountdown once a second. When Tick reports the countdown finished, the dialog is
 * accepted; Abort or Escape rejects it and sets the caller's cancel flag. RunShutdownCountdown
 * runs the dialog with exec, and CountdownAndShutdown calls ShutdownAfterSearch only when the
 * countdown ran to its end.
 */
#include "gui/main/countdownProgress.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace brx {

TformCountdown::TformCountdown(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_secondsLbl(new QLabel(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("formCountdown"));
    setAccessibleName(QLatin1String(ShutdownCountdownText));
    setModal(true);

    // The window has no frame of its own: one plain border around a panel in
    // the palette's base colour (white in a light theme).
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);

    auto *textLbl = new QLabel(QLatin1String(ShutdownCountdownText), panel);
    textLbl->setObjectName(QStringLiteral("textLbl"));
    textLbl->setForegroundRole(QPalette::Text);

    m_secondsLbl->setObjectName(QStringLiteral("secondsLbl"));
    m_secondsLbl->setAccessibleName(QStringLiteral("Seconds left"));
    m_secondsLbl->setAlignment(Qt::AlignCenter);
    m_secondsLbl->setAutoFillBackground(true);
    QPalette red = m_secondsLbl->palette();
    red.setColor(QPalette::Window, QColor(Qt::red));
    red.setColor(QPalette::WindowText, QColor(Qt::white));
    m_secondsLbl->setPalette(red);
    QFont big = m_secondsLbl->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_secondsLbl->setFont(big);
    // The width is sized for "00 s" plus padding so the label does not resize as the digits
    // change.
    m_secondsLbl->setMinimumWidth(m_secondsLbl->fontMetrics().horizontalAdvance(QStringLiteral("00 s")) + 16);
    m_secondsLbl->setContentsMargins(8, 4, 8, 4);

    auto *abortBtn = new QPushButton(QStringLiteral("Abort"), panel);
    abortBtn->setObjectName(QStringLiteral("abortBtn"));
    abortBtn->setAccessibleName(QStringLiteral("Abort"));
    abortBtn->setDefault(true);
    connect(abortBtn, &QPushButton::clicked, this, &TformCountdown::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(textLbl);
    row->addWidget(m_secondsLbl);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(20, 16, 20, 16);
    panelLayout->setSpacing(14);
    panelLayout->addLayout(row);
    panelLayout->addWidget(abortBtn, 0, Qt::AlignHCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_timer->setObjectName(QStringLiteral("countdownTimer"));
    // Because the timer is single-shot and tick restarts it only while the dialog is visible, no
    // tick fires once the dialog is hidden.
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TformCountdown::tick);
    // The default is AutoShutdownSeconds; RunShutdownCountdown replaces it through setSeconds
    // before showing the dialog.
    setSeconds(AutoShutdownSeconds);
}

void TformCountdown::setSeconds(int seconds)
{
    // The countdown object is rebuilt whole, so calling this again restarts it from seconds.
    m_countdown = TShutdownCountdown(seconds);
    m_secondsLbl->setText(secondsText());
}

QString TformCountdown::secondsText() const
{
    return m_countdown.Text();
}

void TformCountdown::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring runs after QDialog::showEvent so frameGeometry already holds the shown size. It
    // uses the parent's screen, or the primary screen when there is no parent.
    if (const QScreen *screen
        = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_secondsLbl->setText(secondsText());
    // The countdown starts only when the dialog is shown, so the first tick comes one second after
    // it appears.
    m_timer->start();
}

void TformCountdown::tick()
{
    m_timer->stop();
    const bool finished = m_countdown.Tick();
    m_secondsLbl->setText(secondsText());
    // Accepting ends exec with Accepted, which RunShutdownCountdown treats as not cancelled.
    if (finished)
        accept();
    else if (isVisible())
        m_timer->start();
}

// Overriding reject covers the Abort button, the Escape key and closing the window. The cancel
// flag is written only when setCancelFlag has supplied one.
void TformCountdown::reject()
{
    m_timer->stop();
    if (m_cancelled)
        *m_cancelled = true;
    QDialog::reject();
}

// Returns true when the countdown did not run to its end, that is, when exec returned anything but
// Accepted.
bool RunShutdownCountdown(int seconds, bool &cancelled, QWidget *parent)
{
    TformCountdown countdown(parent);
    countdown.setSeconds(seconds);
    countdown.setCancelFlag(&cancelled);
    return countdown.exec() != QDialog::Accepted;
}

bool CountdownAndShutdown(TApplicationOption &options, const TLifetimeCounter &counters,
    const QString &dataFolder, IPlatformServices &platform, QWidget *parent)
{
    bool cancelled = false;
    // Either result signals cancellation, so the function returns false without calling
    // ShutdownAfterSearch.
    if (RunShutdownCountdown(AutoShutdownSeconds, cancelled, parent) || cancelled)
        return false;
    return ShutdownAfterSearch(options, counters, dataFolder, platform);
}

} // namespace brx
