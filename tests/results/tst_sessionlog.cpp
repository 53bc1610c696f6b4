/*
 * Checks TSessionLog, a list model of log lines. Each added line is stamped from an injected
 * clock, and the log is trimmed to a line limit. Move records for undo are kept apart from the
 * text, and the log can be exported to a file or opened for viewing. Each case builds a LogFixture
 * and changes its TApplicationOption switches between calls, and a changed switch takes effect on
 * the next Add. A QAbstractItemModelTester watches every change of the model. The export and view
 * cases write into temporary folders, and fakes record the platform calls and prompts.
 */
#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "results/SessionLog.h"

#include "FakePlatformServices.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace brx;

namespace {

// The clock always reports the same moment, so stamped lines can be compared as exact strings.
class FixedClock final : public IClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 7), QTime(9, 30, 5)); }
};

// Returns an empty array when the file cannot be opened, so a missing export fails the byte
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A log whose stamp is deterministic: German short date and long time.
struct LogFixture
{
    TApplicationOption options;
    FixedClock clock;
    TSessionLog log { options, clock };
    // In Fatal mode the tester ends the test at the first model signal that does not match the
    // model's rows.
    QAbstractItemModelTester tester { &log, QAbstractItemModelTester::FailureReportingMode::Fatal };
    // A German locale gives the short date 07.03.24 and the time 09:30:05 that the expected lines
    // use.
    LogFixture() { log.setLocale(QLocale(QLocale::German, QLocale::Germany)); }
};

} // namespace

class TestSessionLog : public QObject
{
    Q_OBJECT
private slots:
    void stamp_data()
    {
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("time");
        QTest::addColumn<QString>("line");
        const QString message = QStringLiteral("Delete /home/u/a.txt to recycle bin");
        // The stamp sits in brackets followed by one space, with date and time separated by a
        // space; with both switches off the message stands alone.
        QTest::newRow("date and time") << true << true << "[07.03.24 09:30:05] " + message;
        QTest::newRow("date only") << true << false << "[07.03.24] " + message;
        QTest::newRow("time only") << false << true << "[09:30:05] " + message;
        QTest::newRow("no stamp") << false << false << message;
    }
    void stamp()
    {
        QFETCH(bool, date);
        QFETCH(bool, time);
        QFETCH(QString, line);
        LogFixture f;
        f.options.logWriteDate = date;
        f.options.logWriteTime = time;
        f.log.Add(QStringLiteral("Delete /home/u/a.txt to recycle bin"));
        QCOMPARE(f.log.Lines(), QStringList { line });
        // The model's display data for row 0 is the same stamped line that Lines holds.
        QCOMPARE(f.log.data(f.log.index(0)).toString(), line);
    }

    void disabledLogAddsNothing()
    {
        LogFixture f;
        f.options.logEnabled = false;
        f.log.Add(QStringLiteral("Move /a/x to /b/x"));
        QCOMPARE(f.log.Count(), 0);
        QVERIFY(!f.log.IsAnyMovedFile());
        // Lines of a session file are restored whatever the switch says.
        f.log.AppendStored(QStringLiteral("[1] Move /a/x to /b/x"));
        QCOMPARE(f.log.Count(), 1);
    }

    void limit_data()
    {
        QTest::addColumn<int>("before"); // lines added without a limit
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("count"); // after one more Add
        QTest::addColumn<QString>("first");
        // With 50 lines and a limit of 50, the 51st Add drops m0 and leaves m1 to m50.
        QTest::newRow("51st line removes the first") << 50 << 50 << 50 << "m1";
        QTest::newRow("below the limit") << 49 << 50 << 50 << "m0";
        // Lowering the limit to 3 under five lines removes only one line per Add: five become six
        // and then five again, starting at m1.
        QTest::newRow("lowered limit removes one line only") << 5 << 3 << 5 << "m1";
        // A limit of 0 means no limit, so all 61 lines stay.
        QTest::newRow("no limit") << 60 << 0 << 61 << "m0";
        // A negative limit also removes at most one line per Add: on an empty log nothing is
        // removed, and from three lines the count stays at three.
        QTest::newRow("negative limit on an empty log") << 0 << -1 << 1 << "m0";
        QTest::newRow("negative limit") << 3 << -1 << 3 << "m1";
    }
    void limit()
    {
        QFETCH(int, before);
        QFETCH(int, limit);
        QFETCH(int, count);
        QFETCH(QString, first);
        LogFixture f;
        // Without stamps the lines equal the messages m0, m1 and so on, which makes first and last
        // easy to compare.
        f.options.logWriteDate = f.options.logWriteTime = false;
        for (int i = 0; i < before; ++i)
            f.log.Add(QStringLiteral("m%1").arg(i));
        // The limit is set only before the last Add, so each case shows what one Add does to a log
        // that is already under or over it.
        f.options.logLimitNumber = limit;
        f.log.Add(QStringLiteral("m%1").arg(before));
        QCOMPARE(f.log.Count(), count);
        QCOMPARE(f.log.Lines().first(), first);
        QCOMPARE(f.log.Lines().last(), QStringLiteral("m%1").arg(before));
    }

    // What undo can take back is what the moves recorded, not what the log's lines look like:
    // a line edited in is no move, and a move is undoable with the stamp switched off.
    void movesAreRecordedApartFromTheLines()
    {
        LogFixture f;
        // A stored line that reads like a move creates no move record.
        f.log.AppendStored(QStringLiteral("[07.03.24 09:30:05] Move /a/x to /b/x"));
        QVERIFY(!f.log.IsAnyMovedFile());
        f.options.logWriteDate = f.options.logWriteTime = false;
        // Add returns the line as stored, here without a stamp, and that text goes into the move
        // record.
        const QString line = f.log.Add(QStringLiteral("Move /a/y to /b/y"));
        QCOMPARE(line, QStringLiteral("Move /a/y to /b/y"));
        f.log.AddMoveRecord({ QStringLiteral("/a/y"), QStringLiteral("/b/y"), 1, {}, line });
        QVERIFY(f.log.IsAnyMovedFile());
        // Removal needs the source and target of a recorded move; /a/x to /b/x exists only as
        // text.
        QVERIFY(!f.log.RemoveMoveRecord(QStringLiteral("/a/x"), QStringLiteral("/b/x")));
        QVERIFY(f.log.RemoveMoveRecord(QStringLiteral("/a/y"), QStringLiteral("/b/y")));
        QVERIFY(!f.log.IsAnyMovedFile());
        f.log.AddMoveRecord({ QStringLiteral("/a/y"), QStringLiteral("/b/y"), 1, {}, line });
        // Clear drops the move records together with the lines.
        f.log.Clear();
        QVERIFY(!f.log.IsAnyMovedFile());
        // Deleting a row that does not exist returns false.
        QVERIFY(!f.log.DeleteLine(5));
    }

    // A stamp made once per second is reused, never across a new second or changed switches.
    void stampFollowsClockAndSwitches()
    {
        // A clock the test can move forward, to show that the next second gets a new stamp.
        struct SettableClock final : IClock
        {
            QDateTime at { QDate(2024, 3, 7), QTime(9, 30, 5) };
            QDateTime now() const override { return at; }
        } clock;
        TApplicationOption options;
        TSessionLog log { options, clock };
        log.setLocale(QLocale(QLocale::German, QLocale::Germany));
        log.Add(QStringLiteral("a"));
        log.Add(QStringLiteral("b"));
        clock.at = clock.at.addSecs(1);
        log.Add(QStringLiteral("c"));
        options.logWriteDate = false;
        log.Add(QStringLiteral("d"));
        // The locale and the date switch both change within the same second, so the next stamp
        // must be built anew in the US format.
        log.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        options.logWriteDate = true;
        log.Add(QStringLiteral("e"));
        // a and b share a stamp, c falls one second later, and d loses its date after the switch
        // changed within that second.
        QCOMPARE(log.Lines().mid(0, 4),
            QStringList({ "[07.03.24 09:30:05] a", "[07.03.24 09:30:05] b", "[07.03.24 09:30:06] c",
                "[09:30:06] d" }));
        QVERIFY(log.Lines().at(4).startsWith(QLatin1String("[3/7/24")));
    }

    // The undo pass deletes the lines of a batch at once; the model tester checks the change.
    void deleteManyLines()
    {
        LogFixture f;
        for (const char *line : { "a", "b", "c", "d", "e" })
            f.log.AppendStored(QString::fromLatin1(line));
        // Duplicate and out-of-range rows are ignored: of 0, 2, 2, 4, 7 and -1, only the three
        // distinct valid rows go, which leaves b and d.
        QCOMPARE(f.log.DeleteLines({ 0, 2, 2, 4, 7, -1 }), 3);
        QCOMPARE(f.log.Lines(), QStringList({ "b", "d" }));
        QCOMPARE(f.log.DeleteLines({ 1 }), 1);
        QCOMPARE(f.log.Lines(), QStringList({ "b" }));
        // An empty list deletes nothing and returns 0.
        QCOMPARE(f.log.DeleteLines({}), 0);
    }

    void exportBytes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        // The export is UTF-16 little-endian behind the byte order mark FF FE, which is written
        // even for an empty log.
        QTest::newRow("empty log") << QStringList() << QByteArray("\xFF\xFE", 2);
        // Each line ends in CRLF, in UTF-16LE; é is E9 00 and U+20AC is AC 20, so 2 + 6 + 8 = 16
        // bytes.
        QTest::newRow("two lines") << QStringList { QStringLiteral("a"), QStringLiteral("\u00e9\u20ac") }
                                   << QByteArray("\xFF\xFE"
                                                 "a\0\r\0\n\0"
                                                 "\xE9\0\xAC\x20\r\0\n\0",
                                          16);
        QTest::newRow("empty line") << QStringList { QString() } << QByteArray("\xFF\xFE\r\0\n\0", 6);
    }
    void exportBytes()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        TempTree tree;
        // The target already holds longer content, so the exact comparison shows the export
        // replaces the file instead of writing over its start.
        const QString path = tree.file(QStringLiteral("BRXLog.txt"), "an older, longer export file");
        LogFixture f;
        for (const QString &line : lines)
            f.log.AppendStored(line);
        QCOMPARE(f.log.ExportToTxt(path), TTextWriteStatus::Written);
        QCOMPARE(readAll(path), bytes);
    }

    void exportFailures()
    {
        TempTree tree;
        LogFixture f;
        // 200 UTF-16 characters take at least 400 bytes, well past the 100-byte file size limit
        // set below.
        f.log.Add(QString(200, u'x'));
        // A path whose folder does not exist yields CannotCreate.
        QCOMPARE(f.log.ExportToTxt(tree.path(QStringLiteral("missing/BRXLog.txt"))),
            TTextWriteStatus::CannotCreate);

        // A short write (here: the file size limit) must fail and keep the old file.
        const QString path = tree.file(QStringLiteral("BRXLog.txt"), "old");
        rlimit saved {};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        // By default SIGXFSZ ends the process when a write passes the size limit; with the signal
        // ignored, the write fails with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 100;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const TTextWriteStatus status = f.log.ExportToTxt(path);
        // The limit and the handler are restored before any check, because a failing QCOMPARE
        // returns at once and would leave them in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(status, TTextWriteStatus::WriteFailed);
        // The old content survives the failed write, so the target is not truncated before a write
        // succeeds.
        QCOMPARE(readAll(path), QByteArray("old"));
    }

    void viewLog()
    {
        TempTree tree;
        LogFixture f;
        f.log.Add(QStringLiteral("Remove /a/x"));
        FakePlatformServices platform;
        ScriptedPrompts prompts;
        // Viewing exports to BRXLog.txt in the given folder and asks the platform to open it with
        // the shell, without showing a prompt.
        QVERIFY(ViewSessionLog(f.log, tree.root(), platform, prompts));
        QCOMPARE(platform.operations(), QStringList { QStringLiteral("openWithShell") });
        QCOMPARE(platform.calls.first().path, tree.root() + QStringLiteral("BRXLog.txt"));
        QVERIFY(prompts.shown.isEmpty());

        ScriptedPrompts failing;
        // When the export cannot create its file, one prompt is shown and the platform is not
        // called again, so the call count stays at one.
        QVERIFY(!ViewSessionLog(f.log, tree.root() + QStringLiteral("missing/"), platform, failing));
        QCOMPARE(failing.texts(), QStringList { QStringLiteral("Cannot create temporary file") });
        QCOMPARE(platform.calls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
