/*
 * Tests the HTML session report writer by writing reports into a temporary tree and comparing the
 * decoded text against expected markup fragments. Helpers build a finished session with fixed
 * statistics, result rows with one fixed file date, and options using the C locale, so each
 * expected string can be written out literally. Most cases compare exact substrings, so any change
 * to tag order, colours, the carriage-return separator or number formatting in the writer must be
 * mirrored here. Other cases cover block selection, escaping of user text, colour conversion and a
 * failed create.
 */
#include "TempTree.h"

#include "results/FileSizeText.h"
#include "results/ResultList.h"
#include "storage/exporter.h"

#include <QFile>
#include <QtTest>

using namespace brx;

namespace {

// The report as text, after checking its byte-order mark.
QString readReport(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty string, so the comparison that follows fails rather than
    // the test crashing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // The report must be UTF-16 with the little-endian byte-order mark and a whole number of
    // two-byte units; otherwise a marker string is returned so the mismatch shows in the test
    // output.
    if (!data.startsWith("\xFF\xFE") || data.size() % 2 != 0)
        return QStringLiteral("<no BOM or odd length>");
    // The two mark bytes are skipped and the remaining byte count is halved to give the number of
    // UTF-16 units.
    return QString::fromUtf16(
        reinterpret_cast<const char16_t *>(data.constData() + 2), (data.size() - 2) / 2);
}

// Builds one result row at local midnight on a fixed day, so every row formats to the same date
// text that the tests rebuild with FormatDateTimeText.
TResultNodeRec row(const QString &path, qint64 size, qint32 group)
{
    TResultNodeRec r;
    r.Path = path;
    r.Size = size;
    r.FileDate = dosDateTimeFromLocal(QDateTime(QDate(2023, 5, 17), QTime(0, 0)));
    r.GroupId = group;
    return r;
}

// A search that has finished, with statistics chosen so each report line has a known text, such as
// 2048 scanned bytes showing as 2 KB.
TSessionData finishedSession()
{
    TSessionData s;
    s.Criteria = criteriaForMode(smTrueDuplicate);
    // The mode is set again after criteriaForMode, and the finish flag is set, as the scope and
    // criteria tests do too.
    s.Criteria.searchMode = smTrueDuplicate;
    s.Criteria.isSearchFinish = true;
    s.Folders = { QStringLiteral("/home/u/Pictures"), QStringLiteral("/data") };
    s.FileType = QStringLiteral("*.jpg;*.png");
    s.Info.SrcStartTime = toDateTime(QDateTime(QDate(2024, 3, 7), QTime(12, 0, 0)));
    s.Info.SrcFinishTime = toDateTime(QDateTime(QDate(2024, 3, 8), QTime(13, 2, 3)));
    s.Info.SrcTotalFile = 1000;
    s.Info.SrcTotalSpace = 2048;
    s.Info.SrcResTotalFile = 4;
    s.Info.SrcResTotalSpace = 1048576;
    s.Info.SrcTotalGroup = 2;
    s.Info.SrcResSmallesFileSize = 10;
    // Three times 1048576 bytes, which the statistics test expects as "3 MB".
    s.Info.SrcResBiggestFileSize = 3 * 1048576;
    s.Info.DeletedFile = 1;
    s.Info.DeletedSpace = 512;
    return s;
}

// The C locale keeps dates and numbers independent of the machine running the tests, except where
// a test sets its own locale.
TReportOptions cOptions()
{
    TReportOptions o;
    o.Locale = QLocale::c();
    return o;
}

// The report separates its lines with a lone carriage return, so every expected fragment joins its
// pieces with this.
const QString CR = QStringLiteral("\r");
// Opening tag shared by every framed table in the report: the folder table, scope, statistics,
// results and logs.
const QString Framed
    = QStringLiteral("<table cellspacing=\"1\" style=\"border:1px solid black;\" width=\"100%\">");

} // namespace

class TestSessionReport : public QObject
{
    Q_OBJECT

private slots:
    void beforeAnySearch();
    void chosenBlocks();
    void fileTypes_data();
    void fileTypes();
    void scopeAndCriteria_data();
    void scopeAndCriteria();
    void statistics();
    void twoGroupsWithDefaultColours();
    void logTable();
    void escaping();
    void colours();
    void cannotCreate();
};

// With a default session the report holds only the title and the three headings, matched as the
// whole file.
void TestSessionReport::beforeAnySearch()
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("r.htm"));
    QVERIFY(WriteSessionReport(path, TSessionData(), cOptions()));
    QCOMPARE(readReport(path),
        "<html><body><center><h2><u>Brennox Duplicate Finder Session</u></h2></center>" + CR
            + "<br><h2>Search</h2>" + CR + "<br><br><h2>Result<h2><br><br><h2>Logs<h2></body></html>");
}

void TestSessionReport::chosenBlocks()
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("r.htm"));
    TSessionData s = finishedSession();
    s.Log = { QStringLiteral("line") };
    TReportOptions o = cOptions();
    // Search and Log switched off leave only the Result block, so the file ends straight after its
    // heading.
    o.Choice.Search = false;
    o.Choice.Log = false;
    QVERIFY(WriteSessionReport(path, s, o));
    const QString text = readReport(path);
    QVERIFY(!text.contains(QLatin1String("<h2>Search</h2>")));
    QVERIFY(!text.contains(QLatin1String("<h2>Logs<h2>")));
    QVERIFY(text.endsWith(QLatin1String("<br><br><h2>Result<h2></body></html>")));

    // A choice with all three flags off is invalid, while one with only the third flag set is
    // valid.
    const TExportChoice nothing { false, false, false };
    const TExportChoice logOnly { false, false, true };
    QVERIFY(!nothing.IsValid());
    QVERIFY(logOnly.IsValid());
    QCOMPARE(NothingToExportText(), QStringLiteral("Please select exported item"));
}

void TestSessionReport::fileTypes_data()
{
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("shown");
    // Each non-empty piece of the type list is shown followed by "; ", so a trailing semicolon
    // adds nothing.
    QTest::newRow("pieces") << "*.mp3;*.wav;" << false << "*.mp3; *.wav; ";
    QTest::newRow("no closing semicolon") << "*.jpg;*.png" << false << "*.jpg; *.png; ";
    // The listing stops at the first empty piece, so "*.png" after the doubled semicolon is
    // dropped.
    QTest::newRow("stops at an empty piece") << "*.jpg;;*.png" << false << "*.jpg; ";
    // When all file types are searched, the list is ignored and "*.*" is shown.
    QTest::newRow("all supported types") << "*.mp3;*.wav;" << true << "*.*";
}

void TestSessionReport::fileTypes()
{
    QFETCH(QString, fileType);
    QFETCH(bool, all);
    QFETCH(QString, shown);
    TempTree tree;
    TSessionData s = finishedSession();
    s.FileType = fileType;
    s.IsSearchAllFile = all;
    const QString path = tree.path(QStringLiteral("r.htm"));
    QVERIFY(WriteSessionReport(path, s, cOptions()));
    // Expected folder table: one folder per line, each ending in "<br>", beside the formatted type
    // list.
    const QString folders = Framed + CR + "<tr>" + CR + "<td bgcolor=\"#FFD800\"><b>Folder</b></td>" + CR
        + "<td bgcolor=\"#FFD800\"><b>File Type</b></td>" + CR + "</tr>" + CR + "<tr>" + CR
        + "<td width=\"50%\" valign=\"top\">" + CR + "/home/u/Pictures<br>/data<br></td>" + CR
        + "<td valign=\"top\">" + shown + "</td></tr></table><br><br>" + CR;
    const QString text = readReport(path);
    QVERIFY2(text.contains("<br><h2>Search</h2>" + CR + folders), qPrintable(text));
}

void TestSessionReport::scopeAndCriteria_data()
{
    QTest::addColumn<quint8>("mode");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    // Scope lines common to every row; only the size and date bounds and the criteria list differ.
    const QString scopeHead
        = "<tr bgcolor=\"#FFEEAA\"><td align=\"center\"><b>Parameter</b></td><td width=\"70%\">"
          "Scope =><br><UL><li>Search read-only file<li>Exclude Windows and program folder"
          "<li>Skip zero file";
    // An empty change keeps the mode's default criteria, so the whole scope and criteria table is
    // compared.
    QTest::newRow("no bounds") << quint8(smTrueDuplicate) << ""
                               << Framed
            + "<tr bgcolor=\"#FFEEAA\"><td width=\"30%\" align=\"center\"><b>Search For</b></td><td>True "
              "Duplicate "
              "File</td></tr>"
            + CR + scopeHead + "<li>File size : All<li>File date : All</UL>" + CR
            + "Criteria =><br><UL><li>Same file content<li>Same file size</UL>" + CR
            + "</td></tr></table><br>" + CR;
    // A lower bound of 1048576 bytes with no upper bound shows as "1 MB - ~".
    QTest::newRow("lower size bound") << quint8(smTrueDuplicate) << "minsize"
                                      << "<li>File size : 1 MB - ~<li>File date : All</UL>";
    // A name similarity of 0.85 is shown as a percentage, 85%.
    QTest::newRow("similar names at 0.85")
        << quint8(smSimilarName) << "0.85"
        << "Criteria =><br><UL><li>File name similarity : 85%<li>Same file "
           "type</UL>";
    // An artist similarity of 0.125 gives 12.5%, which is shown as 12%, so a half is rounded to
    // the even neighbour.
    QTest::newRow("mp3, a half rounds to even") << quint8(smMp3) << "0.125"
                                                << "<UL><li>Artist similarity : 12%<li>Title similarity : "
                                                   "100%<li>Album similarity : 100%</UL>";
    QTest::newRow("picture") << quint8(smPicture) << "dim"
                             << "Similiar Picture</td></tr>" + CR + "<tr bgcolor";
    QTest::newRow("picture criteria") << quint8(smPicture) << "dim"
                                      << "<UL><li>Same dimension<li>Visual similarity : 100%</UL>";
}

void TestSessionReport::scopeAndCriteria()
{
    QFETCH(quint8, mode);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    TempTree tree;
    TSessionData s = finishedSession();
    s.Criteria = criteriaForMode(mode);
    s.Criteria.searchMode = mode;
    s.Criteria.isSearchFinish = true;
    // Applies the one criteria change named by the data row before writing; any other value leaves
    // the defaults.
    if (change == "minsize")
        s.Criteria.minfilesize = 1048576;
    else if (change == "0.85")
        s.Criteria.fnSim = 0.85;
    else if (change == "0.125")
        s.Criteria.artistSim = 0.125;
    else if (change == "dim")
        s.Criteria.isComparePicDim = true;
    const QString path = tree.path(QStringLiteral("r.htm"));
    QVERIFY(WriteSessionReport(path, s, cOptions()));
    const QString text = readReport(path);
    QVERIFY2(text.contains(expected), qPrintable(text));
}

void TestSessionReport::statistics()
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("r.htm"));
    TReportOptions o = cOptions();
    // A US English locale is used here so the check below can find the month/day/year short date
    // form.
    o.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QVERIFY(WriteSessionReport(path, finishedSession(), o));
    // Template for every statistics row after the first, which also carries the column widths.
    const QString row
        = QStringLiteral("<tr bgcolor=\"#FFEEAA\"><td align=\"center\"><b>%1</b></td><td>%2</td></tr>");
    const QString start = FormatDateTimeText(QDateTime(QDate(2024, 3, 7), QTime(12, 0)), o.Locale);
    // The start and finish are one day and 1:02:03 apart, yet the elapsed time reads 01:02:03, so
    // whole days are not shown.
    const QString expected = Framed
        + "<tr bgcolor=\"#FFEEAA\"><td width=\"30%\" align=\"center\"><b>Start Scan</b></td><td "
          "width=\"70%\">"
        + start + "</td></tr>"
        + row.arg("Finish Scan", FormatDateTimeText(QDateTime(QDate(2024, 3, 8), QTime(13, 2, 3)), o.Locale))
        + row.arg("Elapsed Time", "01:02:03") + row.arg("Scanned File", "1000 (2 KB)")
        + row.arg("Result File", "4 (1 MB) in 2 groups") + row.arg("Smallest Duplicate File", "10 Byte")
        + row.arg("Biggest Duplicate File", "3 MB") + row.arg("Deleted File", "1 (512 Byte)")
        + row.arg("Moved File", "0 (0 Byte)").chopped(10) + "</td></tr></table><br><br><br><h2>Result<h2>";
    const QString text = readReport(path);
    QVERIFY2(text.contains(expected), qPrintable(text));
    // Confirms the locale really gave a month/day/year start, not only that the two formatted
    // texts match.
    QVERIFY(start.contains(QLatin1String("3/7/24")));
}

void TestSessionReport::twoGroupsWithDefaultColours()
{
    TempTree tree;
    TSessionData s = finishedSession();
    // Two groups of two rows; group 1 is listed first, so its rows take the first colour.
    s.Rows = { row("/a/x.jpg", 2048, 1), row("/b/x.jpg", 2048, 1), row("/a/y.jpg", 10, 2),
        row("/b/y.jpg", 10, 2) };
    TResultList list;
    s.MoveRowsInto(list, true);
    const QString path = tree.path(QStringLiteral("r.htm"));
    QVERIFY(WriteSessionReport(path, s, list.rows(), cOptions()));
    const QString text = readReport(path);

    const QString header = "<br><br><h2>Result<h2>" + Framed + CR + "<tr>" + CR
        + "<td bgcolor=\"#FFD800\"><b>Name</b></td>" + CR + "<td bgcolor=\"#FFD800\"><b>Folder</b></td>" + CR
        + "<td bgcolor=\"#FFD800\"><b>Size</b></td>" + CR
        + "<td bgcolor=\"#FFD800\"><b>Date Modified</b></td>" + CR
        + "<td bgcolor=\"#FFD800\"><b>Group ID</b></td>" + CR + "</tr>" + CR;
    // The C locale matches cOptions, which this test passes to the writer.
    const QString date = FormatDateTimeText(QDateTime(QDate(2023, 5, 17), QTime(0, 0)), QLocale::c());
    // The first row splits "/a/x.jpg" into the name "x.jpg" and the folder "/a/", with 2048 bytes
    // shown as 2 KB.
    const QString first = "<tr>" + CR + "<td bgcolor=\"#ffffff\">x.jpg</td>" + CR
        + "<td bgcolor=\"#ffffff\">/a/</td>" + CR + "<td bgcolor=\"#ffffff\">2 KB</td>" + CR
        + "<td bgcolor=\"#ffffff\">" + date + "</td>" + CR + "<td bgcolor=\"#ffffff\">1</td>" + CR + "</tr>"
        + CR;
    QVERIFY2(text.contains(header + first), qPrintable(text));
    // Four rows of five cells: the two rows of group 1 give 10 white cells and the two of group 2
    // give 10 cells in the second colour.
    QCOMPARE(text.count(QLatin1String("<td bgcolor=\"#ffffff\">")), 10);
    QCOMPARE(text.count(QLatin1String("<td bgcolor=\"#f1f5fa\">")), 10);
    QVERIFY(text.contains(QLatin1String("<td bgcolor=\"#f1f5fa\">y.jpg</td>")));
    QVERIFY(text.contains("</tr>" + CR + "</table><br><br><h2>Logs<h2>"));
}

void TestSessionReport::logTable()
{
    TempTree tree;
    TSessionData s;
    s.Log = { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") };
    const QString path = tree.path(QStringLiteral("r.htm"));
    QVERIFY(WriteSessionReport(path, s, cOptions()));
    // The log table has one header cell and one white row per log line, and the log block ends the
    // file.
    QString expected = "<br><br><h2>Logs<h2>" + Framed + CR + "<tr>" + CR
        + "<td bgcolor=\"#FFD800\"><b>Record</b></td>" + CR + "</tr>" + CR;
    for (const QString &line : s.Log)
        expected += "<tr>" + CR + "<td bgcolor=\"white\">" + line + "</td>" + CR + "</tr>" + CR;
    expected += "</table></body></html>";
    QVERIFY(readReport(path).endsWith(expected));
}

void TestSessionReport::escaping()
{
    // Names and log lines are text, never markup: a file name cannot run
    // script when the report is opened.
    TempTree tree;
    TSessionData s = finishedSession();
    s.Folders = { QStringLiteral("/tom & \"jerry\"") };
    s.FileType = QStringLiteral("*.<b>");
    // Every place where user text reaches the report is given markup: a folder, a type list, file
    // names, a folder inside a path, and a log line.
    s.Rows = { row(QStringLiteral("/tom & \"jerry\"/<img src=x onerror=alert(1)>.jpg"), 1, 1),
        row(QStringLiteral("/b/<img src=x onerror=alert(1)>.jpg"), 1, 1) };
    s.Log = { QStringLiteral("[x] Delete /<script>alert(1)</script>") };
    TResultList list;
    s.MoveRowsInto(list, false);
    const QString path = tree.path(QStringLiteral("r.htm"));
    QVERIFY(WriteSessionReport(path, s, list.rows(), cOptions()));
    const QString text = readReport(path);
    QVERIFY(!text.contains(QLatin1String("<img")));
    QVERIFY(!text.contains(QLatin1String("<script")));
    // The type list is escaped before "; " is appended, so no raw "<b>;" can appear.
    QVERIFY(!text.contains(QLatin1String("<b>;")));
    QVERIFY(text.contains(QLatin1String("/tom &amp; &quot;jerry&quot;<br>")));
    QVERIFY(text.contains(QLatin1String("*.&lt;b&gt;; ")));
    QVERIFY(text.contains(QLatin1String(">&lt;img src=x onerror=alert(1)&gt;.jpg</td>")));
    QVERIFY(text.contains(QLatin1String(">/tom &amp; &quot;jerry&quot;/</td>")));
    QVERIFY(text.contains(QLatin1String(">[x] Delete /&lt;script&gt;alert(1)&lt;/script&gt;</td>")));
    // Text with nothing to escape comes back unchanged.
    QCOMPARE(HtmlEscape(QStringLiteral("plain")), QStringLiteral("plain"));
}

void TestSessionReport::colours()
{
    // 16777215 is all bytes set; 16446961 has the bytes fa, f5, f1 from high to low, and they come
    // out reversed.
    QCOMPARE(ColorToHtml(16777215), QStringLiteral("#ffffff"));
    QCOMPARE(ColorToHtml(16446961), QStringLiteral("#f1f5fa"));
    QCOMPARE(ColorToHtml(0x0000FF), QStringLiteral("#ff0000")); // red is the low byte
    // The resolver maps clBtnFace to a fixed grey and everything else to black, so the second
    // compare shows the resolver is used.
    const auto resolve = [](TColor c) { return c == clBtnFace ? TColor(0xF0F0F0) : TColor(0); };
    QCOMPARE(ColorToHtml(clBtnFace, resolve), QStringLiteral("#f0f0f0"));
    // Without a resolver, clBtnFace comes out as white.
    QCOMPARE(ColorToHtml(clBtnFace), QStringLiteral("#ffffff"));
}

void TestSessionReport::cannotCreate()
{
    TempTree tree;
    // The folder "missing" is never created, so the writer cannot open the file and must return
    // false.
    const QString path = tree.path(QStringLiteral("missing/r.htm"));
    QString error;
    QVERIFY(!WriteSessionReport(path, finishedSession(), cOptions(), &error));
    // The error text names the full path that could not be created.
    QCOMPARE(error, "Cannot create " + path);
}

QTEST_GUILESS_MAIN(TestSessionReport)
#include "tst_sessionreport.moc"
