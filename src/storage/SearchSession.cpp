/*
 * Holds the live search session: the criteria, the folders the last search looked in, the
 * statistics object and the search report. BeginSearch commits the page's criteria only when its
 * checks pass. SearchEnded and then AfterSearchEnded handle the end of a search. Clear,
 * LoadCriteria and LoadResult reset the session or fill it from a file. The statistics object is
 * owned through m_info and replaced by newInfo on every clear, so the lifetime-counter pointer has
 * to be attached again each time. Snapshot copies the state into a TSessionData value, which
 * WriteSession and WriteReport pass on with the list's rows.
 */
#include "storage/SearchSession.h"

#include "config/ApplicationOption.h"
#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "results/ActionJournal.h"
#include "results/Marking.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"
#include "storage/LifetimeCounter.h"
#include "storage/SessionLifecycle.h"
#include "storage/saveLoadDoc.h"

#include <QFile>
#include <QFileInfo>

namespace brx {

TSearchSession::TSearchSession(const TDependencies &dependencies)
    : m_deps(dependencies)
{
    // Creating the statistics here keeps m_info non-null, which Info() relies on since it
    // dereferences it without a check.
    newInfo();
}

TSearchSession::~TSearchSession() = default;

void TSearchSession::newInfo()
{
    m_info = std::make_unique<TInfo>();
    // A new TInfo starts without the shared lifetime counters, so they are attached on every
    // replacement.
    m_info->LifetimeCounters = m_deps.counters;
}

std::optional<TNodeDataSearchList> TSearchSession::BeginSearch(
    const QStringList &checkedFolders, const TCriteriaControls &controls)
{
    // The checks work on a copy so that a failed start commits nothing but the three flags copied
    // back below.
    TSearchCriteria criteria = m_criteria;
    TSearchStart start = CheckSearchStart(checkedFolders, controls, criteria, *m_deps.prompts);
    m_criteria.issearchhidden = criteria.issearchhidden;
    m_criteria.issearchreadonly = criteria.issearchreadonly;
    m_criteria.isSearchSystem = criteria.isSearchSystem;
    if (!start.ok()) {
        // Of the failing statuses, only InvalidSize gets a message from here; the others return
        // silently.
        if (start.status == TCriteriaStatus::InvalidSize)
            m_deps.prompts->error(start.error);
        return std::nullopt;
    }
    // The search is not finished until SearchEnded sets the flag for a run that was not aborted.
    criteria.isSearchFinish = false;
    m_criteria = criteria;
    m_searchedFolders = checkedFolders;
    return std::move(start.folders);
}

void TSearchSession::SearchEnded(
    bool aborted, bool protect, const QStringList &protectedFolders, const QString &report)
{
    m_criteria.isSearchFinish = !aborted;
    // An aborted search keeps the previous report and protects no folders.
    if (aborted)
        return;
    if (protect)
        ProtectFolder(*m_deps.list, protectedFolders);
    TApplicationOption &options = *m_deps.options;
    if (options.soundFile.isEmpty())
        options.soundFile = m_deps.programFolder + QStringLiteral("tada.wav");
    if (options.isPlaySoundAfterSearch && QFileInfo::exists(options.soundFile))
        m_deps.platform->playSound(options.soundFile);
    m_deps.lifecycle->SessionChanged();
    m_searchReport = report;
}

TAfterSearch TSearchSession::AfterSearchEnded(bool aborted)
{
    const bool saveAndShutDown = m_criteria.isAutoShutdown;
    // The flag is read and cleared before the aborted test, so even a cancelled search uses up the
    // request.
    m_criteria.isAutoShutdown = false;
    if (aborted)
        return TAfterSearch::Nothing;
    if (saveAndShutDown) {
        // True and false mean asked and not cancelled; the result is not inspected, and no guide
        // or message follows.
        m_deps.lifecycle->AutoSaveAndShutdown(true, false, *m_deps.counters, m_deps.dataFolder);
        return TAfterSearch::Nothing;
    }
    if (m_deps.list->isEmpty())
        m_deps.prompts->information(QStringLiteral("No duplicates found"));
    return m_deps.options->isShowGuide ? TAfterSearch::ShowGuide : TAfterSearch::Nothing;
}

TInfo &TSearchSession::Clear(bool resetCriteria)
{
    if (resetCriteria)
        m_criteria = TSearchCriteria();
    else
        m_criteria.isSearchFinish = false;
    m_deps.list->BeginListUpdate();
    m_deps.list->Clear();
    m_deps.list->EndListUpdate();
    m_deps.log->Clear();
    m_searchedFolders.clear();
    // The old statistics object is destroyed, so references taken earlier from Info() must not be
    // used; the returned one replaces them.
    newInfo();
    return *m_info;
}

void TSearchSession::LoadCriteria(const TSessionData &session)
{
    m_criteria = session.Criteria;
    // An automatic shutdown saved in a file never takes effect after it is opened.
    m_criteria.isAutoShutdown = false;
}

void TSearchSession::LoadResult(TSessionData &session, const QStringList &protectedFolders)
{
    m_searchedFolders = session.Folders;
    // The statistics as saved; the window's own hooks stay.
    auto onChanged = std::move(m_info->OnStatisticsChanged);
    *m_info = session.Info;
    m_info->OnStatisticsChanged = std::move(onChanged);
    // Snapshot stores the counters pointer as null, so the live one is attached again after the
    // assignment.
    m_info->LifetimeCounters = m_deps.counters;

    // Rows are moved out of session, so its Rows is empty afterwards.
    session.MoveRowsInto(*m_deps.list, m_deps.options->deleteIfNoPair);
    for (const QString &line : session.Log)
        m_deps.log->AppendStored(line);
    m_deps.log->SetMoveRecords(session.Moves);
    // Protection runs after the rows are in the list, because it disables rows that are already
    // there.
    ProtectFolder(*m_deps.list, protectedFolders);
}

TSessionData TSearchSession::Snapshot(const TSearchPageState &page) const
{
    TSessionData data;
    data.Criteria = m_criteria;
    data.Criteria.searchMode = page.mode;
    // A cleared or never-searched session falls back to the folders the page has checked.
    data.Folders = m_searchedFolders.isEmpty() ? page.checkedFolders : m_searchedFolders;
    data.IsSearchAllFile = page.isSearchAllFile;
    data.FileType = data.IsSearchAllFile ? QString() : page.fileType;
    data.ProtectedFolders = page.protectedFolders;
    data.Info = *m_info;
    data.Info.OnStatisticsChanged = nullptr;
    // The window's hook and the counters pointer belong to this process, not to the stored value.
    data.Info.LifetimeCounters = nullptr;
    data.Log = m_deps.log->Lines();
    data.Moves = m_deps.log->MoveRecords();
    return data;
}

bool TSearchSession::WriteSession(const QString &path, const TSearchPageState &page, QString *errorText) const
{
    if (!WriteSessionFile(path, Snapshot(page), m_deps.list->rows(), errorText))
        return false;
    // The journal is removed only after a successful write; a failed write keeps it for folding on
    // the next open.
    QFile::remove(TActionJournal::PathFor(path));
    return true;
}

bool TSearchSession::WriteReport(const QString &path, const TExportChoice &choice,
    const TSearchPageState &page, const std::array<bool, ResultColumnCount> &shownColumns,
    const std::function<TColor(TColor)> &resolveSystemColor, QString *errorText) const
{
    TReportOptions options;
    options.Choice = choice;
    options.GroupColor1 = m_deps.options->groupColor1;
    options.GroupColor2 = m_deps.options->groupColor2;
    options.ResolveSystemColor = resolveSystemColor;
    options.ShownColumns = shownColumns;
    return WriteSessionReport(path, Snapshot(page), m_deps.list->rows(), options, errorText);
}

} // namespace brx
