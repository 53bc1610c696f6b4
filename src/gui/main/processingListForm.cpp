/*
 * A progress widget for one long phase. begin resets it and starts a 500 ms timer, and a worker
 * reports its numbers through setProgress, which only stores them. tick paints the stored numbers
 * and the elapsed time, and end stops the timer while the last values stay on screen. The Abort
 * button only forwards its click as abortClicked.
 */
#include "gui/main/processingListForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace brx {

TformProcessingList::TformProcessingList(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QProgressBar)
    , m_progress(new QLabel)
    , m_elapsed(new QLabel(QStringLiteral("00:00:00")))
    , m_abort(new QPushButton(QStringLiteral("Abort")))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("formProcessingList"));
    setWindowTitle(QStringLiteral("Processing List.."));
    setAccessibleName(windowTitle());
    m_bar->setRange(0, 100);
    m_bar->setAccessibleName(QStringLiteral("Progress"));

    auto *grid = new QGridLayout;
    auto *progressCaption = new QLabel(QStringLiteral("Progress         : "));
    auto *elapsedCaption = new QLabel(QStringLiteral("Elapsed time   : "));
    m_progress->setAccessibleName(QStringLiteral("Progress count"));
    m_elapsed->setAccessibleName(QStringLiteral("Elapsed time"));
    grid->addWidget(progressCaption, 0, 0);
    grid->addWidget(m_progress, 0, 1);
    grid->addWidget(elapsedCaption, 1, 0);
    grid->addWidget(m_elapsed, 1, 1);
    grid->setColumnStretch(1, 1);

    m_abort->setObjectName(QStringLiteral("abortBtn"));
    m_abort->setAccessibleName(QStringLiteral("Abort"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_abort);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TformProcessingList::tick);
    connect(m_abort, &QPushButton::clicked, this, &TformProcessingList::abortClicked);
}

void TformProcessingList::begin(const QString &caption, qint64 originMs)
{
    setWindowTitle(caption);
    setAccessibleName(caption);
    // -1 in both fields marks them unknown, so tick leaves the bar at 0 and the label empty until
    // the first setProgress.
    m_total = -1;
    m_done = -1;
    m_bar->setValue(0);
    m_progress->clear();
    // The clock starts from originMs, so a phase can continue a clock that is already running; the
    // progress panel passes the search's elapsed milliseconds here.
    m_clock.start(originMs);
    m_timer->start();
    // Painted once now so the new caption's time does not wait half a second for the first timer
    // tick.
    tick();
}

void TformProcessingList::end()
{
    m_timer->stop();
}

void TformProcessingList::setProgress(qint64 total, qint64 done)
{
    // Stores only; nothing is repainted until the next tick.
    m_total = total;
    m_done = done;
}

QString TformProcessingList::progressText() const
{
    return m_progress->text();
}

int TformProcessingList::barValue() const
{
    return m_bar->value();
}

void TformProcessingList::tick()
{
    m_elapsed->setText(m_clock.text());
    // The percentage is rounded, so done 1 of total 3 gives 33; a total of 0 or an unknown total
    // leaves the bar where it was and avoids a division by zero.
    if (m_total > 0 && m_done >= 0)
        m_bar->setValue(int(std::lround(double(m_done) / double(m_total) * 100.0)));
    // The label needs both numbers known; a total of 0 with done 0 shows "0/0".
    if (m_total != -1 && m_done != -1)
        m_progress->setText(QStringLiteral("%1/%2").arg(m_done).arg(m_total));
}

} // namespace brx
