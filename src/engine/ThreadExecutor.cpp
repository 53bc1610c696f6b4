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

TThreadProcessor::TThreadProcessor(Phase phase, TSearchContext &ctx, TThreadExecutor &executor)
    : m_phase(std::move(phase))
    , m_ctx(ctx)
    , m_executor(executor)
{
    setObjectName(QStringLiteral("TThreadProcessor"));
}

void TThreadProcessor::postProgress(int64_t total, int64_t done)
{
    emit m_executor.updateProgressMsg(total, done);
}

void TThreadProcessor::run()
{
    // A phase that fails ends the search: what it formed is incomplete. The
    // pipeline goes on to its closing messages.
    try {
        m_phase(m_ctx, *this);
    } catch (const std::exception &e) {
        m_ctx.Error = errorText(e);
    } catch (...) {
        m_ctx.Error = QStringLiteral("Unknown error");
    }
    if (!m_ctx.Error.isEmpty() && m_ctx.abort)
        m_ctx.abort->store(true);
}

TThreadExecutor::TThreadExecutor(TSearchContext &ctx, int startPhase, QObject *parent)
    : QThread(parent)
    , m_ctx(ctx)
    , m_startPhase(startPhase)
{
    setObjectName(QStringLiteral("TThreadExecutor"));
}

void TThreadExecutor::connectSearchMessages(TThreadExecutor *executor, QObject *receiver)
{
    const auto sent = Qt::BlockingQueuedConnection;
    const auto posted = Qt::QueuedConnection;
    const char *sentMessages[] = { "WMBEGINFILESEARCH()", "WMENDSEARCH()", "WMSHOWPROCESSFORM(bool,QString)",
        "WMCLOSEPROCESSFORM()", "WMVSTCLEAR()", "WMCONTENTVSTBEGINUPDATE()", "WMCONTENTVSTENDUPDATE()",
        "WMFILEUPDATEPROGRESS(int,QString)" };
    const char *postedMessages[]
        = { "updateProgressMsg(qint64,qint64)", "WMCHECKCONTENT()", "WMRETRIEVEPICDATA()" };
    const auto link = [&](const char *message, Qt::ConnectionType type) {
        const QByteArray signal = QByteArray("2") + message; // the SIGNAL() and SLOT() forms
        const QByteArray slot = QByteArray("1") + message;
        QObject::connect(executor, signal.constData(), receiver, slot.constData(), type);
    };
    for (const char *m : sentMessages)
        link(m, sent);
    for (const char *m : postedMessages)
        link(m, posted);
}

void TThreadExecutor::run()
{
    if (m_startPhase == 1) {
        // The second run of a picture search, after its data was collected.
        emit WMCONTENTVSTBEGINUPDATE();
        runPhase(QStringLiteral("(2/2) Comparing"), true, [](TSearchContext &ctx, IPhaseHost &host) {
            if (const PictureModule *pictures = PictureModule::instance())
                pictures->groupPictures(&ctx, &host);
        });
        emit WMCONTENTVSTENDUPDATE();
        emit WMENDSEARCH();
        return;
    }
    scan();
    if (m_ctx.aborted()) {
        emit WMENDSEARCH();
        return;
    }
    switch (m_ctx.criteria.searchMode) {
    case smTrueDuplicate:
        if (m_ctx.criteria.isCompareFileContent)
            runTrueDuplicates();
        else
            runAttributeComparison();
        return;
    case smMp3:
        runPhase(QStringLiteral("(1/2) Collecting data"), true, PhaseCollectMp3Tags);
        if (m_ctx.aborted()) {
            emit WMENDSEARCH();
            return;
        }
        emit WMCONTENTVSTBEGINUPDATE();
        runPhase(QStringLiteral("(2/2) Comparing"), false, PhaseGroupMp3Files);
        emit WMCONTENTVSTENDUPDATE();
        emit WMENDSEARCH();
        return;
    case smPicture:
        // The user-interface side collects the picture data, then starts the second run.
        emit WMRETRIEVEPICDATA();
        return;
    case smSimilarName:
    default:
        emit WMCONTENTVSTBEGINUPDATE();
        runPhase(QStringLiteral("(1/1) Comparing"), true, PhaseCompareSimilarNames);
        emit WMCONTENTVSTENDUPDATE();
        emit WMENDSEARCH();
        return;
    }
}

void TThreadExecutor::failToStart()
{
    m_ctx.Error = threadStartErrorText();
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
    scanner.setOnUpdateProgress(
        [this](int found, const QString &folder) { emit WMFILEUPDATEPROGRESS(found, folder); });
    emit WMBEGINFILESEARCH();
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    m_ctx.ScanStartNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    scanner.Start();
    scanner.WaitFor();
    if (!scanner.errorText().isEmpty()) {
        // A scan cut short gives no true result: the search ends with the error.
        m_ctx.Error = scanner.errorText();
        if (m_ctx.abort)
            m_ctx.abort->store(true);
    }
}

void TThreadExecutor::runPhase(
    const QString &caption, bool restartElapsed, const TThreadProcessor::Phase &phase)
{
    emit WMSHOWPROCESSFORM(restartElapsed, caption);
    TThreadProcessor processor(phase, m_ctx, *this);
    if (!startThread(processor))
        failToStart();
    processor.wait();
    emit WMCLOSEPROCESSFORM();
}

void TThreadExecutor::runTrueDuplicates()
{
    runPhase(QStringLiteral("(1/4) Sorting"), true, PhaseSortBySize);
    if (m_ctx.aborted()) {
        emit WMENDSEARCH();
        return;
    }
    runPhase(QStringLiteral("(2/4) Collecting Data"), false, [](TSearchContext &ctx, IPhaseHost &host) {
        ctx.openDigestCache();
        PosixContentReader reader(ctx.settings.readsInFlight);
        PhaseCollectData(ctx, host, reader);
    });
    if (m_ctx.aborted()) {
        m_ctx.saveDigestCache(); // what was read is kept, also after an abort
        emit WMENDSEARCH();
        return;
    }
    emit WMSHOWPROCESSFORM(false, QStringLiteral("(3/4) Sorting"));
    TThreadProcessor processor(PhaseBuildWorkList, m_ctx, *this);
    emit WMVSTCLEAR();
    if (!startThread(processor))
        failToStart();
    processor.wait();
    emit WMCLOSEPROCESSFORM();
    if (m_ctx.aborted() || m_ctx.WorkList.empty())
        m_ctx.saveDigestCache(); // no comparison follows
    if (m_ctx.aborted())
        emit WMENDSEARCH();
    else
        emit WMCHECKCONTENT();
}

void TThreadExecutor::runAttributeComparison()
{
    emit WMSHOWPROCESSFORM(true, QStringLiteral("(1/1) Comparing"));
    TThreadProcessor processor(PhaseCompareAttributes, m_ctx, *this);
    emit WMCONTENTVSTBEGINUPDATE();
    if (!startThread(processor))
        failToStart();
    processor.wait();
    emit WMCLOSEPROCESSFORM();
    emit WMCONTENTVSTENDUPDATE();
    emit WMENDSEARCH();
}

} // namespace brx

#include "moc_ThreadExecutor.cpp"
