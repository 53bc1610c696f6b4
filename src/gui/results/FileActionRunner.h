#pragma once

#include "results/HeldPath.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>

class QWidget;

namespace brx {

class IPlatformServices;
class IPrompts;
class ResultListModel;
class TApplicationOption;
class TFileActionPass;
class TformSaveTo;
class TSessionLog;
struct TFileActionEnv;
struct TInfo;

// What the file actions work with besides the list: the settings (the
// confirmations are written back), the session log, and the main window's
// session, which an action marks as changed.
struct TResultActionContext
{
    TApplicationOption *options = nullptr;
    TSessionLog *log = nullptr;
    // A row was removed or a file changed: the session has unsaved changes.
    std::function<void()> sessionModified;
    // After an undo that shortened the log: the main window stores it.
    std::function<void()> undoShortenedLog;
    // The session's searched and protected folders.
    std::function<TActionScope()> scope;
    // The groups hold files of equal bytes (a true-duplicate search).
    std::function<bool()> sameContentGroups;
    // The session's file, empty while it has none: the journal of an action
    // goes beside it.
    std::function<QString()> sessionFile;
};

// What a pass over the list (a file action or a marking pass) needs from the
// result window.
struct TResultPassHost
{
    // A pass is already running.
    std::function<bool()> busy;
    // A pass starts: the window's commands wait; it ends: they may run again.
    std::function<void(bool running)> setBusy;
    // Before a question about a row: the row is focused, selected and centred.
    std::function<void(int row)> focusRow;
    // The list's rows changed: the view hides what the records hide, and the
    // commands and statistics follow.
    std::function<void()> rowsChanged;
    // The marks or the log changed: the commands and statistics follow.
    std::function<void()> refresh;
};

// The result window's file actions (Delete, Remove, Move To, Replace with
// link, Undo Move):
// each asks what it must ask first, then runs its pass in steps on the
// window's thread under its modal progress window. A step ends once about a
// frame's time has passed (checked after each file), so Abort and repaints
// come through. Delete, Move To and Undo Move hold the one-at-a-time lock
// and write their journal beside the session while they run. Afterwards the
// list and commands are brought up to date and the errors shown once.
class TFileActionRunner final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds StepTime { 16 };

    TFileActionRunner(ResultListModel &model, IPlatformServices &platform, IPrompts &prompts,
        const TResultActionContext &context, TResultPassHost host, QWidget *window);
    ~TFileActionRunner() override;

    // The statistics an action counts into; the actions wait until there are some.
    void setInfo(TInfo *info) { m_info = info; }

    void deleteMarked();
    void removeMarked();
    void moveMarked();
    void undoMoves();
    // kind: a TLinkKind. Only for the groups of a true-duplicate search.
    void linkMarked(int kind);

    // The "Move To" window, made when first needed.
    TformSaveTo *moveToForm();
    // At most this many files per step besides the time (tests make steps tiny).
    void setStepFileLimit(int files) { m_stepFileLimit = files; }
    // The error lines of the last action.
    const QStringList &lastErrors() const { return m_lastErrors; }

private:
    enum class TKind { Delete, Remove, Move, Link, Undo };
    using TPassMaker = std::function<std::unique_ptr<TFileActionPass>(const TFileActionEnv &)>;
    class TActionGuard;

    // The context is complete and nothing else runs; needsMarks: a visible row is marked.
    bool canStart(bool needsMarks) const;
    // Builds the environment, takes the lock where the kind needs it, runs
    // the pass and brings the window up to date; afterSteps runs between the
    // last step and the error window.
    void run(TKind kind, const TPassMaker &makePass, const std::function<void()> &afterSteps = {});
    void showErrors(const QStringList &lines);

    ResultListModel &m_model;
    IPlatformServices &m_platform;
    IPrompts &m_prompts;
    const TResultActionContext &m_context;
    TResultPassHost m_host;
    QWidget *m_window;
    TInfo *m_info = nullptr;
    TformSaveTo *m_moveToForm = nullptr;
    std::atomic<bool> m_aborted { false };
    int m_stepFileLimit = std::numeric_limits<int>::max();
    QStringList m_lastErrors;
};

} // namespace brx
