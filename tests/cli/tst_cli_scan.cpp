/*
 * Runs the command-line program's scan command end to end through runCli on small trees built with
 * TempTree, then checks its exit code and what it prints. The JSON tests parse stdout and check
 * counts, byte totals, timestamps and paths, including names that need escaping or are not UTF-8.
 * The data-driven scopeOptions test runs one fixed tree under each filter option and compares only
 * the file count. textFormat checks the tab-separated listing and its summary line, and
 * usageErrors requires exit code 2, an empty stdout and a stderr message that names the bad input.
 */
#include "CliRunner.h"
#include "TempTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cstdio>

// Each slot is one test; a slot ending in _data feeds rows to the slot of the same name without
// the suffix, which then runs once per row.
class TestCliScan : public QObject
{
    Q_OBJECT
private slots:
    void jsonListsAcceptedFiles();
    void jsonEscapesEveryName();
    void scopeOptions_data();
    void scopeOptions();
    void textFormat();
    void usageErrors_data();
    void usageErrors();
};

void TestCliScan::jsonListsAcceptedFiles()
{
    TempTree t;
    t.file("a.txt", "hello", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6)));
    t.file("sub/b \"quoted\".bin", QByteArray(5000, 'x'));
    t.file("empty", "");
    const CliRun run = runCli({ "scan", "--format", "json", t.root() });
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The empty file is left out by default, so 2 files and 5 + 5000 = 5005 bytes are expected.
    QCOMPARE(doc["scanned_files"].toInt(), 2);
    QCOMPARE(doc["scanned_bytes"].toInteger(), 5005);
    const QJsonArray files = doc["files"].toArray();
    QCOMPARE(files.size(), 2);
    QStringList paths;
    for (const auto &f : files)
        paths << f.toObject()["path"].toString();
    // The expected path is t.root() followed directly by the relative name, so the root as given
    // already ends in a separator; the quotes in the name must survive JSON escaping unchanged.
    QVERIFY(paths.contains(t.root() + "sub/b \"quoted\".bin"));
    for (const auto &f : files) {
        if (f.toObject()["path"].toString().endsWith("a.txt")) {
            QCOMPARE(f.toObject()["size"].toInt(), 5);
            // The time set through TempTree comes back in ISO form without a zone, seconds
            // included.
            QCOMPARE(f.toObject()["modified"].toString(), QString("2020-01-02T03:04:06"));
        }
    }
}

void TestCliScan::jsonEscapesEveryName()
{
    // Names with characters JSON must escape, non-ASCII text and a byte that
    // is no UTF-8: each comes back as it is on disk.
    TempTree t;
    const QList<QByteArray> names
        = { "tab\tname", "back\\slash \"q\"", "ctl\x01\x1f", "caf\xc3\xa9 \xe6\x97\xa5", "raw\xff\xfe" };
    for (const QByteArray &name : names) {
        // The name is appended to the encoded root as bytes and opened with fopen, so it reaches
        // the file system byte for byte.
        FILE *f = std::fopen((QFile::encodeName(t.root()) + name).constData(), "w");
        QVERIFY(f);
        std::fputs("x", f);
        std::fclose(f);
    }
    const CliRun run = runCli({ "scan", "--format", "json", t.root() });
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QList<QByteArray> found;
    for (const auto &value : doc["files"].toArray()) {
        const QJsonObject f = value.toObject();
        // A path_bytes field carries the exact name in Base64; without it the UTF-8 of path is
        // taken as the name.
        const QByteArray bytes = f.contains("path_bytes")
            ? QByteArray::fromBase64(f["path_bytes"].toString().toLatin1())
            : f["path"].toString().toUtf8();
        // The root prefix is cut off by its encoded byte length, leaving only the created name.
        found << bytes.mid(QFile::encodeName(t.root()).size());
        // path_bytes must appear for the last name and for no other: the earlier names, control
        // characters included, are valid UTF-8 and are fully expressed in path.
        QCOMPARE(f.contains("path_bytes"), found.back() == names.back());
    }
    // Both lists are sorted, so the order of the listing is not part of the check.
    std::sort(found.begin(), found.end());
    QList<QByteArray> expected = names;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

void TestCliScan::scopeOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("count");
    // By default .hidden and zero.txt are left out, so 6 of the 8 files count.
    QTest::newRow("defaults") << QStringList {} << 6;
    QTest::newRow("hidden") << QStringList { "--hidden" } << 7;
    QTest::newRow("empty") << QStringList { "--include-empty" } << 7;
    // 1KB counts as 1024 and both limits are inclusive: the minimum keeps exact.png and big.txt,
    // the maximum drops only big.txt.
    QTest::newRow("min") << QStringList { "--min-size", "1KB" } << 2;
    QTest::newRow("max") << QStringList { "--max-size", "1024" } << 5;
    // Patterns are split at ';', trimmed and matched without regard to case, so *.JPG catches
    // small.jpg.
    QTest::newRow("types") << QStringList { "--types", "*.JPG; *.png" } << 2;
    // Only new.txt is dated on or after this day.
    QTest::newRow("since") << QStringList { "--since", "2021-06-01" } << 1;
    // The until day is included whole: files at 23:00 on 2021-05-31 still count and only new.txt
    // drops out.
    QTest::newRow("until") << QStringList { "--until", "2021-05-31" } << 5;
    QTest::newRow("every type: *") << QStringList { "--types", "*" } << 6;
    QTest::newRow("every type: *.*") << QStringList { "--types", "*.*" } << 6;
    // Only old/1970.txt can pass, since every other file is dated 2000 or later.
    QTest::newRow("until before 1980") << QStringList { "--until", "1975-01-01" } << 1;
}

void TestCliScan::scopeOptions()
{
    QFETCH(QStringList, options);
    QFETCH(int, count);
    TempTree t;
    // Every file except new.txt gets this time, an hour before the day boundary that since and
    // until are tested on.
    const QDateTime old(QDate(2021, 5, 31), QTime(23, 0));
    t.file("small.jpg", "x", old);
    t.file("exact.png", QByteArray(1024, 'x'), old);
    t.file("big.txt", QByteArray(4096, 'x'), old);
    t.file("new.txt", "recent", QDateTime(QDate(2021, 6, 1), QTime(0, 30)));
    t.file(".hidden", "x", old);
    t.file("zero.txt", "", old);
    t.file("old/1970.txt", "x", QDateTime(QDate(1970, 6, 1), QTime(12, 0))); // kept as 1980-01-01
    t.file("old/2000.txt", "x", QDateTime(QDate(2000, 6, 1), QTime(12, 0)));
    const CliRun run
        = runCli(QStringList { "scan", "--format", "json" } + options + QStringList { t.root() });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out).object()["scanned_files"].toInt(), count);
}

void TestCliScan::textFormat()
{
    TempTree t;
    t.file("one", "1234", QDateTime(QDate(2019, 12, 31), QTime(23, 59, 58)));
    const CliRun run = runCli({ "scan", t.root() });
    QCOMPARE(run.exitCode, 0);
    // trimmed drops the final newline, so a one-file scan gives exactly a file line and a summary
    // line.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // A file line is size, modification time and full path, separated by tabs.
    QCOMPARE(lines[0], QByteArray("4\t2019-12-31T23:59:58\t") + (t.root() + "one").toUtf8());
    QCOMPARE(lines[1], QByteArray("1 files, 4 bytes"));
    QVERIFY(run.err.isEmpty()); // no progress when stderr is no terminal
}

void TestCliScan::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown option") << QStringList { "scan", "--frobnicate", "." } << "frobnicate";
    QTest::newRow("bad size") << QStringList { "scan", "--min-size", "12XB", "." } << "12XB";
    QTest::newRow("bad date") << QStringList { "scan", "--since", "2021-13-01", "." } << "2021-13-01";
    QTest::newRow("bad format") << QStringList { "scan", "--format", "xml", "." } << "xml";
    // With no folder argument the message names the FOLDER placeholder.
    QTest::newRow("no folder") << QStringList { "scan" } << "FOLDER";
    QTest::newRow("missing folder") << QStringList { "scan", "/no/such/folder" } << "/no/such/folder";
    // A --types value that leaves no pattern after trimming is reported by the option name.
    QTest::newRow("empty types") << QStringList { "scan", "--types", " ; ", "." } << "--types";
    // A pattern without a wildcard is refused, and the message must contain *.txt.
    QTest::newRow("a bare extension") << QStringList { "scan", "--types", "txt", "." } << "*.txt";
    QTest::newRow("unknown command") << QStringList { "scna" } << "scna";
}

void TestCliScan::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, 2);
    // stderr is the failure text, so a mismatch shows what was printed.
    QVERIFY2(run.err.contains(named.toUtf8()), run.err.constData());
    // A usage error writes nothing to stdout.
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliScan)
#include "tst_cli_scan.moc"
