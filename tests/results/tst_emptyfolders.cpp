/*
 * Table-driven test of TEmptiedFolders. The files a pass took are recorded with Took and, in the
 * real run, deleted; RemoveEmpty then receives the searched root and the protected folders as a
 * TActionScope and returns the folders it removed and any errors. Each row runs first as a dry run
 * and then for real, each on a fresh tree. Both runs must report the same Removed list, deepest
 * folder first, while only the real run changes the disk. A second test replaces a folder with a
 * symbolic link.
 */
#include "results/EmptyFolders.h"
#include "results/HeldPath.h"

#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

using namespace brx;

// The folders a pass left empty go, and nothing else: each row names the
// files made, the protected folders, the files the pass took (removed here
// before the call), and the folders that must be gone afterwards.
class TestEmptyFolders : public QObject
{
    Q_OBJECT

private slots:
    void removeEmpty_data();
    void removeEmpty();
    void linkInPlaceOfFolder();
};

void TestEmptyFolders::removeEmpty_data()
{
    QTest::addColumn<QStringList>("files"); // "name/" is an empty folder
    QTest::addColumn<QStringList>("protectedFolders");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("removed");

    QTest::newRow("the only file taken")
        << QStringList { "a/x" } << QStringList() << QStringList { "a/x" } << QStringList { "a" };
    QTest::newRow("a hidden file keeps the folder")
        << QStringList { "a/x", "a/.keep" } << QStringList() << QStringList { "a/x" } << QStringList();
    QTest::newRow("a file not taken keeps the folder")
        << QStringList { "a/x", "a/y" } << QStringList() << QStringList { "a/x" } << QStringList();
    QTest::newRow("emptied folders up to the searched one")
        << QStringList { "a/b/c/x", "a/b/c/y" } << QStringList() << QStringList { "a/b/c/x", "a/b/c/y" }
        << QStringList { "a/b/c", "a/b", "a" };
    QTest::newRow("a parent holding more stays") << QStringList { "a/b/x", "a/y" } << QStringList()
                                                 << QStringList { "a/b/x" } << QStringList { "a/b" };
    QTest::newRow("an empty folder the pass did not touch stays, and keeps its parent")
        << QStringList { "a/x", "a/e/", "f/" } << QStringList() << QStringList { "a/x" } << QStringList();
    QTest::newRow("the searched folder itself stays")
        << QStringList { "x" } << QStringList() << QStringList { "x" } << QStringList();
    QTest::newRow("a protected folder stays")
        << QStringList { "p/x" } << QStringList { "p" } << QStringList { "p/x" } << QStringList();
    QTest::newRow("a folder inside a protected one stays")
        << QStringList { "p/b/x" } << QStringList { "p" } << QStringList { "p/b/x" } << QStringList();
}

void TestEmptyFolders::removeEmpty()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, protectedFolders);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, removed);

    // The dry run comes first. Each iteration has its own TempTree, so the real run starts from an
    // untouched tree.
    for (const bool dryRun : { true, false }) {
        TempTree tree;
        const QString root = tree.path("r");
        QVERIFY(QDir().mkpath(root));
        for (const QString &name : files) {
            // A name ending in '/' becomes an empty folder; any other name becomes a file holding
            // "data".
            if (name.endsWith(QLatin1Char('/')))
                tree.folder("r/" + name);
            else
                tree.file("r/" + name, "data");
        }
        QStringList protectedPaths;
        for (const QString &folder : protectedFolders)
            protectedPaths << root + "/" + folder;
        // The searched root is r. The protected folders are given as absolute paths under it.
        const TActionScope scope({ root }, protectedPaths);

        TEmptiedFolders emptied;
        for (const QString &name : taken) {
            // Took sees every taken file in both runs, but only the real run deletes them. The dry
            // run therefore finds the files still there, yet must report the same removals.
            emptied.Took(root + "/" + name);
            if (!dryRun)
                QVERIFY(QFile::remove(root + "/" + name));
        }
        const TEmptiedFolders::TOutcome outcome = emptied.RemoveEmpty(scope, dryRun);
        QStringList expected;
        for (const QString &folder : removed)
            expected << root + "/" + folder;
        QCOMPARE(outcome.Removed, expected);
        QCOMPARE(outcome.Errors, QStringList());
        for (const QString &name : files) {
            const QString path = root + "/" + name;
            // The trailing '/' of an empty folder is dropped, so it compares like a folder name.
            const QString folder = name.endsWith(QLatin1Char('/')) ? name.chopped(1) : name;
            // An entry is expected to be gone if it was taken, or if it lies in a removed folder.
            // For example, a/b/x with a/b removed matches "a/b/" and goes. The dry run expects
            // everything to remain.
            bool goes = !dryRun && taken.contains(name);
            for (const QString &gone : removed)
                goes = goes || (!dryRun && (folder == gone || folder.startsWith(gone + "/")));
            QVERIFY2(QFileInfo::exists(path) != goes, qPrintable(path));
        }
        // The searched root itself remains in every case.
        QVERIFY(QFileInfo::exists(root));
    }
}

// A folder replaced by a link after the pass is not followed: neither the
// link nor the empty folder it points to goes.
void TestEmptyFolders::linkInPlaceOfFolder()
{
    TempTree tree;
    const QString root = tree.folder("r");
    const QString elsewhere = tree.folder("elsewhere/empty");
    // r/a is now a link to an empty folder outside the tree.
    QVERIFY(QFile::link(elsewhere, root + "/a"));
    TEmptiedFolders emptied;
    // The taken path runs through the link.
    emptied.Took(root + "/a/x");
    const TActionScope scope({ root }, {});
    for (const bool dryRun : { true, false })
        QCOMPARE(emptied.RemoveEmpty(scope, dryRun).Removed, QStringList());
    QVERIFY(QFileInfo(root + "/a").isSymLink());
    QVERIFY(QFileInfo::exists(elsewhere));
}

QTEST_GUILESS_MAIN(TestEmptyFolders)
#include "tst_emptyfolders.moc"
