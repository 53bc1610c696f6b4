#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace brx {

class TformProcessingList;

// A long pass over the list, run in steps while a modal progress window
// shows. The step function is called from a single-shot timer armed again
// after each call, so the window stays responsive and a question asked
// inside a step may run its own event loop. "Abort" (or closing the window)
// sets the pass's stop flag; the window closes once a step says the pass has
// ended.
class TStepRunner : public QDialog
{
    Q_OBJECT
public:
    using Step = std::function<bool()>; // true when the pass has ended

    TStepRunner(std::atomic<bool> &aborted, QWidget *parent);

    // Shows the window modally and runs step until it returns true; the
    // first step starts delayMs after the window is shown.
    void run(const Step &step, int delayMs = 0);
    bool isRunning() const { return m_running; }

public slots:
    void abort();

protected:
    void reject() override;

private:
    void tick();

    std::atomic<bool> &m_aborted;
    Step m_step;
    bool m_running = false;
};

// "Processing List.." with the caption of the pass: bar, "done/total",
// elapsed time and "Abort".
class TformPassProgress : public TStepRunner
{
    Q_OBJECT
public:
    TformPassProgress(const QString &caption, std::atomic<bool> &aborted, QWidget *parent = nullptr);

    void setProgress(qint64 total, qint64 done);
    TformProcessingList *panel() const { return m_panel; }

private:
    TformProcessingList *m_panel;
};

// "Deleting Files..": the file being deleted (its path shortened), a bar and
// "Abort", which Escape presses too.
class TformDeleteProgress : public TStepRunner
{
    Q_OBJECT
public:
    TformDeleteProgress(std::atomic<bool> &aborted, QWidget *parent = nullptr);

    // The percentage and the file just handled.
    void setProgress(int percent, const QString &path);
    QString labelText() const;
    int barValue() const;
    QPushButton *abortButton() const { return m_abort; }

private:
    QLabel *m_file;
    QProgressBar *m_bar;
    QPushButton *m_abort;
};

} // namespace brx
