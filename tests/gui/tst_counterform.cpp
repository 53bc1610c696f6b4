/*
 * Tests the counter window, which shows session deletions, moves and totals from a TInfo and
 * lifetime deletions and moves from a TLifetimeCounter, formatted in a US English locale. The
 * lifetime figures survive a save and reload, while a fresh TInfo shows zeros, and Escape rejects
 * the dialog.
 */
#include "gui/session/counterForm.h"
#include "results/Info.h"
#include "storage/LifetimeCounter.h"

#include "TempTree.h"

#include <QtTest>

using namespace brx;

namespace {
// A fixed locale keeps the decimal point and digit grouping the same on every machine.
const QLocale us(QLocale::English, QLocale::UnitedStates);
}

class TestCounterForm : public QObject
{
    Q_OBJECT
private slots:
    // Three deletions of 1 KB each and a move show under "This Session" and,
    // after a restart (the counters saved and read again), under "All Session".
    void linesFollowTheStatistics()
    {
        TempTree data;
        const QString counterFile = data.path(QStringLiteral("brx.cnt"));
        TLifetimeCounter counters;
        counters.Load(counterFile);
        TInfo info;
        // With the counters linked, AddDeleted and AddMoved raise both the session and the
        // lifetime figures, as the all-session lines show.
        info.LifetimeCounters = &counters;
        for (int i = 0; i < 3; ++i)
            info.AddDeleted(1, 1024);
        // 1572864 bytes is 1.5 × 1048576 and shows as 1.50 MB; three lots of 1024 bytes show as 3
        // KB.
        info.AddMoved(1, 1572864);
        info.ShownResTotalFile = 12;
        info.ShownResTotalSpace = 4980736; // 4.75 MB
        info.ShownTotalGroup = 5;

        TformCounter window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Counter"));
        window.ShowStatistics(info, counters, us);
        QCOMPARE(window.sessionDeletedText(), QStringLiteral("3 [3 KB]"));
        QCOMPARE(window.sessionMovedText(), QStringLiteral("1 [1.50 MB]"));
        QCOMPARE(window.sessionAllText(), QStringLiteral("12 [4.75 MB] in 5 groups"));
        QCOMPARE(window.allDeletedText(), QStringLiteral("3 [3 KB]"));
        QCOMPARE(window.allMovedText(), QStringLiteral("1 [1.50 MB]"));

        QVERIFY(counters.Save(counterFile));
        TLifetimeCounter restarted;
        restarted.Load(counterFile);
        TInfo newSession;
        // A new TInfo has zero session figures, but the reloaded counters keep the earlier
        // lifetime totals.
        window.ShowStatistics(newSession, restarted, us);
        QCOMPARE(window.sessionDeletedText(), QStringLiteral("0 [0 Byte]"));
        QCOMPARE(window.sessionAllText(), QStringLiteral("0 [0 Byte] in 0 groups"));
        QCOMPARE(window.allDeletedText(), QStringLiteral("3 [3 KB]"));
        QCOMPARE(window.allMovedText(), QStringLiteral("1 [1.50 MB]"));
    }

    void closeAnswersEscape()
    {
        TformCounter window;
        QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
        QCOMPARE(window.exec(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestCounterForm)
#include "tst_counterform.moc"
