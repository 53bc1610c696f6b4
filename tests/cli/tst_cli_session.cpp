/*
 * Runs the command-line program through runCli on files made in a TempTree, and checks sessions
 * saved with --save. It checks that show prints the same groups as the search did, that reports
 * escape file names, and that broken or foreign session files are refused with exit code 1. It
 * also checks which folders a session stores and in what order, and how unwritable or size-limited
 * targets set the exit code. rowsOf reduces JSON output to path and size rows, so two runs can be
 * compared group by group.
 */
#include "CliRunner.h"
#include "TempTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

// Groups as lists of (path, size), in order.
QList<QStringList> rowsOf(const QByteArray &json)
{
    QList<QStringList> groups;
    // Output that is not JSON, or that has no "groups" key, gives an empty list. Two such outputs
    // would compare equal, which is why the caller also checks the number of groups.
    for (const auto &g : QJsonDocument::fromJson(json).object()["groups"].toArray()) {
        QStringList rows;
        for (const auto &f : g.toObject()["files"].toArray())
            rows << f.toObject()["path"].toString() + QLatin1Char(' ')
                    + QString::number(f.toObject()["size"].toInt());
        groups << rows;
    }
    return groups;
}

} // namespace

class TestCliSession : public QObject
{
    Q_OBJECT
private slots:
    void savedSessionShowsTheSameRows();
    void reports();
    void notASession();
    void foldersAsTheSessionKeepsThem();
    void saveTargets_data();
    void saveTargets();
};

void TestCliSession::savedSessionShowsTheSameRows()
{
    TempTree t;
    // a/one and b/two share their content, and so do the two 5000-byte files, which gives the two
    // groups counted below.
    t.file("a/one", "same");
    t.file("b/two", "same");
    t.file("c/big1", QByteArray(5000, 'b'));
    t.file("c/big2", QByteArray(5000, 'b'));
    const QString session = t.path("result.brx");
    const CliRun search = runCli(
        { "search", "--format", "json", "--save", session, t.root() + "a", t.root() + "b", t.root() + "c" });
    QCOMPARE(search.exitCode, 0);
    const CliRun show = runCli({ "show", "--format", "json", session });
    QCOMPARE(show.exitCode, 0);
    QCOMPARE(rowsOf(show.out), rowsOf(search.out));
    QCOMPARE(rowsOf(show.out).size(), 2);
    const QJsonObject doc = QJsonDocument::fromJson(show.out).object();
    QCOMPARE(doc["log"].toArray().size(), 0);
    // The default of true means that a row with no "marked" key fails the check instead of
    // passing.
    QCOMPARE(
        doc["groups"].toArray()[0].toObject()["files"].toArray()[0].toObject()["marked"].toBool(true), false);

    const CliRun text = runCli({ "show", session });
    QVERIFY(text.out.startsWith("Mode: true-duplicates\nCriteria: same content\n"));
    // An unmarked row is printed as two spaces and "[ ]" before its full path.
    QVERIFY(text.out.contains("  [ ] " + (t.root() + "a/one").toUtf8()));
}

void TestCliSession::reports()
{
    TempTree t;
    // A file name made of HTML markup, so the report must show it as text rather than as a tag.
    t.file("x/<img src=x onerror=alert(1)>.txt", "same");
    t.file("y/copy.txt", "same");
    const QString session = t.path("s.brx");
    const QString report = t.path("s.htm");
    QCOMPARE(runCli({ "search", "--save", session, "--report", report, t.root() }).exitCode, 0);
    QFile html(report);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QByteArray bytes = html.readAll();
    // The report begins with two marker bytes. The rest is read as 16-bit code units, so those two
    // bytes are skipped and the remaining byte count is halved.
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.contains("&lt;img src=x onerror=alert(1)&gt;.txt"));
    QVERIFY(!text.contains("<img src=x"));

    const QString second = t.path("again.htm");
    QCOMPARE(runCli({ "report", session, "--out", second, "--no-log" }).exitCode, 0);
    QVERIFY(QFile::exists(second));
    const CliRun nothing
        = runCli({ "report", session, "--out", second, "--no-search", "--no-result", "--no-log" });
    QCOMPARE(nothing.exitCode, 2);
    QCOMPARE(runCli({ "report", session }).exitCode, 2);
}

void TestCliSession::notASession()
{
    TempTree t;
    const QString bogus = t.file("bogus.brx", "this is no session");
    for (const QStringList &args :
        { QStringList { "show", bogus }, QStringList { "report", bogus, "--out", t.path("r.htm") } }) {
        const CliRun run = runCli(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Invalid file format"), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
    QVERIFY(!QFile::exists(t.path("r.htm")));

    // A search section that is no well-formed document: the whole file is refused.
    QVERIFY(QFile::exists(t.file("a/one", "same")));
    t.file("b/two", "same");
    const QString saved = t.path("s.brx");
    QCOMPARE(runCli({ "search", "--save", saved, t.root() + "a", t.root() + "b" }).exitCode, 0);
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype end = bytes.indexOf("</pr2g_3_file>");
    QVERIFY(end > 0);
    // end points at the '<' of the closing tag, so end + 2 is the first letter of the tag name.
    // Overwriting it leaves the document not well-formed.
    bytes[end + 2] = '!';
    QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
    f.close();
    const CliRun broken = runCli({ "show", saved });
    QCOMPARE(broken.exitCode, 1);
    QVERIFY2(broken.err.contains("Invalid file format"), broken.err.constData());
    QVERIFY(broken.out.isEmpty());

    const CliRun missing = runCli({ "show", t.path("nothing.brx") });
    QCOMPARE(missing.exitCode, 1);
    // A session path that does not exist is named in the error text.
    QVERIFY2(missing.err.contains((t.path("nothing.brx") + " not found").toUtf8()), missing.err.constData());
}

void TestCliSession::foldersAsTheSessionKeepsThem()
{
    TempTree t;
    t.file("b/x", "same");
    t.file("B2/sub/y", "same");
    t.file("a/z", "same");
    const QString saved = t.path("s.brx");
    // Four folders are given, one of them (B2/sub) inside another (B2).
    QCOMPARE(runCli({ "search", "--save", saved, t.root() + "b", t.root() + "B2/sub", t.root() + "a",
                        t.root() + "B2" })
                 .exitCode,
        0);
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QList<qsizetype> at;
    for (const char *name : { "/a</folder>", "/b</folder>", "/B2</folder>" })
        at << bytes.indexOf(QByteArray(name));
    QVERIFY(!at.contains(-1));
    // The expected order a, b, B2 is not plain byte order, where uppercase B2 would sort before a.
    QVERIFY(at[0] < at[1] && at[1] < at[2]);
    // B2/sub is not stored, because B2 already covers it.
    QVERIFY(!bytes.contains("/B2/sub</folder>"));
}

void TestCliSession::saveTargets_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("target"); // "<fifo>", "<missing>" or "<limit>"
    QTest::addColumn<int>("exitCode");
    for (const char *option : { "--save", "--report" }) {
        // A target that cannot be opened ends with exit code 2. A write cut short by the size
        // limit ends with exit code 1.
        QTest::newRow(QByteArray(option) + " to a FIFO") << option << "<fifo>" << 2;
        QTest::newRow(QByteArray(option) + " into a missing folder") << option << "<missing>" << 2;
        QTest::newRow(QByteArray(option) + " cut short") << option << "<limit>" << 1;
    }
}

void TestCliSession::saveTargets()
{
    QFETCH(QString, option);
    QFETCH(QString, target);
    QFETCH(int, exitCode);
    TempTree t;
    t.file("d/one", "same");
    t.file("d/two", "same");
    for (int i = 0; i < 3000; ++i) // enough rows for a file beyond the size limit
        t.file(QStringLiteral("d/many/%1").arg(i), "many");
    QString path = t.path("out");
    // The target path sits at index 4, so the missing-folder case can swap it in place.
    QStringList command = { "search", "--format", "fdupes", option, path, t.root() + "d" };
    if (target == "<fifo>")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (target == "<missing>")
        command[4] = t.path("missing/out");
    CliRun run;
    if (target == "<limit>") {
        QString cli = qEnvironmentVariable("BRX_CLI");
        if (cli.isEmpty())
            cli = QCoreApplication::applicationDirPath() + "/duplicate-finder-cli";
        QProcess p;
        // With sh -c, the CLI path becomes $0 and the command becomes "$@". The trap ignores
        // SIGXFSZ, so hitting the ulimit of 16 blocks makes the write fail with an error instead
        // of killing the process.
        p.start("/bin/sh",
            QStringList { "-c", "trap '' XFSZ; ulimit -f 16 && exec \"$0\" \"$@\"", cli } + command);
        QVERIFY(p.waitForFinished(60000));
        run.exitCode = p.exitCode();
        run.out = p.readAllStandardOutput();
        run.err = p.readAllStandardError();
    } else {
        run = runCli(command);
    }
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(!run.err.isEmpty(), "the reason is given");
    // The expected line count is tied to the 3000 "many" files and the 2 "same" files made above;
    // changing either changes it.
    if (exitCode == 1) // the result is printed all the same
        QCOMPARE(run.out.count('\n'), 3000 + 1 + 2);
    else
        QVERIFY(run.out.isEmpty());
    // After the run the path must still be a FIFO, so it was not replaced by a regular file.
    if (target == "<fifo>") {
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
}

QTEST_GUILESS_MAIN(TestCliSession)
#include "tst_cli_session.moc"
