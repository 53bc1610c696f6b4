/*
 * Runs the file actions over the result list: a base pass walks the visible rows in bounded steps,
 * and the Delete and Remove passes act on them through hooks. Step opens a list update, lets walk
 * hand rows to enterGroup, passOver or handleRow, then applies the batched row removals and closes
 * the update. Any question first applies that batch through QuestionScope, which moves m_next and
 * the row being handled back by the same count. The delete pass reaches each file through the
 * action scope, checks that it is still the file the search recorded, then trashes or deletes it
 * and records the result in the journal, log and statistics. Small helpers build prompt texts,
 * shorten labels and scan a group's rows.
 */
#include "results/FileActions.h"

#include "config/ApplicationOption.h"
#include "config/PathText.h"
#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "results/ActionJournal.h"
#include "results/EmptyFolders.h"
#include "results/Info.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>

namespace brx {

namespace {

// A batch of removals waits until it is at least 1/RemovalShare of the rows it would move.
constexpr size_t RemovalShare = 64;

// The flag is the option this question obeys; the answer defaults to Yes and the dialog shows a
// question icon with the fixed captions.
PromptButton confirm(IPrompts &prompts, const QString &text, bool *flag, PromptButtons buttons)
{
    return ConfirmWithAlways(prompts, text, QLatin1String(ConfirmationCaption),
        QLatin1String(AlwaysAnswerYesCaption), PromptButton::Yes, flag, buttons, PromptIcon::Question);
}

// A to-all answer is stored by the delete pass, which stops asking that question for the rest of
// the pass.
bool isToAll(PromptButton answer)
{
    return answer == PromptButton::YesToAll || answer == PromptButton::NoToAll;
}

bool isNo(PromptButton answer)
{
    return answer == PromptButton::No || answer == PromptButton::NoToAll;
}

// Shows the list as it is now for a question: the batch is applied and the
// update ended, so a view can paint while the question is open.
class QuestionScope
{
public:
    // The batch is flushed while the step's update is still open, so the removal reaches the view
    // as one change. Only then is the update ended, so the view paints the same rows the focused
    // index refers to.
    QuestionScope(TResultList &list, const std::function<void()> &flush)
        : m_list(list)
    {
        flush();
        m_list.EndListUpdate();
    }
    // Reopens the update so that Step's closing EndListUpdate stays balanced after the question.
    ~QuestionScope() { m_list.BeginListUpdate(); }
    QuestionScope(const QuestionScope &) = delete;
    QuestionScope &operator=(const QuestionScope &) = delete;

private:
    TResultList &m_list;
};

} // namespace

QString SizeChangedText(const QString &path)
{
    // The CR splits the prompt into two lines.
    return QLatin1String("File size of ") + path + QLatin1Char('\r')
        + QLatin1String("has changed, delete anyway ?");
}

QString ModifiedText(const QString &path)
{
    return path + QLatin1String(" has been modified,") + QLatin1String("delete anyway ?");
}

// Example with limit 13: "/a/bb/ccc/name.txt" gives "../ccc/name.txt"; adding "bb/" would make 15
// characters. The "../" prefix is not counted against the limit.
QString ShortenPathForLabel(const QString &path, int limit)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    const QLatin1String up("../");
    // A name at or over the limit is shown whole, even though the label then exceeds the limit.
    if (name.size() >= limit)
        return up + name;
    if (path.size() <= limit || slash < 0)
        return path;
    // Folders from the innermost outward while the text stays under the limit.
    QString shown = name;
    qsizetype end = slash; // the folder part is path[0, end)
    while (end > 0) {
        // With no earlier slash, start is -1 and the candidate becomes the whole path.
        const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end - 1);
        const QString candidate = path.mid(start + 1, end - start - 1) + QLatin1Char('/') + shown;
        if (candidate.size() >= limit)
            break;
        shown = candidate;
        end = start;
        if (start < 0)
            break;
    }
    return up + shown;
}

bool ConfirmDelete(IPrompts &prompts, TApplicationOption &options)
{
    return confirm(prompts, QLatin1String(ConfirmDeleteText), &options.isConfDelFile, PromptButtons::YesNo)
        == PromptButton::Yes;
}

bool ConfirmRemove(IPrompts &prompts, TApplicationOption &options)
{
    return confirm(prompts, QLatin1String(ConfirmRemoveText), &options.isConfRemItem, PromptButtons::YesNo)
        == PromptButton::Yes;
}

bool IsActionable(const TResultNodeRec &rec)
{
    return rec.isMarked() && rec.isVisible() && !rec.isDisabled();
}

// Counts from first through the consecutive rows that share its GroupId, stopping at the first row
// of another group. Hidden rows are in the run and land in kept, because they are not actionable.
// Example: marked, marked and unmarked visible rows give visible 3, actionable 2, not whole, and
// one kept row. An out-of-range first gives an empty run ending at first.
TGroupRun ScanGroupRun(const TResultList &list, int first)
{
    TGroupRun run;
    run.end = first;
    if (first < 0 || first >= list.count())
        return run;
    const qint32 group = list.row(first).GroupId;
    int i = first;
    for (; i < list.count() && list.row(i).GroupId == group; ++i) {
        const TResultNodeRec &rec = list.row(i);
        if (rec.isVisible())
            ++run.visible;
        if (IsActionable(rec))
            ++run.actionable;
        else
            run.kept.push_back({ rec.Path, rec.Size, rec.FileDate, rec.Identity });
    }
    run.end = i;
    return run;
}

// --- TFileActionPass ---

TFileActionPass::TFileActionPass(const TFileActionEnv &env)
    : TFileActionPass(env, TRowRules())
{
}

TFileActionPass::TFileActionPass(const TFileActionEnv &env, TRowRules rules)
    : m_env(env)
    , m_rules(rules)
{
}

// The rows are removed without m_next being adjusted, because the pass will not walk again.
TFileActionPass::~TFileActionPass()
{
    // A pass given up half way still takes the rows of the files it handled off the list.
    if (m_env.list && !m_pendingRemovals.empty())
        m_env.list->RemoveRows(m_pendingRemovals);
}

// Called in a dry run as well, so the emptied-folders dry run can name the folders that would be
// left empty.
void TFileActionPass::tookFile(const QString &path)
{
    if (m_env.emptiedFolders)
        m_env.emptiedFolders->Took(path);
}

// A null journal counts as written. The error reason is read from errno right after Append, before
// any other call can change it.
bool TFileActionPass::journal(const TJournalEntry &entry)
{
    if (!m_env.journal || m_env.journal->Append(entry))
        return true;
    addError(QLatin1String("Can't write the journal of this run: ") + ErrorReason(errno)
        + QLatin1String("; nothing more is done"));
    stop();
    return false;
}

bool TFileActionPass::reach(const QString &path, const char *verb, THeldFile &file)
{
    // A null scope is replaced by an empty scope, so no file can be reached.
    static const TActionScope nothing;
    QString why;
    switch (ReachFile(m_env.scope ? *m_env.scope : nothing, TextToPath(path), file)) {
    case TReach::Reached:
        return true;
    case TReach::FolderMissing:
        // Its folder is gone, and the file with it.
        file.Exists = false;
        return true;
    case TReach::Outside:
        why = QStringLiteral("not inside a searched folder");
        break;
    case TReach::LinkInWay:
        why = QStringLiteral(
            "a folder on its way is no longer the folder the search walked (now a link or no folder)");
        break;
    case TReach::Error:
        why = ErrorReason(file.Error);
        break;
    }
    addError(
        QLatin1String("Can't ") + QLatin1String(verb) + QLatin1Char(' ') + path + QLatin1String(": ") + why);
    return false;
}

// A pass without an abort flag is never aborted.
bool TFileActionPass::aborted() const
{
    return m_env.aborted && m_env.aborted->load();
}

// Returns false at once on a nested call, which can happen when a question's event loop fires the
// window's timer. That call does nothing and the pass goes on later.
bool TFileActionPass::Step(TStepBudget budget)
{
    if (m_done)
        return true;
    if (m_inStep)
        return false;
    m_inStep = true;
    if (m_env.list)
        m_env.list->BeginListUpdate();
    const bool end = walk(budget);
    stepEnded();
    if (m_env.list) {
        // Removing rows moves every row after the first one removed; waiting
        // until the batch is a fair share of that keeps a pass over a long
        // list linear. The rows waiting are of files already handled, under
        // a modal window.
        if (!m_pendingRemovals.empty()
            && (end
                || m_pendingRemovals.size() * RemovalShare
                    >= size_t(m_env.list->count() - m_pendingRemovals.front())))
            flushRemovals();
        m_env.list->EndListUpdate();
    }
    m_inStep = false;
    // finish runs after the update has closed, so compacting and OnFinished see a list that is not
    // mid-update.
    if (end)
        finish();
    return m_done;
}

void TFileActionPass::Run(int budget)
{
    // Each Step gets a fresh budget of files with no deadline.
    while (!Step(budget)) { }
}

// Hidden rows never get this far, since walk skips them first. This test only decides whether the
// row costs budget.
bool TFileActionPass::actsOn(const TResultNodeRec &rec) const
{
    return rec.isMarked() && (m_rules.actOnProtected || !rec.isDisabled());
}

bool TFileActionPass::walk(TStepBudget &budget)
{
    TResultList &list = *m_env.list;
    while (m_next < list.count()) {
        const TResultNodeRec &rec = list.row(m_next);
        if (!rec.isVisible()) {
            ++m_next;
            continue;
        }
        // The budget is checked before a group's question, so a spent step asks nothing. spent()
        // ignores the deadline until one file is used, so each step makes progress.
        if (actsOn(rec) && budget.spent())
            return false;
        // m_firstRow is needed because the first group's id could equal the initial
        // m_previousGroup of 0. A group is entered again if its rows are split by another group.
        if (m_firstRow || rec.GroupId != m_previousGroup) {
            m_firstRow = false;
            m_previousGroup = rec.GroupId;
            const TGroupEntry entry = enterGroup(m_next);
            if (entry == TGroupEntry::Stop) {
                stop();
                return true;
            }
            if (entry == TGroupEntry::PassOver)
                continue; // m_next is past the group
        }
        if (m_rules.abortAt == TAbortAt::AnyRow && aborted()) {
            stop();
            return true;
        }
        // Read again: a question at the group's entry may have moved the row.
        const TResultNodeRec &current = list.row(m_next);
        if (!current.isMarked()) {
            passOver(m_next);
            ++m_next;
            continue;
        }
        if (current.isDisabled() && !m_rules.actOnProtected) {
            addSkipped(current.Path + QLatin1String(ProtectedSuffix));
            ++m_next;
            continue;
        }
        if (m_rules.abortAt == TAbortAt::ActedRow && aborted()) {
            stop();
            return true;
        }
        // The budget is spent before handling, so a handleRow that stops still counts against it.
        budget.use();
        if (handleRow(m_next) == TRowOutcome::Stop) {
            stop();
            return true;
        }
        ++m_next;
    }
    return true;
}

// The base hooks enter every group, ignore unmarked rows and handle a row by doing nothing.
TFileActionPass::TGroupEntry TFileActionPass::enterGroup(int)
{
    return TGroupEntry::Enter;
}

void TFileActionPass::passOver(int) { }

TFileActionPass::TRowOutcome TFileActionPass::handleRow(int)
{
    return TRowOutcome::Next;
}

void TFileActionPass::finish()
{
    // A dry run leaves the list as it was, so nothing is compacted. m_done is set before
    // OnFinished, so the callback sees isDone true.
    if (!m_dryRun && m_env.list)
        m_env.list->CompactGroups(m_env.options->deleteIfNoPair);
    m_done = true;
    if (OnFinished)
        OnFinished();
}

void TFileActionPass::removeRowLater(int row)
{
    // Every queued row lies below m_next, because only rows already walked are queued.
    m_pendingRemovals.push_back(row);
}

void TFileActionPass::flushRemovals()
{
    if (m_pendingRemovals.empty())
        return;
    m_env.list->RemoveRows(m_pendingRemovals);
    // Every removed row was before m_next, so m_next drops by the batch size. Example: pending
    // {3,5} with m_next 8 gives 6, the same row as before.
    m_next -= int(m_pendingRemovals.size());
    m_pendingRemovals.clear();
}

void TFileActionPass::focusRow(int row)
{
    if (OnFocusRow)
        OnFocusRow(row);
}

void TFileActionPass::fileHandled(const QString &path)
{
    ++m_progress.done;
    reportProgress(path);
}

void TFileActionPass::reportProgress(const QString &path)
{
    m_progress.path = path;
    // Example: 1 of 3 done is lround(33.3) = 33. A total of 0 reports 100.
    m_progress.percent
        = m_progress.total > 0 ? int(std::lround(double(m_progress.done) * 100.0 / m_progress.total)) : 100;
    if (OnProgress)
        OnProgress(m_progress);
}

// --- TDeletePass ---

TDeletePass::TDeletePass(const TFileActionEnv &env)
    : TFileActionPass(env, { .actOnProtected = false, .abortAt = TAbortAt::AnyRow })
    , m_groupAnswer(int(PromptButton::Yes))
    , m_networkAnswer(int(PromptButton::Yes))
{
    // The total counts the rows that are actionable when the pass starts. Both remembered answers
    // start at Yes, so the first question is still asked.
    for (const TResultNodeRec &rec : env.list->rows())
        m_progress.total += IsActionable(rec) ? 1 : 0;
}

// m_groupWhole and m_kept are reset for every group. Only a group whose visible rows are all
// actionable gets the question; any other group is entered with its rows kept as candidates for
// the kept-copy check.
TFileActionPass::TGroupEntry TDeletePass::enterGroup(int row)
{
    TResultList &list = *m_env.list;
    TGroupRun run = ScanGroupRun(list, row);
    m_groupWhole = run.whole();
    m_kept.Reset(std::move(run.kept));
    if (!m_groupWhole)
        return TGroupEntry::Enter;
    PromptButton answer = PromptButton(m_groupAnswer);
    if (m_env.options->isConfDelFileAll && !isToAll(answer)) {
        // The run's length is saved because the flush inside the question moves the group's rows.
        // row follows m_next by the same amount, so run.end is rebuilt from the moved row.
        const int length = run.end - row;
        {
            QuestionScope scope(list, [this, &row] {
                const int before = m_next;
                flushRemovals();
                row -= before - m_next;
            });
            focusRow(row);
            answer = confirm(*m_env.prompts, QLatin1String(ConfirmDeleteGroupText),
                &m_env.options->isConfDelFileAll, PromptButtons::YesNoCancelNoToAllYesToAll);
        }
        run.end = row + length;
        m_groupAnswer = int(answer);
    }
    if (answer == PromptButton::Cancel)
        return TGroupEntry::Stop;
    // A declined group counts its actionable rows as done for progress and moves the walk past the
    // whole run, hidden rows included.
    if (isNo(answer)) {
        addSkipped(QStringLiteral("group %1: every file of the group is marked").arg(list.row(row).GroupId));
        m_progress.done += run.actionable;
        reportProgress(list.row(run.end - 1).Path);
        m_next = run.end;
        return TGroupEntry::PassOver;
    }
    return TGroupEntry::Enter;
}

TFileActionPass::TRowOutcome TDeletePass::handleRow(int row)
{
    TResultList &list = *m_env.list;
    TApplicationOption &options = *m_env.options;
    // The row's values are copied because a question can flush the batch and move the rows under a
    // reference.
    const QString path = list.row(row).Path;
    const qint64 recordedSize = list.row(row).Size;
    const quint32 recordedDate = list.row(row).FileDate;
    // A question through ConfirmWithAlways; a switched-off one answers Yes
    // without showing anything, so nothing is focused for it either.
    const auto question = [this, &row](bool focus, bool *flag, const QString &text, PromptButtons buttons) {
        if (!*flag)
            return PromptButton::Yes;
        QuestionScope scope(*m_env.list, [this, &row] {
            const int before = m_next;
            flushRemovals();
            row -= before - m_next;
        });
        if (focus)
            focusRow(row);
        return confirm(*m_env.prompts, text, flag, buttons);
    };
    const auto handled = [this, &path] {
        ++m_progress.done;
        reportProgress(path);
    };

    // A file on a network file system has no trash of its own here: it goes
    // for good, when the user agrees.
    bool network = false;
    // Only delete method 0 is asked about network files. A declined network file still counts as
    // handled.
    if (options.deleteMethod == 0 && m_env.platform->isNetworkFile(path)) {
        network = true;
        PromptButton answer = PromptButton(m_networkAnswer);
        if (options.isConfDelNetwork && !isToAll(answer)) {
            answer = question(true, &options.isConfDelNetwork, QLatin1String(ConfirmNetworkText),
                PromptButtons::YesNoCancelNoToAllYesToAll);
            m_networkAnswer = int(answer);
        }
        if (answer == PromptButton::Cancel)
            return TRowOutcome::Stop;
        if (isNo(answer)) {
            addSkipped(path + QLatin1String(": on a network file system, not deleted permanently"));
            handled();
            return TRowOutcome::Next;
        }
    }

    THeldFile file;
    if (!reach(path, "delete", file)) {
        handled();
        return TRowOutcome::Next;
    }
    // The not-found line goes to the log whatever logOnDeleteFile says. The row is dropped, but
    // neither the statistics nor the emptied folders hear of the file.
    if (!file.Exists) {
        // Gone already: nothing to delete, and nothing counted as deleted.
        const QString line = path + QLatin1String(" not found");
        addAction(line);
        if (!isDryRun()) {
            const QString logged = m_env.log->Add(line);
            if (!journal({ TJournalEntry::NotFound, path, {}, logged, 0, {} }))
                return TRowOutcome::Stop;
            removeRowLater(row);
            markSessionModified();
        }
        handled();
        return TRowOutcome::Next;
    }
    if (file.Protected) {
        addSkipped(path + QLatin1String(ProtectedSuffix));
        handled();
        return TRowOutcome::Next;
    }
    if (!file.isRegular()) {
        // A folder, link or device took the file's name: not the file of the row.
        addError(QLatin1String("Can't delete ") + path + QLatin1String(": no longer a regular file"));
        handled();
        return TRowOutcome::Next;
    }
    const TRowIdentity identity = list.row(row).Identity;
    const TIdentityCheck check = CheckIdentity(file.Status, recordedSize, recordedDate, identity);
    if (check == TIdentityCheck::OtherFile) {
        addError(QLatin1String("Can't delete ") + path + QLatin1String(OtherFileSuffix));
        handled();
        return TRowOutcome::Next;
    }

    // asked records whether a question was really shown, because only then did time pass for the
    // file to change.
    bool go = true;
    bool asked = false;
    if (qint64(file.Status.st_size) != recordedSize) {
        asked = options.isConfDelFileModified;
        const PromptButton answer
            = question(false, &options.isConfDelFileModified, SizeChangedText(path), PromptButtons::YesNo);
        go = answer == PromptButton::Yes;
        // Cancel sets the shared abort flag, so this row ends the pass and later walks stop too.
        if (answer == PromptButton::Cancel && m_env.aborted)
            m_env.aborted->store(true);
    }
    // After a size question, only a new date is worth another one.
    const bool modified = qint64(file.Status.st_size) != recordedSize
        ? TimesChanged(file.Status, recordedDate, TRowIdentity())
        : TimesChanged(file.Status, recordedDate, identity);
    // A declined size question asks nothing more.
    if (go && modified) {
        asked = asked || options.isConfDelFileModified;
        const PromptButton answer
            = question(true, &options.isConfDelFileModified, ModifiedText(path), PromptButtons::YesNo);
        go = answer == PromptButton::Yes;
        if (answer == PromptButton::Cancel && m_env.aborted)
            m_env.aborted->store(true);
    }
    if (!go) {
        addSkipped(path + QLatin1String(": changed since the search"));
        handled();
        return aborted() ? TRowOutcome::Stop : TRowOutcome::Next;
    }
    // Abort may have been set while a question was open.
    if (aborted())
        return TRowOutcome::Stop;
    if (asked) {
        // The user took time to answer: the name must still hold the file asked about.
        const struct stat seen = file.Status;
        if (!file.Restat() || !file.isRegular() || file.Status.st_ino != seen.st_ino
            || file.Status.st_dev != seen.st_dev) {
            addError(QLatin1String("Can't delete ") + path + QLatin1String(OtherFileSuffix));
            handled();
            return TRowOutcome::Next;
        }
    }

    // A file the search did not record is proven only by a kept copy of the same bytes.
    if (!m_groupWhole || !identity.isKnown()) {
        if (!m_kept.Find(file, identity.isKnown(), keptRules())) {
            addError(QLatin1String("Can't delete ") + path
                + QLatin1String(identity.isKnown() ? NoKeptCopySuffix : NotRecordedSuffix));
            handled();
            return TRowOutcome::Next;
        }
    }

    const bool permanent = options.deleteMethod == 1 || network;
    const QString done = permanent ? QLatin1String("Delete ") + path
                                   : QLatin1String("Delete ") + path + QLatin1String(" to recycle bin");
    // A dry run stops after every check and question, records the action and the emptied folder,
    // and changes nothing.
    if (isDryRun()) {
        addAction(done);
        tookFile(path);
        handled();
        return TRowOutcome::Next;
    }
    // The last look: the name in the held folder still holds the file examined.
    const struct stat examined = file.Status;
    if (!file.Restat() || file.Status.st_ino != examined.st_ino || file.Status.st_dev != examined.st_dev) {
        addError(QLatin1String("Can't delete ") + path + QLatin1String(OtherFileSuffix));
        handled();
        return TRowOutcome::Next;
    }
    const THeldName name { file.Folder.get(), file.Name, path };
    int error = 0;
    if (options.deleteMethod == 0 && !network)
        error = m_env.platform->trashName(name);
    else if (permanent)
        error = m_env.platform->deleteName(name); // other methods delete nothing
    // Whatever the call said, the file being gone is what counts.
    const bool gone = !file.Restat()
        ? file.Error == ENOENT
        : file.Status.st_ino != examined.st_ino || file.Status.st_dev != examined.st_dev;
    if (!gone) {
        addError(QLatin1String("Can't delete ") + path
            + (error != 0 ? QLatin1String(": ") + ErrorReason(error) : QString()));
        handled();
        return TRowOutcome::Next;
    }
    // The log line is written only when logOnDeleteFile is set. The journal gets that line, or an
    // empty one, with the size seen at the last look. If the journal cannot be written, the pass
    // stops before the statistics, the list or the emptied folders hear of the file.
    const QString logged = options.logOnDeleteFile ? m_env.log->Add(done) : QString();
    if (!journal({ TJournalEntry::Deleted, path, {}, logged, qint64(examined.st_size), {} }))
        return TRowOutcome::Stop;
    m_env.info->AddDeleted(1, qint64(examined.st_size));
    markSessionModified();
    addAction(done);
    tookFile(path);
    removeRowLater(row);
    handled();
    return TRowOutcome::Next;
}

// --- TRemovePass ---

TRemovePass::TRemovePass(const TFileActionEnv &env)
    : TFileActionPass(env, { .actOnProtected = true, .abortAt = TAbortAt::Never })
{
    // The total is every row in the list, while progress counts only the visible rows walked.
    m_progress.total = env.list->count();
}

// Outside a dry run, walking any row marks the session modified, even an unmarked one passed over.
void TRemovePass::rowWalked()
{
    if (!isDryRun())
        markSessionModified();
    ++m_progress.done;
    reportProgress({});
}

void TRemovePass::passOver(int)
{
    rowWalked();
}

// The action line is always recorded. It is logged only when logOnRemoveItem is set, and the row
// is queued only outside a dry run.
TFileActionPass::TRowOutcome TRemovePass::handleRow(int row)
{
    const QString line = QLatin1String("Remove ") + m_env.list->row(row).Path;
    addAction(line);
    if (!isDryRun()) {
        if (m_env.options->logOnRemoveItem)
            m_env.log->Add(line);
        removeRowLater(row);
    }
    rowWalked();
    return TRowOutcome::Next;
}

} // namespace brx
