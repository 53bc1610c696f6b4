/*
 * Checks the marking rules that act on a result list of duplicate groups: AutoMark's keep-one
 * rules and list-wide commands, toggling a selection, folder-based marking and protection, command
 * enabling, and how bulk changes reach a model. Rows are built from short key strings, one group
 * per "|"-separated part, and the outcome is read back as a string of marks, so each data row
 * reads as input keys and expected marks. Protected (disabled) and hidden rows are chosen through
 * fill's index lists, which count across all groups rather than within one.
 */
#include "results/Marking.h"
#include "results/ResultList.h"
#include "results/ResultListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace brx;

namespace {

// A row per character of the pattern: the path and group come from the
// caller, the key of the rule under test from keys.
TResultNodeRec row(const QString &path, int group, qint64 key, int tag)
{
    // Each row starts with size 100 and one shared date; only the field that the rule under test
    // compares gets the key. Any other tag falls to the picture branch, where the key sets the
    // width and the height is fixed at 2, so only the width differs between rows.
    TResultNodeRec rec;
    rec.Path = path;
    rec.GroupId = group;
    rec.Size = 100;
    rec.FileDate = 0x50000000;
    switch (tag) {
    case amOlder:
    case amNewer:
        rec.FileDate = quint32(key);
        break;
    case amSmaller:
    case amBigger:
        rec.Size = key;
        break;
    case amLowerBitrate:
    case amHigherBitrate:
        rec.tail().Bitrate = qint32(key);
        break;
    case amShorterTrack:
    case amLongerTrack:
        rec.tail().TrackLength = qint32(key);
        break;
    default:
        rec.tail().PicWidth = qint32(key);
        rec.tail().PicHeight = 2;
    }
    return rec;
}

// "x" marked, "." unmarked, "|" a group boundary in the patterns below.
QString marks(const TResultList &list)
{
    QString out;
    for (int i = 0; i < list.count(); ++i) {
        // A "|" is written wherever the group id changes, so this pattern matches fill's input
        // only when each group's rows are added together.
        if (i > 0 && list.row(i).GroupId != list.row(i - 1).GroupId)
            out += QLatin1Char('|');
        out += list.row(i).isMarked() ? QLatin1Char('x') : QLatin1Char('.');
    }
    return out;
}

// Rows from keys; a group per "|"-separated part.
void fill(TResultList &list, const QString &keys, int tag, const QList<int> &disabled = {},
    const QList<int> &hidden = {})
{
    // MP3 and picture rows carry their keys in the tail of their layout.
    if (tag >= amLowerBitrate && tag <= amLongerTrack)
        list.SetLayout(1);
    else if (tag >= amSmallerDimension)
        list.SetLayout(2);
    // Groups are numbered from 1, one per part, while index runs across the whole list; the
    // disabled and hidden lists refer to these list-wide indexes, and each path is
    // "/d<group>/f<index>".
    int group = 1;
    int index = 0;
    for (const QString &part : keys.split(QLatin1Char('|'))) {
        for (const QString &key : part.split(QLatin1Char(','))) {
            list.AddResultRow(
                row(QStringLiteral("/d%1/f%2").arg(group).arg(index), group, key.toLongLong(), tag));
            if (disabled.contains(index))
                list.SetDisabled(index, true);
            if (hidden.contains(index))
                list.SetHidden(index, true);
            ++index;
        }
        ++group;
    }
}

TResultNodeRec fileRow(const QString &path, int group)
{
    TResultNodeRec rec;
    rec.Path = path;
    rec.GroupId = group;
    rec.Size = 10;
    return rec;
}

} // namespace

class TestMarking : public QObject
{
    Q_OBJECT

private slots:
    void keepOneRules_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("disabled");
        QTest::addColumn<QString>("expected");
        const QList<int> none;
        // Group "5,9,7": 9 is the newest date, so that row stays unmarked and the others are
        // marked ("x.x"); in "3,2" the 3 is kept (".x").
        QTest::newRow("older keeps newest") << int(amOlder) << "5,9,7|3,2" << none << "x.x|.x";
        QTest::newRow("older, equal dates keep the first") << int(amOlder) << "7,7,7" << none << ".xx";
        QTest::newRow("older, no positive date keeps none") << int(amOlder) << "0,0" << none << "xx";
        QTest::newRow("newer keeps oldest") << int(amNewer) << "5,9,3|4,8" << none << "xx.|.x";
        QTest::newRow("smaller keeps biggest") << int(amSmaller) << "10,30,20" << none << "x.x";
        // The 0 would be the smallest size, but since it counts as no value, the 10-byte row is
        // kept and the 0-byte row is marked.
        QTest::newRow("bigger, a 0-byte file is no value yet") << int(amBigger) << "0,10" << none << "x.";
        QTest::newRow("bigger keeps smallest") << int(amBigger) << "10,3,20|7,7" << none << "x.x|.x";
        // The 30 row is kept and 10 and 20 are marked, while the protected 5 row, index 2, stays
        // unmarked.
        QTest::newRow("smaller, protected not the biggest")
            << int(amSmaller) << "10,30,5,20" << QList<int> { 2 } << "x..x";
        // Here the protected row is also the biggest; it stays unmarked, and 10 and 20 are marked.
        QTest::newRow("smaller, protected the biggest")
            << int(amSmaller) << "10,30,20" << QList<int> { 1 } << "x.x";
        QTest::newRow("lower bitrate keeps highest") << int(amLowerBitrate) << "128,320,192" << none << "x.x";
        QTest::newRow("higher bitrate keeps lowest") << int(amHigherBitrate) << "128,96,192" << none << "x.x";
        // The -1 row ends unmarked and the 96 row marked.
        QTest::newRow("unknown bitrate") << int(amHigherBitrate) << "-1,96" << none << ".x";
        QTest::newRow("shorter track keeps longest") << int(amShorterTrack) << "200,180,201" << none << "xx.";
        QTest::newRow("longer track keeps shortest") << int(amLongerTrack) << "200,180,201" << none << "x.x";
        QTest::newRow("smaller dimension keeps largest")
            << int(amSmallerDimension) << "640,800,800" << none << "x.x";
        // The 320 row is kept; 640 and 800 are marked.
        QTest::newRow("bigger dimension keeps smallest")
            << int(amBiggerDimension) << "640,800,320" << none << "xx.";
    }

    void keepOneRules()
    {
        QFETCH(int, tag);
        QFETCH(QString, keys);
        QFETCH(QList<int>, disabled);
        QFETCH(QString, expected);
        TResultList list;
        fill(list, keys, tag, disabled);
        // AutoMark returns true for every rule it handles; allNoneInvertAndHiddenGroups shows it
        // returns false for amAdvanced and unknown tags.
        QVERIFY(AutoMark(list, tag));
        QCOMPARE(marks(list), expected);
    }

    // Rows 2 and 3 (group 2) are hidden, row 5 is protected, and row 2 starts marked; each step
    // below works from the marks left by the one before.
    void allNoneInvertAndHiddenGroups()
    {
        TResultList list;
        fill(list, "1,2|3,4|5,6", amSmaller, { 5 }, { 2, 3 });
        list.SetMarked(2, true);
        QVERIFY(AutoMark(list, amAll));
        QCOMPARE(marks(list), QStringLiteral("xx|x.|x.")); // hidden row 3 untouched, protected row 5 too
        list.SetMarked(1, false);
        // From "x.|x.|x.": group 1 flips, group 3 drops row 4's mark while protected row 5 stays
        // as it is.
        QVERIFY(AutoMark(list, amInvert));
        QCOMPARE(marks(list), QStringLiteral(".x|x.|..")); // the hidden group keeps its marks
        QVERIFY(AutoMark(list, amSmaller));
        // The smaller rule keeps the biggest row: 2 in group 1, while in group 3 the 6 row is
        // protected and 5 is marked.
        QCOMPARE(marks(list), QStringLiteral("x.|x.|x."));
        QVERIFY(AutoMark(list, amNone));
        QCOMPARE(marks(list), QStringLiteral("..|x.|.."));
        QVERIFY(!AutoMark(list, amAdvanced));
        QVERIFY(!AutoMark(list, 99));
    }

    void emptyOrAllHiddenListChangesNothing()
    {
        TResultList empty;
        // Even with no rows to act on, the rule counts as handled.
        QVERIFY(AutoMark(empty, amOlder));
        TResultList hidden;
        fill(hidden, "1,2", amSmaller, {}, { 0, 1 });
        QVERIFY(AutoMark(hidden, amAll));
        QCOMPARE(marks(hidden), QStringLiteral(".."));
    }

    // A toggle marks every selected row when any of them is unmarked, and unmarks all of them once
    // all are marked; row 2 is protected and never changes.
    void toggleSelected()
    {
        TResultList list;
        fill(list, "1,2,3", amSmaller, { 2 });
        list.SetMarked(0, true);
        ToggleSelected(list, { 0, 1 });
        QCOMPARE(marks(list), QStringLiteral("xx."));
        ToggleSelected(list, { 0, 1 });
        QCOMPARE(marks(list), QStringLiteral("..."));
        ToggleSelected(list, { 1, 2 }); // the protected row stays as it is
        QCOMPARE(marks(list), QStringLiteral(".x."));
        ToggleSelected(list, {});
        QCOMPARE(marks(list), QStringLiteral(".x."));
    }

    // Each folder keeps its trailing slash, and the folders follow the order of the given rows.
    void foldersOfRows()
    {
        TResultList list;
        list.AddResultRow(fileRow("/b/Photos/x", 1));
        list.AddResultRow(fileRow("/a/y", 1));
        list.AddResultRow(fileRow("/b/photos/z", 1));
        // Two spellings are two folders.
        QCOMPARE(FoldersOfRows(list, { 0, 1, 2 }), (QStringList { "/b/Photos/", "/a/", "/b/photos/" }));
        QCOMPARE(FoldersOfRows(list, { 1 }), QStringList { "/a/" });
    }

    // Actions: 0 marks matched and unmarks others, 1 unmarks matched and marks others, 2 only
    // marks matched, 3 only unmarks matched. With exceptOne, a group in which every row would end
    // up marked keeps its first row unmarked: in "except one", rows 0 to 2 all match, so row 0
    // loses its mark, while group 2 already has an unmarked row 3.
    void markSameFolder_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("exceptOne");
        QTest::addColumn<QString>("expected");
        // rows: /a/1 /a/sub/2 /b/3 | /A/4 /ab/5; /A/ is another folder than /a/
        QTest::newRow("mark matched, unmark others")
            << QStringList { "/a/" } << false << 0 << false << "x..|..";
        QTest::newRow("with sub folders") << QStringList { "/a/" } << true << 0 << false << "xx.|..";
        QTest::newRow("unmark matched, mark others")
            << QStringList { "/a/" } << false << 1 << false << ".xx|xx";
        QTest::newRow("the other spelling") << QStringList { "/A/" } << false << 0 << false << "...|x.";
        QTest::newRow("mark matched keeps the rest")
            << QStringList { "/b/" } << false << 2 << false << "x.x|..";
        QTest::newRow("unmark matched") << QStringList { "/a/" } << true << 3 << false << "..x|..";
        QTest::newRow("line without slash matches nothing directly")
            << QStringList { "/a" } << false << 0 << false << "...|..";
        // "/a" without sub folders matches no row, but with them it reaches "/a/sub/2" and still
        // not "/ab/5".
        QTest::newRow("line without slash, sub folders")
            << QStringList { "/a" } << true << 0 << false << ".x.|..";
        QTest::newRow("except one") << QStringList { "/a/", "/b/", "/ab/" } << true << 2 << true << ".xx|.x";
        QTest::newRow("empty lines skipped") << QStringList { "", "/b/" } << false << 0 << false << "..x|..";
    }

    void markSameFolder()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, subFolders);
        QFETCH(int, action);
        QFETCH(bool, exceptOne);
        QFETCH(QString, expected);
        TResultList list;
        for (const char *path : { "/a/1", "/a/sub/2", "/b/3" })
            list.AddResultRow(fileRow(path, 1));
        for (const char *path : { "/A/4", "/ab/5" })
            list.AddResultRow(fileRow(path, 2));
        list.SetMarked(0, true); // "mark matched" and "unmark matched" keep other marks
        list.SetMarked(2, true);
        MarkSameFolder(list, lines, subFolders, TFolderMarkAction(action), exceptOne);
        QCOMPARE(marks(list), expected);
    }

    // ProtectFolder returns how many rows it newly protected; a folder line covers its sub folders
    // but not siblings whose names only start the same, and letter case must match.
    void protectFolder()
    {
        TResultList list;
        for (const char *path : { "/home/U/Photos/a.jpg", "/home/u/photos/2020/b.jpg",
                 "/home/u/photos-old/c.jpg", "/home/u/d.jpg" })
            list.AddResultRow(fileRow(path, 1));
        list.SetMarked(1, true); // restored as marked from a session: keeps its mark
        list.SetHidden(3, true);
        QCOMPARE(ProtectFolder(list, { "/home/u/photos" }), 1);
        QVERIFY(!list.row(0).isDisabled()); // /home/U/Photos is another folder
        QVERIFY(list.row(1).isDisabled() && list.row(1).isMarked());
        QVERIFY(!list.row(2).isDisabled()); // a sibling whose name only begins the same
        QVERIFY(!list.row(3).isDisabled());
        // Row 1 is already protected, so only rows 2 and 3 are counted, the hidden row 3 among
        // them.
        QCOMPARE(ProtectFolder(list, { "/home/u/" }), 2); // hidden rows too; never re-enabled
        QVERIFY(list.row(3).isDisabled() && list.row(2).isDisabled() && !list.row(0).isDisabled());
        QCOMPARE(ProtectFolder(list, {}), 0);
        // A protected row refuses a new mark and reports false.
        QVERIFY(!list.SetMarked(2, true));
    }

    // List commands need at least one row; marked commands need a marked row that is not hidden.
    void enablingFollowsVisibleMarks()
    {
        TResultList list;
        QVERIFY(!MarkingActionState(list).listCommands);
        fill(list, "1,2", amSmaller);
        QVERIFY(MarkingActionState(list).listCommands);
        QVERIFY(!MarkingActionState(list).markedCommands);
        list.SetMarked(1, true);
        QVERIFY(MarkingActionState(list).markedCommands);
        list.SetHidden(1, true);
        QVERIFY(!MarkingActionState(list).markedCommands);
    }

    // A rule over many rows reaches a view as one change, not one per row.
    void bulkRuleIsOneModelChange()
    {
        // 1500 rows in 500 groups of three, so a change per row would show as many signals.
        ResultListModel model;
        for (int g = 1; g <= 500; ++g)
            for (int i = 0; i < 3; ++i)
                model.list().AddResultRow(fileRow(QStringLiteral("/g%1/f%2").arg(g).arg(i), g));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        for (int tag : { int(amAll), int(amInvert), int(amOlder), int(amNone) }) {
            changed.clear();
            AutoMark(model.list(), tag);
            // At most one dataChanged per rule is allowed, and a model reset is never allowed.
            QVERIFY2(changed.count() <= 1 && reset.isEmpty(), qPrintable(QString::number(tag)));
        }
        changed.clear();
        MarkSameFolder(model.list(), { "/g1/" }, false, fmMarkMatchedUnmarkOthers, true);
        QCOMPARE(changed.count(), 1);
    }
};

// Nothing here draws, so a GUI-less test application is enough.
QTEST_GUILESS_MAIN(TestMarking)
#include "tst_marking.moc"
