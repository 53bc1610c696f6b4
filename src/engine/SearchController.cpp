#include "engine/SearchController.h"

#include "config/DateTime.h"
#include "engine/ContentClassifier.h"
#include "engine/FileIdentity.h"
#include "engine/PictureModule.h"
#include "engine/SearchAborted.h"
#include "engine/TrueDuplicatePhases.h"
#include "engine/mFileScanW.h"
#include "results/Info.h"
#include "results/ResultList.h"
#include "results/SearchInfo.h"

#include <QDateTime>

namespace brx {

namespace {

// Reports of the comparison thread, queued to the controller's thread (and
// dropped if the controller is gone by then). Called on the comparison thread.
class ComparisonReporter final : public IComparisonHost
{
public:
    explicit ComparisonReporter(TSearchController *controller)
        : m_controller(controller)
    {
    }
    void OnCheckContent(int percent) override
    {
        TSearchController *c = m_controller;
        QMetaObject::invokeMethod(
            c, [c, percent] { emit c->checkContentProgress(percent); }, Qt::QueuedConnection);
    }
    void OnComparingFile(
        int percent, int64_t size, bool newPair, const QString &path2, const QString &path1) override
    {
        TSearchController *c = m_controller;
        QMetaObject::invokeMethod(
            c,
            [c, percent, size = qint64(size), newPair, path2, path1] {
                emit c->comparingFile(percent, size, newPair, path2, path1);
            },
            Qt::QueuedConnection);
    }

private:
    TSearchController *m_controller;
};

// Progress of a phase the controller runs on a worker thread of its own,
// queued like the comparison's reports. Called on that worker.
class PhaseReporter final : public IPhaseHost
{
public:
    explicit PhaseReporter(TSearchController *controller)
        : m_controller(controller)
    {
    }
    void postProgress(int64_t total, int64_t done) override
    {
        TSearchController *c = m_controller;
        QMetaObject::invokeMethod(
            c, [c, total = qint64(total), done = qint64(done)] { emit c->phaseProgress(total, done); },
            Qt::QueuedConnection);
    }

private:
    TSearchController *m_controller;
};

} // namespace

TSearchController::TSearchController(TResultList &list, QObject *parent)
    : QObject(parent)
    , m_list(list)
{
    m_ctx.abort = &SearchAborted;
}

TSearchController::~TSearchController()
{
    if (m_running)
        SearchAborted = true;
    reapThreads();
    // A grouping phase cut short leaves its rows unshown; the list's own
    // update ends, so the list is not left waiting for an end that never comes.
    if (m_listUpdateOpen)
        m_list.EndListUpdate();
}

void TSearchController::reapThreads()
{
    // A pipeline thread waits on this thread only inside a sent message: once
    // released it waits on nothing here, and the abort ends it soon. Outside
    // the destructor the search has ended and nothing it still sends matters
    // (it may be sending WMENDSEARCH, whose handler called us).
    if (m_executor) {
        m_executor->releaseWindow();
        m_executor->wait();
        m_executor.reset();
    }
    if (m_comparison) {
        m_comparison->wait();
        m_comparison.reset();
    }
}

bool TSearchController::StartSearch(const TSearchCriteria &criteria, const TNodeDataSearchList &folders,
    const TEngineSettings &settings, const QStringList &systemFolders, TInfo &info)
{
    if (m_running)
        return false;
    reapThreads();
    SearchAborted = true; // while setting up
    m_list.BeginListUpdate();
    m_list.ClearSort();
    m_list.Clear();
    m_list.SetLayout(criteria.searchMode);
    m_list.EndListUpdate();

    m_info = &info;
    m_startTime = toDateTime(QDateTime::currentDateTime());
    m_report.clear();
    m_unreadable.clear();
    m_unreadableFolders.clear();
    m_undecodable.clear();
    info.SrcUnreadableFolder = 0;
    info.SrcUndecodablePicture = 0;
    RaiseFileDescriptorLimit();
    info.SrcUnreadableFile = 0;
    info.SrcStartTime = m_startTime;
    info.SrcTotalFile = 0;
    info.SrcTotalSpace = 0;

    m_ctx.releaseLists();
    m_ctx.ResultBatch.clear();
    m_error.clear();
    m_ctx.criteria = criteria;
    m_ctx.criteria.isSearchFinish = false;
    m_ctx.settings = settings;
    m_ctx.folders = folders;
    m_ctx.exclusions = BuildSystemExclusions(criteria, systemFolders);
    m_ctx.info = &info;

    SearchAborted = false;
    m_skipRequested = false;
    m_running = true;
    m_ended = false;
    startExecutor(0);
    return true;
}

void TSearchController::startExecutor(int startPhase)
{
    m_executor
        = std::make_unique<TThreadExecutor>(m_ctx, startPhase, *this, static_cast<ISearchWindow &>(*this));
    if (!startThread(*m_executor))
        failToStart();
}

void TSearchController::Abort()
{
    SearchAborted = true;
}

void TSearchController::Skip(bool assumeSame)
{
    m_skipAssumeSame = assumeSame;
    m_skipRequested = true;
}

void TSearchController::updateProgressMsg(qint64 total, qint64 done)
{
    emit phaseProgress(total, done);
}

void TSearchController::WMBEGINFILESEARCH()
{
    emit fileSearchStarted();
}

void TSearchController::WMFILEUPDATEPROGRESS(int filesFound, const QString &folder)
{
    emit fileSearchProgress(filesFound, folder);
}

void TSearchController::WMSHOWPROCESSFORM(bool restartElapsed, const QString &caption)
{
    emit phaseStarted(restartElapsed, caption);
}

void TSearchController::WMCLOSEPROCESSFORM()
{
    emit phaseEnded();
}

void TSearchController::WMVSTCLEAR()
{
    m_ctx.WorkList.clear();
}

void TSearchController::WMCONTENTVSTBEGINUPDATE()
{
    m_list.BeginListUpdate();
    m_listUpdateOpen = true;
}

void TSearchController::WMCONTENTVSTENDUPDATE()
{
    // The rows the phase formed arrive in one piece, inside the update begun
    // with the phase; single files are dropped whatever deleteIfNoPair says.
    m_list.appendGroupingResult(std::move(m_ctx.ResultBatch), true);
    m_ctx.ResultBatch.clear();
    m_list.EndListUpdate();
    m_listUpdateOpen = false;
}

void TSearchController::WMRETRIEVEPICDATA()
{
    // The picture data is collected on every core while the progress shows
    // the search's elapsed time; then a second pipeline run compares.
    QString loadError;
    const PictureModule *pictures = PictureModule::instance(&loadError);
    if (!pictures) {
        emit searchError(loadError);
        EndSearch(true);
        return;
    }
    emit phaseStarted(false, QStringLiteral("(1/2) Collecting data"));
    m_comparison.reset(QThread::create([this, pictures] {
        PhaseReporter reporter(this);
        QString error;
        try {
            pictures->collectPictureData(&m_ctx, &reporter);
        } catch (const std::exception &e) {
            error = errorText(e);
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        if (!error.isEmpty())
            SearchAborted = true;
        QMetaObject::invokeMethod(
            this, [this, error] { pictureDataCollected(error); }, Qt::QueuedConnection);
    }));
    m_comparison->setObjectName(QStringLiteral("Collecting data"));
    if (!startThread(*m_comparison))
        failToStart();
}

void TSearchController::pictureDataCollected(const QString &error)
{
    if (!error.isEmpty())
        m_error = error;
    emit phaseEnded();
    if (SearchAborted.load()) {
        EndSearch(true);
        return;
    }
    m_executor.reset(); // the first run ended when it posted its message
    startExecutor(1);
}

void TSearchController::WMENDSEARCH(const QString &error)
{
    if (!error.isEmpty())
        m_error = error;
    EndSearch(SearchAborted.load());
}

void TSearchController::WMCHECKCONTENT()
{
    if (m_ctx.WorkList.empty()) {
        // Nothing to compare: the search ends with an empty result.
        EndSearch(SearchAborted.load());
        return;
    }
    SearchAborted = false;
    m_skipRequested = false;
    emit comparisonStarted();
    m_comparison.reset(QThread::create([this] {
        ComparisonReporter reporter(this);
        PosixContentReader reader(m_ctx.settings.readsInFlight);
        bool completed = true;
        QString error;
        try {
            completed = CompareContent(m_ctx, reporter, reader, m_skipRequested, m_skipAssumeSame, &error);
        } catch (const std::exception &e) {
            error = errorText(e);
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        m_ctx.saveDigestCache();
        QMetaObject::invokeMethod(
            this, [this, completed, error] { comparisonFinished(completed, error); }, Qt::QueuedConnection);
    }));
    m_comparison->setObjectName(QStringLiteral("Comparing content"));
    if (!startThread(*m_comparison))
        failToStart();
}

void TSearchController::comparisonFinished(bool completed, const QString &error)
{
    // The groups formed so far stay, also after an abort; they replace the
    // list in one change.
    m_list.BeginListUpdate();
    m_list.Clear();
    m_list.appendGroupingResult(std::move(m_ctx.ResultBatch), m_ctx.settings.deleteIfNoPair);
    m_ctx.ResultBatch.clear();
    m_list.EndListUpdate();
    emit comparisonEnded();
    if (!error.isEmpty())
        emit comparisonError(error);
    EndSearch(!completed || SearchAborted.load());
}

void TSearchController::failToStart()
{
    // Posted, so the search ends after the caller returned, as it would have.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_error = threadStartErrorText();
            EndSearch(true);
        },
        Qt::QueuedConnection);
}

void TSearchController::EndSearch(bool aborted)
{
    if (m_ended)
        return;
    m_ended = true;
    if (!m_error.isEmpty()) {
        emit searchError(m_error);
        m_error.clear();
    }
    m_unreadable = std::move(m_ctx.UnreadableFiles);
    m_unreadableFolders = std::move(m_ctx.UnreadableFolders);
    m_undecodable = std::move(m_ctx.UndecodablePictures);
    if (m_info) {
        m_info->SrcUndecodablePicture = int32_t(m_undecodable.size());
        m_info->SrcUnreadableFile = int32_t(m_unreadable.size());
        m_info->SrcUnreadableFolder = int32_t(m_unreadableFolders.size());
    }
    if (!aborted) {
        m_ctx.criteria.isSearchFinish = true;
        if (m_info) {
            // The report fixes the start and finish times and the end totals.
            m_report = makeSearchInfo(
                *m_info, m_ctx.criteria, m_list, m_startTime, toDateTime(QDateTime::currentDateTime()));
            m_list.RecountStatistics(*m_info);
        }
    }
    m_ctx.releaseLists();
    m_running = false;
    emit searchEnded(aborted);
}

} // namespace brx

#include "moc_SearchController.cpp"
