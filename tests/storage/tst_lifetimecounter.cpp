/*
 * Checks the persistent lifetime counters of deleted and moved files and bytes. Values added
 * directly, or through a session's TInfo, must reach the counter, survive a Save and Load through
 * an INI file, and format as text. The tests also fix how Load treats bad or missing values, that
 * Save keeps unrelated sections and keys, and that sums stop at the 64-bit maximum. A file too big
 * to read, or a path that is a folder, must never be overwritten. Each test works in its own
 * TempTree.
 */
#include "config/IniDocument.h"
#include "results/Info.h"
#include "storage/LifetimeCounter.h"

#include "TempTree.h"

#include <QFile>
#include <QtTest>

#include <limits>

using namespace brx;

namespace {

// Returns an empty array when the file cannot be opened, so comparing it with expected bytes also
// fails for a missing file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixed English (United States) locale, so the expected texts use a dot as decimal separator on
// any machine.
const QLocale us(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestLifetimeCounter : public QObject
{
    Q_OBJECT
private slots:
    void roundTripThroughInfo()
    {
        TempTree tree;
        const QString path = tree.path(QStringLiteral("brx.cnt"));
        TLifetimeCounter counter;
        counter.Load(path); // no file yet: all 0
        TInfo info;
        // Linking the counter makes each AddDeleted and AddMoved on the session statistics add to
        // the lifetime totals as well.
        info.LifetimeCounters = &counter;
        for (int i = 0; i < 3; ++i)
            info.AddDeleted(1, 1024);
        info.AddMoved(1, 5000000000LL); // beyond 32 bits
        QCOMPARE(info.DeletedFile, 3);
        QVERIFY(counter.Save(path));

        TLifetimeCounter next;
        next.Load(path);
        QCOMPARE(next.DeletedFiles(), 3);
        // Three additions of 1024 bytes give 3072, which DeletedText shows as 3 KB.
        QCOMPARE(next.DeletedBytes(), 3072);
        QCOMPARE(next.MovedFiles(), 1);
        QCOMPARE(next.MovedBytes(), 5000000000LL);
        QCOMPARE(next.DeletedText(us), QStringLiteral("3 [3 KB]"));
        // 5000000000 divided by 1024^3 is about 4.6566, which is shown with two decimals as 4.66
        // GB.
        QCOMPARE(next.MovedText(us), QStringLiteral("1 [4.66 GB]"));
        // A new session's statistics start at 0; the lifetime counters keep adding.
        TInfo fresh;
        fresh.LifetimeCounters = &next;
        fresh.AddDeleted(1, 10);
        // The new TInfo starts from 0, but the shared counter goes from 3 to 4.
        QCOMPARE(next.DeletedFiles(), 4);
    }

    void otherKeysKept()
    {
        TempTree tree;
        // The file already holds an unknown section, an unknown key and two counter keys, while
        // AllSessionMoved and AllSessionDeletedFz are absent.
        const QString path = tree.file(QStringLiteral("brx.cnt"),
            "[Extra]\nkeep=me\n[General]\nAllSessionMovedFz=7\nUser=x\nAllSessionDeleted=2\n");
        TLifetimeCounter counter;
        counter.Load(path);
        counter.AddDeleted(1, 1);
        QVERIFY(counter.Save(path));
        TIniDocument ini;
        QVERIFY(ini.load(path));
        QCOMPARE(ini.readString(QStringLiteral("Extra"), QStringLiteral("keep"), {}), QStringLiteral("me"));
        QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("User"), {}), QStringLiteral("x"));
        // The stored 2 plus the one file added gives 3.
        QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("AllSessionDeleted"), {}),
            QStringLiteral("3"));
        QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("AllSessionMovedFz"), {}),
            QStringLiteral("7"));
        // New keys follow the table's order.
        const QByteArray data = readAll(path);
        // Both keys were absent from the file, so their positions show the order in which Save
        // appends them.
        QVERIFY(data.indexOf("AllSessionMoved=") < data.indexOf("AllSessionDeletedFz="));
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("movedBefore"); // counter value before Load
        QTest::addColumn<qint64>("moved"); // after Load
        QTest::addColumn<qint64>("deleted");
        QTest::newRow("not a number") << QByteArray("[General]\nAllSessionMoved=abc\nAllSessionDeleted=4\n")
                                      << qint64(0) << qint64(0) << qint64(4);
        // 1.5 is not an integer, so Load leaves the 9 the counter already had instead of resetting
        // it.
        QTest::newRow("not a number keeps the value")
            << QByteArray("[General]\nAllSessionMoved=1.5\n") << qint64(9) << qint64(9) << qint64(0);
        // A missing key is treated unlike a bad one: it sets the counter to 0 even though it was
        // 9.
        QTest::newRow("missing key reads 0")
            << QByteArray("[General]\n") << qint64(9) << qint64(0) << qint64(0);
        QTest::newRow("64-bit") << QByteArray("[General]\nAllSessionMoved=-9223372036854775808\n")
                                << qint64(0) << std::numeric_limits<qint64>::min() << qint64(0);
        // One past the largest qint64 is not accepted, and the counter ends at 0.
        QTest::newRow("out of range") << QByteArray("[General]\nAllSessionMoved=9223372036854775808\n")
                                      << qint64(0) << qint64(0) << qint64(0);
        // The explicit length is needed because the bytes begin with a zero, which would otherwise
        // end the literal.
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xFF[\x01=\n\xFE", 6) << qint64(0) << qint64(0) << qint64(0);
    }
    void values()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, movedBefore);
        QFETCH(qint64, moved);
        QFETCH(qint64, deleted);
        TempTree tree;
        const QString path = tree.file(QStringLiteral("brx.cnt"), file);
        TLifetimeCounter counter;
        // Seeds MovedFiles with movedBefore, so the rows can tell values Load keeps from values it
        // resets.
        counter.AddMoved(int(movedBefore), 0);
        counter.Load(path);
        QCOMPARE(counter.MovedFiles(), moved);
        QCOMPARE(counter.DeletedFiles(), deleted);
        // What was not a number is written back as the counter's value.
        QVERIFY(counter.Save(path));
        TIniDocument ini;
        QVERIFY(ini.load(path));
        QCOMPARE(ini.readString(QStringLiteral("General"), QStringLiteral("AllSessionMoved"), {}),
            QString::number(moved));
    }

    void sumsSaturate()
    {
        TempTree tree;
        const QString path
            = tree.file(QStringLiteral("brx.cnt"), "[General]\nAllSessionDeletedFz=9223372036854775807\n");
        TLifetimeCounter counter;
        counter.Load(path);
        counter.AddDeleted(1, 100);
        QCOMPARE(counter.DeletedBytes(), std::numeric_limits<qint64>::max());
    }

    void unreadableFileIsNotReplaced()
    {
        TempTree tree;
        QByteArray big("[General]\nAllSessionDeleted=5\n");
        // The padding alone is MaxFileSize bytes, so the whole file is over the limit and Load
        // takes none of it, not even the 5.
        big += QByteArray(TIniDocument::MaxFileSize, ';');
        const QString path = tree.file(QStringLiteral("brx.cnt"), big);
        TLifetimeCounter counter;
        counter.Load(path);
        QCOMPARE(counter.DeletedFiles(), 0);
        counter.AddDeleted(1, 1);
        // Save fails instead of replacing the unread file with the counter's values, and the bytes
        // on disk stay identical.
        QVERIFY(!counter.Save(path));
        QCOMPARE(readAll(path), big);
        // A folder in the way: no crash, nothing written.
        const QString folder = tree.folder(QStringLiteral("dir.cnt"));
        counter.Load(folder);
        QVERIFY(!counter.Save(folder));
        // A parent folder that does not exist also makes Save fail.
        QVERIFY(!counter.Save(tree.path(QStringLiteral("missing/brx.cnt"))));
    }
};

QTEST_GUILESS_MAIN(TestLifetimeCounter)
#include "tst_lifetimecounter.moc"
