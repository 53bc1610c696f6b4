/*
 * Qt tests for the path checks and held-file helpers: CheckRowPath's textual rules for a row path,
 * ReachFile's walk from a searched folder down to a file and the reason it reports when it stops,
 * protection decided by folder identity through symlinks and bind mounts, CheckIdentity's
 * detection of a rewrite whose modification time was restored, and SameContent comparing two open
 * files to their ends. Each filesystem test builds its files in its own TempTree, and paths go to
 * the POSIX calls as bytes through TextToPath.
 */
#include "config/PathText.h"
#include "results/HeldPath.h"

#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brx;

namespace {

// Converts with the same TextToPath the code under test uses, so the test and ReachFile agree on
// the bytes of each name.
QByteArray bytes(const QString &path)
{
    return TextToPath(path);
}

// Uses lstat, so a symlink at the end of the path is described itself rather than its target; the
// result of lstat is not checked, so a failed call yields the zeroed struct.
struct stat lstatOf(const QString &path)
{
    struct stat st = {};
    ::lstat(bytes(path).constData(), &st);
    return st;
}

} // namespace

class TestHeldPath : public QObject
{
    Q_OBJECT

private slots:
    // The searched folder is given as "/srch/" with a trailing slash; an empty expected reason
    // means the path is accepted, any other text is the exact reason returned.
    void rowPathsAreChecked_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        const QString inside = QStringLiteral("/srch/a/x.bin");
        QTest::newRow("inside") << inside << QString();
        QTest::newRow("relative") << "srch/x.bin"
                                  << "not an absolute path";
        QTest::newRow("dot-dot escapes") << "/srch/../prot/p.txt"
                                         << "not a plain path (it has an empty, \".\" or \"..\" part)";
        QTest::newRow("dot") << "/srch/./x.bin"
                             << "not a plain path (it has an empty, \".\" or \"..\" part)";
        QTest::newRow("double slash") << "/srch//x.bin"
                                      << "not a plain path (it has an empty, \".\" or \"..\" part)";
        QTest::newRow("outside") << "/other/x.bin"
                                 << "not inside a searched folder";
        // "/srchx" shares the text prefix "/srch" but not the folder, so matching must be by whole
        // path parts, not by string prefix.
        QTest::newRow("prefix is no folder") << "/srchx/x.bin"
                                             << "not inside a searched folder";
        // Comparison is case-sensitive: "/Srch" does not match "/srch/".
        QTest::newRow("other case") << "/Srch/x.bin"
                                    << "not inside a searched folder";
        // Only paths strictly below a searched folder count; the folder itself is refused.
        QTest::newRow("the folder itself") << "/srch"
                                           << "not inside a searched folder";
    }
    void rowPathsAreChecked()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        QCOMPARE(CheckRowPath(path, { QStringLiteral("/srch/") }), why);
    }

    // A folder on the way that is now a link is never followed, and a path
    // outside the searched folders is never reached.
    void reachesOnlyThroughRealFolders()
    {
        TempTree t;
        t.file(QStringLiteral("tree/sub/x.bin"), "marked");
        t.file(QStringLiteral("outside/x.bin"), "other");
        // The second argument is the protected-folder list, left empty because this test is only
        // about reaching files.
        const TActionScope scope({ t.path(QStringLiteral("tree")) }, {});

        THeldFile file;
        QCOMPARE(ReachFile(scope, bytes(t.path(QStringLiteral("tree/sub/x.bin"))), file), TReach::Reached);
        QVERIFY(file.isRegular());
        QCOMPARE(file.Name, QByteArray("x.bin"));

        // The parent swapped for a link to another folder.
        QVERIFY(QDir(t.path(QStringLiteral("tree"))).rename(QStringLiteral("sub"), QStringLiteral("gone")));
        // The name tree/sub is free after the rename, so a symlink to outside/ takes its place;
        // its x.bin exists, so only refusing the link keeps ReachFile from reaching it.
        QVERIFY(QFile::link(t.path(QStringLiteral("outside")), t.path(QStringLiteral("tree/sub"))));
        QCOMPARE(ReachFile(scope, bytes(t.path(QStringLiteral("tree/sub/x.bin"))), file), TReach::LinkInWay);
        // outside/ is never under the searched tree, so ReachFile reports Outside without walking
        // any link.
        QCOMPARE(ReachFile(scope, bytes(t.path(QStringLiteral("outside/x.bin"))), file), TReach::Outside);
        // A missing middle folder is reported apart from a link, as FolderMissing.
        QCOMPARE(
            ReachFile(scope, bytes(t.path(QStringLiteral("tree/none/x.bin"))), file), TReach::FolderMissing);

        // A held folder stays the folder it was, whatever happens to its name.
        QCOMPARE(ReachFile(scope, bytes(t.path(QStringLiteral("tree/gone/x.bin"))), file), TReach::Reached);
        QVERIFY(QDir(t.path(QStringLiteral("tree"))).rename(QStringLiteral("gone"), QStringLiteral("moved")));
        // After the folder is renamed, Restat still succeeds and its inode equals the one at the
        // new name, so file refers to the object it reached, not to the path it was reached by.
        QVERIFY(file.Restat());
        QCOMPARE(file.Status.st_ino, lstatOf(t.path(QStringLiteral("tree/moved/x.bin"))).st_ino);
    }

    // Protection is by the folder itself, whatever the path that leads to it.
    void protectionFollowsTheFolderNotItsSpelling()
    {
        TempTree t;
        t.file(QStringLiteral("data/prot/p.txt"), "p");
        t.file(QStringLiteral("data/free/f.txt"), "f");
        // alias points at the protected folder itself; data-link points at its parent, giving a
        // second spelling of data/prot.
        QVERIFY(QFile::link(t.path(QStringLiteral("data/prot")), t.path(QStringLiteral("alias"))));
        QVERIFY(QFile::link(t.path(QStringLiteral("data")), t.path(QStringLiteral("data-link"))));

        // Searched through a link to the protected folder.
        {
            const TActionScope scope(
                { t.path(QStringLiteral("alias")) }, { t.path(QStringLiteral("data/prot")) });
            THeldFile file;
            QCOMPARE(ReachFile(scope, bytes(t.path(QStringLiteral("alias/p.txt"))), file), TReach::Reached);
            QVERIFY(file.Protected);
        }
        // Protected through a link, searched by the real path.
        {
            const TActionScope scope({ t.path(QStringLiteral("data")) }, { t.path(QStringLiteral("alias")) });
            THeldFile file;
            QCOMPARE(
                ReachFile(scope, bytes(t.path(QStringLiteral("data/prot/p.txt"))), file), TReach::Reached);
            QVERIFY(file.Protected);
            QCOMPARE(
                ReachFile(scope, bytes(t.path(QStringLiteral("data/free/f.txt"))), file), TReach::Reached);
            QVERIFY(!file.Protected);
        }
        // A protected folder above the searched one.
        {
            const TActionScope scope(
                { t.path(QStringLiteral("data-link/prot")) }, { t.path(QStringLiteral("data")) });
            THeldFile file;
            QCOMPARE(ReachFile(scope, bytes(t.path(QStringLiteral("data-link/prot/p.txt"))), file),
                TReach::Reached);
            QVERIFY(file.Protected);
        }
        // A bind mount of the protected folder (needs root).
        const QString bind = t.folder(QStringLiteral("bind"));
        // Bind mounting needs privileges; when mount fails the block is skipped and the test still
        // passes without this case.
        if (::mount(bytes(t.path(QStringLiteral("data/prot"))).constData(), bytes(bind).constData(), nullptr,
                MS_BIND, nullptr)
            == 0) {
            const TActionScope scope({ bind }, { t.path(QStringLiteral("data/prot")) });
            THeldFile file;
            // The reach is taken and the mount removed before the asserts, because a failing
            // QCOMPARE returns early and would leave the bind mount in place.
            const TReach reach = ReachFile(scope, bytes(bind + QStringLiteral("p.txt")), file);
            ::umount(bytes(bind).constData());
            QCOMPARE(reach, TReach::Reached);
            QVERIFY(file.Protected);
        }
    }

    // A file rewritten with the same size and its time put back is no longer
    // the file the search saw: its status-change time tells.
    void identityCatchesATimeThatWasPutBack()
    {
        TempTree t;
        const QDateTime then(QDate(2024, 5, 1), QTime(10, 0, 0));
        const QString path = t.file(QStringLiteral("kept.bin"), "aaaa", then);
        const struct stat before = lstatOf(path);
        const TRowIdentity recorded = IdentityOf(before);
        // 4 is the size of "aaaa" in bytes; the third argument is 0 in every call here.
        QCOMPARE(CheckIdentity(before, 4, 0, recorded), TIdentityCheck::Same);

        // The rewrite must land after the recorded status-change time can change, or the check
        // below could not tell the two versions apart.
        QVERIFY(TempTree::waitPastChangeTime(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("bbbb");
        f.close();
        QVERIFY(TempTree::setModified(path, then));
        const struct stat after = lstatOf(path);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(CheckIdentity(after, 4, 0, recorded), TIdentityCheck::Modified);

        // Same content, size and modification time but a different inode, so the recorded identity
        // names another file.
        const QString other = t.file(QStringLiteral("other.bin"), "aaaa", then);
        QCOMPARE(CheckIdentity(lstatOf(other), 4, 0, recorded), TIdentityCheck::OtherFile);
        // A size of 5 against the file's 4 bytes is reported as SizeChanged even though everything
        // else matches.
        QCOMPARE(CheckIdentity(after, 5, 0, recorded), TIdentityCheck::SizeChanged);
        // A row that records no identity compares only size and DOS date.
        QCOMPARE(CheckIdentity(after, 4, 0, TRowIdentity()), TIdentityCheck::Modified);
    }

    void sameContentReadsToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        const QByteArray big(200000, 'x');
        QTest::newRow("equal") << big << big << true;
        // The rows differ only in the last byte or by one trailing byte, so SameContent passes
        // only if it compares both files all the way to their ends.
        QTest::newRow("last byte") << big << QByteArray(big).replace(big.size() - 1, 1, "y") << false;
        QTest::newRow("longer") << big << big + "z" << false;
        // Two empty files count as the same content.
        QTest::newRow("empty") << QByteArray() << QByteArray() << true;
    }
    void sameContentReadsToTheEnd()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        TempTree t;
        // TFd holds each descriptor for the test's lifetime; get() passes the raw value to
        // SameContent.
        const TFd fa(::open(bytes(t.file(QStringLiteral("a"), a)).constData(), O_RDONLY));
        const TFd fb(::open(bytes(t.file(QStringLiteral("b"), b)).constData(), O_RDONLY));
        QCOMPARE(SameContent(fa.get(), fb.get()), same);
    }
};

// Supplies main with a QCoreApplication, as these tests need no GUI.
QTEST_GUILESS_MAIN(TestHeldPath)
#include "tst_heldpath.moc"
