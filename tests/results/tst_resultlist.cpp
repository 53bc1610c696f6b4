/*
 * Tests TResultList and the helpers around it, using small lists built from path, size and group.
 * Sizes are checked through FormatFileSize and half-even division, and cells through ColumnText
 * and the columns shown per search mode. List tests cover layouts and their tails, marks on
 * disabled rows, sorting by column clicks within groups, group compaction and band colouring,
 * removal by index, statistics and list info in TInfo, and FindInList. The helpers layout and
 * bands turn a list into comparable strings and numbers.
 */
#include "config/DateTime.h"
#include "config/SearchCriteria.h"
#include "results/FileSizeText.h"
#include "results/Info.h"
#include "results/ResultColumns.h"
#include "results/ResultList.h"

#include <QtTest>

using namespace brx;

namespace {

// US English formatting: ',' groups thousands, '.' marks decimals and short dates read M/d/yy,
// which every expected text below assumes.
const QLocale us(QLocale::English, QLocale::UnitedStates);

// Builds a row with only path, size, group and packed date set; a date of 0 shows as no date in
// ColumnText.
TResultNodeRec rec(const QString &path, qint64 size, qint32 group, quint32 date = 0)
{
    TResultNodeRec r;
    r.Path = path;
    r.Size = size;
    r.GroupId = group;
    r.FileDate = date;
    return r;
}

// "name:group" of every row, in list order.
QStringList layout(const TResultList &list)
{
    // fileNamePart gives the text after the last slash, so /d/a in group 1 reads a:1.
    QStringList out;
    for (const TResultNodeRec &r : list.rows())
        out << fileNamePart(r.Path).toString() + QLatin1Char(':') + QString::number(r.GroupId);
    return out;
}

// Band is the alternating colour index each row gets from its group's position; see the compaction
// and recolour tests.
QList<int> bands(const TResultList &list)
{
    QList<int> out;
    for (const TResultNodeRec &r : list.rows())
        out << r.Band;
    return out;
}

// Rows given as "name:group:size"; the folder is /d/.
void fill(TResultList &list, const QStringList &rows)
{
    for (const QString &rowText : rows) {
        const QStringList p = rowText.split(QLatin1Char(':'));
        // A missing size part defaults to 1, while the group part must be present.
        list.AddResultRow(
            rec(QStringLiteral("/d/") + p[0], p.value(2, QStringLiteral("1")).toLongLong(), p[1].toInt()));
    }
}

// Records what TInfo forwards once its LifetimeCounters points here, so the test can tell
// forwarded amounts from TInfo's own totals.
struct FakeCounters : ILifetimeCounters
{
    qint64 deletedFiles = 0, deletedBytes = 0, movedFiles = 0, movedBytes = 0;
    void AddDeleted(qint32 files, qint64 bytes) override { deletedFiles += files, deletedBytes += bytes; }
    void AddMoved(qint32 files, qint64 bytes) override { movedFiles += files, movedBytes += bytes; }
};

} // namespace

class TestResultList : public QObject
{
    Q_OBJECT

private slots:
    // Sizes under 1024 print as bytes, negatives included. KB values round up to a whole number;
    // MB and GB values print without decimals when exact and with two otherwise, and GB is the
    // largest unit shown.
    void formatFileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 Byte";
        QTest::newRow("1023") << qint64(1023) << "1023 Byte";
        QTest::newRow("negative") << qint64(-5000) << "-5000 Byte";
        QTest::newRow("1 KB") << qint64(1024) << "1 KB";
        // 1025 / 1024 is about 1.001, which rounds up to 2 rather than to the nearest KB.
        QTest::newRow("KB rounds up") << qint64(1025) << "2 KB";
        QTest::newRow("last KB") << qint64(1048575) << "1024 KB";
        QTest::newRow("1 MB") << qint64(1048576) << "1 MB";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.50 MB";
        // One byte over 1 MB is not exact, so two decimals show even though they round to 1.00.
        QTest::newRow("fraction shows decimals") << qint64(1048577) << "1.00 MB";
        // 1073741823 bytes is just under 1024 MB and rounds to 1,024.00, with a thousands
        // separator.
        QTest::newRow("last MB, grouped") << qint64(1073741823) << "1,024.00 MB";
        QTest::newRow("1 GB") << qint64(1073741824) << "1 GB";
        QTest::newRow("1.5 GB") << qint64(1610612736) << "1.50 GB";
        QTest::newRow("2 GB") << qint64(2147483648) << "2 GB";
        // 5 TiB is 5 * 1024 GiB and shows as 5,120 GB; there is no TB step.
        QTest::newRow("5 TB") << qint64(5) * 1024 * 1073741824 << "5,120 GB";
    }
    void formatFileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(bytes, us), text);
    }
    void formatFileSizeUsesLocaleSeparators()
    {
        const QLocale de(QLocale::German, QLocale::Germany);
        QCOMPARE(FormatFileSize(1572864, de), QStringLiteral("1,50 MB"));
        // 1536.5 GiB in German formatting: '.' groups thousands and ',' marks decimals.
        QCOMPARE(FormatFileSize(qint64(1536) * 1073741824 + 536870912, de), QStringLiteral("1.536,50 GB"));
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("div");
        QTest::addColumn<qint64>("result");
        // Exact halves go to the even neighbour: 10/4 = 2.5 gives 2 and 14/4 = 3.5 gives 4, while
        // 11/4 = 2.75 rounds normally to 3.
        QTest::newRow("2.5") << qint64(10) << qint64(4) << qint64(2);
        QTest::newRow("3.5") << qint64(14) << qint64(4) << qint64(4);
        QTest::newRow("2.75") << qint64(11) << qint64(4) << qint64(3);
        // Division by zero yields 0 instead of failing.
        QTest::newRow("by zero") << qint64(10) << qint64(0) << qint64(0);
        // max / (max - 1) is just above 1 and must give 1 at the very edge of the 64-bit range.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max() - 1
                              << qint64(1);
    }
    void roundHalfEven()
    {
        QFETCH(qint64, num);
        QFETCH(qint64, div);
        QFETCH(qint64, result);
        QCOMPARE(divRoundHalfEven(num, div), result);
    }

    void columnTexts_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        // The name is everything after the last slash, colons kept, and the folder keeps its
        // trailing slash.
        QTest::newRow("name") << int(ctName) << int(smMp3) << "song:1.mp3";
        QTest::newRow("folder") << int(ctFolder) << int(smMp3) << "/music/a b/";
        // 1500 bytes is about 1.46 KB and rounds up to 2 KB.
        QTest::newRow("size") << int(ctSize) << int(smMp3) << "2 KB";
        QTest::newRow("group") << int(ctGroupId) << int(smMp3) << "12";
        QTest::newRow("artist") << int(ctArtist) << int(smMp3) << "Band";
        QTest::newRow("title") << int(ctTitle) << int(smMp3) << "Song";
        QTest::newRow("album") << int(ctAlbum) << int(smMp3) << "Disc";
        QTest::newRow("bitrate") << int(ctBitrate) << int(smMp3) << "192 kbit";
        // Track length is never set on this row, so it shows n/a.
        QTest::newRow("length unknown") << int(ctTrackLength) << int(smMp3) << "n/a";
        // Dimension shows only in picture mode, artist and bitrate only in mp3 mode; other modes
        // get n/a.
        QTest::newRow("dimension not picture mode") << int(ctDimension) << int(smMp3) << "n/a";
        QTest::newRow("dimension") << int(ctDimension) << int(smPicture) << "800x600";
        QTest::newRow("artist outside mp3 mode") << int(ctArtist) << int(smTrueDuplicate) << "n/a";
        QTest::newRow("bitrate outside mp3 mode") << int(ctBitrate) << int(smPicture) << "n/a";
    }
    void columnTexts()
    {
        QFETCH(int, tag);
        QFETCH(int, mode);
        QFETCH(QString, text);
        // One row carries every tail field the cases read; each data row only picks a column tag
        // and a search mode.
        TResultNodeRec r = rec(QStringLiteral("/music/a b/song:1.mp3"), 1500, 12);
        r.tail().Artist = QStringLiteral("Band");
        r.tail().Title = QStringLiteral("Song");
        r.tail().Album = QStringLiteral("Disc");
        r.tail().Bitrate = 192;
        r.tail().PicWidth = 800;
        r.tail().PicHeight = 600;
        QCOMPARE(ColumnText(r, tag, quint8(mode), us), text);
    }
    void columnTextEdges()
    {
        // A negative size gives empty text rather than a formatted number.
        TResultNodeRec r = rec(QStringLiteral("/x/f"), -1, 1);
        QCOMPARE(ColumnText(r, ctSize, smTrueDuplicate, us), QString());
        // At exactly midnight only the short date is shown; the next case adds a time of day.
        r.FileDate = dosDateTimeFromLocal(QDateTime(QDate(2023, 5, 17), QTime(0, 0)));
        QCOMPARE(ColumnText(r, ctDateModified, smTrueDuplicate, us), QStringLiteral("5/17/23"));
        r.FileDate = dosDateTimeFromLocal(QDateTime(QDate(2023, 5, 17), QTime(13, 45, 30)));
        // The long time format without the time-zone name.
        QCOMPARE(ColumnText(r, ctDateModified, smTrueDuplicate, us), QStringLiteral("5/17/23 1:45:30 PM"));
        r.FileDate = 0; // month 0: no valid packed date
        QCOMPARE(ColumnText(r, ctDateModified, smTrueDuplicate, us), QString());
        r.tail().PicWidth = 800; // a zero height is no dimension
        QCOMPARE(ColumnText(r, ctDimension, smPicture, us), QStringLiteral("n/a"));
        // A path with no slash has no folder part, so the Folder cell is empty.
        QCOMPARE(ColumnText(rec(QStringLiteral("noslash"), 0, 1), ctFolder, 0, us), QString());
    }

    // Lists, per search mode, the captions of the columns whose flag AutoHideColumns sets, in
    // column order; Group ID stays last in every mode.
    void autoHideColumns_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("shown");
        const QStringList base { "Name", "Folder", "Size", "Date Modified", "Group ID" };
        QTest::newRow("true duplicate") << int(smTrueDuplicate) << base;
        QTest::newRow("similar name") << int(smSimilarName) << base;
        QTest::newRow("picture") << int(
            smPicture) << QStringList { "Name", "Folder", "Size", "Date Modified", "Dimension", "Group ID" };
        QTest::newRow("mp3") << int(smMp3)
                             << QStringList { "Name", "Folder", "Size", "Date Modified", "Artist", "Title",
                                    "Album", "Bitrate", "Track Length", "Group ID" };
    }
    void autoHideColumns()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, shown);
        // flags is indexed by column position in resultColumns, and a set flag puts that caption
        // into the shown list.
        const auto flags = AutoHideColumns(quint8(mode));
        QStringList actual;
        for (int i = 0; i < ResultColumnCount; ++i)
            if (flags[size_t(i)])
                actual << QLatin1String(resultColumns()[size_t(i)].caption);
        QCOMPARE(actual, shown);
    }

    void layoutFitsTails()
    {
        TResultList list;
        // SetLayout succeeds only on an empty list; in mp3 layout each added row gets a tail, its
        // bitrate starting at -1.
        QVERIFY(list.SetLayout(smMp3));
        list.AddResultRow(rec(QStringLiteral("/a"), 1, 1));
        QVERIFY(list.row(0).Tail);
        QCOMPARE(list.row(0).tail().Bitrate, -1);
        QVERIFY(!list.SetLayout(smTrueDuplicate)); // only while empty
        list.Clear();
        QVERIFY(list.SetLayout(smTrueDuplicate));
        // The row carries a tail before it is appended, to show that the base layout drops it.
        TResultNodeRec withTail = rec(QStringLiteral("/b"), 1, 1);
        withTail.tail().Artist = QStringLiteral("x");
        std::vector<TResultNodeRec> batch;
        batch.push_back(std::move(withTail));
        list.appendBatch(std::move(batch));
        QVERIFY(!list.row(0).Tail); // base layout rows carry no tail
    }

    void disabledRowKeepsMark()
    {
        TResultList list;
        fill(list, { "a:1", "b:1" });
        QVERIFY(list.SetMarked(0, true));
        list.SetDisabled(0, true);
        // A disabled row refuses mark changes: SetMarked returns false and the mark stays, just as
        // it returns false for an index past the end.
        QVERIFY(!list.SetMarked(0, false));
        QVERIFY(list.row(0).isMarked());
        QVERIFY(!list.SetMarked(5, true));
    }

    // Rows "name:group"; sizes make the Size sort observable.
    void sorting_data()
    {
        // Sorting reorders rows only within each group, so group order stays unless the group ID
        // is the sort key. A second click on the same column turns the order descending, and equal
        // keys keep their relative order.
        QTest::addColumn<QStringList>("clicks"); // tags clicked in order
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<bool>("descending");
        // Initial order: c:1 a:1 B:1 | z:2 y:2 | b:3 a:3 b:3
        QTest::newRow("name keeps groups in place")
            << QStringList { "0" } << QStringList { "a:1", "B:1", "c:1", "y:2", "z:2", "a:3", "b:3", "b:3" }
            << 0 << false;
        // Names compare without case, so B sorts between a and c in both directions.
        QTest::newRow("name twice is descending, stable")
            << QStringList { "0", "0" }
            << QStringList { "c:1", "B:1", "a:1", "z:2", "y:2", "b:3", "b:3", "a:3" } << 0 << true;
        QTest::newRow("size over 4 GiB")
            << QStringList { "2" } << QStringList { "a:1", "B:1", "c:1", "z:2", "y:2", "a:3", "b:3", "b:3" }
            << 2 << false;
        // Group ID descending moves whole groups, leaving each group's rows in their original
        // order.
        QTest::newRow("group id descending reverses groups only")
            << QStringList { "4", "4" }
            << QStringList { "b:3", "a:3", "b:3", "z:2", "y:2", "c:1", "a:1", "B:1" } << 4 << true;
        // Clicking artist after a name sort clears the sort column to -1 but keeps the current
        // order.
        QTest::newRow("artist clears and sorts nothing")
            << QStringList { "0", "5" }
            << QStringList { "a:1", "B:1", "c:1", "y:2", "z:2", "a:3", "b:3", "b:3" } << -1 << false;
        // After the clearing click on tag 10, a Name click starts again at ascending.
        QTest::newRow("after clearing, a click sorts ascending")
            << QStringList { "0", "0", "10", "0" }
            << QStringList { "a:1", "B:1", "c:1", "y:2", "z:2", "a:3", "b:3", "b:3" } << 0 << false;
    }
    void sorting()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, expected);
        QFETCH(int, sortColumn);
        QFETCH(bool, descending);
        TResultList list;
        // Sizes: a:1 5 GiB, B:1 6 GiB, c:1 4 GiB + 1; z:2 1, y:2 2; group 3 all equal.
        const qint64 gib = qint64(1) << 30;
        // Cut to 32 bits, 4 GiB + 1 would become 1, so this order shows that the size compare
        // keeps all 64 bits.
        list.AddResultRow(rec(QStringLiteral("/d/c"), 4 * gib + 1, 1));
        list.AddResultRow(rec(QStringLiteral("/d/a"), 5 * gib, 1));
        list.AddResultRow(rec(QStringLiteral("/d/B"), 6 * gib, 1));
        list.AddResultRow(rec(QStringLiteral("/d/z"), 1, 2));
        list.AddResultRow(rec(QStringLiteral("/d/y"), 2, 2));
        list.AddResultRow(rec(QStringLiteral("/d/b"), 7, 3));
        list.AddResultRow(rec(QStringLiteral("/e/a"), 7, 3));
        list.AddResultRow(rec(QStringLiteral("/f/b"), 7, 3));
        for (const QString &tag : clicks)
            list.SortByColumnClick(tag.toInt());
        if (QTest::currentDataTag() == QByteArrayLiteral("size over 4 GiB")) {
            // c (4 GiB + 1) < a (5 GiB) < B (6 GiB); the equal sizes of group 3 keep their order.
            QCOMPARE(layout(list), (QStringList { "c:1", "a:1", "B:1", "z:2", "y:2", "b:3", "a:3", "b:3" }));
            QCOMPARE(list.row(5).Path, QStringLiteral("/d/b"));
        } else {
            QCOMPARE(layout(list), expected);
        }
        // SortColumn gives -1 when no sort is active.
        QCOMPARE(list.SortColumn(), sortColumn);
        QCOMPARE(list.SortDescending(), descending);
    }
    void sortByFolderAndDate()
    {
        TResultList list;
        list.AddResultRow(rec(QStringLiteral("/b/x"), 1, 1, 0x80000000u)); // negative as signed 32-bit
        list.AddResultRow(rec(QStringLiteral("/A/x"), 1, 1, 0x00210000u));
        list.AddResultRow(rec(QStringLiteral("/c/x"), 1, 1, 0x00200000u));
        // Folder order ignores case: /A/ sorts before /b/ and /c/.
        list.Sort(ctFolder, false);
        QCOMPARE(list.row(0).Path, QStringLiteral("/A/x"));
        QCOMPARE(list.row(2).Path, QStringLiteral("/c/x"));
        // Dates compare as signed 32-bit values, so 0x80000000 sorts first, then 0x00200000, then
        // 0x00210000.
        list.Sort(ctDateModified, false);
        QCOMPARE(list.row(0).Path, QStringLiteral("/b/x"));
        QCOMPARE(list.row(1).Path, QStringLiteral("/c/x"));
    }

    void compactGroups_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("bands");
        // Runs of equal group IDs form groups; with drop, runs of one row are removed and the
        // return value counts removed rows. Bands then alternate from 1 over the remaining groups,
        // e.g. keep gives groups 1, 2, 3, 5 and 7 the bands 1, 0, 1, 0, 1.
        const QStringList rows { "a:1", "b:2", "c:2", "d:3", "e:5", "f:5", "g:7" };
        QTest::newRow("drop") << rows << true << QStringList { "b:2", "c:2", "e:5", "f:5" }
                              << QList<int> { 1, 1, 0, 0 };
        QTest::newRow("keep") << rows << false
                              << QStringList { "a:1", "b:2", "c:2", "d:3", "e:5", "f:5", "g:7" }
                              << QList<int> { 1, 0, 0, 1, 0, 0, 1 };
        // a:1 and d:1 share an ID but are separate one-row runs, so both are dropped.
        QTest::newRow("same id apart is two runs") << QStringList { "a:1", "b:2", "c:2", "d:1" } << true
                                                   << QStringList { "b:2", "c:2" } << QList<int> { 1, 1 };
        QTest::newRow("empty") << QStringList {} << true << QStringList {} << QList<int> {};
    }
    void compactGroups()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, drop);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, bands);
        TResultList list;
        fill(list, rows);
        QCOMPARE(list.CompactGroups(drop), int(rows.size() - expected.size()));
        QCOMPARE(layout(list), expected);
        QCOMPARE(::bands(list), bands);
    }
    void removeRowsByIndex_data()
    {
        QTest::addColumn<std::vector<int>>("rows");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first and last") << std::vector<int> { 0, 4 } << QStringList { "b:1", "c:2", "d:3" };
        // RemoveRows skips -1 and 9 as out of range and removes row 1 only once, so 2 rows go.
        QTest::newRow("repeats and out of range")
            << std::vector<int> { -1, 1, 1, 3, 9 } << QStringList { "a:1", "c:2", "e:3" };
        QTest::newRow("none") << std::vector<int> {} << QStringList { "a:1", "b:1", "c:2", "d:3", "e:3" };
        QTest::newRow("all") << std::vector<int> { 0, 1, 2, 3, 4 } << QStringList {};
    }
    void removeRowsByIndex()
    {
        QFETCH(std::vector<int>, rows);
        QFETCH(QStringList, left);
        TResultList list;
        fill(list, { "a:1", "b:1", "c:2", "d:3", "e:3" });
        QCOMPARE(list.RemoveRows(rows), 5 - int(left.size()));
        QCOMPARE(layout(list), left);
    }

    void compactDropsHiddenSingleRows()
    {
        TResultList list;
        fill(list, { "a:1", "b:1", "c:2", "d:3", "e:3" });
        // Row 2 is group 2's only row; hidden, it is still dropped by compaction.
        list.SetHidden(2, true);
        list.CompactGroups(true);
        QCOMPARE(layout(list), (QStringList { "a:1", "b:1", "d:3", "e:3" }));
    }

    void recolorSkipsHiddenRows()
    {
        TResultList list;
        fill(list, { "a:1", "b:1", "c:2", "d:2", "e:3", "f:3", "g:4", "h:4" });
        // Bands alternate per group, starting at 1.
        list.RecolorGroups();
        QCOMPARE(bands(list), (QList<int> { 1, 1, 0, 0, 1, 1, 0, 0 }));
        // Recolouring counts only groups with visible rows.
        list.SetHidden(2, true);
        list.SetHidden(3, true);
        list.RecolorGroups();
        // Group 2 is hidden and keeps its old band; groups 3 and 4 shift.
        QCOMPARE(bands(list), (QList<int> { 1, 1, 0, 0, 0, 0, 1, 1 }));
    }

    void recountStatistics()
    {
        TResultList list;
        fill(list, { "a:1:100", "b:1:200", "c:2:1000", "d:2:2000", "e:3:7", "f:3:9" });
        list.SetMarked(1, true);
        list.SetMarked(3, true);
        list.SetMarked(5, true);
        list.SetHidden(4, true);
        list.SetHidden(5, true); // hidden and marked: not counted
        TInfo info;
        info.SrcTotalGroup = 9;
        info.SrcResTotalFile = 20;
        info.SrcResTotalSpace = 12345;
        info.ListGroups = 99;
        int called = 0;
        info.OnStatisticsChanged = [&called] { ++called; };
        // RecountStatistics overwrites the list and mark figures, including the preset ListGroups
        // of 99, and calls OnStatisticsChanged once.
        list.RecountStatistics(info);
        QCOMPARE(called, 1);
        // Rows e and f are hidden, so list figures cover a to d: 2 groups, 4 files, 100 + 200 +
        // 1000 + 2000 = 3300 bytes; marks count b and d only, 2200 bytes, since f is hidden.
        QCOMPARE(info.ListGroups, 2);
        QCOMPARE(info.ListFiles, 4);
        QCOMPARE(info.ListSpace, qint64(3300));
        QCOMPARE(info.MarkedFiles, 2);
        QCOMPARE(info.MarkedSpace, qint64(2200));
        // TotalText reads the source fields: 20 files, 12345 bytes (about 12.06 KB, rounded up to
        // 13 KB) and 9 groups.
        QCOMPARE(info.TotalText(us), QStringLiteral("20 [13 KB] in 9 groups"));
    }

    void getListInfoEmpty()
    {
        TResultList list;
        TInfo info;
        info.SrcTotalGroup = 4;
        info.SrcResSmallesFileSize = 77;
        // Lines are joined with CRLF; on an empty list every figure is 0 and the source fields in
        // info are reset too.
        QCOMPARE(list.GetListInfo(info, us),
            QStringLiteral("Total files : 0\r\nTotal group : 0\r\nTotal file size : 0 Byte\r\n"
                           "Total wasted space : 0 Byte\r\nSmallest file size: 0 Byte\r\n"
                           "Biggest file size: 0 Byte\r\nAverage file size : 0 Byte"));
        QCOMPARE(info.SrcTotalGroup, 0);
        QCOMPARE(info.SrcResSmallesFileSize, qint64(0));
    }
    void getListInfoCountsHiddenRows()
    {
        TResultList list;
        fill(list, { "a:1:100", "b:1:100", "c:1:100", "d:2:3000", "e:2:50" });
        list.SetHidden(3, true);
        list.SetHidden(4, true);
        TInfo info;
        // Unlike the list statistics, GetListInfo counts hidden rows. The total of 3350 bytes is
        // about 3.27 KB and shows as 4 KB, the average is 3350 / 5 = 670 bytes, and the biggest,
        // 3000 bytes, shows as 3 KB.
        QCOMPARE(list.GetListInfo(info, us),
            QStringLiteral("Total files : 5\r\nTotal group : 2\r\nTotal file size : 4 KB\r\n"
                           "Total wasted space : 250 Byte\r\nSmallest file size: 50 Byte\r\n"
                           "Biggest file size: 3 KB\r\nAverage file size : 670 Byte"));
        QCOMPARE(info.SrcResTotalFile, 5);
        QCOMPARE(info.SrcResTotalSpace, qint64(3350));
        // Wasted space leaves one row per group out: 200 from group 1's extra copies plus 50 from
        // group 2, without d's 3000.
        QCOMPARE(info.SrcResWastedSpace, qint64(250));
        QCOMPARE(info.SrcResSmallesFileSize, qint64(50));
        QCOMPARE(info.SrcResBiggestFileSize, qint64(3000));
    }

    void infoAdders()
    {
        TInfo info;
        // Before LifetimeCounters is set only info's own totals grow; 3000 bytes show as 3 KB
        // after rounding up.
        info.AddDeleted(2, 3000);
        info.AddMoved(1, 10);
        QCOMPARE(info.DeletedText(us), QStringLiteral("2 [3 KB]"));
        FakeCounters counters;
        info.LifetimeCounters = &counters;
        // From here on each add also reaches the counters, so they see only 1 file and 1048576
        // bytes deleted while info totals 3 files and 1051576 bytes.
        info.AddDeleted(1, 1048576);
        info.AddMoved(3, 30);
        QCOMPARE(info.DeletedFile, 3);
        QCOMPARE(info.DeletedSpace, qint64(1051576));
        QCOMPARE(info.MovedText(us), QStringLiteral("4 [40 Byte]"));
        QCOMPARE(counters.deletedFiles, qint64(1));
        QCOMPARE(counters.deletedBytes, qint64(1048576));
        QCOMPARE(counters.movedFiles, qint64(3));
        QCOMPARE(counters.movedBytes, qint64(30));
    }

    void findInList_data()
    {
        // Matching is a case-insensitive substring test on the whole path, folder included. The
        // search starts after the focused row in the given direction, skips hidden rows and does
        // not wrap; if nothing matches, focusedRow keeps its start.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("found");
        // Rows: 0 /x/Alpha, 1 /x/beta (hidden), 2 /y/alpha, 3 /y/gamma, 4 /z/ALPHA
        QTest::newRow("no focus starts at first") << "alpha" << int(fdForward) << -1 << 0 << true;
        QTest::newRow("forward after focus") << "ALPHA" << int(fdForward) << 0 << 2 << true;
        // With no focus, the first visible row becomes the start and is itself checked; it stays
        // focused when nothing matches.
        QTest::newRow("hidden rows skipped") << "beta" << int(fdForward) << -1 << 0 << false;
        QTest::newRow("no wrap-around") << "alpha" << int(fdForward) << 4 << 4 << false;
        QTest::newRow("backward") << "alpha" << int(fdBackward) << 4 << 2 << true;
        // Backward from no focus starts at row 0 with nothing before it, so gamma in row 3 is
        // never reached.
        QTest::newRow("backward without focus finds only the first row")
            << "gamma" << int(fdBackward) << -1 << 0 << false;
        // Row 2 also contains /y/, but the search starts after the focused row.
        QTest::newRow("folder matches too") << "/y/" << int(fdForward) << 2 << 3 << true;
        QTest::newRow("empty text") << "" << int(fdForward) << 2 << 2 << false;
    }
    void findInList()
    {
        QFETCH(QString, text);
        QFETCH(int, direction);
        QFETCH(int, focused);
        QFETCH(int, row);
        QFETCH(bool, found);
        TResultList list;
        for (const char *p : { "/x/Alpha", "/x/beta", "/y/alpha", "/y/gamma", "/z/ALPHA" })
            list.AddResultRow(rec(QLatin1String(p), 1, 1));
        list.SetHidden(1, true);
        const TFindResult result = list.FindInList(text, TFindDirection(direction), focused);
        QCOMPARE(result.focusedRow, row);
        QCOMPARE(result.found, found);
    }
    void findInListNothingVisible()
    {
        TResultList list;
        fill(list, { "a:1" });
        list.SetHidden(0, true);
        const TFindResult result = list.FindInList(QStringLiteral("a"), fdForward, -1);
        // With every row hidden there is no start row, so the focus stays -1.
        QCOMPARE(result.focusedRow, -1);
        QVERIFY(!result.found);
    }
};

QTEST_GUILESS_MAIN(TestResultList)
#include "tst_resultlist.moc"
