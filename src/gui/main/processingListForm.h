#pragma once

#include "gui/widgets/ElapsedClock.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace brx {

// "Processing List..": a phase of the search (or any long pass) with its
// caption, a bar, "done/total" and the elapsed time; "Abort" asks it to stop.
class TformProcessingList : public QWidget
{
    Q_OBJECT
public:
    explicit TformProcessingList(QWidget *parent = nullptr);

    // A phase on a worker thread: the bar at 0, the progress label empty;
    // every 500 ms the elapsed time, the bar and "done/total" are refreshed
    // from the last setProgress. The clock counts from originMs.
    void begin(const QString &caption, qint64 originMs);
    void end();
    // The last numbers a phase reported; -1 for unknown.
    void setProgress(qint64 total, qint64 done);

    QString progressText() const;
    int barValue() const;
    QPushButton *abortButton() const { return m_abort; }

signals:
    void abortClicked();

private:
    void tick();

    QProgressBar *m_bar;
    QLabel *m_progress;
    QLabel *m_elapsed;
    QPushButton *m_abort;
    QTimer *m_timer;
    ElapsedClock m_clock;
    qint64 m_total = -1;
    qint64 m_done = -1;
};

} // namespace brx
