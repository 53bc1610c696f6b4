#pragma once

#include "results/KeptCopy.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

namespace brx {

class IPlatformServices;
class TActionJournal;
class TEmptiedFolders;
struct TJournalEntry;
class IPrompts;
class TApplicationOption;
class TResultList;
class TSessionLog;
struct TInfo;
struct TResultNodeRec;

// The texts of the file actions.
inline constexpr char ConfirmationCaption[] = "Confirmation";
inline constexpr char AlwaysAnswerYesCaption[] = "Always answer Yes";
inline constexpr char ConfirmDeleteText[] = "Are you sure to delete marked item ?";
inline constexpr char ConfirmDeleteGroupText[] = "Are you sure to delete all file in this group ?";
inline constexpr char ConfirmNetworkText[]
    = "File on network can't be deleted to recycle bin,Do you want to delete file permanently ?";
inline constexpr char ConfirmRemoveText[] = "Are you sure to remove marked item ?";
inline constexpr char DeletingCaption[] = "Deleting Files..";
inline constexpr char RemovingCaption[] = "Removing marked item";
inline constexpr char MovingCaption[] = "Moving..";
inline constexpr char LinkingCaption[] = "Replacing with links..";
inline constexpr char NoKeptCopySuffix[] = ": no kept copy of it was found";
inline constexpr char ProtectedSuffix[] = ": in a protected folder";
inline constexpr char OtherFileSuffix[] = ": another file has taken its name since the search";
inline constexpr char NotRecordedSuffix[]
    = ": the search did not record this file, and no kept copy holds the same bytes";
// "File size of " + path + CR + "has changed, delete anyway ?"
QString SizeChangedText(const QString &path);
// path + " has been modified," + "delete anyway ?"
QString ModifiedText(const QString &path);

// The progress label's form of a path: at most 60 characters where the
// file name allows, the outer folders replaced by "../".
QString ShortenPathForLabel(const QString &path, int limit = 60);

// "Are you sure to delete marked item ?" / "Are you sure to remove marked
// item ?" through ConfirmWithAlways (isConfDelFile / isConfRemItem, written
// back when "Always answer Yes" is ticked). True for Yes.
bool ConfirmDelete(IPrompts &prompts, TApplicationOption &options);
bool ConfirmRemove(IPrompts &prompts, TApplicationOption &options);

// What a pass works with. Nothing is owned. The list, log and statistics
// belong to the user-interface thread, and so does every call of a pass.
struct TFileActionEnv
{
    TResultList *list = nullptr; // null for Undo, which leaves the list alone
    TApplicationOption *options = nullptr; // confirmation flags are written back
    IPrompts *prompts = nullptr;
    IPlatformServices *platform = nullptr;
    TSessionLog *log = nullptr;
    TInfo *info = nullptr; // its adders also feed the lifetime counters
    std::atomic<bool> *aborted = nullptr; // SearchAborted: set by Abort, tested before each file
    // The searched and protected folders: a file is acted on only when it is
    // reached from a searched folder without following a link, and never
    // when a protected folder is on its way. Null: nothing can be reached.
    const TActionScope *scope = nullptr;
    // The groups hold files of equal bytes (true duplicates).
    bool sameContentGroups = false;
    // Each action is written here before the next one starts; may be null.
    TActionJournal *journal = nullptr;
    // Collects the folders that files were deleted or moved from (also in a
    // dry run), for "Remove folders left empty"; may be null.
    TEmptiedFolders *emptiedFolders = nullptr;
};

// Where a pass stands, for its progress window.
struct TActionProgress
{
    int percent = 0;
    int done = 0; // files (rows for Remove) handled so far
    int total = 0;
    QString path; // the file just handled; empty for Remove
};

// How much a step of a pass may do: at most a number of files and, when a
// time is given, until that time is up, checked after each file (a step
// always handles at least one file).
class TStepBudget
{
public:
    explicit TStepBudget(int files)
        : m_files(files)
    {
    }
    TStepBudget(std::chrono::milliseconds time, int files)
        : m_files(files)
        , m_deadline(time, Qt::PreciseTimer)
    {
    }
    bool spent() const { return m_files <= 0 || (m_used > 0 && m_deadline.hasExpired()); }
    void use()
    {
        --m_files;
        ++m_used;
    }

private:
    int m_files;
    int m_used = 0;
    QDeadlineTimer m_deadline { QDeadlineTimer::Forever };
};

// A file action over the marked rows, run in bounded steps so that a window
// can drive it from a timer while its modal progress window shows (and the
// command line from a loop), without ever letting events run inside it.
//
// Each Step handles at most budget files (rows passed over cost nothing; a
// window bounds a step by time as well) and
// changes the list inside one list update: the rows of handled files go in
// one batch at the end of a step (once the batch is large enough to be worth
// moving the rest of the list for, and always at the end), so a view hears
// of at most one change per step. A
// step that must show a question (through IPrompts) first applies its batch
// and reports the row to focus (OnFocusRow), so the list the user sees is
// current. Step is not re-entrant: a window calls it from a single-shot
// timer armed again after each call, never from a repeating one (a question
// runs a nested event loop). Once it returns true the pass has ended: all
// rows are compacted (CompactGroups with deleteIfNoPair) and OnFinished has
// run; later calls return true at once. The caller holds no list update of
// its own around a pass: a question must be able to show the list as it is.
class TFileActionPass
{
public:
    virtual ~TFileActionPass();
    TFileActionPass(const TFileActionPass &) = delete;
    TFileActionPass &operator=(const TFileActionPass &) = delete;

    bool Step(int budget) { return Step(TStepBudget(budget)); }
    bool Step(TStepBudget budget);
    // Runs the pass to its end (the command line).
    void Run(int budget = 4096);

    bool isDone() const { return m_done; }
    // The pass stopped early: Cancel in a question, or Abort.
    bool wasStopped() const { return m_stopped; }
    // The error list: one line per file that failed, in list order.
    const QStringList &Errors() const { return m_errors; }
    // A row was removed or a file changed: the session has unsaved changes.
    bool SessionModified() const { return m_sessionModified; }
    const TActionProgress &Progress() const { return m_progress; }

    // A dry run asks the same questions and makes the same checks, then
    // records what it would do in Actions() instead of doing it; nothing on
    // the disk, in the list, the log or the statistics changes.
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }
    bool isDryRun() const { return m_dryRun; }
    // What the pass did (or in a dry run would do), one line per file in the
    // log's words ("Delete ...", "Move ... to ...", "... not found", "Remove
    // ..."), whatever the log switches say. Kept in a dry run, otherwise only
    // when asked for (the command line prints it; a window has the log).
    void setRecordActions(bool record) { m_recordActions = record; }
    const QStringList &Actions() const { return m_actions; }
    // Files passed over without an error: protected rows that are marked,
    // whole groups declined, changed files declined, targets left in place.
    const QStringList &Skipped() const { return m_skipped; }

    std::function<void(const TActionProgress &)> OnProgress;
    // Before a question about a row: focus, select and centre it.
    std::function<void(int row)> OnFocusRow;
    std::function<void()> OnFinished;

protected:
    // Where Abort ends a row walk: at the next visible row, at the next row
    // the pass would act on (marked rows in protected folders before it are
    // still listed as skipped), or never.
    enum class TAbortAt { AnyRow, ActedRow, Never };
    // How the row walk treats a row before the pass's handleRow sees it.
    struct TRowRules
    {
        // A marked row in a protected folder reaches handleRow; otherwise the
        // walk lists it as skipped and moves on.
        bool actOnProtected = false;
        TAbortAt abortAt = TAbortAt::ActedRow;
    };
    enum class TGroupEntry {
        Enter, // go on with the group's first row
        PassOver, // the hook moved m_next past the group
        Stop, // the pass ends here
    };
    enum class TRowOutcome { Next, Stop };

    explicit TFileActionPass(const TFileActionEnv &env); // the default rules
    TFileActionPass(const TFileActionEnv &env, TRowRules rules);

    // Handles rows from m_next on: at most budget files. Returns true when
    // the walk has reached its end or must stop (then m_stopped is set).
    // The walk over the list: visible rows in list order; at the first row
    // of each group enterGroup; an unmarked row to passOver; a marked row in
    // a protected folder skipped (unless the rules say otherwise); Abort
    // where the rules say; every other row, one file of the budget, to
    // handleRow. The undo pass, which walks its entries, has its own walk.
    virtual bool walk(TStepBudget &budget);
    // The hooks of the row walk; row is m_next. A question may apply the
    // batch of removals, which moves m_next and the row with it.
    virtual TGroupEntry enterGroup(int row);
    virtual void passOver(int row);
    // Stop ends the pass; Next moves on to the row after this one.
    virtual TRowOutcome handleRow(int row);
    // After each step's walk, inside the list update.
    virtual void stepEnded() { }
    // Before the batch of removals is applied; rows given as list indices.
    void removeRowLater(int row);
    // Applies the batch now (before a question) and moves m_next back.
    void flushRemovals();
    void focusRow(int row);
    void reportProgress(const QString &path);
    // Writes an action to the journal. False when that failed: the pass has
    // then stopped with an error, as nothing more may happen unrecorded.
    bool journal(const TJournalEntry &entry);
    TKeptRules keptRules() const { return { m_env.scope, m_env.sameContentGroups }; }
    // Reaches a row's file; on failure adds the error "Can't <verb> path: why".
    bool reach(const QString &path, const char *verb, THeldFile &file);
    // A file deleted or moved away (or in a dry run one that would be).
    void tookFile(const QString &path);
    // Marks and counts one handled file and reports it.
    void fileHandled(const QString &path);
    bool aborted() const;
    void stop() { m_stopped = true; }
    void addError(const QString &line) { m_errors << line; }
    void addSkipped(const QString &line) { m_skipped << line; }
    void addAction(const QString &line)
    {
        if (m_recordActions || m_dryRun)
            m_actions << line;
    }
    void markSessionModified() { m_sessionModified = true; }

    TFileActionEnv m_env;
    int m_next = 0; // the next row to walk
    TActionProgress m_progress;

private:
    void finish();
    // The row walk hands the row to handleRow (and so spends budget on it).
    bool actsOn(const TResultNodeRec &rec) const;

    TRowRules m_rules;
    bool m_firstRow = true;
    qint32 m_previousGroup = 0;
    std::vector<int> m_pendingRemovals;
    QStringList m_errors;
    QStringList m_actions;
    QStringList m_skipped;
    bool m_done = false;
    bool m_stopped = false;
    bool m_inStep = false;
    bool m_dryRun = false;
    bool m_recordActions = false;
    bool m_sessionModified = false;
};

// The rows of one group as a pass meets it: a run of visible rows with one
// GroupId starting at the walk's position.
struct TGroupRun
{
    int end = 0; // one past the last row of the run
    int actionable = 0; // marked, visible and not protected
    int visible = 0;
    // Every visible row of the run is acted on: the user marked the group whole.
    bool whole() const { return visible > 0 && actionable == visible; }
    std::vector<TKeptCandidate> kept; // the rows the pass leaves in place
};
TGroupRun ScanGroupRun(const TResultList &list, int first);

// Whether a pass acts on the row: marked, visible and not protected. A
// protected row keeps its mark (a session may restore it marked) but is
// never deleted or moved.
bool IsActionable(const TResultNodeRec &rec);

// Delete: the deletion pass over the marked visible rows in list order, with
// the questions about whole groups, network files and changed files. The
// initial "Are you sure ..." is ConfirmDelete, asked by the caller first.
class TDeletePass final : public TFileActionPass
{
public:
    explicit TDeletePass(const TFileActionEnv &env);

protected:
    // The group question at the first row of a group marked whole.
    TGroupEntry enterGroup(int row) override;
    TRowOutcome handleRow(int row) override;

private:
    bool m_groupWhole = false;
    TKeptCopies m_kept;
    int m_groupAnswer; // PromptButton
    int m_networkAnswer; // PromptButton
};

// Remove: takes the marked visible rows off the list (protected ones too);
// the files are not touched. Does not stop on Abort. ConfirmRemove first.
class TRemovePass final : public TFileActionPass
{
public:
    explicit TRemovePass(const TFileActionEnv &env);

protected:
    void passOver(int row) override;
    TRowOutcome handleRow(int row) override;

private:
    // Every visible row walked, marked or not, counts for the progress.
    void rowWalked();
};

} // namespace brx
