#include "CliRunner.h"
#include "TempTree.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Groups as lists of (path, size), in order.
QList<QStringList> rowsOf(const QByteArray &json)
{
    QList<QStringList> groups;
    for (const auto &g : QJsonDocument::fromJson(json).object()["groups"].toArray()) {
        QStringList rows;
        for (const auto &f : g.toObject()["files"].toArray())
            rows << f.toObject()["path"].toString() + QLatin1Char(' ') + QString::number(f.toObject()["size"].toInt());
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
};

void TestCliSession::savedSessionShowsTheSameRows()
{
    TempTree t;
    t.file("a/one", "same");
    t.file("b/two", "same");
    t.file("c/big1", QByteArray(5000, 'b'));
    t.file("c/big2", QByteArray(5000, 'b'));
    const QString session = t.path("result.brx");
    const CliRun search = runCli({"search", "--format", "json", "--save", session, t.root() + "a", t.root() + "b",
                                  t.root() + "c"});
    QCOMPARE(search.exitCode, 0);
    const CliRun show = runCli({"show", "--format", "json", session});
    QCOMPARE(show.exitCode, 0);
    QCOMPARE(rowsOf(show.out), rowsOf(search.out));
    QCOMPARE(rowsOf(show.out).size(), 2);
    const QJsonObject doc = QJsonDocument::fromJson(show.out).object();
    QCOMPARE(doc["log"].toArray().size(), 0);
    QCOMPARE(doc["groups"].toArray()[0].toObject()["files"].toArray()[0].toObject()["marked"].toBool(true), false);

    const CliRun text = runCli({"show", session});
    QVERIFY(text.out.startsWith("Mode: true-duplicates\nCriteria: same content\n"));
    QVERIFY(text.out.contains("  [ ] " + (t.root() + "a/one").toUtf8()));
}

void TestCliSession::reports()
{
    TempTree t;
    t.file("x/<img src=x onerror=alert(1)>.txt", "same");
    t.file("y/copy.txt", "same");
    const QString session = t.path("s.brx");
    const QString report = t.path("s.htm");
    QCOMPARE(runCli({"search", "--save", session, "--report", report, t.root()}).exitCode, 0);
    QFile html(report);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QByteArray bytes = html.readAll();
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.contains("&lt;img src=x onerror=alert(1)&gt;.txt"));
    QVERIFY(!text.contains("<img src=x"));

    const QString second = t.path("again.htm");
    QCOMPARE(runCli({"report", session, "--out", second, "--no-log"}).exitCode, 0);
    QVERIFY(QFile::exists(second));
    const CliRun nothing = runCli({"report", session, "--out", second, "--no-search", "--no-result", "--no-log"});
    QCOMPARE(nothing.exitCode, 2);
    QCOMPARE(runCli({"report", session}).exitCode, 2);
}

void TestCliSession::notASession()
{
    TempTree t;
    const QString bogus = t.file("bogus.brx", "this is no session");
    for (const QStringList &args : {QStringList{"show", bogus}, QStringList{"report", bogus, "--out", t.path("r.htm")}}) {
        const CliRun run = runCli(args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Invalid file format"), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
    QVERIFY(!QFile::exists(t.path("r.htm")));
}

QTEST_GUILESS_MAIN(TestCliSession)
#include "tst_cli_session.moc"
