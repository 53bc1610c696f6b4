/*
 * Drives ResultListModel through its list under QAbstractItemModelTester, which fails the test on
 * any inconsistent model signal, and counts the signals each list operation emits. Grouping
 * batches, compaction that removes rows and the outermost end of a bulk update with removals reset
 * the model. A single removal or insertion outside an update sends row signals, marks in a bulk
 * update collapse into one dataChanged, and a sort sends layoutChanged while moving persistent
 * indexes. The last test covers header data, roles, colours, check state and flags of disabled
 * rows.
 */
#include "config/ApplicationOption.h"
#include "config/SearchCriteria.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace brx;

namespace {

TResultNodeRec rec(const QString &path, qint64 size, qint32 group)
{
    TResultNodeRec r;
    r.Path = path;
    r.Size = size;
    r.GroupId = group;
    return r;
}

// Groups of the given sizes, numbered from 1; the rows are /g<group>/<n>.
std::vector<TResultNodeRec> groups(const QList<int> &sizes)
{
    // Sizes grow with the row number, 100 * (n + 1), so each group starts in ascending size order.
    std::vector<TResultNodeRec> rows;
    for (int g = 0; g < sizes.size(); ++g)
        for (int n = 0; n < sizes[g]; ++n)
            rows.push_back(rec(QStringLiteral("/g%1/%2").arg(g + 1).arg(n), 100 * (n + 1), g + 1));
    return rows;
}

// Counts of every kind of signal the model sends.
struct Spies
{
    explicit Spies(QAbstractItemModel *m)
        : reset(m, &QAbstractItemModel::modelReset)
        , inserted(m, &QAbstractItemModel::rowsInserted)
        , removed(m, &QAbstractItemModel::rowsRemoved)
        , changed(m, &QAbstractItemModel::dataChanged)
        , layout(m, &QAbstractItemModel::layoutChanged)
    {
    }
    QSignalSpy reset, inserted, removed, changed, layout;
};

} // namespace

class TestResultListModel : public QObject
{
    Q_OBJECT

private slots:
    void batchRemoveCompactUnderTester()
    {
        ResultListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Spies spies(&model);

        // A grouping phase's batch: group 2 has one row and is dropped.
        model.list().appendGroupingResult(groups({ 3, 1, 2, 2 }), true);
        // With drop set, group 2's single row is left out: 3 + 1 + 2 + 2 = 8 rows become 7,
        // delivered as one reset. Row 3 opens group 3, the second kept group, so its band is 0.
        QCOMPARE(spies.reset.count(), 1);
        QCOMPARE(spies.inserted.count(), 0);
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.index(3, columnOfTag(ctGroupId)).data().toString(), QStringLiteral("3"));
        QCOMPARE(model.index(3, 0).data(ResultListModel::BandRole).toInt(), 0);

        // One removal outside a bulk update is one row signal.
        model.list().RemoveRow(4);
        // Row 4 was the second row of group 3, leaving that group with one row.
        QCOMPARE(spies.removed.count(), 1);
        QCOMPARE(spies.reset.count(), 1);

        // Group 3 now has one row: kept without drop, dropped with it.
        model.list().CompactGroups(false);
        // Nothing is removed, so the model is not reset.
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(spies.reset.count(), 1);
        model.list().CompactGroups(true);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(spies.reset.count(), 2);

        // Marks of many rows in a bulk update: one changed range, no reset.
        spies.changed.clear();
        model.list().BeginListUpdate();
        for (int i = 0; i < model.rowCount(); ++i)
            model.list().SetMarked(i, true);
        model.list().EndListUpdate();
        QCOMPARE(spies.changed.count(), 1);
        QCOMPARE(spies.reset.count(), 2);

        // Nested updates with a removal: one reset at the outermost end.
        model.list().BeginListUpdate();
        model.list().BeginListUpdate();
        model.list().RemoveRow(0);
        model.list().EndListUpdate();
        QCOMPARE(spies.reset.count(), 2);
        // Removing group 4's two rows leaves the two remaining rows of group 1.
        model.list().RemoveRowsIf([](const TResultNodeRec &r) { return r.GroupId == 4; });
        model.list().EndListUpdate();
        QCOMPARE(spies.reset.count(), 3);
        QCOMPARE(model.rowCount(), 2);

        model.list().Clear();
        QCOMPARE(model.rowCount(), 0);

        // Rows added one by one outside an update are row insertions, then sorted.
        for (const TResultNodeRec &r : groups({ 2, 2 }))
            model.list().AddResultRow(r);
        QCOMPARE(spies.inserted.count(), 4);
        QCOMPARE(model.rowCount(), 4);
        // Descending size puts /g1/1 (200 bytes) first, and the raw value of its Name cell is the
        // file name 1.
        model.sort(columnOfTag(ctSize), Qt::DescendingOrder);
        QCOMPARE(spies.layout.count(), 1);
        QCOMPARE(model.index(0, 0).data(ResultListModel::RawValueRole).toString(), QStringLiteral("1"));
    }

    void sortMovesPersistentIndexes()
    {
        ResultListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.list().appendGroupingResult(groups({ 2, 3 }), true);
        // Spies start after the batch so its reset is not counted.
        Spies spies(&model);
        const QPersistentModelIndex last(model.index(4, 1));
        const QString path = model.list().row(4).Path;

        // columnClicked returns true for a sortable column; an order that is already right sends
        // no layoutChanged.
        QVERIFY(model.columnClicked(columnOfTag(ctSize))); // ascending: already in order
        QCOMPARE(spies.layout.count(), 0);
        QVERIFY(model.columnClicked(columnOfTag(ctSize))); // descending
        QCOMPARE(spies.layout.count(), 1);
        QCOMPARE(model.sortColumn(), columnOfTag(ctSize));
        // Descending, group 2 reads 300, 200, 100 bytes, so the 300-byte row moves from row 4 to
        // row 2 and its persistent index follows, column unchanged.
        QCOMPARE(last.row(), 2);
        QCOMPARE(last.column(), 1);
        QCOMPARE(model.list().row(last.row()).Path, path);

        // Artist returns false here, clearing the sort column without touching the layout.
        QVERIFY(!model.columnClicked(columnOfTag(ctArtist)));
        QCOMPARE(model.sortColumn(), -1);
        QCOMPARE(spies.layout.count(), 1);

        // Group ID descending puts group 2's three rows first and group 1's two rows last.
        model.sort(columnOfTag(ctGroupId), Qt::DescendingOrder);
        QCOMPARE(model.index(0, 0).data(ResultListModel::GroupIdRole).toInt(), 2);
        QCOMPARE(model.index(4, 0).data(ResultListModel::GroupIdRole).toInt(), 1);
    }

    void rolesAndFlags()
    {
        ResultListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        TApplicationOption options;
        // Colours keep red in the low byte, so 0x0000FF becomes QColor(255, 0, 0) for group 1's
        // rows and 0x00FF00 green for group 2's.
        options.groupColor1 = 0x0000FF; // red
        options.groupColor2 = 0x00FF00; // green
        model.setOptions(&options);
        // The picture layout is set while the list is still empty, and the picture search mode
        // lets the Dimension cell show 640x480.
        model.list().SetLayout(smPicture);
        model.setSearchMode(smPicture);
        std::vector<TResultNodeRec> batch = groups({ 2, 2 });
        batch[0].tail().PicWidth = 640;
        batch[0].tail().PicHeight = 480;
        batch[0].Size = qint64(5) << 30;
        model.list().appendGroupingResult(std::move(batch), true);

        QCOMPARE(
            model.headerData(columnOfTag(ctGroupId), Qt::Horizontal).toString(), QStringLiteral("Group ID"));
        QCOMPARE(model.headerData(4, Qt::Horizontal, ResultListModel::ColumnTagRole).toInt(), int(ctArtist));
        QCOMPARE(model.index(0, columnOfTag(ctDimension)).data().toString(), QStringLiteral("640x480"));
        QCOMPARE(model.index(0, columnOfTag(ctSize)).data(ResultListModel::RawValueRole).toLongLong(),
            qint64(5) << 30);
        QCOMPARE(model.index(0, columnOfTag(ctSize)).data(Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
        QCOMPARE(model.index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));

        QSignalSpy edited(&model, &ResultListModel::markEdited);
        // Checking a row through setData sets its mark and emits markEdited once.
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(edited.count(), 1);
        QVERIFY(!model.index(1, 1).data(Qt::CheckStateRole).isValid()); // check box in the Name column only

        // A disabled row stays selectable but not checkable, and setData leaves its mark as it
        // was.
        model.list().SetDisabled(1, true);
        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable));
        QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsSelectable);
        QVERIFY(!model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model.index(1, 0).data(ResultListModel::DisabledRole).toBool());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Hiding a row is reported as one dataChanged, not a removal; the row stays in the model.
        model.list().SetHidden(3, true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.index(3, 0).data(ResultListModel::HiddenRole).toBool());
    }
};

QTEST_GUILESS_MAIN(TestResultListModel)
#include "tst_resultlistmodel.moc"
