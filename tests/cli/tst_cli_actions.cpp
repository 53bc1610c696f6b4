/*
 * Runs the command-line program against small duplicate trees and checks what each file action
 * does to the files, the session and its log. Result builds two groups of three copies dated
 * January, February and March and saves a search over a, b and c. Each test then marks rows with
 * mark and runs delete, move, link, remove or undo through runCli, checking exit codes, stdout and
 * stderr. show reads the session back through show --format json. initTestCase moves HOME, the
 * trash and the data folder into a temporary home, and init empties the trash and counters, so
 * every count seen comes from the test that is running.
 */
#include "CliRunner.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Three fixed modification times. Result gives a/ the oldest and c/ the newest, so "older" marks
// the a/ and b/ copies and "newer" marks the b/ and c/ copies.
const QDateTime jan(QDate(2024, 1, 1), QTime(12, 0));
const QDateTime feb(QDate(2024, 2, 1), QTime(12, 0));
const QDateTime mar(QDate(2024, 3, 1), QTime(12, 0));

// Returns the whole content of a file, or an empty array when it cannot be opened. Comparing the
// bytes before and after a run shows that the run left a file untouched.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each row of the session as "[x] path" or "[ ] path", and the log, from show --format json.
struct Shown
{
    QStringList rows;
    QStringList log;
};
// Runs show --format json on the session and walks groups[].files[] in the order the output lists
// them. An empty rows list means no group is left in the session.
Shown show(const QString &session)
{
    const CliRun run = runCli({ "show", "--format", "json", session });
    Shown shown;
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    for (const auto &g : doc["groups"].toArray())
        for (const auto &f : g.toObject()["files"].toArray())
            shown.rows << QString(f.toObject()["marked"].toBool() ? "[x] " : "[ ] ")
                    + f.toObject()["path"].toString();
    for (const auto &line : doc["log"].toArray())
        shown.log << line.toString();
    return shown;
}

// Two groups of three copies: a (oldest), b, c (newest); p/ holds a third group's protected copy.
struct Result
{
    TempTree tree;
    QString session;
    Result()
    {
        // Each of x.txt and y.dat gets three copies of the same 16 bytes ("content of x.txt" or
        // "content of y.dat"). Marking two copies in each of the two groups therefore gives 4
        // files of 64 bytes.
        for (const char *name : { "x.txt", "y.dat" }) {
            tree.file(QStringLiteral("a/") + name, QByteArray("content of ") + name, jan);
            tree.file(QStringLiteral("b/") + name, QByteArray("content of ") + name, feb);
            tree.file(QStringLiteral("c/") + name, QByteArray("content of ") + name, mar);
        }
        session = tree.path(QStringLiteral("s.brx"));
    }
    QString path(const QString &relative) const { return tree.path(relative); }
    // Searches a, b and c and saves the result to session, with any extra options placed before
    // the folders. Returns true only when the program exits 0.
    bool search(const QStringList &extra = {})
    {
        QStringList args { "search", "--save", session };
        args << extra << tree.root() + "a" << tree.root() + "b" << tree.root() + "c";
        return runCli(args).exitCode == 0;
    }
};

} // namespace

class TestCliActions : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    // Both paths lie inside the temporary home. The trash is under XDG_DATA_HOME, and the counters
    // file is in the folder given as BRX_DATA_FOLDER.
    QString trashFiles() const { return m_home.path() + "/.local/share/Trash/files"; }
    QString counters() const { return m_home.path() + "/data/brx.cnt"; }

private slots:
    void initTestCase()
    {
        // The trash, settings and counters of these runs are the test's own.
        QDir().mkpath(m_home.path() + "/data");
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        qputenv("BRX_DATA_FOLDER", (m_home.path() + "/data/").toUtf8());
    }
    void init()
    {
        // Emptied before every test. This way the four trashed files and the counter totals in
        // markOlderAndDeleteToTheTrash, and the missing counters file in removeTouchesNoFile, come
        // from that test alone.
        QDir(m_home.path() + "/.local/share/Trash").removeRecursively();
        QFile::remove(counters());
    }

    // --remove-empty-folders: the folders the files left empty go (named in
    // a dry run), a folder with a hidden file and the searched folder stay.
    void removeFoldersLeftEmpty()
    {
        // Runs the same checks for both actions. Only move needs a destination, which is added
        // below.
        for (const QString command : { "delete", "move" }) {
            TempTree tree;
            for (const char *folder : { "s/a/", "s/b/", "s/c/" })
                tree.file(folder + QStringLiteral("x.txt"), "same", QString(folder) == "s/c/" ? mar : jan);
            // .hidden has content of its own, so it is no duplicate and is never marked. It keeps
            // b/ from becoming empty.
            tree.file("s/b/.hidden", "other");
            const QString session = tree.path("s.brx");
            QCOMPARE(runCli({ "search", "--save", session, tree.path("s") }).exitCode, 0);
            QCOMPARE(runCli({ "mark", session, "older" }).exitCode, 0);
            QStringList args { command, session, "--yes", "--remove-empty-folders" };
            if (command == "move")
                args << "--to" << tree.folder("moved");
            // The dry run names the folder removal after a "would: " prefix, yet the marked file
            // is still there afterwards.
            const CliRun dry = runCli(args + QStringList { "--dry-run" });
            QCOMPARE(dry.exitCode, 0);
            QVERIFY2(dry.out.contains("would: Remove folder " + tree.path("s/a").toUtf8() + "\n"), dry.out);
            QVERIFY(!dry.out.contains("Remove folder " + tree.path("s/b").toUtf8()));
            QVERIFY(QFileInfo::exists(tree.path("s/a/x.txt")));

            const CliRun run = runCli(args);
            QCOMPARE(run.exitCode, 0);
            // The leading newline matches only a line that starts with "Remove folder", which
            // rules out the dry run's "would: " form.
            QVERIFY2(run.out.contains("\nRemove folder " + tree.path("s/a").toUtf8() + "\n"), run.out);
            QVERIFY(!QFileInfo::exists(tree.path("s/a")));
            QVERIFY(QFileInfo::exists(tree.path("s/b/.hidden")));
            QVERIFY(QFileInfo::exists(tree.path("s/c/x.txt")));
            // The folder removal is also recorded in the session log.
            QVERIFY(show(session).log.join('\n').contains("Remove folder " + tree.path("s/a")));
        }
    }

    // link: the marked files become hard links to the kept file of their
    // group; a wrong kind is a usage error and nothing changes.
    void linkReplacesMarkedFiles()
    {
        Result r;
        QVERIFY(r.search());
        QCOMPARE(runCli({ "mark", r.session, "older" }).exitCode, 0);
        // An unknown --kind is a usage error, exit 2, before any file changes.
        const CliRun wrong = runCli({ "link", r.session, "--kind", "soft", "--yes" });
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(wrong.err.contains("--kind must be hard, symbolic or clone"));
        const CliRun asked = runCli({ "link", r.session, "--kind", "hard" });
        QCOMPARE(asked.exitCode, 2); // no terminal and no --yes

        const CliRun run = runCli({ "link", r.session, "--kind", "hard", "--yes" });
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Link " + r.path("a/x.txt").toUtf8() + " to " + r.path("c/x.txt").toUtf8()),
            run.out);
        // Two marked copies of 16 bytes in each of two groups gives 4 files replaced and 64 bytes
        // freed.
        QVERIFY(run.out.contains("Replaced 4 files (64 Byte freed)."));
        struct stat kept, linked;
        QCOMPARE(::stat(QFile::encodeName(r.path("c/x.txt")).constData(), &kept), 0);
        QCOMPARE(::stat(QFile::encodeName(r.path("a/x.txt")).constData(), &linked), 0);
        // The same inode number shows that a/x.txt is now a hard link to the kept c/x.txt, not a
        // copy of it.
        QCOMPARE(linked.st_ino, kept.st_ino);
        // Replaced files still read as their old content through the link.
        QCOMPARE(readAll(r.path("b/y.dat")), QByteArray("content of y.dat"));
        // After linking, no row is left in the session.
        QCOMPARE(show(r.session).rows, QStringList());
    }

    void markOlderAndDeleteToTheTrash()
    {
        Result r;
        QVERIFY(r.search());
        const CliRun mark = runCli({ "mark", r.session, "older" });
        QCOMPARE(mark.exitCode, 0);
        // 2 groups times 2 older copies of 16 bytes gives 4 files and 64 bytes.
        QCOMPARE(mark.out, QByteArray("4 files marked (64 Byte) in 2 groups.\n"));
        // The session bytes after marking. They prove below that the refused run and the dry run
        // write nothing to the session.
        const QByteArray saved = readAll(r.session);

        // Without a terminal and without --yes nothing happens.
        const CliRun refused = runCli({ "delete", r.session });
        QCOMPARE(refused.exitCode, 2);
        QVERIFY(refused.err.contains("--yes"));
        // A dry run needs no --yes. It prints each planned step after "would: " and leaves both
        // the session and the files as they were.
        const CliRun dry = runCli({ "delete", r.session, "--dry-run" });
        QCOMPARE(dry.exitCode, 0);
        QVERIFY(dry.out.contains("would: Delete " + r.path("a/x.txt").toUtf8() + " to recycle bin\n"));
        QCOMPARE(readAll(r.session), saved);
        QVERIFY(QFile::exists(r.path("a/x.txt")));

        const CliRun del = runCli({ "delete", r.session, "--yes" });
        QCOMPARE(del.exitCode, 0);
        QVERIFY(del.out.endsWith("Deleted 4 files (64 Byte).\n"));
        // Exactly the four older files went to the trash; each group kept its newest.
        QStringList trashed = QDir(trashFiles()).entryList(QDir::Files);
        // Four files in the trash: the a/ and b/ copies of both names.
        QCOMPARE(trashed.size(), 4);
        for (const char *name : { "x.txt", "y.dat" }) {
            QVERIFY(!QFile::exists(r.path(QStringLiteral("a/") + name)));
            QVERIFY(!QFile::exists(r.path(QStringLiteral("b/") + name)));
            QVERIFY(QFile::exists(r.path(QStringLiteral("c/") + name)));
        }
        const Shown after = show(r.session);
        QVERIFY(after.rows.isEmpty()); // deleteIfNoPair dropped the groups left with one file
        // One log line for each of the four deletions.
        QCOMPARE(after.log.size(), 4);
        QVERIFY(after.log.join('\n').contains("] Delete " + r.path("a/x.txt") + " to recycle bin"));
        // The counters file in the data folder adds up the deletions: 4 files and 64 bytes.
        QVERIFY(readAll(counters()).contains("AllSessionDeleted=4"));
        QVERIFY(readAll(counters()).contains("AllSessionDeletedFz=64"));
    }

    void protectedFoldersHold()
    {
        Result r;
        // c/ is protected from the search on.
        QVERIFY(r.search({ "--protect", r.path("c") }));
        QCOMPARE(runCli({ "mark", r.session, "all" }).exitCode, 0);
        // "mark all" marks every row except those under the protected c/.
        for (const QString &row : show(r.session).rows)
            QCOMPARE(row.startsWith("[x]"), !row.contains("/c/"));
        // A newly protected folder: b's rows keep their marks but nothing acts on them.
        QCOMPARE(runCli({ "mark", r.session, "all", "--protect", r.path("b") }).exitCode, 0);
        // --permanent deletes without going through the trash.
        const CliRun del = runCli({ "delete", r.session, "--yes", "--permanent" });
        QCOMPARE(del.exitCode, 0);
        QVERIFY(!QFile::exists(r.path("a/x.txt")));
        QVERIFY(QFile::exists(r.path("b/x.txt")));
        QVERIFY(QFile::exists(r.path("c/x.txt")));
        // a/ is deleted, b/ is skipped with its reason on stderr, and c/ was never marked.
        QVERIFY(del.err.contains("skipped " + r.path("b/x.txt").toUtf8() + ": in a protected folder"));
    }

    void wholeGroupsAndChangedFiles()
    {
        Result r;
        QVERIFY(r.search());
        QCOMPARE(runCli({ "mark", r.session, "all" }).exitCode, 0);
        // When every row of a group is marked, delete acts on no file of that group, yet still
        // exits 0 and gives the reason on stderr.
        const CliRun skipped = runCli({ "delete", r.session, "--yes" });
        QCOMPARE(skipped.exitCode, 0);
        QVERIFY(skipped.err.contains("every file of the group is marked"));
        QVERIFY(QFile::exists(r.path("a/x.txt")));

        QCOMPARE(runCli({ "mark", r.session, "newer" }).exitCode, 0); // keeps a/, marks b/ and c/
        // New content under the same date, so the row no longer matches the file on disk.
        r.tree.file("b/x.txt", "grown since the search", feb);
        // b/x.txt is skipped with its reason, while the unchanged c/x.txt is deleted.
        const CliRun changed = runCli({ "delete", r.session, "--yes", "--permanent" });
        QCOMPARE(changed.exitCode, 0);
        QVERIFY(changed.err.contains("skipped " + r.path("b/x.txt").toUtf8() + ": changed since the search"));
        QVERIFY(QFile::exists(r.path("b/x.txt")));
        QVERIFY(!QFile::exists(r.path("c/x.txt")));
        // --force-changed acts on the changed file as well. a/x.txt, which is unmarked, stays.
        const CliRun forced = runCli({ "delete", r.session, "--yes", "--permanent", "--force-changed" });
        QCOMPARE(forced.exitCode, 0);
        QVERIFY(!QFile::exists(r.path("b/x.txt")));
        QVERIFY(QFile::exists(r.path("a/x.txt")));
    }

    // The kept copy vanished: the marked file stays, the failure is printed, exit 1.
    void noKeptCopyFails()
    {
        Result r;
        QVERIFY(r.search());
        // Marks every row under a/ and b/, leaving c/ as the only unmarked copy in each group.
        QCOMPARE(runCli({ "mark", r.session, "--folder", r.path("a"), "--folder", r.path("b") }).exitCode, 0);
        // Removing c/x.txt leaves the x.txt group with no kept copy, while the y.dat group still
        // has c/y.dat.
        QVERIFY(QFile::remove(r.path("c/x.txt")));
        const CliRun del = runCli({ "delete", r.session, "--yes" });
        // The failure in one group makes the exit code 1, while the deletion in the other group
        // still happens.
        QCOMPARE(del.exitCode, 1);
        QVERIFY(del.err.contains(
            "Can't delete " + r.path("a/x.txt").toUtf8() + ": no kept copy of it was found"));
        QVERIFY(QFile::exists(r.path("a/x.txt")) && QFile::exists(r.path("b/x.txt")));
        QVERIFY(!QFile::exists(r.path("a/y.dat")) && QFile::exists(r.path("c/y.dat")));
        // The file that was not deleted keeps its row and its mark.
        QVERIFY(show(r.session).rows.contains("[x] " + r.path("a/x.txt")));
    }

    void moveAndUndo()
    {
        Result r;
        QVERIFY(r.search());
        // folder() returns the path with a trailing separator, as dest + "x.txt" below relies on.
        const QString dest = r.tree.folder("go to");
        // An x.txt already in the destination. The moved copies become x(1).txt for a/ and
        // x(2).txt for b/, and the old file is left untouched.
        r.tree.file("go to/x.txt", "another x");
        QCOMPARE(runCli({ "mark", r.session, "older" }).exitCode, 0);
        const CliRun move = runCli({ "move", r.session, "--to", dest, "--yes" });
        QCOMPARE(move.exitCode, 0);
        QVERIFY(
            move.out.contains("Move " + r.path("a/x.txt").toUtf8() + " to " + dest.toUtf8() + "x(1).txt\n"));
        QVERIFY(
            move.out.contains("Move " + r.path("b/x.txt").toUtf8() + " to " + dest.toUtf8() + "x(2).txt\n"));
        QCOMPARE(readAll(dest + "x.txt"), QByteArray("another x"));
        QVERIFY(readAll(counters()).contains("AllSessionMoved=4"));

        // Without --line or --all, undo only lists the undoable moves, one line for each of the
        // four.
        const CliRun list = runCli({ "undo", r.session });
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out.count('\n'), 4);
        // "N: origin <- destination": the log line numbers of the two x.txt moves.
        QStringList xLines;
        // The number before ':' on each line is the value to pass to --line.
        for (const QByteArray &line : list.out.split('\n'))
            if (line.contains("/x.txt <- "))
                xLines << QString::fromUtf8(line.left(line.indexOf(':')));
        QVERIFY(list.out.contains(r.path("a/x.txt").toUtf8() + " <- " + dest.toUtf8() + "x(1).txt\n"));
        QCOMPARE(xLines.size(), 2);
        QCOMPARE(runCli({ "undo", r.session, "--line", "9" }).exitCode, 2);

        // a/x.txt's place is taken again: its undo fails and never replaces the new file.
        r.tree.file("a/x.txt", "new a");
        // The two x.txt moves are undone together. b/x.txt goes back, but a/x.txt's undo fails
        // because its old place is occupied again.
        const CliRun undo
            = runCli({ "undo", r.session, "--line", xLines.at(0), "--line", xLines.at(1), "--yes" });
        QCOMPARE(undo.exitCode, 1);
        QVERIFY(
            undo.err.contains("Can't move " + dest.toUtf8() + "x(1).txt to " + r.path("a/x.txt").toUtf8()));
        QCOMPARE(readAll(r.path("a/x.txt")), QByteArray("new a"));
        QVERIFY(QFile::exists(r.path("b/x.txt")));
        // The move that was undone leaves the log, so 4 lines become 3.
        QCOMPARE(show(r.session).log.size(), 3);
        // --all undoes the two y.dat moves and fails on a/x.txt again. The run exits 1 and only
        // that move's line remains in the log.
        QCOMPARE(runCli({ "undo", r.session, "--all", "--yes" }).exitCode, 1);
        QCOMPARE(show(r.session).log.size(), 1);
    }

    void moveConflictChoices()
    {
        Result r;
        QVERIFY(r.search());
        const QString dest = r.tree.folder("dest");
        r.tree.file("dest/x.txt", "old");
        // Marks a/x.txt and a/y.dat. The destination already holds an x.txt with other content.
        QCOMPARE(runCli({ "mark", r.session, "--folder", r.path("a") }).exitCode, 0);
        // skip leaves the clash alone: dest/x.txt stays "old" and a/x.txt stays in place, while
        // a/y.dat has no clash and moves.
        const CliRun skip = runCli({ "move", r.session, "--to", dest, "--on-conflict", "skip", "--yes" });
        QCOMPARE(skip.exitCode, 0);
        QCOMPARE(readAll(dest + "x.txt"), QByteArray("old"));
        QVERIFY(QFile::exists(r.path("a/x.txt")));
        QVERIFY(!QFile::exists(r.path("a/y.dat")));
        // The second run moves the still-marked a/x.txt over dest/x.txt.
        const CliRun over
            = runCli({ "move", r.session, "--to", dest, "--on-conflict", "overwrite", "--yes" });
        QCOMPARE(over.exitCode, 0);
        QCOMPARE(readAll(dest + "x.txt"), QByteArray("content of x.txt"));
        // dest holds only x.txt and y.dat, so overwrite made no numbered copy.
        QCOMPARE(QDir(dest).entryList(QDir::Files).size(), 2);
    }

    // A session that cannot be written afterwards: nothing is done to any file.
    void unwritableSessionActsOnNothing()
    {
        Result r;
        QVERIFY(r.search());
        QCOMPARE(runCli({ "mark", r.session, "older" }).exitCode, 0);
        // A copy of the marked session in a folder that is made read-only below, so no file can be
        // created next to the session.
        const QString folder = r.tree.folder("locked");
        const QString session = folder + "s.brx";
        QVERIFY(QFile::copy(r.session, session));
        const QByteArray dir = QFile::encodeName(folder);
        bool immutable = false;
        // Root ignores the mode bits, so the immutable attribute is used for root instead.
        if (::geteuid() == 0) {
            // Root ignores permissions; the immutable attribute stops it.
            const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            // The comma first sets FS_IMMUTABLE_FL in the flags just read, then writes them back.
            // immutable is true only if the open, the read and the write all succeed.
            immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            if (fd >= 0)
                ::close(fd);
            if (!immutable)
                QSKIP("running as root on a file system without chattr +i: every folder is writable");
        } else {
            QVERIFY(::chmod(dir.constData(), 0555) == 0);
        }
        const CliRun del = runCli({ "delete", session, "--yes" });
        // The flag and the mode are restored before the checks, because a failing QCOMPARE returns
        // early and the temporary tree must still be removable.
        if (immutable) {
            const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            ::close(fd);
        }
        ::chmod(dir.constData(), 0755);
        // The run exits 1, says the session cannot be saved, and both marked files are still
        // there.
        QCOMPARE(del.exitCode, 1);
        QVERIFY(del.err.contains("cannot save the session"));
        QVERIFY(QFile::exists(r.path("a/x.txt")) && QFile::exists(r.path("b/x.txt")));
    }

    void removeTouchesNoFile()
    {
        Result r;
        QVERIFY(r.search());
        // Marks rows by size and extension, picking the three y.dat rows of 16 bytes each.
        QCOMPARE(
            runCli({ "mark", r.session, "--min-size", "1", "--ext", "dat", "--action", "2" }).exitCode, 0);
        // remove drops the marked rows from the session only.
        const CliRun remove = runCli({ "remove", r.session, "--yes" });
        QCOMPARE(remove.exitCode, 0);
        const Shown after = show(r.session);
        // Three x.txt rows remain of the six. The y.dat files stay on disk, and no counters file
        // is written.
        QCOMPARE(after.rows.size(), 3);
        for (const QString &row : after.rows)
            QVERIFY(row.endsWith("x.txt"));
        QVERIFY(QFile::exists(r.path("a/y.dat")));
        QVERIFY(!QFile::exists(counters()));
    }

    void usageErrors_data()
    {
        // Each row gives arguments using the placeholders S, NOT and HALF, plus the expected exit
        // code: 2 for bad arguments and 1 for a session that cannot be read.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown rule") << QStringList { "mark", "S", "oldest" } << 2;
        QTest::newRow("rule and folder") << QStringList { "mark", "S", "all", "--folder", "/" } << 2;
        QTest::newRow("no rule") << QStringList { "mark", "S" } << 2;
        QTest::newRow("bad action") << QStringList { "mark", "S", "--folder", "/", "--action", "4" } << 2;
        QTest::newRow("bad size") << QStringList { "mark", "S", "--min-size", "ten" } << 2;
        QTest::newRow("bad date") << QStringList { "mark", "S", "--since", "2024-13-01" } << 2;
        QTest::newRow("move without --to") << QStringList { "move", "S", "--yes" } << 2;
        QTest::newRow("move to a missing folder")
            << QStringList { "move", "S", "--to", "/nonexistent/x" } << 2;
        QTest::newRow("bad conflict")
            << QStringList { "move", "S", "--to", "/", "--on-conflict", "merge" } << 2;
        QTest::newRow("undo all and line") << QStringList { "undo", "S", "--all", "--line", "1" } << 2;
        // A missing session argument is a usage error.
        QTest::newRow("no session file") << QStringList { "delete" } << 2;
        QTest::newRow("not a session") << QStringList { "delete", "NOT", "--yes" } << 1;
        QTest::newRow("truncated session") << QStringList { "remove", "HALF", "--yes" } << 1;
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Result r;
        QVERIFY(r.search());
        // Starts with the session magic but holds nothing after it, so reading it fails.
        const QString notSession = r.tree.file("not.brx", "pair2gon3.0 but nothing else");
        const QByteArray whole = readAll(r.session);
        // The first half of a real session, which ends inside a field.
        const QString half = r.tree.file("half.brx", whole.left(whole.size() / 2));
        // The anchored patterns replace only arguments that are exactly S, NOT or HALF, never text
        // inside a longer argument.
        args.replaceInStrings(QRegularExpression("^S$"), r.session);
        args.replaceInStrings(QRegularExpression("^NOT$"), notSession);
        args.replaceInStrings(QRegularExpression("^HALF$"), half);
        const CliRun run = runCli(args);
        QCOMPARE(run.exitCode, code);
        // Every failure says something on stderr.
        QVERIFY(!run.err.isEmpty());
        // A failed run rewrites neither the session nor the truncated file.
        QCOMPARE(readAll(r.session), whole);
        QCOMPARE(readAll(half), whole.left(whole.size() / 2));
    }
};

QTEST_GUILESS_MAIN(TestCliActions)
#include "tst_cli_actions.moc"
