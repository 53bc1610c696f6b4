/*
 * Checks the shutdown countdown and the save-then-shutdown step. The countdown rows give a start
 * in seconds and the text expected after each tick, up to the tick that reports the end. The
 * shutdown rows run ShutdownAfterSearch over a temporary data folder and the recording fake
 * platform. They then read the settings and counters back from disk to see they were written, and
 * check for exactly one shutdown call, with the force flag carried as its target.
 */
#include "config/ApplicationOption.h"
#include "storage/LifetimeCounter.h"
#include "storage/ShutdownCountdown.h"

#include "FakePlatformServices.h"
#include "TempTree.h"

#include <QtTest>

using namespace brx;

class TestShutdownCountdown : public QObject
{
    Q_OBJECT
private slots:
    // Tracing the rows: from 10, each tick takes one off and the tick that reaches 0 ends it,
    // which gives ten texts. A start at 0 or below ends at the first tick with the value
    // unchanged, so -3 stays "-3 s".
    void ticks_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("shown"); // after each tick, until the countdown ends
        QTest::newRow("ten") << 10
                             << QStringList { "9 s", "8 s", "7 s", "6 s", "5 s", "4 s", "3 s", "2 s", "1 s",
                                    "0 s" };
        QTest::newRow("one") << 1 << QStringList { "0 s" };
        QTest::newRow("zero ends at the first tick") << 0 << QStringList { "0 s" };
        QTest::newRow("negative is left as it is") << -3 << QStringList { "-3 s" };
    }
    void ticks()
    {
        QFETCH(int, seconds);
        QFETCH(QStringList, shown);
        TShutdownCountdown countdown(seconds);
        // Before any tick the text already shows the starting value, e.g. "10 s".
        QCOMPARE(countdown.Text(), QString::number(seconds) + QStringLiteral(" s"));
        QStringList seen;
        bool finished = false;
        // The cap of 20 ticks ends the loop if Tick never reports the end, so a broken countdown
        // fails the comparison instead of hanging.
        while (!finished && seen.size() < 20) {
            finished = countdown.Tick();
            seen << countdown.Text();
        }
        QCOMPARE(seen, shown);
    }

    // Settings and counters reach the data folder before the shutdown is
    // asked for, with the force flag as the settings say.
    void shutdownAfterSearch_data()
    {
        QTest::addColumn<bool>("force");
        QTest::newRow("force") << true;
        QTest::newRow("honour inhibitors") << false;
    }
    void shutdownAfterSearch()
    {
        QFETCH(bool, force);
        TempTree data;
        TApplicationOption options;
        options.forceShutdown = force;
        TLifetimeCounter counters;
        counters.AddDeleted(3, 3072);
        FakePlatformServices platform;

        QVERIFY(ShutdownAfterSearch(options, counters, data.root(), platform));

        QCOMPARE(platform.operations(), QStringList { "shutdown" });
        QCOMPARE(platform.calls.first().target, force ? QStringLiteral("force") : QString());
        QVERIFY(options.isLastSessionAutoSavenShutdown);
        TApplicationOption reloaded;
        // A fresh object reloaded from the file shows what reached disk, not what the in-memory
        // options hold.
        reloaded.LoadFromIni(data.path(QLatin1String(SettingsFileName)));
        QVERIFY(reloaded.isLastSessionAutoSavenShutdown);
        TLifetimeCounter reread;
        reread.Load(data.path(QLatin1String(LifetimeCounterFileName)));
        QCOMPARE(reread.DeletedFiles(), qint64(3));
        QCOMPARE(reread.DeletedBytes(), qint64(3072));
    }

    // A data folder that cannot be written loses the settings, not the
    // shutdown the user left the computer for.
    void unwritableDataFolderStillShutsDown()
    {
        TApplicationOption options;
        TLifetimeCounter counters;
        FakePlatformServices platform;
        platform.shutdownResult = false; // the session manager refused
        // Even with a data folder path that does not exist, the shutdown is still asked for once;
        // in this case the call returns false.
        QVERIFY(!ShutdownAfterSearch(options, counters, QStringLiteral("/nonexistent/brx/"), platform));
        QCOMPARE(platform.operations(), QStringList { "shutdown" });
    }
};

QTEST_GUILESS_MAIN(TestShutdownCountdown)
#include "tst_shutdowncountdown.moc"
