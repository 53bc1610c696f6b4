/*
 * Checks what saving does when the chosen path already holds something. SaveTargetOf resolves a
 * path either to the file to replace or to an empty string plus a reason. The session writer, the
 * report writer and the UTF-16 text writer must each refuse whatever is not a regular file, and
 * must write through a link to one. A failing report write must leave the earlier file whole with
 * no leftovers, and CanSaveTo covers the folder side. The make helper builds each case inside a
 * TempTree.
 */
#include "TempTree.h"

#include "config/SaveTarget.h"
#include "config/TextFile.h"
#include "results/ResultList.h"
#include "storage/exporter.h"
#include "storage/saveLoadDoc.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A path that cannot be opened reads as empty bytes, which the checks compare as no content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes what stands at tree/name: "none", "file", "folder", "fifo",
// "link-to-file", "link-to-fifo", "link-to-folder", "dangling-link".
void make(TempTree &t, const QString &kind, const QString &name)
{
    // The helper names "real", "pipe" and "dir" sit next to the target, so the links use relative
    // targets resolved in the same folder.
    const QByteArray at = QFile::encodeName(t.path(name));
    if (kind == "file" || kind == "link-to-file")
        t.file("real", "old contents");
    if (kind == "fifo" || kind == "link-to-fifo")
        QCOMPARE(mkfifo(QFile::encodeName(t.path("pipe")).constData(), 0644), 0);
    if (kind == "folder" || kind == "link-to-folder")
        t.folder("dir");
    // Plain kinds are first built under a helper name and then renamed onto the target, so the
    // same creation steps serve both plain and link kinds.
    if (kind == "file")
        QVERIFY(QFile::rename(t.path("real"), t.path(name)));
    else if (kind == "fifo")
        QVERIFY(QFile::rename(t.path("pipe"), t.path(name)));
    else if (kind == "folder")
        QVERIFY(QDir().rename(t.path("dir"), t.path(name)));
    // "nothing" is never created, which makes that link dangle.
    const char *linkTo = kind == "link-to-file" ? "real"
        : kind == "link-to-fifo"                ? "pipe"
        : kind == "link-to-folder"              ? "dir"
        : kind == "dangling-link"               ? "nothing"
                                                : nullptr;
    if (linkTo)
        QCOMPARE(symlink(linkTo, at.constData()), 0);
}

TSessionData smallSession()
{
    TSessionData s;
    TResultNodeRec r;
    r.Path = QStringLiteral("/a/b");
    r.Size = 3;
    r.GroupId = 1;
    // The two identical rows share group 1, so the session holds a duplicate pair to write.
    s.Rows.push_back(r);
    s.Rows.push_back(r);
    s.Log = QStringList { QStringLiteral("a line") };
    return s;
}

// Writes with the writer of the given name; false when it refused or failed.
bool writeWith(const QString &writer, const QString &path, const TSessionData &session, QString *error)
{
    if (writer == "session")
        return WriteSessionFile(path, session, error);
    if (writer == "report")
        return WriteSessionReport(path, session, session.Rows, TReportOptions {}, error);
    // Any other name uses the text writer, which reports no error text; only Written counts as
    // success.
    return writeUtf16LeLines(path, session.Log) == TTextWriteStatus::Written;
}

} // namespace

class TestSaveTarget : public QObject
{
    Q_OBJECT
private slots:
    void targets_data();
    void targets();
    void writersKeepWhatIsNoRegularFile_data();
    void writersKeepWhatIsNoRegularFile();
    void reportIsReplacedWhole();
    void folderChecks();
};

void TestSaveTarget::targets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target"); // relative to the tree, empty when refused
    QTest::newRow("nothing yet") << "none"
                                 << "t";
    QTest::newRow("a regular file") << "file"
                                    << "t";
    QTest::newRow("a folder") << "folder"
                              << "";
    QTest::newRow("a FIFO") << "fifo"
                            << "";
    // A link to a regular file resolves to the canonical path of that file, so the link itself
    // stays and the file it leads to is the one replaced.
    QTest::newRow("a link to a regular file") << "link-to-file"
                                              << "real";
    QTest::newRow("a link to a FIFO") << "link-to-fifo"
                                      << "";
    QTest::newRow("a link to a folder") << "link-to-folder"
                                        << "";
    QTest::newRow("a link to nothing") << "dangling-link"
                                       << "";
}

void TestSaveTarget::targets()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    TempTree t;
    make(t, kind, "t");
    QString reason;
    // reason is filled only when the path is refused.
    const QString got = SaveTargetOf(t.path("t"), &reason);
    QString want;
    if (target == "t")
        want = t.path("t");
    else if (!target.isEmpty())
        want = QFileInfo(t.path(target)).canonicalFilePath();
    QCOMPARE(got, want);
    // A refusal names the path as given, not a resolved one.
    if (target.isEmpty())
        QVERIFY2(reason.contains(t.path("t")), qPrintable(reason));
    // A device is never replaced, whoever runs the program.
    QCOMPARE(SaveTargetOf(QStringLiteral("/dev/null")), QString());
}

void TestSaveTarget::writersKeepWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("kind");
    // 3 writers times 5 kinds make 15 rows; link-to-file is the only kind expected to succeed.
    for (const char *writer : { "session", "report", "text" }) {
        for (const char *kind : { "fifo", "link-to-fifo", "dangling-link", "folder", "link-to-file" })
            QTest::newRow(QByteArray(writer) + ", " + kind) << writer << kind;
    }
}

void TestSaveTarget::writersKeepWhatIsNoRegularFile()
{
    QFETCH(QString, writer);
    QFETCH(QString, kind);
    TempTree t;
    make(t, kind, "t");
    QString error;
    const bool written = writeWith(writer, t.path("t"), smallSession(), &error);
    QFileInfo now(t.path("t"));
    if (kind == "link-to-file") {
        // The link stays a link; the regular file it leads to is replaced.
        QVERIFY(written);
        QVERIFY(now.isSymLink());
        QVERIFY(readAll(t.path("real")) != "old contents");
        QVERIFY(!readAll(t.path("real")).isEmpty());
        return;
    }
    QVERIFY(!written);
    // After a refusal the path must not have become a plain regular file.
    QVERIFY(!now.isFile() || now.isSymLink());
    if (kind == "fifo" || kind == "link-to-fifo") {
        struct stat st;
        // stat follows links, so for both FIFO kinds this shows the pipe itself is still in place.
        QCOMPARE(stat(QFile::encodeName(t.path("t")).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
    // Writing through a dangling link must not create its target.
    if (kind == "dangling-link")
        QVERIFY(!QFileInfo::exists(t.path("nothing")));
    // The text writer takes no error string, so only the other two writers are checked for naming
    // the path.
    if (writer != "text")
        QVERIFY2(error.contains(t.path("t")), qPrintable(error));
}

void TestSaveTarget::reportIsReplacedWhole()
{
    TempTree t;
    const QString path = t.path("r.htm");
    TSessionData s = smallSession();
    QVERIFY(WriteSessionReport(path, s, s.Rows, TReportOptions {}));
    const QByteArray old = readAll(path);
    // 20,000 rows make the second report outgrow the 8,192-byte size limit set below, so this
    // write must fail partway.
    s.Rows.resize(20000, s.Rows.front());
    QString error;
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 8192;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteSessionReport(path, s, s.Rows, TReportOptions {}, &error);
    // The limit and the handler are restored before the checks below run.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    QCOMPARE(readAll(path), old);
    // Hidden files are listed too, so a temporary file left by the failed write would show up
    // here.
    QCOMPARE(QDir(t.root()).entryList(QDir::Files | QDir::Hidden), QStringList { "r.htm" });
}

void TestSaveTarget::folderChecks()
{
    TempTree t;
    QString reason;
    QVERIFY(CanSaveTo(t.path("new.brx"), &reason));
    // A missing parent folder is refused, and the reason names it.
    QVERIFY(!CanSaveTo(t.path("missing/new.brx"), &reason));
    QVERIFY2(reason.contains(t.path("missing")), qPrintable(reason));
    make(t, "fifo", "pipe.brx");
    QVERIFY(!CanSaveTo(t.path("pipe.brx"), &reason));
    QVERIFY(!CanSaveTo(QStringLiteral("/dev/null"), &reason));
}

QTEST_GUILESS_MAIN(TestSaveTarget)
#include "tst_savetarget.moc"
