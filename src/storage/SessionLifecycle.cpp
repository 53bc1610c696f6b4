/*
 * Keeps the session's state (file name, unsaved flag, locked flag) and rebuilds the window caption
 * after every change. Writing, clearing and showing the session are left to ISessionView. Both
 * save paths record the name before writing and differ in what a failure leaves behind. Opening
 * folds the action journal stored beside the session file into the data before the view shows it.
 * Auto save and shutdown writes the autosave file to the documents folder, runs the view's
 * countdown and then asks for a shutdown.
 */
#include "storage/SessionLifecycle.h"

#include "results/ActionJournal.h"

#include "config/ApplicationOption.h"
#include "config/PlatformServices.h"
#include "results/UndoMoves.h"
#include "storage/ShutdownCountdown.h"
#include "storage/saveLoadDoc.h"

#include <QDir>
#include <QFileInfo>

namespace brx {

namespace {

QString orWritingError(const QString &errorText)
{
    return errorText.isEmpty() ? QStringLiteral("Error in writing data") : errorText;
}

} // namespace

TSessionLifecycle::TSessionLifecycle(
    ISessionView &view, TApplicationOption &options, IPrompts &prompts, IPlatformServices &platform)
    : m_view(view)
    , m_options(options)
    , m_prompts(prompts)
    , m_platform(platform)
{
}

TSessionWriter TSessionLifecycle::writer()
{
    // The lambda captures this, so it must not be kept beyond the lifecycle object's life.
    return [this](const QString &path, QString *errorText) { return m_view.WriteSession(path, errorText); };
}

void TSessionLifecycle::SetSessionStatus()
{
    m_view.SetFormCaption(SessionCaption(m_state));
}

void TSessionLifecycle::SessionChanged()
{
    m_state.unsaved = true;
    SetSessionStatus();
}

PromptButton TSessionLifecycle::ConfirmSave()
{
    return brx::ConfirmSave(m_state, m_options, m_prompts, writer());
}

bool TSessionLifecycle::NewSession(bool ask, bool resetCriteria)
{
    // With ask false, unsaved changes are discarded without a question.
    if (ask && ConfirmSave() == PromptButton::Cancel)
        return false;
    m_view.ClearSession(resetCriteria);
    // The reset state has no name and nothing unsaved.
    m_state = TSessionState();
    SetSessionStatus();
    return true;
}

bool TSessionLifecycle::SaveSession(const QString &path)
{
    m_state.fileName = path;
    QString errorText;
    if (!m_view.WriteSession(path, &errorText)) {
        // A failed save leaves the session unnamed, so a later "Save session..." asks for a name
        // instead of retrying the bad path.
        m_state.fileName.clear();
        SetSessionStatus();
        m_prompts.error(orWritingError(errorText));
        return false;
    }
    m_state.unsaved = false;
    SetSessionStatus();
    return true;
}

bool TSessionLifecycle::SaveSessionCommand()
{
    // A named session is written again without a dialog.
    if (!m_state.fileName.isEmpty())
        return SaveSession(m_state.fileName);
    const QString path = ChooseSessionSaveFile(m_prompts);
    if (path.isEmpty())
        return false;
    return SaveSession(path);
}

bool TSessionLifecycle::SaveSessionAs()
{
    const QString path = ChooseSessionSaveFile(m_prompts);
    if (path.isEmpty())
        return false;
    m_state.fileName = path;
    QString errorText;
    if (!m_view.WriteSession(path, &errorText)) {
        // The session keeps the new name and its unsaved changes.
        SetSessionStatus();
        m_prompts.error(orWritingError(errorText));
        return false;
    }
    m_state.unsaved = false;
    SetSessionStatus();
    return true;
}

bool TSessionLifecycle::OpenSession(const QString &path, bool quiet)
{
    TSessionData session;
    QString errorText;
    // A read failure returns before any state or view change, so the current session stays as it
    // was.
    if (!ReadSessionFile(path, session, &errorText)) {
        if (!quiet)
            m_prompts.error(errorText.isEmpty() ? InvalidFileFormatText() : errorText);
        return false;
    }
    // What a file action did to this session's files but could not save.
    std::vector<TJournalEntry> journal;
    const bool journalRead = TActionJournal::Read(TActionJournal::PathFor(path), journal);
    // An empty journal folds nothing; the entries are applied to the data before the window is
    // cleared and shown.
    FoldJournal(journal, session);
    m_view.ClearSession(true);
    m_view.ShowSession(session);
    m_state = TSessionState();
    m_state.fileName = path;
    m_state.locked = session.Criteria.isSearchFinish;
    // Recovered actions exist only in memory until saved, so the session counts as unsaved; with 3
    // entries, the message names 3 actions.
    if (!journal.empty())
        m_state.unsaved = true;
    SetSessionStatus();
    if (!journal.empty())
        m_prompts.information(
            QStringLiteral("A file action on this session ended before the session was saved. "
                           "The %1 actions it recorded are now in the session: save it to keep "
                           "them.")
                .arg(journal.size()));
    else if (!journalRead)
        m_prompts.warning(QStringLiteral("%1 is not a journal of this program and was not read.")
                              .arg(TActionJournal::PathFor(path)));
    return true;
}

bool TSessionLifecycle::OpenSessionCommand()
{
    const PromptButton answer = ConfirmSave();
    if (answer == PromptButton::Cancel)
        return false;
    if (answer == PromptButton::Yes) {
        // The session was just written: its file holds it now.
        m_state.unsaved = false;
        // After a Yes the unsaved flag is cleared here, before the file dialog.
        SetSessionStatus();
    }
    const QString path = m_prompts.chooseOpenFile(
        QStringLiteral("Open session"), QLatin1String(SessionOpenFilter), QString());
    if (path.isEmpty())
        return false;
    // Only an existing regular file is accepted; a directory or a missing path is reported as not
    // found.
    if (!QFileInfo(path).isFile()) {
        m_prompts.error(path + QStringLiteral(" not found"));
        return false;
    }
    return OpenSession(path);
}

QString TSessionLifecycle::AutoSavePath() const
{
    const std::optional<QString> documents = m_platform.knownFolder(KnownFolder::Documents);
    if (!documents || documents->isEmpty())
        return {};
    // cleanPath drops a doubled separator when the documents path already ends in "/".
    return QDir::cleanPath(*documents + QLatin1Char('/') + QLatin1String(AutoSaveFileName));
}

TAutoShutdownResult TSessionLifecycle::AutoSaveAndShutdown(
    bool saveAndShutDown, bool cancelled, const TLifetimeCounter &counters, const QString &dataFolder)
{
    if (!saveAndShutDown || cancelled)
        return TAutoShutdownResult::NotAsked;
    const QString path = AutoSavePath();
    if (path.isEmpty()) {
        m_prompts.error(QLatin1String(NoDocumentsFolderText));
        return TAutoShutdownResult::NoDocumentsFolder;
    }
    // SaveSession has already shown its error when it fails.
    if (!SaveSession(path))
        return TAutoShutdownResult::SaveFailed;
    // RunShutdownCountdown returns true when the user aborted, and the saved autosave stays.
    if (m_view.RunShutdownCountdown())
        return TAutoShutdownResult::Aborted;
    return ShutdownAfterSearch(m_options, counters, dataFolder, m_platform)
        ? TAutoShutdownResult::ShutdownRequested
        : TAutoShutdownResult::ShutdownRefused;
}

bool TSessionLifecycle::ReopenAutoSave(bool shellMode)
{
    if (!m_options.isLastSessionAutoSavenShutdown || shellMode)
        return false;
    const QString path = AutoSavePath();
    const bool opened = !path.isEmpty() && OpenSession(path, true);
    // The note is cleared whether or not the open worked, so a later activation does not try
    // again.
    m_options.isLastSessionAutoSavenShutdown = false;
    return opened;
}

void TSessionLifecycle::LogShortenedByUndo()
{
    if (UndoRewritesSession(m_state.fileName, m_state.unsaved)) {
        QString errorText;
        // Once the rewrite succeeds, the session stays saved and is not marked as changed.
        if (m_view.WriteSession(m_state.fileName, &errorText))
            return;
        m_prompts.error(orWritingError(errorText));
    }
    // Reached when no rewrite is wanted or the rewrite failed; the undo then counts as an unsaved
    // change.
    SessionChanged();
}

} // namespace brx
