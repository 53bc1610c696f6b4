/*
 * Runs a search's pipeline on a QThread and reaches the window only through TWindowMessages.
 * TThreadExecutor::run scans the folders, then runs the phases of the search mode. Each phase runs
 * on a TThreadProcessor thread that the pipeline starts and waits for, framed by sent messages
 * that show and close the progress form and bracket the result updates. An error from the scan, a
 * phase or a thread start is kept in m_error and sets the shared abort flag; WMENDSEARCH carries
 * it. Each send waits on a condition variable in a Channel that the queued lambdas share, so
 * release can wake every waiter.
 */
#include "engine/ThreadExecutor.h"

#include "engine/ContentClassifier.h"
#include "engine/PictureModule.h"
#include "engine/SimilarityPhases.h"
#include "engine/TrueDuplicatePhases.h"
#include "engine/mFileScanW.h"

#include <QStringList>

#include <ctime>

namespace brx {

bool startThread(QThread &thread)
{
    thread.start();
    // A thread that ran already is finished; one that could not be created is neither.
    return thread.isRunning() || thread.isFinished();
}

QString threadStartErrorText()
{
    return QStringLiteral("Out of memory: a thread of the search could not be started");
}

TWindowMessages::TWindowMessages(QObject &window, ISearchWindow &handlers)
    : m_window(&window)
    , m_handlers(handlers)
{
}

// The queued lambda captures the handler pointer and the message, not this, so running it later
// does not touch this object.
void TWindowMessages::post(std::function<void(ISearchWindow &)> message)
{
    {
        const std::lock_guard<std::mutex> guard(m_channel->lock);
        if (m_channel->released)
            return;
    }
    // Queued on the window object: dropped if that object is deleted first.
    ISearchWindow *handlers = &m_handlers;
    QMetaObject::invokeMethod(
        m_window, [handlers, message = std::move(message)] { message(*handlers); }, Qt::QueuedConnection);
}

bool TWindowMessages::send(std::function<void(ISearchWindow &)> message)
{
    Q_ASSERT(m_window->thread() != QThread::currentThread());
    // The local copy and the lambda's copy keep the Channel alive while the wait and the queued
    // message still need it.
    const std::shared_ptr<Channel> channel = m_channel;
    {
        const std::lock_guard<std::mutex> guard(channel->lock);
        if (channel->released)
            return false;
    }
    // Set under the channel's lock by the window's thread once the message ran.
    const auto handled = std::make_shared<bool>(false);
    ISearchWindow *handlers = &m_handlers;
    QMetaObject::invokeMethod(
        m_window,
        [channel, handled, handlers, message = std::move(message)] {
            {
                // The release and this run on the same thread: a message
                // that starts here is answered, one released never runs.
                const std::lock_guard<std::mutex> guard(channel->lock);
                if (channel->released)
                    return;
            }
            // Runs outside the lock, so other threads' post, send and release do not block while a
            // handler runs.
            message(*handlers);
            {
                const std::lock_guard<std::mutex> guard(channel->lock);
                *handled = true;
            }
            channel->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(channel->lock);
    // The predicate guards against spurious wakeups. The result is false when the release came
    // before the message ran.
    channel->answered.wait(lock, [&] { return *handled || channel->released; });
    return *handled;
}

void TWindowMessages::release()
{
    {
        const std::lock_guard<std::mutex> guard(m_channel->lock);
        m_channel->released = true;
    }
    m_channel->answered.notify_all();
}

TThreadProcessor::TThreadProcessor(Phase phase, TSearchContext &ctx, TThreadExecutor &executor)
    : m_phase(std::move(phase))
    , m_ctx(ctx)
    , m_executor(executor)
{
    setObjectName(QStringLiteral("TThreadProcessor"));
}

void TThreadProcessor::postProgress(int64_t total, int64_t done)
{
    // Posted, not sent: the phase does not wait for the window to redraw progress.
    m_executor.post(&ISearchWindow::updateProgressMsg, qint64(total), qint64(done));
}

void TThreadProcessor::run()
{
    // A phase that fails ends the search: what it formed is incomplete. The
    // pipeline goes on to its closing messages.
    try {
        m_phase(m_ctx, *this);
    } catch (const std::exception &e) {
        m_error = errorText(e);
    } catch (...) {
        m_error = QStringLiteral("Unknown error");
    }
    // Setting the abort flag makes the pipeline's aborted() checks end the search after this
    // phase.
    if (!m_error.isEmpty() && m_ctx.abort)
        m_ctx.abort->store(true);
}

TThreadExecutor::TThreadExecutor(
    TSearchContext &ctx, int startPhase, QObject &window, ISearchWindow &handlers)
    : m_ctx(ctx)
    , m_startPhase(startPhase)
    , m_messages(window, handlers)
{
    setObjectName(QStringLiteral("TThreadExecutor"));
}

TThreadExecutor::~TThreadExecutor()
{
    releaseWindow();
    wait();
}

void TThreadExecutor::run()
{
    // startPhase 1 skips the scan and works on the data already in the context.
    if (m_startPhase == 1) {
        // The second run of a picture search, after its data was collected.
        send(&ISearchWindow::WMCONTENTVSTBEGINUPDATE);
        runPhase(QStringLiteral("(2/2) Comparing"), true, [](TSearchContext &ctx, IPhaseHost &host) {
            // When no PictureModule instance exists, the phase does nothing and the search ends
            // without picture groups.
            if (const PictureModule *pictures = PictureModule::instance())
                pictures->groupPictures(&ctx, &host);
        });
        send(&ISearchWindow::WMCONTENTVSTENDUPDATE);
        endSearch();
        return;
    }
    scan();
    if (m_ctx.aborted()) {
        endSearch();
        return;
    }
    switch (m_ctx.criteria.searchMode) {
    case smTrueDuplicate:
        // Content comparison runs the four-step duplicate pipeline; otherwise a single attribute
        // comparison runs. Both end the search themselves.
        if (m_ctx.criteria.isCompareFileContent)
            runTrueDuplicates();
        else
            runAttributeComparison();
        return;
    case smMp3:
        runPhase(QStringLiteral("(1/2) Collecting data"), true, PhaseCollectMp3Tags);
        if (m_ctx.aborted()) {
            endSearch();
            return;
        }
        send(&ISearchWindow::WMCONTENTVSTBEGINUPDATE);
        // restartElapsed false keeps the elapsed time running on from the data collection.
        runPhase(QStringLiteral("(2/2) Comparing"), false, PhaseGroupMp3Files);
        send(&ISearchWindow::WMCONTENTVSTENDUPDATE);
        endSearch();
        return;
    case smPicture:
        // The user-interface side collects the picture data, then starts the second run.
        post(&ISearchWindow::WMRETRIEVEPICDATA);
        return;
    case smSimilarName:
    default:
        send(&ISearchWindow::WMCONTENTVSTBEGINUPDATE);
        runPhase(QStringLiteral("(1/1) Comparing"), true, PhaseCompareSimilarNames);
        send(&ISearchWindow::WMCONTENTVSTENDUPDATE);
        endSearch();
        return;
    }
}

void TThreadExecutor::endSearch()
{
    send(&ISearchWindow::WMENDSEARCH, m_error);
}

void TThreadExecutor::fail(const QString &error)
{
    // The first error wins; later ones only set the abort flag again.
    if (m_error.isEmpty())
        m_error = error;
    if (m_ctx.abort)
        m_ctx.abort->store(true);
}

void TThreadExecutor::scan()
{
    TmFileScanW scanner;
    QStringList paths;
    for (const TNodeDataSearch &f : m_ctx.folders)
        paths << f.folder;
    scanner.setPaths(paths);
    scanner.setSubDirs(true);
    scanner.setUpdateInterval(500);
    scanner.setCriteria(m_ctx.criteria);
    if (!m_ctx.folders.empty())
        scanner.setPattern(m_ctx.folders.front());
    scanner.setExclusions(m_ctx.exclusions);
    scanner.setOutput(&m_ctx.ScannedFiles);
    scanner.setStatistics(m_ctx.info);
    if (m_ctx.abort)
        scanner.setAbortFlag(m_ctx.abort);
    scanner.setUnreadableFolders(&m_ctx.UnreadableFolders);
    // Each progress update is a send, so the scanner waits until the window has shown it.
    scanner.setOnUpdateProgress([this](int found, const QString &folder) {
        send(&ISearchWindow::WMFILEUPDATEPROGRESS, found, folder);
    });
    send(&ISearchWindow::WMBEGINFILESEARCH);
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Example: tv_sec 2 and tv_nsec 5 give 2000000005 ns.
    m_ctx.ScanStartNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    scanner.Start();
    scanner.WaitFor();
    if (!scanner.errorText().isEmpty()) {
        // A scan cut short gives no true result: the search ends with the error.
        fail(scanner.errorText());
    }
}

void TThreadExecutor::runPhase(
    const QString &caption, bool restartElapsed, const TThreadProcessor::Phase &phase)
{
    send(&ISearchWindow::WMSHOWPROCESSFORM, restartElapsed, caption);
    TThreadProcessor processor(phase, m_ctx, *this);
    runProcessor(processor);
    send(&ISearchWindow::WMCLOSEPROCESSFORM);
}

void TThreadExecutor::runProcessor(TThreadProcessor &processor)
{
    // When the thread never started, wait returns at once and the error ends the search.
    if (!startThread(processor))
        fail(threadStartErrorText());
    processor.wait();
    if (!processor.error().isEmpty())
        fail(processor.error());
}

void TThreadExecutor::runTrueDuplicates()
{
    runPhase(QStringLiteral("(1/4) Sorting"), true, PhaseSortBySize);
    if (m_ctx.aborted()) {
        endSearch();
        return;
    }
    runPhase(QStringLiteral("(2/4) Collecting Data"), false, [](TSearchContext &ctx, IPhaseHost &host) {
        ctx.openDigestCache();
        PosixContentReader reader(ctx.settings.readsInFlight);
        PhaseCollectData(ctx, host, reader);
    });
    if (m_ctx.aborted()) {
        m_ctx.saveDigestCache(); // what was read is kept, also after an abort
        endSearch();
        return;
    }
    send(&ISearchWindow::WMSHOWPROCESSFORM, false, QStringLiteral("(3/4) Sorting"));
    TThreadProcessor processor(PhaseBuildWorkList, m_ctx, *this);
    send(&ISearchWindow::WMVSTCLEAR);
    runProcessor(processor);
    send(&ISearchWindow::WMCLOSEPROCESSFORM);
    // The digest cache is saved here only when no comparison will follow.
    if (m_ctx.aborted() || m_ctx.WorkList.empty())
        m_ctx.saveDigestCache(); // no comparison follows
    if (m_ctx.aborted())
        endSearch();
    else
        post(&ISearchWindow::WMCHECKCONTENT);
}

void TThreadExecutor::runAttributeComparison()
{
    send(&ISearchWindow::WMSHOWPROCESSFORM, true, QStringLiteral("(1/1) Comparing"));
    TThreadProcessor processor(PhaseCompareAttributes, m_ctx, *this);
    // BEGINUPDATE goes out after the form is shown, and ENDUPDATE only after the form is closed.
    send(&ISearchWindow::WMCONTENTVSTBEGINUPDATE);
    runProcessor(processor);
    send(&ISearchWindow::WMCLOSEPROCESSFORM);
    send(&ISearchWindow::WMCONTENTVSTENDUPDATE);
    endSearch();
}

} // namespace brx
