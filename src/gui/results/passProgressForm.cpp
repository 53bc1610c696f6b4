/*
 * Runs a pass in steps inside a modal progress window, and gives that window two faces: the
 * processing panel with done/total, and a deletion window with a file label and a percentage bar.
 * Each face wires its Abort button to abort(). abort() only sets the shared flag; the step must
 * read that flag and end the pass itself.
 */
#include "gui/results/passProgressForm.h"

#include "gui/main/processingListForm.h"
#include "results/FileActions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace brx {

TStepRunner::TStepRunner(std::atomic<bool> &aborted, QWidget *parent)
    : QDialog(parent)
    , m_aborted(aborted)
{
    setModal(true);
}

void TStepRunner::run(const Step &step, int delayMs)
{
    m_step = step;
    m_running = true;
    // The timer is armed before exec, so the first step runs inside the dialog's own event loop.
    // run returns when the window closes, which tick does after a step returns true.
    QTimer::singleShot(delayMs, this, &TStepRunner::tick);
    exec();
}

void TStepRunner::tick()
{
    if (!m_running)
        return;
    // A step that returns false re-arms the timer with zero delay, so pending events run between
    // steps. A step that returns true clears the running flag before accept ends exec.
    if (m_step()) {
        m_running = false;
        accept();
        return;
    }
    QTimer::singleShot(0, this, &TStepRunner::tick);
}

void TStepRunner::abort()
{
    // Nothing else happens here; the window stays open until the running step sees the flag and
    // returns true.
    m_aborted = true;
}

void TStepRunner::reject()
{
    // Escape or the title bar's close: the pass stops at its next file and
    // the window closes when it has.
    if (m_running) {
        abort();
        return;
    }
    QDialog::reject();
}

TformPassProgress::TformPassProgress(const QString &caption, std::atomic<bool> &aborted, QWidget *parent)
    : TStepRunner(aborted, parent)
    , m_panel(new TformProcessingList)
{
    setObjectName(QStringLiteral("formProcessingListDialog"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    m_panel->begin(caption, 0);
    connect(m_panel, &TformProcessingList::abortClicked, this, &TStepRunner::abort);
    setMinimumWidth(380);
}

void TformPassProgress::setProgress(qint64 total, qint64 done)
{
    m_panel->setProgress(total, done);
}

TformDeleteProgress::TformDeleteProgress(std::atomic<bool> &aborted, QWidget *parent)
    : TStepRunner(aborted, parent)
    , m_file(new QLabel)
    , m_bar(new QProgressBar)
    , m_abort(new QPushButton(QStringLiteral("Abort")))
{
    setObjectName(QStringLiteral("formDeleteProgress"));
    setWindowTitle(QLatin1String(DeletingCaption));
    setAccessibleName(windowTitle());
    setWindowFlag(Qt::Tool);
    m_file->setAccessibleName(QStringLiteral("File"));
    m_file->setTextFormat(Qt::PlainText);
    // The bar takes percentages, and setProgress passes its value on unchanged.
    m_bar->setRange(0, 100);
    m_bar->setAccessibleName(QStringLiteral("Progress"));
    m_abort->setObjectName(QStringLiteral("abortBtn"));
    m_abort->setAccessibleName(m_abort->text());
    m_abort->setAutoDefault(false);
    connect(m_abort, &QPushButton::clicked, this, &TStepRunner::abort);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_abort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    // Room for a label of sixty characters.
    setMinimumWidth(m_file->fontMetrics().averageCharWidth() * 66);
}

void TformDeleteProgress::setProgress(int percent, const QString &path)
{
    m_bar->setValue(percent);
    m_file->setText(ShortenPathForLabel(path));
}

QString TformDeleteProgress::labelText() const
{
    return m_file->text();
}

int TformDeleteProgress::barValue() const
{
    return m_bar->value();
}

} // namespace brx
