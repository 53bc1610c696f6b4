/*
 * Runs the results list's file actions: delete, remove, move, link and undo move. Each entry point
 * first checks canStart, then asks for confirmation or opens a dialog, and then calls run with a
 * maker for its pass. run builds a TFileActionEnv, starts a TActionGuard for every kind but
 * remove, and drives the pass in steps through a progress window while the host is marked busy.
 * Afterwards it removes and logs emptied folders, reports a session change, refreshes the rows,
 * and shows errors in an error window. m_aborted is shared by the progress window and the pass,
 * which both receive its address.
 */
#include "gui/results/FileActionRunner.h"

#include "config/ApplicationOption.h"
#include "config/Prompts.h"
#include "gui/results/errorForm.h"
#include "gui/results/passProgressForm.h"
#include "gui/results/saveToForm.h"
#include "gui/results/undoForm.h"
#include "results/ActionJournal.h"
#include "results/ActionLock.h"
#include "results/EmptyFolders.h"
#include "results/FileActions.h"
#include "results/FileSizeText.h"
#include "results/LinkPass.h"
#include "results/Marking.h"
#include "results/MovePass.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"
#include "results/UndoMoves.h"

namespace brx {

// What a delete, move or undo needs besides its pass: the one-at-a-time
// lock, the folders it may reach and the journal beside the session.
class TFileActionRunner::TActionGuard
{
public:
    TActionGuard(const TResultActionContext &context, IPrompts &prompts)
        : m_context(context)
        , m_prompts(prompts)
    {
    }

    // False, after telling the user why, when the action cannot start.
    bool start(TFileActionEnv &env)
    {
        // The lock comes first; if it cannot be taken, the error is shown and nothing else
        // happens. The guard is a local of run, so its lock, scope and journal last until run
        // returns.
        QString error;
        if (!m_lock.TryAcquire(&error)) {
            m_prompts.error(error);
            return false;
        }
        if (m_context.scope)
            m_scope = m_context.scope();
        env.scope = &m_scope;
        // Without a sameContentGroups callback, this is false.
        env.sameContentGroups = m_context.sameContentGroups && m_context.sameContentGroups();
        const QString session = m_context.sessionFile ? m_context.sessionFile() : QString();
        if (!session.isEmpty()) {
            // A journal is opened, next to the session file, only when a session file exists; if
            // it cannot be opened, the action does not start.
            if (!m_journal.Open(TActionJournal::PathFor(session), &error)) {
                m_prompts.error(error);
                return false;
            }
            env.journal = &m_journal;
        }
        return true;
    }

private:
    const TResultActionContext &m_context;
    IPrompts &m_prompts;
    TActionLock m_lock;
    TActionScope m_scope;
    TActionJournal m_journal;
};

TFileActionRunner::TFileActionRunner(ResultListModel &model, IPlatformServices &platform, IPrompts &prompts,
    const TResultActionContext &context, TResultPassHost host, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_platform(platform)
    , m_prompts(prompts)
    , m_context(context)
    , m_host(std::move(host))
    , m_window(window)
{
    setObjectName(QStringLiteral("fileActionRunner"));
}

TFileActionRunner::~TFileActionRunner() = default;

TformSaveTo *TFileActionRunner::moveToForm()
{
    // The move-to dialog is made once and reused, so its folder and conflict choice stay from one
    // move to the next.
    if (!m_moveToForm)
        m_moveToForm = new TformSaveTo(m_prompts, m_window);
    return m_moveToForm;
}

bool TFileActionRunner::canStart(bool needsMarks) const
{
    // Nothing starts while the host is busy, or when options, log or info is missing. With
    // needsMarks, at least one marked command must also exist.
    if (m_host.busy() || !m_context.options || !m_context.log || !m_info)
        return false;
    return !needsMarks || MarkingActionState(m_model.list()).markedCommands;
}

void TFileActionRunner::deleteMarked()
{
    if (!canStart(true) || !ConfirmDelete(m_prompts, *m_context.options))
        return;
    run(TKind::Delete, [](const TFileActionEnv &env) { return std::make_unique<TDeletePass>(env); });
}

void TFileActionRunner::removeMarked()
{
    if (!canStart(true) || !ConfirmRemove(m_prompts, *m_context.options))
        return;
    run(TKind::Remove, [](const TFileActionEnv &env) { return std::make_unique<TRemovePass>(env); });
}

void TFileActionRunner::moveMarked()
{
    if (!canStart(true))
        return;
    TformSaveTo *form = moveToForm();
    // The move runs only if the dialog is accepted; the pass takes the folder and conflict choice
    // from the form.
    if (form->exec() != QDialog::Accepted)
        return;
    run(TKind::Move, [form](const TFileActionEnv &env) {
        return std::make_unique<TMovePass>(env, form->folder(), form->conflict());
    });
}

void TFileActionRunner::linkMarked(int kind)
{
    // Linking also needs the groups to have the same content.
    if (!canStart(true) || !m_context.sameContentGroups || !m_context.sameContentGroups())
        return;
    const TLinkKind linkKind = TLinkKind(kind);
    int files = 0;
    qint64 bytes = 0;
    // Actionable rows are counted and their sizes summed for the question. For example, three rows
    // of 100 bytes give files 3 and bytes 300, which fill %1 (every occurrence) and, once
    // formatted, %2.
    for (const TResultNodeRec &rec : m_model.list().rows())
        if (IsActionable(rec)) {
            ++files;
            bytes += rec.Size;
        }
    QString question;
    switch (linkKind) {
    case TLinkKind::Hard:
        question = QStringLiteral("Replace %1 marked files (%2) with hard links to the kept file of their "
                                  "group?\n%1 files will share the permissions and dates of the kept copy.");
        break;
    case TLinkKind::Symbolic:
        question = QStringLiteral(
            "Replace %1 marked files (%2) with symbolic links to the kept file of their group?");
        break;
    case TLinkKind::Clone:
        question
            = QStringLiteral("Replace %1 marked files (%2) with clones of the kept file of their group?");
        break;
    }
    question = question.arg(files).arg(FormatFileSize(bytes))
        + QStringLiteral("\nUndo Move cannot take this back.");
    if (m_prompts.ask(
            question, QLatin1String(ConfirmationCaption), PromptButtons::YesNo, PromptIcon::Question)
        != PromptButton::Yes)
        return;
    run(TKind::Link,
        [linkKind](const TFileActionEnv &env) { return std::make_unique<TLinkPass>(env, linkKind); });
}

void TFileActionRunner::undoMoves()
{
    if (!canStart(false))
        return;
    TformUndo form(UndoEntriesFromLog(*m_context.log), m_prompts, m_window);
    if (form.exec() != QDialog::Accepted)
        return;
    // undo is set inside the maker and read in afterSteps. The pass stays alive until run returns,
    // and run calls afterSteps before then.
    const TUndoPass *undo = nullptr;
    run(
        TKind::Undo,
        [&form, &undo](const TFileActionEnv &env) {
            auto pass = std::make_unique<TUndoPass>(env, form.selectedEntries());
            undo = pass.get();
            return pass;
        },
        [this, &undo] {
            // The shortened log is stored with a saved session at once.
            if (undo->LinesDeleted() > 0 && m_context.undoShortenedLog)
                m_context.undoShortenedLog();
        });
}

void TFileActionRunner::run(TKind kind, const TPassMaker &makePass, const std::function<void()> &afterSteps)
{
    // The abort flag is cleared for each run, because the progress window and the pass share it.
    m_aborted = false;
    // Undo walks its log entries and leaves the list alone.
    TFileActionEnv env { kind == TKind::Undo ? nullptr : &m_model.list(), m_context.options, &m_prompts,
        &m_platform, m_context.log, m_info, &m_aborted };
    // Remove touches no file: it needs neither the lock nor the journal.
    TActionGuard guard(m_context, m_prompts);
    if (kind != TKind::Remove && !guard.start(env))
        return;
    // Folders the files left empty go afterwards when the settings ask for it.
    TEmptiedFolders emptied;
    // Emptied folders are collected only for delete and move, and only when the settings ask for
    // it.
    if ((kind == TKind::Delete || kind == TKind::Move) && m_context.options->removeEmptyFolders)
        env.emptiedFolders = &emptied;
    const std::unique_ptr<TFileActionPass> pass = makePass(env);
    std::unique_ptr<TStepRunner> progress;
    if (kind == TKind::Delete) {
        auto *window = new TformDeleteProgress(m_aborted, m_window);
        pass->OnProgress = [window](const TActionProgress &p) { window->setProgress(p.percent, p.path); };
        progress.reset(window);
    } else {
        // Undo uses the moving caption.
        const char *caption = kind == TKind::Remove ? RemovingCaption
            : kind == TKind::Link                   ? LinkingCaption
                                                    : MovingCaption;
        auto *window = new TformPassProgress(QLatin1String(caption), m_aborted, m_window);
        pass->OnProgress = [window](const TActionProgress &p) { window->setProgress(p.total, p.done); };
        progress.reset(window);
    }
    // Undo has no list, so it gets no row-focus callback.
    if (kind != TKind::Undo)
        pass->OnFocusRow = m_host.focusRow;

    // While busy, canStart refuses every other action. Each step is limited by StepTime and
    // m_stepFileLimit.
    m_host.setBusy(true);
    // The delete window shows for a moment before the first file goes.
    progress->run([this, &pass] { return pass->Step(TStepBudget(StepTime, m_stepFileLimit)); },
        kind == TKind::Delete ? 200 : 0);
    m_host.setBusy(false);
    if (afterSteps)
        afterSteps();

    // Undo only refreshes and shows its errors; it removes no folders and changes no rows.
    if (kind == TKind::Undo) {
        m_host.refresh();
        showErrors(pass->Errors());
        return;
    }
    QStringList lines = pass->Errors();
    bool modified = pass->SessionModified();
    if (env.emptiedFolders) {
        // Each folder removed is logged, and any removal counts as a session change.
        const TEmptiedFolders::TOutcome outcome = emptied.RemoveEmpty(*env.scope, false);
        for (const QString &folder : outcome.Removed)
            m_context.log->Add(QLatin1String("Remove folder ") + folder);
        modified = modified || !outcome.Removed.isEmpty();
        lines += outcome.Errors;
    }
    if (modified && m_context.sessionModified)
        m_context.sessionModified();
    m_host.rowsChanged();
    // Marked files in protected folders stay; the user hears of each (and
    // of every file a link left in place).
    for (const QString &line : pass->Skipped())
        if (kind == TKind::Link || line.endsWith(QLatin1String(ProtectedSuffix)))
            lines << line;
    showErrors(lines);
}

void TFileActionRunner::showErrors(const QStringList &lines)
{
    // The list is kept even when empty, so errors from an earlier run do not remain.
    m_lastErrors = lines;
    if (lines.isEmpty())
        return;
    TformError form(m_window);
    form.setLines(lines);
    form.exec();
}

} // namespace brx
