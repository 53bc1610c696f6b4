#include "config/FolderTreeModel.h"

#include "TempTree.h"

#include <QAbstractFileIconProvider>
#include <QAbstractItemModelTester>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTest>

using namespace brx;

class TestFolderTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void checkedFolderList_data();
    void checkedFolderList();
    void checkStatesFollowTheTree();
    void clearingBelowACheckedFolderKeepsItsSiblings();
    void protectedMarksKeepTheirSpelling();
    void modelShowsFoldersWithChecks();
    void changesStayInsideTheTwoColumns();
    void iconsNeverReadAFile();
};

void TestFolderTreeModel::checkedFolderList_data()
{
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("case-insensitive order")
        << QStringList { "/b", "/A", "/a2", "/C" } << QStringList { "/A", "/a2", "/b", "/C" };
    QTest::newRow("nested omitted") << QStringList { "/x/y/z", "/x", "/x/y" } << QStringList { "/x" };
    QTest::newRow("prefix is not nesting")
        << QStringList { "/data", "/data2/sub" } << QStringList { "/data", "/data2/sub" };
    QTest::newRow("nested under other case sorts first")
        << QStringList { "/a", "/A/x", "/a/x" } << QStringList { "/a", "/A/x" };
    QTest::newRow("root holds all") << QStringList { "/home/u", "/" } << QStringList { "/" };
    QTest::newRow("duplicates and trailing slashes")
        << QStringList { "/m/", "/m", "" } << QStringList { "/m" };
}

void TestFolderTreeModel::checkedFolderList()
{
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    QCOMPARE(CheckedFolderList(in), out);
}

void TestFolderTreeModel::checkStatesFollowTheTree()
{
    TFolderTreeModel model;
    QSignalSpy changed(&model, &TFolderTreeModel::checksChanged);
    model.setChecked(QStringLiteral("/r/a/b"), true);
    QCOMPARE(model.checkState(QStringLiteral("/r/a/b")), Qt::Checked);
    QCOMPARE(model.checkState(QStringLiteral("/r/a/b/c")), Qt::Checked);
    QCOMPARE(model.checkState(QStringLiteral("/r/a")), Qt::PartiallyChecked);
    QCOMPARE(model.checkState(QStringLiteral("/r")), Qt::PartiallyChecked);
    QCOMPARE(model.checkState(QStringLiteral("/r/ab")), Qt::Unchecked);

    // Checking a folder above takes in the one below.
    model.setChecked(QStringLiteral("/r/a/"), true);
    QCOMPARE(model.checkedFolders(), QStringList { "/r/a" });
    model.setChecked(QStringLiteral("/r/a"), false);
    QCOMPARE(model.checkedFolders(), QStringList {});
    QCOMPARE(model.checkState(QStringLiteral("/r")), Qt::Unchecked);
    QCOMPARE(changed.count(), 3);
}

void TestFolderTreeModel::clearingBelowACheckedFolderKeepsItsSiblings()
{
    TFolderTreeModel model;
    model.setSubfolderLister([](const QString &folder) -> QStringList {
        if (folder == QLatin1String("/r"))
            return { "/r/a", "/r/b", "/r/c" };
        if (folder == QLatin1String("/r/b"))
            return { "/r/b/x", "/r/b/y" };
        return {};
    });
    model.setChecked(QStringLiteral("/r"), true);
    model.setChecked(QStringLiteral("/r/b/x"), false);
    QCOMPARE(model.checkedFolders(), (QStringList { "/r/a", "/r/b/y", "/r/c" }));
    QCOMPARE(model.checkState(QStringLiteral("/r")), Qt::PartiallyChecked);
    QCOMPARE(model.checkState(QStringLiteral("/r/b")), Qt::PartiallyChecked);
    QCOMPARE(model.checkState(QStringLiteral("/r/b/x")), Qt::Unchecked);
}

// Protected folders are kept as the file system spells them: /Data/Keep and
// /data/keep are two folders.
void TestFolderTreeModel::protectedMarksKeepTheirSpelling()
{
    TFolderTreeModel model;
    model.toggleProtected(QStringLiteral("/Data/Keep"));
    QCOMPARE(model.protectedFolders(), QStringList { "/Data/Keep" });
    QVERIFY(model.isProtected(QStringLiteral("/Data/Keep/")));
    QVERIFY(!model.isProtected(QStringLiteral("/data/keep")));
    model.toggleProtected(QStringLiteral("/Data/Other"));
    model.toggleProtected(QStringLiteral("/Data/Other"));
    QCOMPARE(model.protectedFolders(), QStringList { "/Data/Keep" });
    model.setProtectedFolders({ "/A", "/A/", "/a", "/B" });
    QCOMPARE(model.protectedFolders(), (QStringList { "/A", "/a", "/B" }));
}

void TestFolderTreeModel::modelShowsFoldersWithChecks()
{
    TempTree tree;
    tree.file(QStringLiteral("one/file.txt"), "x");
    tree.folder(QStringLiteral("two/inner"));
    tree.folder(QStringLiteral(".hidden"));
    const QString root = tree.path(QStringLiteral(""));

    TFolderTreeModel model;
    model.fileSystemModel()->setRootPath(root);
    // Indexes of a proxy do not survive a change of its filter: fetched anew each time.
    const auto top = [&model, &root] { return model.indexOf(root); };
    QVERIFY(top().isValid());
    QTRY_COMPARE(model.rowCount(top()), 2); // folders only, hidden ones not listed
    QCOMPARE(model.columnCount(top()), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Protect?"));
    model.setShowHidden(true);
    QTRY_COMPARE(model.rowCount(top()), 3);

    const QModelIndex two = model.indexOf(tree.path(QStringLiteral("two")));
    QVERIFY(model.setData(two, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.data(two, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(top(), Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QCOMPARE(model.checkedFolders(), QStringList { tree.path(QStringLiteral("two")) });

    QVERIFY(model.setData(two.siblingAtColumn(1), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.protectedFolders(), QStringList { tree.path(QStringLiteral("two")) });
    QCOMPARE(model.data(two.siblingAtColumn(1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// The file system model has more columns (size, type, date) than the tree
// shows; what it reports across all of them (a folder's details arriving from
// its gathering thread) reaches the views as a change of the two columns.
void TestFolderTreeModel::changesStayInsideTheTwoColumns()
{
    TempTree tree;
    tree.folder(QStringLiteral("two"));
    const QString root = tree.path(QStringLiteral(""));
    TFolderTreeModel model;
    // The tester walks all it can fetch: only the folders on the way to the
    // temporary tree are listed, not the whole disk.
    QFileSystemModel &fs = *model.fileSystemModel();
    fs.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    fs.setNameFilterDisables(false);
    fs.setNameFilters(root.split(u'/', Qt::SkipEmptyParts) << QStringLiteral("two"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy sourceChanged(&fs, &QAbstractItemModel::dataChanged);

    fs.setRootPath(root);
    QTRY_COMPARE(model.rowCount(model.indexOf(root)), 1);
    // A new entry has the root listed anew, with the new date of "two".
    tree.file(QStringLiteral("two/new.txt"), "new");
    tree.file(QStringLiteral("three.txt"), "new");
    QTRY_VERIFY(std::any_of(sourceChanged.cbegin(), sourceChanged.cend(),
        [](const QList<QVariant> &args) { return args.at(1).toModelIndex().column() > 1; }));
    QVERIFY(!changed.isEmpty());
    for (const QList<QVariant> &args : std::as_const(changed))
        QVERIFY(args.at(1).toModelIndex().column() <= int(TFolderTreeModel::ProtectColumn));

    const QModelIndex two = model.indexOf(tree.path(QStringLiteral("two")));
    QVERIFY(two.isValid());
    QVERIFY(!model.index(two.row(), 2, two.parent()).isValid());
    QVERIFY(!model.sibling(two.row(), 3, two).isValid());
}

// The tree's icons and type names come from the kind of entry: a file that
// never answers a read (the kernel log, readable by root) does not hold up
// the listing of its folder.
void TestFolderTreeModel::iconsNeverReadAFile()
{
    const QFileInfo kernelLog(QStringLiteral("/proc/kmsg"));
    if (!kernelLog.isReadable())
        QSKIP("/proc/kmsg is not readable here");
    TFolderTreeModel model;
    const QAbstractFileIconProvider *icons = model.fileSystemModel()->iconProvider();
    QVERIFY(icons);
    QCOMPARE(icons->type(kernelLog), QStringLiteral("File"));
    QVERIFY(!icons->icon(kernelLog).isNull() || icons->icon(QAbstractFileIconProvider::File).isNull());
    QCOMPARE(icons->type(QFileInfo(QStringLiteral("/proc"))), QStringLiteral("Folder"));
}

QTEST_MAIN(TestFolderTreeModel)
#include "tst_foldertreemodel.moc"
