/*
 * Checks makeSearchInfo and elapsedTimeText. makeSearchInfo fills the scan statistics of a TInfo
 * from a result list and two times, then returns the search report as lines joined by CRLF.
 * elapsedTimeText formats the span between two TDateTime values. Every case builds its inputs in
 * memory and uses a fixed US English locale, so the dates and numbers in the expected strings do
 * not depend on the machine.
 */
#include "config/SearchCriteria.h"
#include "results/Info.h"
#include "results/ResultList.h"
#include "results/SearchInfo.h"

#include <QtTest>

using namespace brx;

namespace {

// US short dates give 3/9/24, and its 12-hour clock gives the AM suffix checked below.
const QLocale us(QLocale::English, QLocale::UnitedStates);

// Every time falls on one fixed day, so only the clock time varies between cases.
TDateTime at(int h, int m, int s)
{
    return toDateTime(QDateTime(QDate(2024, 3, 9), QTime(h, m, s)));
}

} // namespace

class TestSearchInfo : public QObject
{
    Q_OBJECT

private slots:
    void wholeReport()
    {
        // Three rows of 100 bytes in one group make 300 bytes in all; the expected wasted space of
        // 200 is that total minus one 100-byte file.
        TResultList list;
        for (int i = 0; i < 3; ++i) {
            TResultNodeRec r;
            r.Path = QStringLiteral("/a/%1").arg(i);
            r.Size = 100;
            r.GroupId = 1;
            list.AddResultRow(std::move(r));
        }
        // These source counters feed File scanned and the first Total file size; 10 bytes over 4
        // files is the rounding case below.
        TInfo info;
        info.SrcTotalFile = 4;
        info.SrcTotalSpace = 10;
        TSearchCriteria criteria;
        criteria.isCompareFilename = true;
        criteria.isCompareFileDate = false;
        criteria.isExcludeSysFolder = false;
        criteria.isSkipZeroFile = false;
        criteria.isAutoShutdown = false;

        const TDateTime start = at(0, 0, 0);
        const TDateTime finish = at(0, 1, 5);
        // makeSearchInfo also writes into info: the start and finish times and the result totals
        // are checked right after the call.
        const QString text = makeSearchInfo(info, criteria, list, start, finish, us);
        QCOMPARE(info.SrcStartTime, start);
        QCOMPARE(info.SrcFinishTime, finish);
        QCOMPARE(info.SrcResTotalFile, 3);
        QCOMPARE(info.SrcResWastedSpace, qint64(200));

        // Splitting on CRLF yields the report's lines; an empty string in the expected list stands
        // for a blank separator line.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("Start time : 3/9/24")); // midnight: no time part
        // Away from midnight the time part appears in the locale's 12-hour form, so 00:01:05 reads
        // 12:01:05 AM.
        QCOMPARE(lines.value(1), QStringLiteral("Finish : 3/9/24 12:01:05 AM"));
        // 10 bytes over 4 files is 2.5: halves go to the even neighbour.
        QCOMPARE(lines.mid(2),
            (QStringList { "Elapsed time : 00:01:05", "File scanned : 4", "Total file size : 10 Byte",
                "Average file size : 2 Byte", "", "Parameter =>", "Additional Options =>",
                "Compare File Name", "", "Result =>", "Total files : 3", "Total group : 1",
                "Total file size : 300 Byte", "Total wasted space : 200 Byte", "Smallest file size: 100 Byte",
                "Biggest file size: 100 Byte", "Average file size : 100 Byte" }));
        // No CRLF follows the last line, so the split above produced no empty final entry.
        QVERIFY(!text.endsWith(QStringLiteral("\r\n")));
    }

    void optionsInOrderAndNoFiles()
    {
        TResultList list;
        TInfo info;
        TSearchCriteria criteria;
        criteria.isCompareFilename = true;
        criteria.isCompareFileDate = true;
        criteria.isExcludeSysFolder = true;
        criteria.isSkipZeroFile = true;
        criteria.isAutoShutdown = true;
        // With all five options on and an empty list, the options appear in a fixed order, and the
        // averages over zero files come out as 0 Byte.
        const QString text = makeSearchInfo(info, criteria, list, at(1, 0, 0), at(1, 0, 0), us);
        QVERIFY(text.contains(QStringLiteral("File scanned : 0\r\nTotal file size : 0 Byte\r\n"
                                             "Average file size : 0 Byte\r\n\r\n")));
        QVERIFY(
            text.contains(QStringLiteral("Additional Options =>\r\nCompare File Name\r\nCompare File Date\r\n"
                                         "Exclude Windows and Program Folder\r\nSkip Zero Size File\r\n"
                                         "Save and Shutdown\r\n\r\nResult =>\r\nTotal files : 0\r\n")));
        QVERIFY(text.endsWith(QStringLiteral("Average file size : 0 Byte")));
    }

    void elapsed_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00";
        QTest::newRow("seconds") << 5.0 / 86400 << "00:00:05";
        QTest::newRow("hours") << (3 * 3600 + 25 * 60 + 7) / 86400.0 << "03:25:07";
        // Spans past a day keep counting hours: 1 day and 1 hour gives 25:00:00, not 01:00:00.
        QTest::newRow("past a day") << 1.0 + 3600 / 86400.0 << "25:00:00";
        // A finish half a day before the start is shown as zero rather than as a negative span.
        QTest::newRow("clock went back") << -0.5 << "00:00:00";
    }
    void elapsed()
    {
        QFETCH(double, days);
        QFETCH(QString, text);
        const TDateTime start = at(10, 0, 0);
        // TDateTime arithmetic is in days, so the row's fraction of a day is added to the start; 5
        // / 86400 is five seconds.
        QCOMPARE(elapsedTimeText(start, start + days), text);
    }
};

QTEST_GUILESS_MAIN(TestSearchInfo)
#include "tst_searchinfo.moc"
