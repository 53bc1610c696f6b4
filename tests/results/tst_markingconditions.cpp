/*
 * Checks marking and filtering by conditions: size, date, folder and extension conditions combined
 * with the four marking actions, the folder tree and extension list offered to pick them, the
 * check of a set of conditions, and passes that run in bounded steps with abort and progress. Rows
 * come from fileRow with a default size of 10 and a default date stored in DOS form. The marks
 * helper shows each row as "-" when hidden, "x" when marked or "." otherwise, with "|" between
 * groups. kRun is an abort flag that is never set, for calls meant to run to the end.
 */
#include "config/DateTime.h"
#include "results/MarkingConditions.h"
#include "results/ResultList.h"

#include "results/ResultListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace brx;

namespace {

TResultNodeRec fileRow(const QString &path, int group, qint64 size = 10, const QDateTime &modified = {})
{
    TResultNodeRec rec;
    rec.Path = path;
    rec.GroupId = group;
    rec.Size = size;
    // An invalid modified time falls back to noon on 2024-01-01, so rows built without a date all
    // share one date.
    rec.FileDate
        = dosDateTimeFromLocal(modified.isValid() ? modified : QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    return rec;
}

QString marks(const TResultList &list)
{
    QString out;
    for (int i = 0; i < list.count(); ++i) {
        if (i > 0 && list.row(i).GroupId != list.row(i - 1).GroupId)
            out += QLatin1Char('|');
        out += list.row(i).isHidden() ? QLatin1Char('-')
            : list.row(i).isMarked()  ? QLatin1Char('x')
                                      : QLatin1Char('.');
    }
    return out;
}

const std::atomic<bool> kRun { false };

} // namespace

class TestMarkingConditions : public QObject
{
    Q_OBJECT

private:
    // Sizes 1 MB - 1, 1 MB, 2 MB | 5, 1 GB
    void fillSizes(TResultList &list)
    {
        // 1048575 is one byte below 1048576 (1024 * 1024), so the first two rows sit on either
        // side of a 1 MB bound.
        list.AddResultRow(fileRow("/a/1", 1, 1048575));
        list.AddResultRow(fileRow("/a/2", 1, 1048576));
        list.AddResultRow(fileRow("/a/3", 1, 2097152));
        list.AddResultRow(fileRow("/b/4", 2, 5));
        list.AddResultRow(fileRow("/b/5", 2, 1073741824));
    }

private slots:
    void sizeConditionWithEachAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("exceptOne");
        QTest::addColumn<QString>("expected");
        // rows 0 and 3 start marked
        QTest::newRow("mark matched") << 2 << false << "xxx|xx";
        QTest::newRow("mark matched, unmark others") << 0 << false << ".xx|.x";
        QTest::newRow("unmark matched, mark others") << 1 << false << "x..|x.";
        QTest::newRow("unmark matched") << 3 << false << "x..|x.";
        QTest::newRow("except one, every file matched") << 2 << true << ".xx|.x";
    }

    void sizeConditionWithEachAction()
    {
        QFETCH(int, action);
        QFETCH(bool, exceptOne);
        QFETCH(QString, expected);
        TResultList list;
        fillSizes(list);
        list.SetMarked(0, true);
        list.SetMarked(3, true);
        TMarkingConditions conditions;
        conditions.UseSize = true;
        // Unit 1 turns "1" into 1048576 bytes; in sizeBoundTexts unit 2 turns "2" into 2147483648,
        // which is 2 * 1024^3.
        conditions.MinSize = SizeBoundFromText(QStringLiteral("1"), 1).bytes; // 1 MB, inclusive
        QCOMPARE(conditions.MinSize, qint64(1048576));
        QVERIFY(DoMarking(list, conditions, action, exceptOne, kRun));
        QCOMPARE(marks(list), expected);
    }

    void exceptOneWithProtectedFile()
    {
        TResultList list;
        fillSizes(list);
        list.SetDisabled(0, true);
        TMarkingConditions conditions;
        conditions.UseSize = true;
        conditions.MaxSize = 1073741824; // inclusive: every row
        QVERIFY(DoMarking(list, conditions, 0, true, kRun));
        // Protected row 0 already leaves group 1 with an unmarked row, so rows 1 and 2 are marked;
        // in group 2 the first row, 3, stays unmarked.
        QCOMPARE(marks(list), QStringLiteral(".xx|.x"));
    }

    void folderNodesAndSubFolders()
    {
        TResultList list;
        list.AddResultRow(fileRow("/Data/a", 1));
        list.AddResultRow(fileRow("/data/sub/b", 1));
        list.AddResultRow(fileRow("/other/c", 1));
        list.AddResultRow(fileRow("/data-old/d", 1));
        std::vector<TFolderNode> tree = BuildFolderTree(list, cwMarking);
        // A single root "/" holds every top-level folder.
        QCOMPARE(tree.size(), size_t(1));
        QCOMPARE(tree[0].Name, QStringLiteral("/"));
        // data-old, Data, data and other: two spellings are two folders, listed side by side.
        QCOMPARE(tree[0].Children.size(), size_t(4));
        TFolderNode &upper = tree[0].Children[1];
        QCOMPARE(upper.Path, QStringLiteral("/Data/"));
        QCOMPARE(upper.Children.size(), size_t(0));
        TFolderNode &data = tree[0].Children[2];
        QCOMPARE(data.Path, QStringLiteral("/data/"));
        QCOMPARE(data.Children.size(), size_t(1));
        QCOMPARE(data.Children[0].Path, QStringLiteral("/data/sub/"));
        data.Checked = true;

        TMarkingConditions conditions;
        conditions.UseFolder = true;
        conditions.Folders = CheckedFolderPaths(tree);
        QCOMPARE(conditions.Folders, QStringList { "/data/" });
        QVERIFY(DoMarking(list, conditions, 0, false, kRun));
        // Checked "/data/" alone matches no row, because b lies in "/data/sub/" and "/Data/a" is
        // another folder.
        QCOMPARE(marks(list), QStringLiteral("...."));
        conditions.IncludeSubFolders = true;
        QVERIFY(DoMarking(list, conditions, 0, false, kRun));
        QCOMPARE(marks(list), QStringLiteral(".x.."));
        SetAllFolderChecks(tree, false);
        QVERIFY(CheckedFolderPaths(tree).isEmpty());
    }

    void folderTreeLeavesOutWhatTheWindowDoesNotCollect()
    {
        TResultList list;
        list.AddResultRow(fileRow("/p/a.JPG", 1));
        list.AddResultRow(fileRow("/q/b", 1));
        list.AddResultRow(fileRow("/r/c.mp3", 1));
        list.SetDisabled(0, true);
        list.SetHidden(2, true);
        // For cwMarking, the protected row 0 and the hidden row 2 leave out their folders;
        // cwFilter lists all three.
        QCOMPARE(BuildFolderTree(list, cwMarking)[0].Children.size(), size_t(1)); // only /q/
        QCOMPARE(BuildFolderTree(list, cwFilter)[0].Children.size(), size_t(3));
        const auto marking = BuildExtensionList(list, cwMarking);
        QCOMPARE(marking.size(), size_t(1));
        QCOMPARE(marking[0].Extension, QStringLiteral("jpg")); // protected rows do count here
        // The cwFilter list has "jpg" and "mp3"; "/q/b" has no extension, so it adds none in
        // either mode.
        QCOMPARE(BuildExtensionList(list, cwFilter).size(), size_t(2));
    }

    void filterShowsWholeGroups()
    {
        TResultList list;
        list.AddResultRow(fileRow("/m/song.mp3", 1));
        list.AddResultRow(fileRow("/m/song.wav", 1));
        list.AddResultRow(fileRow("/m/x.wav", 2));
        list.AddResultRow(fileRow("/m/y.WAV", 2));
        list.AddResultRow(fileRow("/m/noext", 3));
        list.AddResultRow(fileRow("/m/mp3", 3));
        TMarkingConditions conditions;
        conditions.UseExtension = true;
        conditions.Extensions = { QStringLiteral("mp3") };
        QVERIFY(DoFiltering(list, conditions, 0, false, kRun));
        // Filter action 0 shows whole groups that hold a match and hides the others: "/m/mp3" has
        // no extension, and ".wav" rows do not match.
        QCOMPARE(marks(list), QStringLiteral("..|--|--"));
        QVERIFY(DoFiltering(list, conditions, 1, false, kRun));
        // Action 1 hides the matching groups and shows the rest, working from every row and not
        // just from those the previous filter left visible.
        QCOMPARE(marks(list), QStringLiteral("--|..|.."));
        QVERIFY(ShowAllGroups(list, false, kRun));
        QCOMPARE(marks(list), QStringLiteral("..|..|.."));
        QCOMPARE(list.row(0).Band, quint8(1));
    }

    void filterDropsSingleRowGroupsWithDeleteIfNoPair()
    {
        TResultList list;
        list.AddResultRow(fileRow("/a/1.txt", 1));
        list.AddResultRow(fileRow("/a/2.txt", 1));
        list.AddResultRow(fileRow("/a/3.txt", 2));
        TMarkingConditions conditions;
        conditions.UseSize = true;
        // With no size bound set, all three rows stay in the list.
        QVERIFY(DoFiltering(list, conditions, 0, false, kRun));
        QCOMPARE(list.count(), 3);
        // The last argument set to true removes the row of group 2, which has no pair.
        QVERIFY(DoFiltering(list, conditions, 0, true, kRun));
        QCOMPARE(list.count(), 2);
    }

    void dateBounds()
    {
        const QDateTime now(QDate(2026, 6, 15), QTime(14, 30));
        const QDateTime sevenDaysAgo(QDate(2026, 6, 8), QTime(18, 0));
        const QDateTime sixDaysAgo(QDate(2026, 6, 9), QTime(0, 0));
        TResultList list;
        list.AddResultRow(fileRow("/a/seven", 1, 1, sevenDaysAgo));
        list.AddResultRow(fileRow("/a/six", 1, 1, sixDaysAgo));
        list.AddResultRow(fileRow("/a/today", 1, 1, now));
        TMarkingConditions conditions;
        conditions.UseDate = true;
        conditions.From = toDateTime(PeriodStart(now, dp7Days));
        // Row "seven", at 18:00 on June 8, falls outside the seven-day period that ends on June 15
        // at 14:30, while the midnight row of June 9 falls inside.
        QVERIFY(DoMarking(list, conditions, 0, false, kRun));
        QCOMPARE(marks(list), QStringLiteral(".xx"));

        // Custom: the from day is outside (it counts as midnight), the to day inside.
        conditions.From = toDateTime(QDateTime(QDate(2026, 6, 9), QTime(9, 0)));
        conditions.To = toDateTime(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        QVERIFY(DoMarking(list, conditions, 0, false, kRun));
        QCOMPARE(marks(list), QStringLiteral("..x"));
        // A From on June 15 shuts out that whole day, so the 14:30 row no longer matches and
        // nothing is marked.
        conditions.From = toDateTime(QDateTime(QDate(2026, 6, 15), QTime(8, 0)));
        QVERIFY(DoMarking(list, conditions, 0, false, kRun));
        QCOMPARE(marks(list), QStringLiteral("..."));

        // Six months back from August 31 lands on a day that does not exist in February, so the
        // date drops to February 28 and the time stays the same.
        QCOMPARE(PeriodStart(QDateTime(QDate(2026, 8, 31), QTime(7, 5)), dp6Months),
            QDateTime(QDate(2026, 2, 28), QTime(7, 5)));
        QCOMPARE(PeriodStart(now, dp10Years), QDateTime(QDate(2016, 6, 15), QTime(14, 30)));
    }

    void okChecksInOrder_data()
    {
        QTest::addColumn<int>("uses"); // bits: folder 1, extension 2, size 4, date 8
        QTest::addColumn<bool>("folderChecked");
        QTest::addColumn<bool>("extensionChecked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("nothing used") << 0 << true << true << "You need to select at least a criteria" << -1;
        // Folder and extension are both in use and neither has a checked entry; the folder message
        // wins, so the folder check comes first, and page names the page to show, -1 meaning none.
        QTest::newRow("no folder") << 3 << false << false << "You need to select at least a folder" << 0;
        QTest::newRow("no extension")
            << 2 << false << false << "You need to select at least an extension" << 1;
        QTest::newRow("fine") << 15 << true << true << "" << -1;
    }

    void okChecksInOrder()
    {
        QFETCH(int, uses);
        QFETCH(bool, folderChecked);
        QFETCH(bool, extensionChecked);
        QFETCH(QString, message);
        QFETCH(int, page);
        TMarkingConditions conditions;
        conditions.UseFolder = uses & 1;
        conditions.UseExtension = uses & 2;
        conditions.UseSize = uses & 4;
        conditions.UseDate = uses & 8;
        if (folderChecked)
            conditions.Folders << QStringLiteral("/a/");
        if (extensionChecked)
            conditions.Extensions << QStringLiteral("txt");
        const TConditionsCheck check = CheckConditions(conditions);
        QCOMPARE(check.message, message);
        QCOMPARE(check.page, page);
    }

    void sizeBoundTexts()
    {
        // Empty or blank text gives -1 bytes, and text that is not a number gives an error
        // message.
        QCOMPARE(SizeBoundFromText(QString(), 0).bytes, qint64(-1));
        QCOMPARE(SizeBoundFromText(QStringLiteral("  "), 2).bytes, qint64(-1));
        QCOMPARE(SizeBoundFromText(QStringLiteral("2"), 2).bytes, qint64(2147483648));
        QVERIFY(!SizeBoundFromText(QStringLiteral("ten"), 0).error.isEmpty());
        // Unlike TIconCachers::ExtensionOf, this ExtensionOf drops the dot and lowers the letter
        // case.
        QCOMPARE(ExtensionOf(u"/a.b/name"), QString());
        QCOMPARE(ExtensionOf(u"/a/Name.TXT"), QStringLiteral("txt"));
    }

    void abortLeavesHandledRowsAndProgressEvery100()
    {
        TResultList list;
        for (int i = 0; i < 1000; ++i)
            list.AddResultRow(fileRow(QStringLiteral("/a/%1").arg(i), i / 2 + 1));
        TMarkingConditions conditions;
        conditions.UseSize = true;
        std::atomic<bool> aborted { false };
        QList<int> reports;
        // The callback gets the number of rows walked and the total, after every 100 rows; setting
        // the flag at 300 stops the walk right there.
        const bool completed = DoMarking(list, conditions, 2, false, aborted, [&](int walked, int total) {
            QCOMPARE(total, 1000);
            reports << walked;
            if (walked == 300)
                aborted = true;
        });
        QVERIFY(!completed);
        QCOMPARE(reports, (QList<int> { 100, 200, 300 }));
        // Rows handled before the abort keep their marks, and row 300 onwards is not touched.
        QVERIFY(list.row(299).isMarked());
        QVERIFY(!list.row(300).isMarked());
    }

    // A window runs the passes in steps: one model change for the whole pass,
    // and an abort between steps keeps what was handled.
    void passInSteps()
    {
        ResultListModel model;
        for (int i = 0; i < 1000; ++i)
            model.list().AddResultRow(fileRow(QStringLiteral("/a/%1").arg(i), i / 2 + 1));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        TMarkingConditions conditions;
        conditions.UseSize = true;
        std::atomic<bool> aborted { false };
        TConditionsPass pass = TConditionsPass::Marking(model.list(), conditions, 2, false);
        int steps = 1;
        // Step returns true once the pass has finished or been aborted; 1000 rows in steps of 64
        // take 16 steps, 15 full ones of 960 rows and a last one of 40.
        while (!pass.Step(64, aborted))
            ++steps;
        QCOMPARE(steps, 16);
        QVERIFY(pass.completed());
        // Although it ran in 16 steps, the whole pass reached the model as a single dataChanged.
        QCOMPARE(changed.count(), 1);

        TConditionsPass filter = TConditionsPass::Filtering(model.list(), conditions, 1, false);
        QVERIFY(!filter.Step(300, aborted));
        aborted = true;
        // With the flag set, this step ends the pass without handling more rows, so the pass
        // counts as not completed.
        QVERIFY(filter.Step(300, aborted));
        QVERIFY(!filter.completed());
        QVERIFY(model.list().row(299).isHidden()); // handled before the abort
        QVERIFY(!model.list().row(300).isHidden());
    }
};

QTEST_GUILESS_MAIN(TestMarkingConditions)
#include "tst_markingconditions.moc"
