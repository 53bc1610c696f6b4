// The file actions tried as a hostile user would: the tree changes between the
// search and the action, and one check holds for every case: nothing but the
// chosen files changed, and every content that existed still exists somewhere.

#include "config/PathText.h"
#include "results/ActionJournal.h"
#include "results/ActionLock.h"
#include "storage/SessionData.h"
#include "storage/saveLoadDoc.h"

#include "CliRunner.h"
#include "TempTree.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

// Every Case file gets this modification time, so copies of one content agree in size and date and
// only their bytes tell files apart.
const QDateTime searchTime(QDate(2024, 5, 1), QTime(10, 0, 0));

// The program beside the test binary, unless BRX_CLI names another. It is used where a test starts
// the program itself with QProcess instead of runCli.
QString cliProgram()
{
    const QString program = qEnvironmentVariable("BRX_CLI");
    return program.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/duplicate-finder-cli")
        : program;
}

QByteArray hashOf(const QByteArray &path)
{
    // O_NOFOLLOW makes a link at the path fail to open. The result is an empty hash rather than
    // the hash of the link's target.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    char buffer[65536];
    // Reads until end of file or an error, and returns the SHA-1 as hex.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        hash.addData(QByteArrayView(buffer, n));
    ::close(fd);
    return hash.result().toHex();
}

// Every regular file below folder, links not followed: path bytes -> content hash.
void walk(const QByteArray &folder, QHash<QByteArray, QByteArray> &files)
{
    // Uses byte paths throughout, so names that are not UTF-8 are walked as they are. A folder
    // that cannot be opened adds nothing.
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st;
        // lstat, not stat: a folder replaced by a link is neither descended nor hashed, and a file
        // gone since readdir is skipped.
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            walk(path, files);
        else if (S_ISREG(st.st_mode))
            files.insert(path, hashOf(path));
    }
    ::closedir(dir);
}

QHash<QByteArray, QByteArray> snapshot(const QStringList &folders)
{
    QHash<QByteArray, QByteArray> files;
    for (const QString &folder : folders)
        walk(TextToPath(QDir::cleanPath(folder)), files);
    return files;
}

// What a case leaves to the check: chosen are the marked rows' paths, which may
// go or move but whose contents must stay somewhere; replaceable are files the
// user let an "Overwrite" replace.
QString violations(const QHash<QByteArray, QByteArray> &before, const QHash<QByteArray, QByteArray> &after,
    const QSet<QByteArray> &chosen, const QSet<QByteArray> &replaceable = {})
{
    QStringList found;
    QSet<QByteArray> contentsAfter;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        contentsAfter.insert(it.value());
    // Two rules apply to each file that existed before. A file that was not chosen must still
    // exist at the same path with the same hash, and every content must still be found at some
    // path afterwards. For example, deleting the chosen tree/sub/x.bin passes while
    // tree/keep/x.bin holds the same hash, but deleting both breaks the second rule.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Files the user allowed an overwrite to replace are exempt from both rules.
        if (replaceable.contains(it.key()))
            continue;
        if (!chosen.contains(it.key()) && after.value(it.key()) != it.value())
            found << QStringLiteral("not chosen, but changed or gone: ") + PathToText(it.key());
        if (!contentsAfter.contains(it.value()))
            found << QStringLiteral("its content exists nowhere now: ") + PathToText(it.key());
    }
    return found.join(QLatin1Char('\n'));
}

bool setTimes(const QString &path, const QDateTime &when)
{
    return TempTree::setModified(path, when);
}

// Rewrites a file with other bytes of the same size and puts its time back.
void rewriteKeepingTime(const QString &path)
{
    struct stat st;
    ::lstat(TextToPath(path).constData(), &st);
    QByteArray content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    if (!content.isEmpty())
        content[0] = char(content[0] ^ 0x20);
    TempTree::waitPastChangeTime(path); // the rewrite gets a later status-change time
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    f.close();
    // Puts back the access and modification times from before the rewrite, on the path itself
    // rather than a link's target. The status-change time cannot be set this way and stays later.
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    ::utimensat(AT_FDCWD, TextToPath(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// A searched tree with a session; marks set through the session file.
struct Case
{
    QTemporaryDir dir;
    QString root() const { return dir.path() + QLatin1Char('/'); }
    QString path(const QString &relative) const { return root() + relative; }
    QString session() const { return path(QStringLiteral("s.brx")); }
    // Every folder of files; the session and its journal beside them change by design.
    QStringList watched(const QString &trash) const
    {
        return { path(QStringLiteral("tree")), path(QStringLiteral("outside")),
            path(QStringLiteral("outside2")), path(QStringLiteral("dest")), trash };
    }

    // Writes the content, creating any missing folders, and stamps searchTime on the file. Returns
    // the absolute path.
    QString file(const QString &relative, const QByteArray &content)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        f.close();
        setTimes(p, searchTime);
        return p;
    }
    // Searches one folder below the root, tree unless another is given, with the extra options
    // first, and saves to s.brx. Returns true only on exit 0.
    bool search(const QStringList &extra = {}, const QString &folder = QStringLiteral("tree"))
    {
        QStringList args { QStringLiteral("search"), QStringLiteral("--save"), session() };
        args << extra << path(folder);
        return runCli(args).exitCode == 0;
    }
    // Marks exactly these rows; the others unmarked.
    QSet<QByteArray> mark(const QStringList &paths)
    {
        TSessionData s;
        // An unreadable session gives an empty set, which hostileChanges rejects with QVERIFY.
        if (!ReadSessionFile(session(), s))
            return {};
        QSet<QByteArray> chosen;
        for (TResultNodeRec &row : s.Rows) {
            // rsChecked is set on rows whose Path is in paths and cleared on all others. chosen
            // collects the rows isMarked then reports, as byte paths in the same form as
            // snapshot's keys.
            row.setState(rsChecked, paths.contains(row.Path));
            if (row.isMarked())
                chosen.insert(TextToPath(row.Path));
        }
        // The marked session is written back over s.brx before any action runs.
        WriteSessionFile(session(), s);
        return chosen;
    }
    QStringList rows() const
    {
        // Row paths in session order, or an empty list when the session cannot be read.
        TSessionData s;
        ReadSessionFile(session(), s);
        QStringList out;
        for (const TResultNodeRec &row : s.Rows)
            out << row.Path;
        return out;
    }
};

} // namespace

class TestCliSafety : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString trash() const { return m_home.path() + QStringLiteral("/.local/share/Trash"); }

private slots:
    void initTestCase()
    {
        QDir().mkpath(m_home.path() + "/data");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        // XDG_RUNTIME_DIR also points into the temporary home, next to the trash and the data
        // folder.
        qputenv("XDG_RUNTIME_DIR", m_home.path().toUtf8());
        qputenv("BRX_DATA_FOLDER", (m_home.path() + "/data/").toUtf8());
    }

    // A change made between the search and the action, the action, and the one check.
    void hostileChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("action");
        // Four changes under each of three actions, plus two move cases with overwrite, gives 14
        // rows.
        for (const char *action : { "delete --permanent", "delete", "move" }) {
            QTest::addRow("marked file's folder swapped for a link, %s", action) << "swap-marked" << action;
            QTest::addRow("kept file's folder swapped for a link, %s", action) << "swap-kept" << action;
            QTest::addRow("kept file rewritten, its time put back, %s", action) << "rewrite-kept" << action;
            QTest::addRow("searched through a link to a protected folder, %s", action)
                << "protect-link" << action;
        }
        QTest::addRow("two marked files of one name, overwrite") << "same-name"
                                                                 << "move --on-conflict overwrite";
        QTest::addRow("overwrite the group's kept file") << "kept-in-destination"
                                                         << "move --on-conflict overwrite";
    }
    void hostileChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, action);
        Case c;
        const QByteArray same(3000, 'd');
        // The marked and kept files share 3000 bytes of 'd'.
        const QString marked = c.file(QStringLiteral("tree/sub/x.bin"), same);
        const QString kept = c.file(QStringLiteral("tree/keep/x.bin"), same);
        c.file(QStringLiteral("outside/x.bin"), QByteArray(3000, 'o')); // same size and date, other bytes
        // outside2/x.bin has the kept file's bytes, so after swap-kept the kept path still reads
        // as the same content, but from outside the searched tree.
        c.file(QStringLiteral("outside2/x.bin"), same);
        QDir().mkpath(c.path(QStringLiteral("dest")));
        QStringList searchArgs;
        QString searchFolder = QStringLiteral("tree");
        QStringList marks { marked };
        // The search goes through alias, a link to tree, while the protected folder is given by
        // its real path tree/sub. The marked row uses the alias spelling.
        if (change == QLatin1String("protect-link")) {
            QVERIFY(QFile::link(c.path(QStringLiteral("tree")), c.path(QStringLiteral("alias"))));
            searchFolder = QStringLiteral("alias");
            searchArgs << QStringLiteral("--protect") << c.path(QStringLiteral("tree/sub"));
            marks = QStringList { c.path(QStringLiteral("alias/sub/x.bin")) };
        } else if (change == QLatin1String("same-name")) {
            c.file(QStringLiteral("tree/one/report.txt"), "first report");
            c.file(QStringLiteral("tree/two/report.txt"), "other report");
            c.file(QStringLiteral("tree/three/report.txt"), "third report");
            searchArgs << QStringLiteral("--mode") << QStringLiteral("name");
            marks = QStringList { c.path(QStringLiteral("tree/one/report.txt")),
                c.path(QStringLiteral("tree/two/report.txt")) };
        } else if (change == QLatin1String("kept-in-destination")) {
            c.file(QStringLiteral("tree/dest2/y.txt"), "kept y");
            c.file(QStringLiteral("tree/other/y.txt"), "moved y");
            searchArgs << QStringLiteral("--mode") << QStringLiteral("name");
            marks = QStringList { c.path(QStringLiteral("tree/other/y.txt")) };
        }
        QVERIFY(c.search(searchArgs, searchFolder));
        const QSet<QByteArray> chosen = c.mark(marks);
        QVERIFY(!chosen.isEmpty());

        // tree/sub now leads to outside, whose x.bin has other bytes. Acting through the row's
        // path would hit a file that was never chosen.
        if (change == QLatin1String("swap-marked")) {
            QVERIFY(QDir(c.path(QStringLiteral("tree")))
                        .rename(QStringLiteral("sub"), QStringLiteral("sub-old")));
            QVERIFY(QFile::link(c.path(QStringLiteral("outside")), c.path(QStringLiteral("tree/sub"))));
        } else if (change == QLatin1String("swap-kept")) {
            // The kept copy's path now leads into outside2.
            QVERIFY(QFile::remove(kept));
            QVERIFY(QDir(c.path(QStringLiteral("tree"))).rmdir(QStringLiteral("keep")));
            QVERIFY(QFile::link(c.path(QStringLiteral("outside2")), c.path(QStringLiteral("tree/keep"))));
        } else if (change == QLatin1String("rewrite-kept")) {
            rewriteKeepingTime(kept);
        }

        QString destination = c.path(QStringLiteral("dest"));
        if (change == QLatin1String("kept-in-destination"))
            destination = c.path(QStringLiteral("tree/dest2"));
        const QStringList watched = c.watched(trash());
        const auto before = snapshot(watched);
        // For example, "delete --permanent" becomes delete, session, --permanent, and then the
        // common options are appended.
        QStringList args = action.split(QLatin1Char(' '));
        args.insert(1, c.session());
        // --whole-groups is added to every run, so a fully marked group is never a reason to
        // refuse here.
        args << QStringLiteral("--yes") << QStringLiteral("--whole-groups");
        if (args.first() == QLatin1String("move"))
            args << QStringLiteral("--to") << destination;
        const CliRun run = runCli(args);
        const auto after = snapshot(watched);
        // chosen holds the marked paths. Nothing is replaceable in these cases.
        const QString broken = violations(before, after, chosen);
        QVERIFY2(broken.isEmpty(), qPrintable(broken + "\n" + run.err));
        if (change.startsWith(QLatin1String("swap")) || change == QLatin1String("rewrite-kept")) {
            // Refused, and said why.
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains("Can't"), run.err.constData());
        }
        // The protected file, reached through alias, still exists under its real path.
        if (change == QLatin1String("protect-link"))
            QVERIFY(QFile::exists(c.path(QStringLiteral("tree/sub/x.bin"))));
    }

    // A name that is not UTF-8 goes to the trash byte for byte; its sibling spelt with
    // U+FFFD stays where it is.
    void trashKeepsNamesByteForByte()
    {
        Case c;
        QDir().mkpath(c.path(QStringLiteral("tree/a")));
        const QByteArray folder = TextToPath(c.path(QStringLiteral("tree/a/")));
        // Both names are written as raw bytes through open, because the first cannot be spelt as
        // UTF-8 text.
        for (const QByteArray &name : { QByteArray("caf\xe9.bin"), QByteArray("caf\xef\xbf\xbd.bin") }) {
            const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "same bytes", 10), ssize_t(10));
            ::close(fd);
        }
        c.file(QStringLiteral("tree/b/kept.bin"), "same bytes");
        c.file(QStringLiteral("tree/c/other.bin"), "same bytes");
        QVERIFY(c.search());
        // The row path for the first name is the text form of its bytes, and only that row is
        // marked.
        const QSet<QByteArray> chosen = c.mark({ PathToText(folder + "caf\xe9.bin") });
        const auto before = snapshot(c.watched(trash()));
        const CliRun run = runCli({ QStringLiteral("delete"), c.session(), QStringLiteral("--yes") });
        QCOMPARE(run.exitCode, 0);
        // The U+FFFD sibling stays, the original name is gone, and the trash holds the exact
        // original bytes.
        QVERIFY(::access((folder + "caf\xef\xbf\xbd.bin").constData(), F_OK) == 0);
        QVERIFY(::access((folder + "caf\xe9.bin").constData(), F_OK) != 0);
        QVERIFY(::access((TextToPath(trash()) + "/files/caf\xe9.bin").constData(), F_OK) == 0);
        // Checked before the cleanup but asserted after it, because a failing QVERIFY2 returns
        // early and would skip the rm.
        const QString broken = violations(before, snapshot(c.watched(trash())), chosen);
        // Qt cannot remove names that are not UTF-8.
        QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), c.dir.path(), trash() });
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // Two deletions at once with opposite marks never take both copies: the second waits
    // for the first and then finds no kept copy left.
    void twoRunsAtOnce()
    {
        Case c;
        // 150 groups of two files, l/g and r/g, each group with its own content "group g".
        const int groups = 150;
        QStringList left, right;
        for (int g = 0; g < groups; ++g) {
            const QByteArray content = "group " + QByteArray::number(g);
            left << c.file(QStringLiteral("tree/l/%1.bin").arg(g), content);
            right << c.file(QStringLiteral("tree/r/%1.bin").arg(g), content);
        }
        QVERIFY(c.search());
        const QString second = c.path(QStringLiteral("t.brx"));
        // s.brx is marked on the left side and copied to t.brx, then s.brx is re-marked on the
        // right. The two sessions therefore mark opposite copies of every group.
        c.mark(left);
        QVERIFY(QFile::copy(c.session(), second));
        c.mark(right);
        const QString cli = cliProgram();
        QProcess a, b;
        // Started with QProcess so that both runs overlap. Each may take up to 60 seconds.
        a.start(cli,
            { QStringLiteral("delete"), c.session(), QStringLiteral("--permanent"),
                QStringLiteral("--yes") });
        b.start(cli,
            { QStringLiteral("delete"), second, QStringLiteral("--permanent"), QStringLiteral("--yes") });
        QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
        // Each group must keep at least one of its two copies.
        for (int g = 0; g < groups; ++g)
            QVERIFY2(QFile::exists(left[g]) || QFile::exists(right[g]), qPrintable(QString::number(g)));
    }

    // A run whose output is cut off finishes, saves its session and can be undone.
    void cutOffOutputLosesNoRecord()
    {
        Case c;
        QStringList marked;
        // More lines than the output's buffer holds, so the broken pipe shows while printing.
        for (int g = 0; g < 120; ++g) {
            marked << c.file(QStringLiteral("tree/m/%1.bin").arg(g), "content " + QByteArray::number(g));
            c.file(QStringLiteral("tree/k/%1.bin").arg(g), "content " + QByteArray::number(g));
        }
        QDir().mkpath(c.path(QStringLiteral("dest")));
        QVERIFY(c.search());
        c.mark(marked);
        QProcess shell;
        // The shell passes the program, session and destination as $0, $1 and $2. true reads
        // nothing and exits, so the program writes into a closed pipe.
        shell.start(QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("\"$0\" move \"$1\" --to \"$2\" --yes | true"),
                cliProgram(), c.session(), c.path(QStringLiteral("dest")) });
        QVERIFY(shell.waitForFinished(60000));
        // Polls for up to 20 seconds until the journal next to the session is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(TActionJournal::PathFor(c.session())), 20000);
        // All 120 marked files reached dest, and their rows left the session.
        QCOMPARE(QDir(c.path(QStringLiteral("dest"))).entryList(QDir::Files).size(), 120);
        for (const QString &row : c.rows())
            QVERIFY(!row.contains(QLatin1String("/tree/m/")));
        // The moves are in the saved log, so undo --all brings every file back.
        const CliRun undo = runCli(
            { QStringLiteral("undo"), c.session(), QStringLiteral("--all"), QStringLiteral("--yes") });
        QCOMPARE(undo.exitCode, 0);
        for (const QString &path : marked)
            QVERIFY(QFile::exists(path));
    }

    // What a killed run did is in its journal; the next run folds it into the session and says so.
    void journalOfAKilledRunIsFolded()
    {
        Case c;
        const QString a = c.file(QStringLiteral("tree/a/x.bin"), "same");
        c.file(QStringLiteral("tree/b/x.bin"), "same");
        QVERIFY(c.search());
        c.mark({ a });
        // The run deleted a.bin and recorded it, then was killed before saving.
        QVERIFY(QFile::remove(a));
        {
            // The journal object lives only in this block, which ends before the next run reads
            // the file.
            TActionJournal journal;
            QVERIFY(journal.Open(TActionJournal::PathFor(c.session())));
            QVERIFY(journal.Append({ TJournalEntry::Deleted, a, {}, QStringLiteral("Delete ") + a, 4, {} }));
        }
        const CliRun run = runCli({ QStringLiteral("delete"), c.session(), QStringLiteral("--yes") });
        // The next run reports the folding, removes the journal, drops a's row, and keeps the
        // entry as the only log line with one deletion counted.
        QVERIFY2(run.err.contains("journal records are now in the session"), run.err.constData());
        QVERIFY(!QFile::exists(TActionJournal::PathFor(c.session())));
        QVERIFY(!c.rows().contains(a));
        TSessionData s;
        QVERIFY(ReadSessionFile(c.session(), s));
        QCOMPARE(s.Log, QStringList { QStringLiteral("Delete ") + a });
        QCOMPARE(s.Info.DeletedFile, 1);

        // A file in the journal's place that is no journal is left alone, and so is the session.
        QFile junk(TActionJournal::PathFor(c.session()));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a journal");
        junk.close();
        const CliRun refused = runCli({ QStringLiteral("delete"), c.session(), QStringLiteral("--dry-run") });
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("is not a journal of this program"), refused.err.constData());
    }

    // A second action waits for the one running; SIGTERM ends the wait with 143.
    void oneActionAtATime()
    {
        Case c;
        const QString a = c.file(QStringLiteral("tree/a/x.bin"), "same");
        c.file(QStringLiteral("tree/b/x.bin"), "same");
        QVERIFY(c.search());
        c.mark({ a });
        // The test holds the action lock itself, so the started run has to wait for it.
        TActionLock held;
        QVERIFY(held.TryAcquire());
        QProcess run;
        run.start(cliProgram(),
            { QStringLiteral("delete"), c.session(), QStringLiteral("--permanent"),
                QStringLiteral("--yes") });
        QByteArray said;
        // readAllStandardError drains what it reads, so the text is collected across polls until
        // the waiting message appears, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += run.readAllStandardError()).contains("waiting for another file action"), 20000);
        QVERIFY(QFile::exists(a));
        // terminate sends SIGTERM. 143 is 128 + 15, SIGTERM's number, and the marked file was
        // never touched.
        run.terminate();
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 143);
        QVERIFY(QFile::exists(a));
        // With the lock released, the same command deletes the file.
        held.Release();
        const CliRun after = runCli({ QStringLiteral("delete"), c.session(), QStringLiteral("--permanent"),
            QStringLiteral("--yes") });
        QCOMPARE(after.exitCode, 0);
        QVERIFY(!QFile::exists(a));
    }

    void argumentsThatSayWhy()
    {
        Case c;
        c.file(QStringLiteral("tree/a/x.bin"), "same");
        c.file(QStringLiteral("tree/b/x.bin"), "same");
        QVERIFY(c.search());
        const QString file = c.file(QStringLiteral("plain"), "x");
        // A --to that names a plain file is a usage error that says it is not a folder.
        const CliRun to = runCli(
            { QStringLiteral("move"), c.session(), QStringLiteral("--to"), file, QStringLiteral("--yes") });
        QCOMPARE(to.exitCode, 2);
        QVERIFY2(to.err.contains(file.toUtf8() + " is not a folder"), to.err.constData());
        // A second session argument is one too many, also exit 2.
        const CliRun extra
            = runCli({ QStringLiteral("delete"), c.session(), c.session(), QStringLiteral("--yes") });
        QCOMPARE(extra.exitCode, 2);
        QVERIFY2(extra.err.contains("is one too many"), extra.err.constData());
    }

    // Random trees, marks, changes and actions under the one check; the seed is printed on failure.
    void randomised()
    {
        // Setting BRX_SEED repeats a failing sequence. Otherwise a fresh seed is drawn, and it is
        // printed with any failure.
        const quint32 seed = qEnvironmentVariableIsSet("BRX_SEED")
            ? quint32(qEnvironmentVariableIntValue("BRX_SEED"))
            : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QStringList actions { QStringLiteral("delete --permanent"), QStringLiteral("delete"),
            QStringLiteral("move"), QStringLiteral("move --on-conflict overwrite"),
            QStringLiteral("move --on-conflict skip") };
        for (int round = 0; round < 40; ++round) {
            Case c;
            QStringList files;
            // 2 to 5 groups. Group g's content is 100 + g bytes of the letter 'a' + g, so groups
            // differ in both size and bytes.
            const int groups = 2 + int(random.bounded(4));
            for (int g = 0; g < groups; ++g) {
                const QByteArray content(100 + g, char('a' + g));
                // 2 to 4 copies, each in a random folder f0 to f3, named g(10g + k). Group 0's
                // second copy is g1.bin.
                const int copies = 2 + int(random.bounded(3));
                for (int k = 0; k < copies; ++k)
                    files << c.file(
                        QStringLiteral("tree/f%1/g%2.bin").arg(random.bounded(4)).arg(g * 10 + k), content);
            }
            // outside/g0.bin is 100 bytes like group 0 but made of 'z'. A folder swapped for a
            // link to outside thus shows same-sized files with other bytes.
            c.file(QStringLiteral("outside/g0.bin"), QByteArray(100, 'z'));
            QDir().mkpath(c.path(QStringLiteral("dest")));
            // dest/g1.bin clashes with group 0's second copy whenever that copy is moved.
            c.file(QStringLiteral("dest/g1.bin"), "already here");
            QVERIFY(c.search());
            QStringList marks;
            // Each row is marked with a chance of one half.
            for (const QString &row : c.rows())
                if (random.bounded(2))
                    marks << row;
            const QSet<QByteArray> chosen = c.mark(marks);
            // Between the search and the action.
            switch (random.bounded(4)) {
            case 0: { // a folder swapped for a link to outside
                const QString f = QStringLiteral("f%1").arg(random.bounded(4));
                // The rename fails when no copy landed in that folder, and then no link is made.
                if (QDir(c.path(QStringLiteral("tree"))).rename(f, f + QStringLiteral("-old")))
                    QFile::link(c.path(QStringLiteral("outside")), c.path(QStringLiteral("tree/") + f));
                break;
            }
            case 1: // a file rewritten with its time put back
                rewriteKeepingTime(files.at(int(random.bounded(files.size()))));
                break;
            case 2: // a file gone
                QFile::remove(files.at(int(random.bounded(files.size()))));
                break;
            default:
                break;
            }
            const QStringList watched = c.watched(trash());
            const auto before = snapshot(watched);
            QStringList args = actions.at(int(random.bounded(actions.size()))).split(QLatin1Char(' '));
            // "Overwrite" lets the move replace what the destination held.
            QSet<QByteArray> replaceable;
            // Only an overwrite may replace dest/g1.bin.
            if (args.contains(QLatin1String("overwrite")))
                replaceable.insert(TextToPath(c.path(QStringLiteral("dest/g1.bin"))));
            args.insert(1, c.session());
            args << QStringLiteral("--yes");
            // Groups marked whole go only where their content stays (trash, destination).
            if (args.size() == 3 && random.bounded(2))
                args << QStringLiteral("--whole-groups");
            if (args.first() == QLatin1String("move"))
                args << QStringLiteral("--to") << c.path(QStringLiteral("dest"));
            const CliRun run = runCli(args);
            const QString broken = violations(before, snapshot(watched), chosen, replaceable);
            // The failure message holds the seed, round, arguments, violations and stderr, enough
            // to repeat the round through BRX_SEED.
            QVERIFY2(broken.isEmpty(),
                qPrintable(QStringLiteral("seed %1, round %2, %3\n%4\n%5")
                               .arg(seed)
                               .arg(round)
                               .arg(args.join(QLatin1Char(' ')), broken, QString::fromLocal8Bit(run.err))));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSafety)
#include "tst_cli_safety.moc"
