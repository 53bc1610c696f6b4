#include "TempTree.h"

#include "engine/SearchAborted.h"
#include "engine/SearchController.h"
#include "results/Info.h"
#include "results/ResultList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

using namespace brx;

namespace {

QByteArray bytes(qint64 size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + seed) & 0xFF);
    return data;
}

// The state letter ('R', 'S', 'D', ...) of each thread of this process whose
// name (at most 15 bytes, as the system keeps it) is name.
QByteArray threadStates(const QByteArray &name)
{
    QByteArray states;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.left(15))
            continue;
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size())
            states += line[close + 2];
    }
    return states;
}

int searchThreadCount()
{
    int count = 0;
    for (const char *name :
        { "TThreadExecutor", "TThreadProcessor", "TSearchThread", "Comparing content", "Collecting data" }) {
        count += int(threadStates(name).size());
    }
    return count;
}

// The pipeline thread sleeps with no scan or phase running: it waits for the
// window's thread to handle a message it sent. Seen the same way several
// times in a row, so a phase that just ended is not mistaken for it.
bool pipelineWaitsOnWindow()
{
    for (int seen = 0; seen < 5; ++seen) {
        if (threadStates("TThreadExecutor") != "S" || !threadStates("TThreadProcessor").isEmpty()
            || !threadStates("TSearchThread").isEmpty())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Lets this thread's messages run, one round at a time, until done: a
// message sent after the one that made it done stays unhandled.
bool handleMessagesUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits without letting this thread's messages run.
bool waitWithoutMessages(const std::function<bool()> &done)
{
    for (int i = 0; i < 3000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct Search
{
    TResultList list;
    TInfo info;
    TSearchCriteria criteria;
    TEngineSettings settings;
    std::unique_ptr<TSearchController> controller = std::make_unique<TSearchController>(list);
    int ended = 0;

    Search()
    {
        QObject::connect(controller.get(), &TSearchController::searchEnded, [this] { ++ended; });
    }

    bool start(const QString &folder)
    {
        TNodeDataSearch entry;
        entry.folder = folder;
        return controller->StartSearch(criteria, { entry }, settings, {}, info);
    }
};

// Files for every phase of a content search: many small candidates, a pair
// of large ones for the comparison.
void fillTree(TempTree &t)
{
    for (int i = 0; i < 300; ++i)
        t.file(QStringLiteral("d%1/f%2").arg(i % 7).arg(i), bytes(20000 + i % 9, char(i % 4)));
    t.file("big1", bytes(8 * 1024 * 1024, 1));
    t.file("big2", bytes(8 * 1024 * 1024, 1));
}

} // namespace

class TestSearchShutdown : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void destroyWhileAMessageWaits_data();
    void destroyWhileAMessageWaits();
    void destroyWhileAThreadRuns_data();
    void destroyWhileAThreadRuns();
    void newSearchFromTheEndOfTheLast();
};

void TestSearchShutdown::cleanup()
{
    SearchAborted = false;
}

void TestSearchShutdown::destroyWhileAMessageWaits_data()
{
    // After the caption's phase started, this thread stops handling
    // messages: the pipeline waits in the next message it sends.
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("mode");
    QTest::newRow("WMBEGINFILESEARCH") << QString() << int(smTrueDuplicate);
    QTest::newRow("after (1/4) Sorting") << "(1/4) Sorting" << int(smTrueDuplicate);
    QTest::newRow("after (2/4) Collecting Data") << "(2/4) Collecting Data" << int(smTrueDuplicate);
    QTest::newRow("inside the result list's update") << "(1/1) Comparing" << int(smSimilarName);
}

void TestSearchShutdown::destroyWhileAMessageWaits()
{
    QFETCH(QString, after);
    QFETCH(int, mode);
    TempTree t;
    fillTree(t);
    Search s;
    s.criteria.searchMode = quint8(mode);
    bool reached = after.isEmpty();
    QObject::connect(s.controller.get(), &TSearchController::phaseStarted,
        [&](bool, const QString &caption) { reached = reached || caption == after; });
    QVERIFY(s.start(t.root()));
    QVERIFY(handleMessagesUntil([&] { return reached; }));
    QVERIFY(waitWithoutMessages(pipelineWaitsOnWindow));

    s.controller.reset();
    QVERIFY(SearchAborted.load());
    // Every thread was waited for; the system may take a moment to drop them.
    QVERIFY(waitWithoutMessages([] { return searchThreadCount() == 0; }));
    // Messages still queued for the controller are dropped with it.
    QTest::qWait(100);
    QCOMPARE(s.ended, 0);
    QVERIFY(!s.list.isUpdating());
}

void TestSearchShutdown::destroyWhileAThreadRuns_data()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("scan") << "scan";
    QTest::newRow("(2/4) Collecting Data") << "(2/4) Collecting Data";
    QTest::newRow("content comparison") << "comparing";
}

void TestSearchShutdown::destroyWhileAThreadRuns()
{
    QFETCH(QString, during);
    TempTree t;
    fillTree(t);
    Search s;
    bool reached = false;
    TSearchController *c = s.controller.get();
    QObject::connect(
        c, &TSearchController::fileSearchStarted, [&] { reached = reached || during == "scan"; });
    QObject::connect(c, &TSearchController::phaseStarted,
        [&](bool, const QString &caption) { reached = reached || caption == during; });
    QObject::connect(
        c, &TSearchController::comparisonStarted, [&] { reached = reached || during == "comparing"; });
    QVERIFY(s.start(t.root()));
    QVERIFY(handleMessagesUntil([&] { return reached; }));

    s.controller.reset();
    // Every thread was waited for; the system may take a moment to drop them.
    QVERIFY(waitWithoutMessages([] { return searchThreadCount() == 0; }));
    QTest::qWait(100);
    QCOMPARE(s.ended, 0);
    QVERIFY(!s.list.isUpdating());
}

void TestSearchShutdown::newSearchFromTheEndOfTheLast()
{
    // The end of a search is a message the pipeline still waits on; a new
    // search started from it must not wait for that pipeline in turn.
    TempTree t;
    t.file("a/one", bytes(5000, 1));
    t.file("b/two", bytes(5000, 1));
    t.file("c/other", bytes(5000, 2));
    Search s;
    bool again = true;
    bool aborted = true;
    QObject::connect(s.controller.get(), &TSearchController::searchEnded, [&](bool wasAborted) {
        aborted = wasAborted;
        if (std::exchange(again, false))
            QVERIFY(s.start(t.root()));
    });
    QVERIFY(s.start(t.root()));
    QVERIFY(QTest::qWaitFor([&] { return s.ended == 2; }, 60000));
    QVERIFY(!aborted);
    QCOMPARE(s.list.count(), 2);
    QTest::qWait(50);
    QCOMPARE(s.ended, 2);
}

QTEST_GUILESS_MAIN(TestSearchShutdown)
#include "tst_searchshutdown.moc"
