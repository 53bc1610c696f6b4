/*
 * Runs the search pipeline of TThreadExecutor on its own thread over a small temporary tree, and
 * checks which window messages get handled, in what order, and that each one is handled on the
 * thread that owns the window. Pipeline owns the tree, the search context and a RecordingWindow.
 * Its run starts the executor and processes events until the thread has finished and its last
 * posted message was handled. The global SearchAborted flag is cleared by Pipeline's constructor
 * and by cleanup, because one test sets it from inside a message handler.
 */
#include "TempTree.h"

#include "engine/SearchAborted.h"
#include "engine/ThreadExecutor.h"
#include "results/Info.h"

#include <QTest>

using namespace brx;

namespace {

// Writes down the messages of a pipeline in the order they are handled; the
// scanner's progress once per run of them, the phases' progress not at all.
class RecordingWindow final : public QObject, public ISearchWindow
{
public:
    QStringList messages;
    // Becomes false once any call arrives on a thread other than the one this object lives in,
    // which is the thread that created it; no later call can set it back.
    bool allOnThisThread = true;
    // Called after a message is recorded, on the handling thread, so a test can react at an exact
    // point of the pipeline, as abortAfterTheScan does.
    std::function<void(const QString &)> onMessage;

    void updateProgressMsg(qint64, qint64) override { check(); }
    void WMCHECKCONTENT() override { note(QStringLiteral("WMCHECKCONTENT")); }
    void WMRETRIEVEPICDATA() override { note(QStringLiteral("WMRETRIEVEPICDATA")); }
    void WMBEGINFILESEARCH() override { note(QStringLiteral("WMBEGINFILESEARCH")); }
    void WMENDSEARCH(const QString &error) override
    {
        note(error.isEmpty() ? QStringLiteral("WMENDSEARCH") : QStringLiteral("WMENDSEARCH ") + error);
    }
    void WMSHOWPROCESSFORM(bool restartElapsed, const QString &caption) override
    {
        note(QStringLiteral("WMSHOWPROCESSFORM %1 %2").arg(int(restartElapsed)).arg(caption));
    }
    void WMCLOSEPROCESSFORM() override { note(QStringLiteral("WMCLOSEPROCESSFORM")); }
    void WMVSTCLEAR() override { note(QStringLiteral("WMVSTCLEAR")); }
    void WMCONTENTVSTBEGINUPDATE() override { note(QStringLiteral("WMCONTENTVSTBEGINUPDATE")); }
    void WMCONTENTVSTENDUPDATE() override { note(QStringLiteral("WMCONTENTVSTENDUPDATE")); }
    void WMFILEUPDATEPROGRESS(int, const QString &) override
    {
        // Only the first of a run of consecutive progress calls is recorded, so the expected lists
        // do not depend on how many progress updates the scan posts.
        if (messages.isEmpty() || messages.last() != QLatin1String("WMFILEUPDATEPROGRESS"))
            note(QStringLiteral("WMFILEUPDATEPROGRESS"));
        check();
    }

private:
    void check() { allOnThisThread = allOnThisThread && QThread::currentThread() == thread(); }
    void note(const QString &message)
    {
        check();
        messages << message;
        if (onMessage)
            onMessage(message);
    }
};

struct Pipeline
{
    TempTree tree;
    TInfo info;
    TSearchContext ctx;
    RecordingWindow window;

    Pipeline()
    {
        tree.file("a/one", QByteArray(3000, 'x'));
        tree.file("b/one", QByteArray(3000, 'x'));
        tree.file("c/other", QByteArray(2000, 'y'));
        TNodeDataSearch entry;
        entry.folder = tree.root();
        ctx.folders.push_back(entry);
        ctx.info = &info;
        ctx.abort = &SearchAborted;
        SearchAborted = false;
    }

    // Runs the pipeline until its last message was handled.
    QStringList run(int startPhase = 0)
    {
        TThreadExecutor executor(ctx, startPhase, window, window);
        if (!startThread(executor))
            return { QStringLiteral("not started") };
        // Polled by qWaitFor. A finished executor may still have messages queued, so one more
        // processEvents delivers them before the wait counts as done.
        const auto ended = [&] {
            if (!executor.isFinished())
                return false;
            QCoreApplication::processEvents(); // what it posted last
            return true;
        };
        if (!QTest::qWaitFor(ended, 60000))
            return { QStringLiteral("timed out") };
        return window.messages;
    }
};

} // namespace

class TestThreadExecutor : public QObject
{
    Q_OBJECT

private slots:
    // Clears the global abort flag after each test function, so a flag set by one test cannot stop
    // the pipeline of the next.
    void cleanup() { SearchAborted = false; }
    void messagesOfEachMode_data();
    void messagesOfEachMode();
    void abortAfterTheScan();
    void releasedMessagesNeverRun();
};

void TestThreadExecutor::messagesOfEachMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("content");
    QTest::addColumn<QStringList>("expected");
    const QString scan = QStringLiteral("WMBEGINFILESEARCH,WMFILEUPDATEPROGRESS,");
    // With content comparison, only the first phase opens its form with restartElapsed 1. The
    // recorded run ends at WMCHECKCONTENT with no WMENDSEARCH.
    QTest::newRow("true duplicates by content")
        << int(smTrueDuplicate) << true
        << (scan
               + "WMSHOWPROCESSFORM 1 (1/4) Sorting,WMCLOSEPROCESSFORM,"
                 "WMSHOWPROCESSFORM 0 (2/4) Collecting Data,WMCLOSEPROCESSFORM,"
                 "WMSHOWPROCESSFORM 0 (3/4) Sorting,WMVSTCLEAR,WMCLOSEPROCESSFORM,WMCHECKCONTENT")
               .split(',');
    QTest::newRow("true duplicates by attributes")
        << int(smTrueDuplicate) << false
        << (scan
               + "WMSHOWPROCESSFORM 1 (1/1) Comparing,WMCONTENTVSTBEGINUPDATE,WMCLOSEPROCESSFORM,"
                 "WMCONTENTVSTENDUPDATE,WMENDSEARCH")
               .split(',');
    QTest::newRow("similar names")
        << int(smSimilarName) << false
        << (scan
               + "WMCONTENTVSTBEGINUPDATE,WMSHOWPROCESSFORM 1 (1/1) Comparing,WMCLOSEPROCESSFORM,"
                 "WMCONTENTVSTENDUPDATE,WMENDSEARCH")
               .split(',');
    QTest::newRow("pictures, first run")
        << int(smPicture) << false << (scan + "WMRETRIEVEPICDATA").split(',');
}

void TestThreadExecutor::messagesOfEachMode()
{
    QFETCH(int, mode);
    QFETCH(bool, content);
    QFETCH(QStringList, expected);
    Pipeline p;
    p.ctx.criteria.searchMode = quint8(mode);
    p.ctx.criteria.isCompareFileContent = content;
    QCOMPARE(p.run(), expected);
    QVERIFY(p.window.allOnThisThread);
    // The scan counts all three files of the tree in every mode.
    QCOMPARE(p.info.SrcTotalFile, 3);
}

void TestThreadExecutor::abortAfterTheScan()
{
    Pipeline p;
    // The flag is raised while the scan's begin message is handled. The scan's progress is still
    // recorded, then the search ends without any phase form.
    p.window.onMessage = [](const QString &message) {
        if (message == QLatin1String("WMBEGINFILESEARCH"))
            SearchAborted = true;
    };
    QCOMPARE(p.run(), QStringList({ "WMBEGINFILESEARCH", "WMFILEUPDATEPROGRESS", "WMENDSEARCH" }));
}

void TestThreadExecutor::releasedMessagesNeverRun()
{
    // This thread handles nothing: the pipeline waits in its first message
    // until the release, and every later one returns unhandled.
    Pipeline p;
    {
        // The executor lives only in this scope, so it is destroyed before the wait below;
        // messages still queued from it must then do nothing.
        TThreadExecutor executor(p.ctx, 0, p.window, p.window);
        QVERIFY(startThread(executor));
        SearchAborted = true;
        executor.releaseWindow();
        QVERIFY(executor.wait(60000));
    }
    // Gives queued events a chance to be delivered; none of them may reach the window.
    QTest::qWait(50);
    QVERIFY(p.window.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestThreadExecutor)
#include "tst_threadexecutor.moc"
