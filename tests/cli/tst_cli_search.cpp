/*
 * Runs the search command of the command-line program end to end and checks its output, exit codes
 * and stderr. init runs before every test and builds a fresh tree holding a three-file group of
 * 12-byte copies, a two-file group of 3000-byte copies and one unique file, plus a separate data
 * folder named through BRX_DATA_FOLDER, where the digest cache and a settings file are read. Most
 * tests call runCli; those that need ulimit, raw bytes in arguments or dropped privileges go
 * through runShell, which starts /bin/sh with the program as $0. The checks cover output formats
 * and statistics, each criterion option, usage errors with exit code 2, runtime failures with exit
 * code 1, unreadable folders, and the progress line drawn on a terminal.
 */
#include "CliRunner.h"
#include "TempTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

class TestCliSearch : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function, so no test sees files or settings left by
    // another.
    void init();
    void formats();
    void criteriaOptions_data();
    void criteriaOptions();
    void usageErrors_data();
    void usageErrors();
    void reportText();
    void lowDescriptorLimit();
    void namesThatAreNotUtf8();
    void tooFewDescriptors();
    void unreadableFoldersAreNamed();
    void memoryShortage();
    void digestCacheCanBeTurnedOff();
    void progressOnTerminal();

private:
    // Replaced by init before every test; the previous TempTree is destroyed when the pointer is
    // reassigned.
    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<TempTree> m_data; // the data folder, outside the searched tree
};

void TestCliSearch::init()
{
    m_tree = std::make_unique<TempTree>();
    m_data = std::make_unique<TempTree>();
    // The program takes its data folder from this variable, so the digest cache and settings land
    // in m_data and never inside the searched tree.
    qputenv("BRX_DATA_FOLDER", m_data->root().toUtf8());
    TempTree &t = *m_tree;
    const QDateTime when(QDate(2022, 2, 3), QTime(4, 5, 6));
    t.file("a/one.txt", "same content", when);
    t.file("b/ONE.txt", "same content", when);
    // Same content as the two one.txt files but 60 seconds newer, so it drops out under
    // --same-date; the comma and quotes exercise CSV quoting.
    t.file("b/two,\"quoted\".txt", "same content", when.addSecs(60));
    t.file("c/x.bin", QByteArray(3000, 'x'), when);
    t.file("c/y.bin", QByteArray(3000, 'x'), when);
    // Seven bytes that match nothing: it is scanned but never grouped.
    t.file("c/unique", "unique!", when);
}

void TestCliSearch::formats()
{
    const QString root = m_tree->root();
    const CliRun json = runCli({ "search", "--format", "json", root });
    QCOMPARE(json.exitCode, 0);
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(doc["mode"].toString(), QString("true-duplicates"));
    QCOMPARE(doc["aborted"].toBool(), false);
    const QJsonObject stats = doc["stats"].toObject();
    QCOMPARE(stats["scanned_files"].toInt(), 6);
    QCOMPARE(stats["groups"].toInt(), 2);
    QCOMPARE(stats["files"].toInt(), 5);
    // Grouped bytes are 3 × 12 + 2 × 3000 = 6036; wasted bytes count every copy beyond the first
    // in each group, 2 × 12 + 1 × 3000 = 3024.
    QCOMPARE(stats["bytes"].toInteger(), 3 * 12 + 2 * 3000);
    QCOMPARE(stats["wasted_bytes"].toInteger(), 2 * 12 + 3000);
    const QJsonArray groups = doc["groups"].toArray();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups[0].toObject()["id"].toInt(), 1);
    QCOMPARE(groups[0].toObject()["files"].toArray().size(), 3); // ascending size: the 12-byte files first
    QCOMPARE(groups[0].toObject()["files"].toArray()[0].toObject()["size"].toInt(), 12);

    const CliRun fdupes = runCli({ "search", "--format", "fdupes", root });
    QCOMPARE(fdupes.exitCode, 0);
    const QList<QByteArray> blocks = fdupes.out.split('\n');
    // Index 3 is the blank separator after the first group's three paths; the final newline adds
    // an empty last element.
    QCOMPARE(blocks.size(), 3 + 1 + 2 + 1); // two groups, one empty line between, a final newline
    QVERIFY(blocks[3].isEmpty());

    const CliRun csv = runCli({ "search", "--format", "csv", root });
    QCOMPARE(csv.exitCode, 0);
    QVERIFY(csv.out.startsWith("group,path,size,modified\n"));
    QVERIFY(csv.out.contains(
        ",\"" + (root + "b/two,\"\"quoted\"\".txt").toUtf8() + "\",12,2022-02-03T04:06:06\n"));

    const CliRun text = runCli({ "search", root });
    QCOMPARE(text.exitCode, 0);
    QVERIFY(text.out.startsWith("Group 1 (3 files, 12 Byte each)\n"));
    QVERIFY(text.out.contains("Total group : 2\n"));
}

void TestCliSearch::criteriaOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("files");
    QTest::newRow("content") << QStringList {} << 5;
    // Only one.txt and ONE.txt pair up, so names are compared without regard to case.
    QTest::newRow("same name") << QStringList { "--same-name" } << 2;
    // two,"quoted".txt differs by 60 seconds, leaving the two 12-byte files at the shared time and
    // the two .bin files.
    QTest::newRow("same date") << QStringList { "--same-date" } << 4;
    QTest::newRow("same type") << QStringList { "--same-type" } << 5;
    QTest::newRow("attributes only") << QStringList { "--no-content", "--same-name" } << 2;
    QTest::newRow("size only") << QStringList { "--no-content" } << 5;
    // With content and size both off, the five files at the init time form one group, the unique
    // file included.
    QTest::newRow("date only") << QStringList { "--no-content", "--no-same-size", "--same-date" } << 5;
    // The tree holds no empty file, so the count stays 5.
    QTest::newRow("with empty files") << QStringList { "--include-empty" } << 5;
    // Reading one file at a time with the smallest memory budget must still find the same groups.
    QTest::newRow("one read at a time, little memory")
        << QStringList { "--reads-in-flight", "1", "--read-memory", "1" } << 5;
}

void TestCliSearch::criteriaOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, files);
    const CliRun run
        = runCli(QStringList { "search", "--format", "json" } + options + QStringList { m_tree->root() });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out).object()["stats"].toObject()["files"].toInt(), files);
}

void TestCliSearch::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    // Turning off both content and size leaves no criterion at all.
    QTest::newRow("no criterion") << QStringList { "search", "--no-content", "--no-same-size", "." }
                                  << "Please select at least a criteria";
    QTest::newRow("unknown mode") << QStringList { "search", "--mode", "fuzzy", "." } << "fuzzy";
    QTest::newRow("unknown format") << QStringList { "search", "--format", "xml", "." } << "xml";
    QTest::newRow("protect a file") << QStringList { "search", "--protect", "/no/such", "." } << "/no/such";
    QTest::newRow("no folder") << QStringList { "search" } << "FOLDER";
    // The rejected value must appear in quotes in the message.
    QTest::newRow("no reads in flight") << QStringList { "search", "--reads-in-flight", "0", "." } << "\"0\"";
    QTest::newRow("memory no number") << QStringList { "search", "--read-memory", "lots", "." } << "lots";
}

void TestCliSearch::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named.toUtf8()), run.err.constData());
}

void TestCliSearch::reportText()
{
    // --report-text puts the text report into the JSON document as the report string.
    const CliRun run = runCli({ "search", "--report-text", "--format", "json", m_tree->root() });
    QCOMPARE(run.exitCode, 0);
    const QString report = QJsonDocument::fromJson(run.out).object()["report"].toString();
    QVERIFY2(report.contains("Total group : 2"), qPrintable(report));
}

void TestCliSearch::lowDescriptorLimit()
{
    // More identical files than the process may hold open: every one is
    // compared. They are larger than the first block read, so they are held
    // open between reads.
    TempTree t;
    const QByteArray content(10000, 's');
    for (int i = 0; i < 250; ++i)
        t.file(QStringLiteral("many/%1").arg(i), content);
    QString cli = qEnvironmentVariable("BRX_CLI");
    if (cli.isEmpty())
        cli = QCoreApplication::applicationDirPath() + "/duplicate-finder-cli";
    QProcess p;
    // The shell applies the limit, then exec replaces it with the program: $0 is the program path
    // and $@ the remaining arguments.
    p.start("/bin/sh",
        { "-c", "ulimit -n 64 && exec \"$0\" \"$@\"", cli, "search", "--format", "fdupes", t.root() });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    // One group of 250 files: fdupes prints one line per file and no blank line after a single
    // group.
    QCOMPARE(out.count('\n'), 250);
    QVERIFY2(p.readAllStandardError().isEmpty(), "nothing to report");
}

namespace {

// Runs the program through the shell, so arguments can hold any bytes.
CliRun runShell(const QByteArray &script, const QStringList &args)
{
    // BRX_CLI overrides the program path; otherwise it is taken from the folder of the test
    // binary.
    QString cli = qEnvironmentVariable("BRX_CLI");
    if (cli.isEmpty())
        cli = QCoreApplication::applicationDirPath() + "/duplicate-finder-cli";
    QProcess p;
    // The script follows -c; cli becomes $0 inside it and args become $1 onward.
    p.start("/bin/sh", QStringList { "-c", QString::fromLatin1(script), cli } + args);
    CliRun run;
    // On timeout the run is returned as freshly constructed, with no output read.
    if (!p.waitForFinished(60000))
        return run;
    // A run ended by a signal reports -1, which lies outside every exit code the tests accept.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// Writes content to a path given as raw bytes, so names need not be UTF-8; the test records a
// failure if the file cannot be opened or written in full.
void writeRaw(const QByteArray &path, const QByteArray &content)
{
    FILE *f = std::fopen(path.constData(), "wb");
    QVERIFY(f);
    QCOMPARE(std::fwrite(content.constData(), 1, size_t(content.size()), f), size_t(content.size()));
    std::fclose(f);
}

} // namespace

void TestCliSearch::namesThatAreNotUtf8()
{
    TempTree t;
    const QByteArray root = QFile::encodeName(t.root());
    // The \xff byte makes the folder name invalid UTF-8.
    const QByteArray folder = root + "d\xff";
    QCOMPARE(mkdir(folder.constData(), 0755), 0);
    writeRaw(folder + "/inv\xff", "the same");
    writeRaw(folder + "/inv\xfe", "the same");
    // The folder argument keeps its bytes: printf writes them.
    const QByteArray script = "exec \"$0\" search \"$@\" \"$(printf '%s/d\\377' \"$ROOT\")\"";
    // ROOT is the root without its trailing separator, because the script adds the '/' itself.
    qputenv("ROOT", root.chopped(1));
    const CliRun fdupes = runShell(script, { "--format", "fdupes" });
    QCOMPARE(fdupes.exitCode, 0);
    QList<QByteArray> lines = fdupes.out.split('\n');
    // Removes the empty elements that the trailing newlines leave after splitting.
    lines.removeAll(QByteArray());
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, (QList<QByteArray> { folder + "/inv\xfe", folder + "/inv\xff" }));

    const CliRun json = runShell(script, { "--format", "json" });
    QCOMPARE(json.exitCode, 0);
    const QJsonArray files
        = QJsonDocument::fromJson(json.out).object()["groups"].toArray()[0].toObject()["files"].toArray();
    QCOMPARE(files.size(), 2);
    QList<QByteArray> decoded;
    for (const auto &f : files) {
        // The readable path puts U+FFFD in place of the invalid byte, so both files show the same
        // path string; only path_bytes tells them apart.
        QVERIFY(f.toObject()["path"].toString().endsWith(QStringLiteral("/inv\uFFFD")));
        decoded << QByteArray::fromBase64(f.toObject()["path_bytes"].toString().toLatin1());
    }
    std::sort(decoded.begin(), decoded.end());
    QCOMPARE(decoded, (QList<QByteArray> { folder + "/inv\xfe", folder + "/inv\xff" }));

    const CliRun csv = runShell(script, { "--format", "csv" });
    QCOMPARE(csv.exitCode, 0);
    // When a path is not UTF-8 the CSV header gains a path_bytes column, and each row ends with
    // the Base64 of its raw path.
    QVERIFY(csv.out.startsWith("group,path,size,modified,path_bytes\n"));
    QVERIFY(csv.out.contains("," + (folder + "/inv\xff").toBase64() + "\n"));

    // Names that differ in bytes that are no UTF-8 are different names.
    const CliRun sameName = runShell(script, { "--format", "fdupes", "--same-name" });
    QCOMPARE(sameName.exitCode, 0);
    // Empty output means no group was formed.
    QCOMPARE(sameName.out, QByteArray());
    std::system(("rm -rf '" + folder + "'").constData()); // beyond QDir: the name is no UTF-8
}

void TestCliSearch::tooFewDescriptors()
{
    // With only 10 descriptors the search ends with exit code 1 and says why on stderr.
    const CliRun run = runShell("ulimit -n 10 && exec \"$0\" search \"$@\"", { m_tree->root() });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("too few file descriptors"), run.err.constData());
}

void TestCliSearch::unreadableFoldersAreNamed()
{
    // Permissions do not stop root: the program then runs as nobody.
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("needs setpriv to drop root");
    TempTree t;
    t.file("open/a", "same");
    t.file("open/b", "same");
    t.file("closed/c", "same");
    // The root gets rwx for the owner and r-x for others, so the nobody user can enter it when the
    // test runs as root.
    QVERIFY(QFile::setPermissions(t.root(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    for (const char *sub : { "open", "open/a", "open/b" })
        chmod(QFile::encodeName(t.path(sub)).constData(), 0755);
    // closed loses every permission, so listing it fails.
    QVERIFY(chmod(QFile::encodeName(t.path("closed")).constData(), 0) == 0);
    const QByteArray script = root
        ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" search \"$@\""
        : "exec \"$0\" search \"$@\"";
    const CliRun run = runShell(script, { "--report-text", "--format", "fdupes", t.root() });
    // Permissions are restored before any check, so the tree can still be removed when a check
    // fails.
    chmod(QFile::encodeName(t.path("closed")).constData(), 0755);
    QCOMPARE(run.exitCode, 0);
    // Only open/a and open/b are listed; closed/c is never reached.
    QCOMPARE(run.out.count('\n'), 2);
    // The unreadable folder is named on stderr, yet the run still exits 0.
    QVERIFY2(run.err.contains("cannot read the folder " + QFile::encodeName(t.path("closed"))),
        run.err.constData());
    // With fdupes output on stdout, the report requested by --report-text appears on stderr, and
    // it counts the one folder.
    QVERIFY2(run.err.contains("Folders that could not be read : 1"), run.err.constData());
}

void TestCliSearch::memoryShortage()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves far more address space than any of these limits");
#endif
    // Three large identical files (sparse: no disk used); under tighter and
    // tighter address-space limits the program either finishes or fails with
    // a message, never ends by a signal.
    TempTree t;
    for (const char *name : { "big1", "big2", "big3" }) {
        QFile f(t.path(name));
        // resize extends the file without writing data, so the three files are 20 MiB each of zero
        // bytes and identical.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(20 * 1024 * 1024));
    }
    bool failedCleanly = false;
    // The limits rise so that the tighter runs may fail and the looser ones finish.
    for (int limit : { 60000, 70000, 80000, 90000, 110000, 150000 }) {
        const CliRun run
            = runShell("ulimit -v " + QByteArray::number(limit) + " && exec \"$0\" search \"$@\"",
                { "--format", "fdupes", t.root() });
        // 127 is accepted for a run that could not start under the limit; a signal turns into -1
        // in runShell and fails here.
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 127,
            qPrintable(QStringLiteral("limit %1: exit %2 %3")
                           .arg(limit)
                           .arg(run.exitCode)
                           .arg(QString::fromUtf8(run.err))));
        // A failure with exit code 1 must carry this message.
        if (run.exitCode == 1) {
            QVERIFY2(run.err.contains("Out of memory"), run.err.constData());
            failedCleanly = true;
        }
    }
    // The test passes either way; the note only reports that no limit caused the shortage on this
    // machine.
    if (!failedCleanly)
        qInfo("no limit made the search run out of memory here");
}

void TestCliSearch::digestCacheCanBeTurnedOff()
{
    // The digest cache sits in the data folder set up by init.
    const QString cache = m_data->path("digests.sqlite");
    const CliRun on = runCli({ "search", "--format", "fdupes", m_tree->root() });
    QCOMPARE(on.exitCode, 0);
    // A plain search creates the cache; removing it lets the next runs show whether they create it
    // again.
    QVERIFY(QFileInfo::exists(cache));
    QVERIFY(QFile::remove(cache));

    const CliRun off = runCli({ "search", "--no-cache", "--format", "fdupes", m_tree->root() });
    QCOMPARE(off.exitCode, 0);
    // The groups found are the same with or without the cache.
    QCOMPARE(off.out, on.out);
    QVERIFY(!QFileInfo::exists(cache));

    // A settings file in the data folder with useDigestCache=0 under [Check Content] turns the
    // cache off without the option.
    m_data->file("pair2Gon 1.0.ini", "[Check Content]\nuseDigestCache=0\n");
    const CliRun setting = runCli({ "search", "--format", "fdupes", m_tree->root() });
    QCOMPARE(setting.out, on.out);
    QVERIFY(!QFileInfo::exists(cache));
}

// On a terminal the search draws its progress on one line and erases it at
// the end; --quiet draws nothing. script(1) gives the program a terminal.
void TestCliSearch::progressOnTerminal()
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script(1) is not installed");
    // Runs the search under script(1) so its stderr is a terminal; the program's stdout goes to
    // /dev/null, so script's own output holds only what was drawn on the terminal.
    const auto onTerminal = [&](const QString &options) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ROOT"), m_tree->root());
        run.setProcessEnvironment(env);
        run.start(
            script, { "-qec", "exec \"$BRX_CLI\" search " + options + " \"$ROOT\" >/dev/null", "/dev/null" });
        run.waitForFinished(60000);
        return run.readAllStandardOutput();
    };
    const QByteArray shown = onTerminal({});
    // \r\x1b[K returns to the start of the line and clears it before each redraw, and a stage
    // counter such as (1/4) is shown.
    QVERIFY2(shown.startsWith("\r\x1b[KSearching for files"), shown.constData());
    QVERIFY2(shown.contains("\r\x1b[K(1/4) "), shown.constData());
    // The run ends by clearing the line, leaving nothing of the progress behind.
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.constData());
    QCOMPARE(onTerminal(QStringLiteral("--quiet")), QByteArray());
}

QTEST_GUILESS_MAIN(TestCliSearch)
#include "tst_cli_search.moc"
