#pragma once

#include "config/DateTime.h"
#include "engine/SearchContext.h"
#include "engine/ThreadExecutor.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

namespace brx {

class TResultList;
struct TInfo;

// The user-interface side of a search: starts the pipeline, handles its
// messages on the user-interface thread, runs the content comparison and
// ends the search exactly once. Windows and the command line follow a search
// through its signals.
//
// Lives on the user-interface thread: every member is called there, and every
// signal is emitted there. Its worker threads reach it only through the
// window messages of the pipeline and through queued calls, and never outlive
// it: the destructor aborts the search, lets go of every message a worker
// waits on and then waits for the workers, which by then wait on nothing.
class TSearchController : public QObject, private ISearchWindow
{
    Q_OBJECT
public:
    explicit TSearchController(TResultList &list, QObject *parent = nullptr);
    // Aborts a running search and waits for its threads; it never waits on a
    // thread that waits on it, and no message of the search arrives later.
    ~TSearchController() override;

    // Starts a search; false while another runs. The result list is emptied,
    // the statistics' scan totals reset and SearchAborted cleared.
    bool StartSearch(const TSearchCriteria &criteria, const TNodeDataSearchList &folders,
        const TEngineSettings &settings, const QStringList &systemFolders, TInfo &info);
    bool isRunning() const { return m_running; }
    // The criteria of the running or last search; isSearchFinish is set when
    // it ended without being aborted.
    const TSearchCriteria &criteria() const { return m_ctx.criteria; }

    // The report of the last search that was not aborted.
    QString searchReport() const { return m_report; }
    // The files the last search could not read, in the file system's encoding.
    const std::vector<QByteArray> &unreadableFiles() const { return m_unreadable; }
    // The folders the last search could not read, in the file system's encoding.
    const std::vector<QByteArray> &unreadableFolders() const { return m_unreadableFolders; }

    // Sets SearchAborted: every phase and the comparison stop soon after.
    void Abort();
    // Ends the pair the content comparison is reading, as identical when
    // assumeSame is set. Taken by the comparison of a large pair only.
    void Skip(bool assumeSame);

signals:
    void fileSearchStarted();
    void fileSearchProgress(int filesFound, const QString &folder);
    void phaseStarted(bool restartElapsed, const QString &caption);
    void phaseProgress(qint64 total, qint64 done);
    void phaseEnded();
    void comparisonStarted();
    void checkContentProgress(int percent);
    void comparingFile(int percent, qint64 size, bool newPair, const QString &path2, const QString &path1);
    void comparisonEnded();
    // A search that cannot run, with the reason; the search then ends aborted.
    void searchError(const QString &message);
    // The content comparison met an error and ended early; the search ends
    // normally with the groups found before it.
    void comparisonError(const QString &message);
    // Once per search, after the lists of the search are freed.
    void searchEnded(bool aborted);

private:
    // The messages of the pipeline (ISearchWindow).
    void updateProgressMsg(qint64 total, qint64 done) override;
    void WMCHECKCONTENT() override;
    void WMRETRIEVEPICDATA() override;
    void WMBEGINFILESEARCH() override;
    void WMENDSEARCH(const QString &error) override;
    void WMSHOWPROCESSFORM(bool restartElapsed, const QString &caption) override;
    void WMCLOSEPROCESSFORM() override;
    void WMVSTCLEAR() override;
    void WMCONTENTVSTBEGINUPDATE() override;
    void WMCONTENTVSTENDUPDATE() override;
    void WMFILEUPDATEPROGRESS(int filesFound, const QString &folder) override;

    void comparisonFinished(bool completed, const QString &error);
    void pictureDataCollected(const QString &error);
    void EndSearch(bool aborted);
    void failToStart();
    // Starts the pipeline thread with startPhase.
    void startExecutor(int startPhase);
    // Waits for the threads of the last search, after letting go of any
    // message they wait on.
    void reapThreads();

    TResultList &m_list;
    TSearchContext m_ctx;
    QString m_error; // why the search ends early, shown by EndSearch
    TInfo *m_info = nullptr;
    TDateTime m_startTime = 0;
    QString m_report;
    std::vector<QByteArray> m_unreadable;
    std::vector<QByteArray> m_unreadableFolders;
    std::vector<QByteArray> m_undecodable;
    std::unique_ptr<TThreadExecutor> m_executor;
    std::unique_ptr<QThread> m_comparison; // the content comparison or the picture data collection
    // Set by "Skip" during the content comparison; read by the comparison.
    std::atomic<bool> m_skipRequested { false };
    std::atomic<bool> m_skipAssumeSame { false };
    bool m_listUpdateOpen = false; // between WMCONTENTVSTBEGINUPDATE and its end
    bool m_running = false;
    bool m_ended = true;
};

} // namespace brx
