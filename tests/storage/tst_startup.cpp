/*
 * Tests the start-up steps over temporary trees. It covers how the data folder path is built or
 * taken from the environment and which program folder is chosen. It also covers what runStartUp
 * does on first start, with an existing counter file, with menu files already in the data folder,
 * and with cache files whose last purge is near or far. Every run uses a fixed clock so the purge
 * age is known, and each test builds its own program folder holding the shipped menu files.
 */
#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/DataFolders.h"
#include "storage/LifetimeCounter.h"
#include "storage/StartUp.h"

#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include "FixedClock.h"

using namespace brx;

namespace {

// The fixed today of every clock here; purge ages are counted back from it.
const QDate testToday(2024, 3, 7);

// An unreadable file gives an empty array, so the comparison fails rather than the helper.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder holding the three shipped menu files.
TStartUpFolders foldersIn(TempTree &tree)
{
    // Each shipped copy holds "shipped " plus its own name, so a copy can be told from a user's
    // file. The data folder is placed under home, which is not created here.
    const QString program = tree.folder(QStringLiteral("usr/share/duplicate-finder"));
    for (const QString &name : menuFileNames())
        tree.file(QStringLiteral("usr/share/duplicate-finder/") + name, "shipped " + name.toUtf8());
    return { dataFolderIn(tree.path(QStringLiteral("home/.local/share"))), program };
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void folders_data();
    void folders();
    void dataFolderFromEnvironment();
    void programFolderChoice();
    void firstStart();
    void countersLoaded();
    void existingMenuFileKept();
    void purge_data();
    void purge();
};

void TestStartUp::initTestCase()
{
    // A fixed default locale keeps locale-formatted text the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestStartUp::folders_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("dataFolder");
    // Trailing and doubled slashes in the base collapse, and the result always ends in one slash.
    QTest::newRow("plain") << QStringLiteral("/home/u/.local/share")
                           << QStringLiteral("/home/u/.local/share/Brennox/DF/");
    QTest::newRow("trailing slash") << QStringLiteral("/data/") << QStringLiteral("/data/Brennox/DF/");
    QTest::newRow("doubled slashes") << QStringLiteral("/data//") << QStringLiteral("/data/Brennox/DF/");
}

void TestStartUp::folders()
{
    QFETCH(QString, base);
    QFETCH(QString, dataFolder);
    QCOMPARE(dataFolderIn(base), dataFolder);
    // File names are appended directly.
    QCOMPARE(dataFolderIn(base) + QStringLiteral("BRXLog.txt"), dataFolder + QStringLiteral("BRXLog.txt"));
    // Because the folder ends in a slash, appending a file name must not make a doubled slash.
    QVERIFY(!(dataFolderIn(base) + QStringLiteral("BRXLog.txt")).contains(QStringLiteral("//")));
}

void TestStartUp::dataFolderFromEnvironment()
{
    TempTree tree;
    const QString wanted = tree.path(QStringLiteral("a/b/c"));
    // BRX_DATA_FOLDER, when set, is the data folder itself; it comes back with a slash added and
    // is created if missing.
    qputenv("BRX_DATA_FOLDER", wanted.toUtf8());
    QCOMPARE(DataFolder(), wanted + QLatin1Char('/'));
    QVERIFY(QFileInfo(wanted).isDir()); // created with its parents
    // Unset again so later tests get the default data folder.
    qunsetenv("BRX_DATA_FOLDER");
}

void TestStartUp::programFolderChoice()
{
    TempTree tree;
    const QString buildBin = tree.folder(QStringLiteral("build/bin"));
    const QString emptyBin = tree.folder(QStringLiteral("prefix/bin"));
    // Only the build folder holds a menu file, and that is what makes it chosen; the empty bin
    // folder falls back to the installed folder with a slash added.
    tree.file(QStringLiteral("build/bin/extension.ext"), "x");
    const QString installed = tree.path(QStringLiteral("prefix/share/duplicate-finder"));
    // A build tree has the shipped data beside the executable.
    QCOMPARE(chooseProgramFolder(tree.path(QStringLiteral("build/bin")), installed), buildBin);
    // An installed program finds it under the prefix.
    QCOMPARE(chooseProgramFolder(emptyBin, installed), installed + QLatin1Char('/'));
}

void TestStartUp::firstStart()
{
    TempTree tree;
    const TStartUpFolders folders = foldersIn(tree);
    // The data folder's parents do not exist yet, so start-up must create it.
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("home"))));

    TApplicationOption options;
    runStartUp(folders, options, FixedClock(testToday, QTime(9, 30)));

    QVERIFY(QFileInfo(folders.dataFolder).isDir());
    for (const QString &name : menuFileNames())
        QCOMPARE(readAll(folders.dataFolder + name), "shipped " + name.toUtf8());
    // No settings file yet: the fallbacks, and the purge date is today.
    QCOMPARE(options.forceShutdown, true);
    QCOMPARE(options.delbxcdate, testToday);
    QVERIFY(!QFileInfo::exists(folders.dataFolder + QLatin1String(SettingsFileName))); // loading never writes
}

void TestStartUp::countersLoaded()
{
    TempTree tree;
    const TStartUpFolders folders = foldersIn(tree);
    ensureFolder(folders.dataFolder);
    QFile counts(folders.dataFolder + QLatin1String(LifetimeCounterFileName));
    QVERIFY(counts.open(QIODevice::WriteOnly));
    // The byte count is above the 32-bit range, so loading must keep 64 bits.
    counts.write("[General]\nAllSessionDeleted=7\nAllSessionDeletedFz=123456789012\n");
    counts.close();
    TApplicationOption options;
    TLifetimeCounter counters;
    runStartUp(folders, options, FixedClock(testToday, QTime(9, 30)), &counters);
    QCOMPARE(counters.DeletedFiles(), qint64(7));
    QCOMPARE(counters.DeletedBytes(), qint64(123456789012));
}

void TestStartUp::existingMenuFileKept()
{
    TempTree tree;
    TStartUpFolders folders = foldersIn(tree);
    ensureFolder(folders.dataFolder);
    QFile mine(folders.dataFolder + QStringLiteral("extension.ext"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own menu");
    mine.close();
    // extension.ext already exists in the data folder and music.ext is gone from the program
    // folder. So picture.ext is the only copy made, and the returned list names just it.
    QFile::remove(folders.programFolder + QStringLiteral("music.ext")); // a copy that fails is skipped

    QCOMPARE(copyMenuFiles(folders), QStringList { QStringLiteral("picture.ext") });
    QCOMPARE(
        readAll(folders.dataFolder + QStringLiteral("extension.ext")), QByteArray("the user's own menu"));
    QVERIFY(!QFileInfo::exists(folders.dataFolder + QStringLiteral("music.ext")));

    // A program folder that does not exist changes nothing.
    folders.programFolder = tree.path(QStringLiteral("nowhere/"));
    QVERIFY(copyMenuFiles(folders).isEmpty());
}

void TestStartUp::purge_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("purged");
    // The purge runs when the last one is 30 or more days from today in either direction. So 29
    // days ago and today keep the caches, while a last purge 30 days ahead, as after the clock is
    // set back, purges like one 30 days ago.
    QTest::newRow("29 days") << 29 << false;
    QTest::newRow("30 days") << 30 << true;
    QTest::newRow("a year") << 365 << true;
    QTest::newRow("today") << 0 << false;
    QTest::newRow("30 days ahead (clock set back)") << -30 << true;
}

void TestStartUp::purge()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, purged);
    TempTree tree;
    const TStartUpFolders folders = foldersIn(tree);
    ensureFolder(folders.dataFolder);
    // A negative daysAgo gives a date after today, e.g. -30 gives today plus 30 days.
    const QDate lastPurge = testToday.addDays(-daysAgo);
    TApplicationOption written;
    written.delbxcdate = lastPurge;
    QVERIFY(written.SaveToIni(folders.dataFolder + QLatin1String(SettingsFileName)));

    const QDir data(folders.dataFolder);
    const QStringList caches
        = { QStringLiteral("a1b2.bxc"), QStringLiteral("thumbs.bxc"), QStringLiteral(".hidden.bxc") };
    for (const QString &name : caches)
        tree.file(QStringLiteral("home/.local/share/Brennox/DF/") + name, "cache");
    tree.file(QStringLiteral("home/.local/share/Brennox/DF/x.bxc/inside.bxc"), "kept");
    tree.file(QStringLiteral("home/.local/share/Brennox/DF/notes.txt"), "kept");
    tree.file(QStringLiteral("home/.local/share/Brennox/DF/a1b2.bxc.bak"), "kept");

    TApplicationOption options;
    runStartUp(folders, options, FixedClock(testToday, QTime(9, 30)));

    // A purge moves the stored purge date to today; without one, the date read from the settings
    // stays.
    QCOMPARE(options.delbxcdate, purged ? testToday : lastPurge);
    for (const QString &name : caches)
        QCOMPARE(QFileInfo::exists(data.filePath(name)), !purged);
    QVERIFY(QFileInfo(data.filePath(QStringLiteral("x.bxc"))).isDir());
    QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("x.bxc/inside.bxc"))));
    QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("notes.txt"))));
    QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("a1b2.bxc.bak"))));
    QVERIFY(QFileInfo::exists(data.filePath(QLatin1String(SettingsFileName))));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
