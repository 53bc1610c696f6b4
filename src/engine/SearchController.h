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

// Set by "Skip" during the content comparison; read by the comparison.
extern std::atomic<bool> SkipRequested;
extern std::atomic<bool> SkipAssumeSame;

// The user-interface side of a search: starts the pipeline, handles its
// messages on the user-interface thread, runs the content comparison and
// ends the search exactly once. Windows and the command line follow a search
// through its signals.
class TSearchController : public QObject
{
    Q_OBJECT
public:
    explicit TSearchController(TResultList &list, QObject *parent = nullptr);
    ~TSearchController() override; // aborts and waits for a running search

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

    void Abort();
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

public slots:
    // The messages of the pipeline.
    void updateProgressMsg(qint64 total, qint64 done);
    void WMCHECKCONTENT();
    void WMRETRIEVEPICDATA();
    void WMBEGINFILESEARCH();
    void WMENDSEARCH();
    void WMSHOWPROCESSFORM(bool restartElapsed, const QString &caption);
    void WMCLOSEPROCESSFORM();
    void WMVSTCLEAR();
    void WMCONTENTVSTBEGINUPDATE();
    void WMCONTENTVSTENDUPDATE();
    void WMFILEUPDATEPROGRESS(int filesFound, const QString &folder);

private:
    void comparisonFinished(bool completed, const QString &error);
    void pictureDataCollected();
    void EndSearch(bool aborted);
    void failToStart();
    void reapThreads();

    TResultList &m_list;
    TSearchContext m_ctx;
    TInfo *m_info = nullptr;
    TDateTime m_startTime = 0;
    QString m_report;
    std::vector<QByteArray> m_unreadable;
    std::vector<QByteArray> m_unreadableFolders;
    std::vector<QByteArray> m_undecodable;
    std::unique_ptr<TThreadExecutor> m_executor;
    std::unique_ptr<QThread> m_comparison;
    bool m_running = false;
    bool m_ended = true;
};

} // namespace brx
