#pragma once

#include "config/Prompts.h"
#include "storage/SessionData.h"
#include "storage/SessionStatus.h"

#include <QString>

namespace brx {

class IPlatformServices;
class TApplicationOption;
class TLifetimeCounter;

// The open dialog's filter: the session files of both extensions, or any file.
inline constexpr char SessionOpenFilter[] = "BRX File (*.brx *.pr2g);;All Files (*)";
// The automatic save before a shutdown, in the documents folder.
inline constexpr char AutoSaveFileName[] = "autosave.brx";
inline constexpr char NoDocumentsFolderText[] = "Could not find MyDocuments folder location.";

// What the session lifecycle asks of the window that shows the session.
class ISessionView
{
public:
    virtual ~ISessionView() = default;

    // Writes the live session (criteria, folders, statistics, rows with their
    // marks, log) to path; false with the file system's reason.
    virtual bool WriteSession(const QString &path, QString *errorText) = 0;
    // Discards the session: the result, the log and the statistics; with
    // resetCriteria also the criteria, the folders, the file types and the
    // protected folders. The search page is unlocked and shown.
    virtual void ClearSession(bool resetCriteria) = 0;
    // Shows a session just read into a cleared window: criteria, folders,
    // protected folders, statistics, rows and log. A session whose search
    // had finished is shown on the process page with the search page locked.
    virtual void ShowSession(TSessionData &session) = 0;
    virtual void SetFormCaption(const QString &caption) = 0;
    // The shutdown countdown; true when the user aborted it.
    virtual bool RunShutdownCountdown() = 0;
};

// How the automatic save and shutdown after a search ended.
enum class TAutoShutdownResult {
    NotAsked, // not asked for, or the search was cancelled
    NoDocumentsFolder,
    SaveFailed,
    Aborted, // saved; the user aborted the countdown
    ShutdownRequested, // saved; the system was asked to power off
    ShutdownRefused, // saved; the system refused to power off
};

// The rules of the session the main window works on: the caption, the
// question before unsaved work is discarded, new, open, save and save as,
// and the automatic save and shutdown after a search. The window only wires
// its commands to these and does what ISessionView asks.
class TSessionLifecycle
{
public:
    TSessionLifecycle(
        ISessionView &view, TApplicationOption &options, IPrompts &prompts, IPlatformServices &platform);

    const TSessionState &State() const { return m_state; }

    // The caption from the name and the unsaved-changes flag.
    void SetSessionStatus();

    // A search ended, or a file was deleted, moved or removed from the list.
    void SessionChanged();
    // The search page was locked (a finished search) or unlocked.
    void SetLocked(bool locked) { m_state.locked = locked; }

    // Asks whether to save unsaved changes (see ConfirmSave in SessionStatus).
    PromptButton ConfirmSave();

    // "New session" (resetCriteria) and "New session with the same search".
    // With ask, unsaved changes are asked about first; false when the user
    // cancelled and nothing changed.
    bool NewSession(bool ask, bool resetCriteria);

    // Writes the session to path. On success the flag is cleared; on failure
    // the session becomes unnamed (its changes stay unsaved) and the error is
    // shown.
    bool SaveSession(const QString &path);
    // "Save session...": the session's own file, or a name chosen first.
    bool SaveSessionCommand();
    // "Save session as...": always asks for a name, which the session takes.
    bool SaveSessionAs();

    // Reads the session file at path in place of the current session, which
    // then takes the path as its name with nothing unsaved. A file that
    // cannot be read shows "Invalid file format" (unless quiet) and leaves
    // the current session, its name and its flag as they were.
    bool OpenSession(const QString &path, bool quiet = false);
    // "Open session...": asks about unsaved changes, then for the file.
    bool OpenSessionCommand();

    // After a search: with saveAndShutDown set and the search not cancelled,
    // saves the session as "autosave.brx" in the documents folder, counts
    // down, and unless aborted notes the autosave in the settings, saves them
    // and the counters to dataFolder and asks the system to power off
    // (forcing it when forceShutdown is set).
    TAutoShutdownResult AutoSaveAndShutdown(
        bool saveAndShutDown, bool cancelled, const TLifetimeCounter &counters, const QString &dataFolder);
    // The first activation of the main window: after an automatic shutdown
    // (and not in shell mode) reopens the autosaved session, errors ignored,
    // and clears the note. True when a session was opened.
    bool ReopenAutoSave(bool shellMode);
    // The autosave's path; empty when the documents folder is unknown.
    QString AutoSavePath() const;

    // After an undo shortened the log: a named session without other changes
    // is written again at once; otherwise it has one more unsaved change.
    void LogShortenedByUndo();

private:
    TSessionWriter writer();

    ISessionView &m_view;
    TApplicationOption &m_options;
    IPrompts &m_prompts;
    IPlatformServices &m_platform;
    TSessionState m_state;
};

} // namespace brx
