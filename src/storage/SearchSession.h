#pragma once

#include "config/Colors.h"
#include "config/SearchCriteria.h"
#include "engine/CriteriaControls.h"
#include "results/Info.h"
#include "results/ResultColumns.h"
#include "storage/SessionData.h"
#include "storage/exporter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace brx {

class IPlatformServices;
class IPrompts;
class TApplicationOption;
class TLifetimeCounter;
class TResultList;
class TSessionLifecycle;
class TSessionLog;

// What the search page shows that the session keeps besides the criteria.
struct TSearchPageState
{
    quint8 mode = 0;
    QStringList checkedFolders;
    QStringList protectedFolders;
    bool isSearchAllFile = true;
    QString fileType;
};

// What the main window does once a finished search's questions are over.
enum class TAfterSearch {
    Nothing,
    ShowGuide,
};

// The search session behind the main window: the criteria, the folders the
// search looked in, the statistics and the search report; the steps at the
// start and the end of a search; the session as a value for the session file
// and the report. The window shows what this holds and passes in what its
// controls show.
class TSearchSession
{
public:
    struct TDependencies
    {
        TApplicationOption *options = nullptr;
        TLifetimeCounter *counters = nullptr;
        TResultList *list = nullptr;
        TSessionLog *log = nullptr;
        TSessionLifecycle *lifecycle = nullptr;
        IPlatformServices *platform = nullptr;
        IPrompts *prompts = nullptr;
        QString programFolder; // ends in "/"
        QString dataFolder; // ends in "/"
    };

    explicit TSearchSession(const TDependencies &dependencies);
    ~TSearchSession();

    TSearchCriteria &Criteria() { return m_criteria; }
    const TSearchCriteria &Criteria() const { return m_criteria; }
    TInfo &Info() { return *m_info; }
    const TInfo &Info() const { return *m_info; }
    // The folders the session's search looked in: the file actions reach
    // files only from these, whatever the folder tree shows later.
    const QStringList &SearchedFolders() const { return m_searchedFolders; }
    const QString &SearchReport() const { return m_searchReport; }

    // "SEARCH": the checks of the search page, in order. The flags the checks
    // set are kept either way; on success the criteria take the page's, the
    // checked folders become the searched ones and the folders to search are
    // returned. A size that is no number is shown as an error.
    std::optional<TNodeDataSearchList> BeginSearch(
        const QStringList &checkedFolders, const TCriteriaControls &controls);
    // A search ended; aborted when it was cancelled or could not run. A
    // finished search disables the rows under the protected folders (with
    // protect), plays the sound of the settings, keeps its report and
    // changes the session.
    void SearchEnded(bool aborted, bool protect, const QStringList &protectedFolders, const QString &report);
    // After the search's last message: the automatic save and shutdown the
    // criteria asked for (asked for one search only), else "No duplicates
    // found" for an empty result and the guide when the settings want it.
    TAfterSearch AfterSearchEnded(bool aborted);

    // The session is discarded: rows, log, searched folders and statistics
    // (a new statistics object, returned); with resetCriteria the criteria
    // too, else only the finished flag.
    TInfo &Clear(bool resetCriteria);
    // A session read from a file, into a cleared session: its criteria
    // (without the automatic shutdown).
    void LoadCriteria(const TSessionData &session);
    // The rest of it: the searched folders, the statistics (the hooks of the
    // current ones stay), the rows and the log; rows under protectedFolders
    // are disabled.
    void LoadResult(TSessionData &session, const QStringList &protectedFolders);

    // The session as a value (the rows stay in the list).
    TSessionData Snapshot(const TSearchPageState &page) const;
    // Writes the session file; the journal beside it goes, as the session
    // now tells what it told.
    bool WriteSession(const QString &path, const TSearchPageState &page, QString *errorText) const;
    // Writes the HTML report with the result list's shown columns, resolving
    // system colours with resolveSystemColor.
    bool WriteReport(const QString &path, const TExportChoice &choice, const TSearchPageState &page,
        const std::array<bool, ResultColumnCount> &shownColumns,
        const std::function<TColor(TColor)> &resolveSystemColor, QString *errorText) const;

private:
    void newInfo();

    TDependencies m_deps;
    TSearchCriteria m_criteria;
    QStringList m_searchedFolders;
    std::unique_ptr<TInfo> m_info;
    QString m_searchReport;
};

} // namespace brx
