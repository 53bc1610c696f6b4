/*
 * Checks how a set of progress figures becomes one terminal line. FormatProgressLine joins the
 * caption, a bar, a percent, a count, a rate, the time left and a detail, with two spaces between
 * parts, and drops parts as the width shrinks. FormatDuration renders seconds as m:ss or h:mm:ss.
 * Each row of line() is formatted at width 120 with an English locale, so thousands separators are
 * commas.
 */
#include "config/ProgressText.h"

#include <QtTest>

using namespace brx;

class TestProgressText : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void narrowTerminal();
    void duration();
};

void TestProgressText::line_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("items");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");

    const QString c = QStringLiteral("(2/4) Calculating checksum");
    const QString files = QStringLiteral("files");
    // At 0.5 s neither rate nor time left appears; 25% of the 30 cells is 7.5, which shows as 7
    // filled cells.
    QTest::newRow("first second: no rate, no time left")
        << c << qint64(250) << qint64(1000) << files << 0.5 << QString()
        << c + "  [#######-----------------------]  25%  250/1,000 files";
    // 250 items in 2 s is 125 files/s, and the 750 left take 6 s at that rate, shown as 0:06.
    QTest::newRow("running: rate and time left")
        << c << qint64(250) << qint64(1000) << files << 2.0 << QString()
        << c + "  [#######-----------------------]  25%  250/1,000 files  125 files/s  0:06 left";
    // 1,000 in 8 s again gives 125 files/s; with nothing left, the time-left part is dropped.
    QTest::newRow("done: no time left")
        << c << qint64(1000) << qint64(1000) << files << 8.0 << QString()
        << c + "  [##############################]  100%  1,000/1,000 files  125 files/s";
    // A count above the total is printed as it is, while the bar and the percent stop at full.
    QTest::newRow("more done than the total stays a full bar")
        << c << qint64(12) << qint64(10) << files << 0.0 << QString()
        << c + "  [##############################]  100%  12/10 files";
    // A negative total means unknown, so there is no bar or percent, and the rate is 12,345 / 3 s
    // = 4,115 files/s.
    QTest::newRow("total unknown: a count and the folder")
        << QStringLiteral("Searching for files") << qint64(12345) << qint64(-1) << files << 3.0
        << QStringLiteral("/home/ann/Pictures")
        << QStringLiteral("Searching for files  12,345 files  4,115 files/s  /home/ann/Pictures");
    // With no item name, the count and the rate are left out; 60 items left at 4 per second give
    // 0:15, and 40% fills 12 of 30 cells.
    QTest::newRow("a percentage has no count")
        << QStringLiteral("Comparing content") << qint64(40) << qint64(100) << QString() << 10.0 << QString()
        << QStringLiteral("Comparing content  [############------------------]  40%  0:15 left");
    // The 115-character folder is cut in the middle with "...", so its start and its last part
    // stay and the line still fits in 120.
    QTest::newRow("a long folder is elided in the middle")
        << QStringLiteral("Searching for files") << qint64(7) << qint64(-1) << files << 0.0
        << QStringLiteral("/home/ann/") + QString(100, QLatin1Char('x')) + QStringLiteral("/last")
        << QStringLiteral(
               "Searching for files  7 files  "
               "/home/ann/xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx/last");
    // A negative done value means no figure has arrived yet, so only the caption is shown.
    QTest::newRow("before the first figure: the caption alone")
        << c << qint64(-1) << qint64(1000) << files << 3.0 << QString() << c;
    // Escape, bell, CR, LF and U+009B each become one "?", so these control codes in a name do not
    // reach the terminal.
    QTest::newRow("control characters of a name show as ?")
        << QStringLiteral("Searching for files") << qint64(1) << qint64(-1) << files << 0.0
        << QStringLiteral("/tmp/a\x1b]2;owned\x07\r\nb\u009b")
        << QStringLiteral("Searching for files  1 files  /tmp/a?]2;owned???b?");
}

void TestProgressText::line()
{
    QFETCH(QString, caption);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, items);
    QFETCH(double, seconds);
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    const TProgressFigures figures { caption, done, total, items, seconds, detail };
    const QString line = FormatProgressLine(figures, 120, QLocale(QLocale::English));
    QCOMPARE(line, expected);
    // Besides the exact text, every row is held to the width as a hard limit.
    QVERIFY(line.size() <= 120);
}

// A narrow terminal loses the detail, the rate, the time left and then bar
// cells, never the count; below that the line is cut.
void TestProgressText::narrowTerminal()
{
    const TProgressFigures figures { QStringLiteral("(2/4) Calculating checksum"), 250, 1000,
        QStringLiteral("files"), 2.0, QStringLiteral("/home/ann") };
    const QLocale english(QLocale::English);
    // Every width from 0 to 120 must give a line no longer than itself, including widths narrower
    // than the caption.
    for (int width = 0; width <= 120; ++width) {
        const QString line = FormatProgressLine(figures, width, english);
        QVERIFY2(line.size() <= width, qPrintable(QStringLiteral("%1: %2").arg(width).arg(line)));
    }
    const QString c = figures.caption;
    // At 90 the parts add up to exactly 90: 26 for the caption, 18 for the gap and a 14-cell bar,
    // 5 for the percent, 17 for the count, 13 for the rate and 11 for the time left; the detail is
    // already gone.
    QCOMPARE(FormatProgressLine(figures, 90, english),
        c + "  [###-----------]  25%  250/1,000 files  125 files/s  0:06 left");
    QCOMPARE(FormatProgressLine(figures, 80, english), c + "  [##--------]  25%  250/1,000 files  0:06 left");
    // At 62 the caption, a 10-cell bar, the percent and the count take exactly 62 (26 + 14 + 5 +
    // 17); one column fewer and the whole bar goes.
    QCOMPARE(FormatProgressLine(figures, 62, english), c + "  [##--------]  25%  250/1,000 files");
    QCOMPARE(FormatProgressLine(figures, 61, english), c + "  25%  250/1,000 files");
    // Below what the caption and the count need, the text is simply cut at the width.
    QCOMPARE(FormatProgressLine(figures, 20, english), c.left(20));
}

void TestProgressText::duration()
{
    QCOMPARE(FormatDuration(0), QStringLiteral("0:00"));
    QCOMPARE(FormatDuration(7), QStringLiteral("0:07"));
    // 750 s is 12 min 30 s; with an hour in it, 3,723 s shows as 1:02:03, and negative input shows
    // as zero.
    QCOMPARE(FormatDuration(750), QStringLiteral("12:30"));
    QCOMPARE(FormatDuration(3723), QStringLiteral("1:02:03"));
    QCOMPARE(FormatDuration(-5), QStringLiteral("0:00"));
}

QTEST_GUILESS_MAIN(TestProgressText)
#include "tst_progresstext.moc"
