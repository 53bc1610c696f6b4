/*
 * Checks that ProtectFolder disables each row whose path lies in or below a given folder, matching
 * case-insensitively at folder boundaries, and returns the count of rows it newly disabled.
 */
#include "results/ProtectFolder.h"
#include "results/ResultList.h"

#include <QTest>

using namespace brx;

class TestProtectFolder : public QObject
{
    Q_OBJECT
private slots:
    void disablesRowsInAndBelowProtectedFolders();
};

void TestProtectFolder::disablesRowsInAndBelowProtectedFolders()
{
    TResultList list;
    const QStringList paths { "/Data/Keep/a.txt", "/data/keep/sub/b.txt", "/data/keeper/c.txt", "/data/d.txt",
        "/other/e.txt" };
    for (int i = 0; i < paths.size(); ++i) {
        TResultNodeRec rec;
        rec.Path = paths[i];
        rec.GroupId = 1 + i / 2;
        list.AddResultRow(std::move(rec));
    }
    list.SetMarked(3, true);
    QCOMPARE(ProtectFolder(list, {}), 0);
    // Rows 0 and 1 fall under /data/keep despite case and depth, and row 4 falls under /other/;
    // /data/keeper/c.txt only shares a name prefix.
    QCOMPARE(ProtectFolder(list, { "/data/keep", "/other/" }), 3);
    QList<bool> disabled;
    for (int i = 0; i < list.count(); ++i)
        disabled << list.row(i).isDisabled();
    QCOMPARE(disabled, (QList<bool> { true, true, false, false, true }));
    // A later pass never re-enables and keeps marks.
    QCOMPARE(ProtectFolder(list, { "/data" }), 2);
    QVERIFY(list.row(3).isDisabled());
    QVERIFY(list.row(3).isMarked());
}

QTEST_GUILESS_MAIN(TestProtectFolder)
#include "tst_protectfolder.moc"
