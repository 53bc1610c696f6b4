/*
 * Runs the result window's marking commands. Simple Mark rules change marks at once and refresh
 * the window, while the advanced rules and same-folder marking ask through their windows first.
 * Condition passes, which the filter also uses, run in time-bounded steps under a modal progress
 * window. The host's busy flag stays set for the whole pass, and the rows are refreshed
 * afterwards. The windows are made on first use and discarded by resetWindows.
 */
#include "gui/results/ResultMarking.h"

#include "config/Prompts.h"
#include "gui/results/conditionsForm.h"
#include "gui/results/folderMarkForm.h"
#include "gui/results/passProgressForm.h"
#include "results/Marking.h"
#include "results/MarkingConditions.h"
#include "results/ResultListModel.h"

#include <QElapsedTimer>

#include <algorithm>

namespace brx {

TResultMarking::TResultMarking(
    ResultListModel &model, IPrompts &prompts, TResultPassHost host, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_prompts(prompts)
    , m_host(std::move(host))
    , m_window(window)
{
    setObjectName(QStringLiteral("resultMarking"));
}

TformFolderMark *TResultMarking::folderMarkForm()
{
    if (!m_folderMarkForm)
        m_folderMarkForm = new TformFolderMark(m_prompts, m_window);
    return m_folderMarkForm;
}

TformCheckingEngine *TResultMarking::checkingEngineForm()
{
    if (!m_checkingEngineForm)
        m_checkingEngineForm = new TformCheckingEngine(m_prompts, m_window);
    // The window is bound to the current list again on every call.
    m_checkingEngineForm->setList(&m_model.list());
    return m_checkingEngineForm;
}

void TResultMarking::resetWindows()
{
    delete m_folderMarkForm;
    delete m_checkingEngineForm;
    m_folderMarkForm = nullptr;
    m_checkingEngineForm = nullptr;
}

void TResultMarking::autoMark(int tag)
{
    if (m_host.busy())
        return;
    if (tag != amAdvanced) {
        // The window is refreshed only when AutoMark reports a change.
        if (AutoMark(m_model.list(), tag))
            m_host.refresh();
        return;
    }
    TformCheckingEngine *form = checkingEngineForm();
    if (form->exec() != QDialog::Accepted)
        return;
    runPass(QStringLiteral("Marking items..."),
        TConditionsPass::Marking(m_model.list(), form->conditions(), form->action(), form->exceptOne()));
}

void TResultMarking::markSameFolder(const std::vector<int> &selectedRows)
{
    if (m_host.busy())
        return;
    // An empty selection gets a hint instead of an empty folder list.
    if (selectedRows.empty()) {
        m_prompts.information(QStringLiteral("Select at least a file"));
        return;
    }
    TformFolderMark *form = folderMarkForm();
    form->setFolders(FoldersOfRows(m_model.list(), selectedRows));
    if (form->exec() != QDialog::Accepted)
        return;
    MarkSameFolder(
        m_model.list(), form->folderLines(), form->includeSubFolders(), form->action(), form->exceptOne());
    m_host.refresh();
}

void TResultMarking::toggleSelected(std::vector<int> selectedRows)
{
    if (selectedRows.empty())
        return;
    // The selection is taken by value, so sorting it leaves the caller's order untouched.
    std::sort(selectedRows.begin(), selectedRows.end());
    ToggleSelected(m_model.list(), selectedRows);
    m_host.refresh();
}

void TResultMarking::runPass(const QString &caption, TConditionsPass pass)
{
    // A step walks rows in slices until about a frame's time has passed, so
    // Abort and repaints come through however slow a row is.
    constexpr int RowsPerSlice = 2000;
    constexpr qint64 StepMs = 16;
    // Cleared before each pass, so an Abort from the previous pass does not stop this one. The
    // flag is shared with the progress window and the pass.
    m_aborted = false;
    m_host.setBusy(true);
    {
        // The inner scope closes the progress window before busy is cleared and the rows change.
        TformPassProgress progress(caption, m_aborted, m_window);
        const auto report = [&progress](int walked, int total) { progress.setProgress(total, walked); };
        progress.run([&] {
            QElapsedTimer step;
            step.start();
            bool ended = false;
            // The timer starts fresh each step and is checked before each slice, so every step
            // walks at least one slice of up to 2000 rows.
            while (!ended && !step.hasExpired(StepMs))
                ended = pass.Step(RowsPerSlice, m_aborted, report);
            return ended;
        });
    }
    m_host.setBusy(false);
    m_host.rowsChanged();
}

} // namespace brx
