/*
 * Runs the file-manager launcher named by BRX_SHELL_LAUNCHER as a child process inside a temporary
 * home. BRX_PROGRAM points the launcher at a shell script that writes each argument it receives to
 * a record file. launch collects the exit code, those recorded arguments and the hand-over file
 * the launcher wrote. The tests compare these against the folders and mode they passed.
 * initTestCase must find an executable launcher before any test runs.
 */
#include "config/ShellHandOver.h"

#include "TempTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace brx;

// The file-manager launcher (duplicate-finder-shell): what it writes into the
// hand-over file for folders with awkward names, and that it starts the
// program with "-shell" and nothing else.
class TestShellLauncher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oddFolderNames();
    void modes_data();
    void modes();

private:
    // Outcome of one launcher run; a run that times out keeps exitCode at -1 and both other fields
    // empty.
    struct Run
    {
        int exitCode = -1;
        QStringList programArguments; // empty when the program was not started
        // Empty when no hand-over file exists or it does not parse.
        std::optional<TShellHandOver> handOver;
    };
    Run launch(TempTree &home, const QStringList &arguments, const QString &workingFolder = {});

    QString m_launcher;
};

void TestShellLauncher::initTestCase()
{
    m_launcher = qEnvironmentVariable("BRX_SHELL_LAUNCHER");
    // Without the variable the path is empty and not executable, so every test stops here with the
    // path in the message.
    QVERIFY2(QFileInfo(m_launcher).isExecutable(), qPrintable(m_launcher));
}

TestShellLauncher::Run TestShellLauncher::launch(
    TempTree &home, const QStringList &arguments, const QString &workingFolder)
{
    // The program is a stand-in that records its arguments, one per line.
    const QString record = home.path(QStringLiteral("program-arguments"));
    const QString program = home.file(QStringLiteral("bin/program"),
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$BRX_RECORD\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    // Removing the record first means an empty programArguments shows the program was not started
    // in this run, rather than reading back an earlier run in the same tree.
    QFile::remove(record);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_DATA_HOME point into the temporary tree, so the hand-over file lands under its
    // data folder, where launch looks for it.
    env.insert(QStringLiteral("HOME"), home.root());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
    env.insert(QStringLiteral("BRX_PROGRAM"), program);
    env.insert(QStringLiteral("BRX_RECORD"), record);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder.isEmpty() ? home.root() : workingFolder);
    process.start(m_launcher, arguments);
    Run run;
    // After 30 seconds without an exit the run is given up and returned with its defaults.
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    QFile recorded(record);
    if (recorded.open(QIODevice::ReadOnly))
        run.programArguments
            = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString handOver
        = home.path(QStringLiteral("data/Brennox/DF/")) + QLatin1String(ShellHandOverFileName);
    if (QFile::exists(handOver))
        run.handOver = ReadShellHandOver(handOver);
    return run;
}

void TestShellLauncher::oddFolderNames()
{
    TempTree home;
    const QStringList kept = {
        QStringLiteral("with space"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("$(touch injected)"),
        QStringLiteral("`touch injected`"),
        QStringLiteral("; touch injected &"),
        QStringLiteral("-dash"),
        QStringLiteral("--mode"),
        QStringLiteral("back\\slash"),
        QStringLiteral("*"),
        QStringLiteral("ünïcödé 写真"),
        QStringLiteral("%F %U"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("2"),
    };
    // Names with a line break or carriage return cannot take one line each in the line-based
    // hand-over text, so the launcher is expected to leave them out while keeping the rest.
    const QStringList leftOut = {
        QStringLiteral("line\nbreak"),
        QStringLiteral("carriage\rreturn"),
    };
    // '--' ends the options, so folders named '-dash' or '--mode' must arrive as folders.
    QStringList arguments { QStringLiteral("--mode"), QStringLiteral("1"), QStringLiteral("--") };
    QStringList expected;
    const QString base = QDir::cleanPath(home.folder(QStringLiteral("folders")));
    for (const QString &name : kept + leftOut) {
        QVERIFY(QDir(base).mkpath(name));
        arguments << base + QLatin1Char('/') + name;
        if (kept.contains(name))
            expected << base + QLatin1Char('/') + name;
    }
    // A file is no folder; a relative folder is taken from where the launcher runs.
    arguments << home.file(QStringLiteral("folders/a file.txt"), "x");
    // The relative name resolves against the launcher's working folder, set to base below, and
    // repeats the kept 'with space', so expected lists it twice and duplicates are not merged.
    arguments << QStringLiteral("with space");
    expected << base + QStringLiteral("/with space");

    const Run run = launch(home, arguments, base);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.programArguments, QStringList { QStringLiteral("-shell") });
    QVERIFY(run.handOver);
    QCOMPARE(run.handOver->mode, std::optional<quint8>(1));
    QCOMPARE(run.handOver->folders, expected);

    // Nothing in a name ran, and no temporary file is left beside the hand-over file.
    QDirIterator it(home.root(), QStringList { QStringLiteral("injected*") }, QDir::Files | QDir::Hidden,
        QDirIterator::Subdirectories);
    // A file matching injected* anywhere under home, hidden or not, would mean some name was run
    // by a shell.
    QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    QCOMPARE(QDir(home.path(QStringLiteral("data/Brennox/DF"))).entryList(QDir::Files | QDir::Hidden),
        QStringList { QLatin1String(ShellHandOverFileName) });
}

void TestShellLauncher::modes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("mode"); // -1: no hand-over file, program not started
    QTest::newRow("default") << QStringList() << 0 << 0;
    QTest::newRow("pictures") << QStringList { "--mode", "2" } << 0 << 2;
    QTest::newRow("similar names, one word") << QStringList { "--mode=3" } << 0 << 3;
    QTest::newRow("unknown mode") << QStringList { "--mode", "4" } << 2 << -1;
    // A shell substitution given as the mode must be refused without being run; modes checks that
    // no 'injected' file appears.
    QTest::newRow("mode that is no number") << QStringList { "--mode", "$(touch injected)" } << 2 << -1;
    QTest::newRow("mode missing") << QStringList { "--mode" } << 2 << -1;
}

void TestShellLauncher::modes()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(int, mode);
    TempTree home;
    const QString folder = home.folder(QStringLiteral("photos"));
    QStringList arguments = options;
    // When '--mode' is last, the folder is left off so it is not taken as the mode value and the
    // option stays missing.
    if (mode >= 0 || !options.endsWith(QStringLiteral("--mode")))
        arguments << folder;
    const Run run = launch(home, arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Every refused option means exit code 2, no hand-over file and no start of the program.
    if (mode < 0) {
        QVERIFY(!run.handOver);
        QVERIFY(run.programArguments.isEmpty());
        QVERIFY(!QFile::exists(home.path(QStringLiteral("injected"))));
        return;
    }
    QVERIFY(run.handOver);
    QCOMPARE(run.handOver->mode, std::optional<quint8>(quint8(mode)));
    QCOMPARE(run.handOver->folders, QStringList { folder });
    QCOMPARE(run.programArguments, QStringList { QStringLiteral("-shell") });
}

QTEST_GUILESS_MAIN(TestShellLauncher)
#include "tst_shelllauncher.moc"
