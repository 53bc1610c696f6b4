/*
 * Tests the shutdown countdown window and the step built around it. Cases that go through
 * RunShutdownCountdown or CountdownAndShutdown schedule a zero-delay timer before the call. The
 * call opens the countdown modally, so the timer fires inside that event loop, where the test
 * finds the window as the active modal widget and drives it with tick() or an abort. The results
 * show how the shown seconds, the cancel flag, the return value, the written files and the
 * platform calls differ between running out and aborting.
 */
#include "config/ApplicationOption.h"
#include "gui/main/countdownProgress.h"
#include "storage/LifetimeCounter.h"

#include "FakePlatformServices.h"
#include "TempTree.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace brx;

namespace {

// Null when no modal window is open or it is not a TformCountdown, so callers verify the result
// before use.
TformCountdown *openCountdown()
{
    return qobject_cast<TformCountdown *>(QApplication::activeModalWidget());
}

QString shownSeconds(const TformCountdown *countdown)
{
    return countdown->findChild<QLabel *>(QStringLiteral("secondsLbl"))->text();
}

} // namespace

class TestCountdownProgress : public QObject
{
    Q_OBJECT
private slots:
    // Ten ticks from 10: 10 s when shown, 9 s ... 0 s, then the window
    // closes on its own with the cancel flag untouched.
    void runsOutAfterTenTicks()
    {
        QStringList seen;
        bool closedEarly = false;
        // Runs once the modal countdown's event loop is going, because RunShutdownCountdown does
        // not return until the window closes.
        QTimer::singleShot(0, [&] {
            TformCountdown *countdown = openCountdown();
            QVERIFY(countdown);
            seen << shownSeconds(countdown);
            for (int i = 0; i < 10; ++i) {
                // Sampled before each tick, so the window hiding before the tenth tick is caught;
                // visibility after the last tick is not checked.
                closedEarly = closedEarly || !countdown->isVisible();
                countdown->tick();
                seen << shownSeconds(countdown);
            }
        });
        bool cancelled = false;
        // Running out returns false and leaves cancelled false; the abort cases below get true
        // with cancelled set.
        QVERIFY(!RunShutdownCountdown(10, cancelled));
        QVERIFY(!cancelled);
        QVERIFY(!closedEarly);
        QCOMPARE(seen,
            (QStringList { "10 s", "9 s", "8 s", "7 s", "6 s", "5 s", "4 s", "3 s", "2 s", "1 s", "0 s" }));
    }

    // The window's own timer drives it: one second from 1 closes it.
    void timerClosesTheWindow()
    {
        TformCountdown countdown;
        countdown.setSeconds(1);
        QElapsedTimer clock;
        clock.start();
        // An elapsed time of at least 900 ms shows the window waited on its real timer rather than
        // closing at once.
        QCOMPARE(countdown.exec(), int(QDialog::Accepted));
        QVERIFY(clock.elapsed() >= 900);
    }

    // Abort at 3 s, Escape, or closing the window all set the cancel flag.
    void abort_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Abort button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
    }
    void abort()
    {
        QFETCH(QString, how);
        QString shownWhenAborted;
        QTimer::singleShot(0, [&] {
            TformCountdown *countdown = openCountdown();
            QVERIFY(countdown);
            // Seven ticks from 10 leave 3 s on screen.
            for (int i = 0; i < 7; ++i)
                countdown->tick();
            shownWhenAborted = shownSeconds(countdown);
            auto *abortBtn = countdown->findChild<QPushButton *>(QStringLiteral("abortBtn"));
            QCOMPARE(abortBtn->accessibleName(), QStringLiteral("Abort"));
            if (how == QLatin1String("button"))
                abortBtn->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(countdown, Qt::Key_Escape);
            else
                countdown->close();
        });
        bool cancelled = false;
        QVERIFY(RunShutdownCountdown(10, cancelled));
        QVERIFY(cancelled);
        QCOMPARE(shownWhenAborted, QStringLiteral("3 s"));
    }

    // The whole step after the autosave, against the fake: an aborted
    // countdown asks for nothing and writes nothing; one that runs out saves
    // settings and counters and asks for the shutdown with the force flag.
    void countdownAndShutdown_data()
    {
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<bool>("force");
        QTest::newRow("aborted") << true << true;
        QTest::newRow("runs out, forced") << false << true;
        QTest::newRow("runs out, not forced") << false << false;
    }
    void countdownAndShutdown()
    {
        QFETCH(bool, aborted);
        QFETCH(bool, force);
        TempTree data;
        TApplicationOption options;
        options.forceShutdown = force;
        TLifetimeCounter counters;
        FakePlatformServices platform;
        QTimer::singleShot(0, [&] {
            TformCountdown *countdown = openCountdown();
            QVERIFY(countdown);
            // The shutdown step starts the countdown at AutoShutdownSeconds, so running it out
            // takes exactly that many ticks.
            QCOMPARE(countdown->seconds(), AutoShutdownSeconds);
            if (aborted)
                QTest::keyClick(countdown, Qt::Key_Escape);
            else
                for (int i = 0; i < AutoShutdownSeconds; ++i)
                    countdown->tick();
        });
        // The settings and counter files are written under data.root(), so they land in the
        // temporary tree.
        const bool shutDown = CountdownAndShutdown(options, counters, data.root(), platform);

        QCOMPARE(shutDown, !aborted);
        QCOMPARE(options.isLastSessionAutoSavenShutdown, !aborted);
        // The settings and counter files exist only when the countdown ran out.
        QCOMPARE(QFile::exists(data.path(QLatin1String(SettingsFileName))), !aborted);
        QCOMPARE(QFile::exists(data.path(QLatin1String(LifetimeCounterFileName))), !aborted);
        if (aborted) {
            QVERIFY(platform.calls.isEmpty());
        } else {
            // Exactly one call: shutdown with an empty path, and "force" only when
            // options.forceShutdown is set.
            QCOMPARE(platform.calls,
                (QList<FakePlatformServices::Call> { { "shutdown", "", force ? "force" : "" } }));
        }
    }
};

QTEST_MAIN(TestCountdownProgress)
#include "tst_countdownprogress.moc"
