/*
 * Checks the conversions between byte counts and size text. sizeFromEditText reads a number in the
 * default locale's decimal form for a given unit. sizeToEditText picks a unit and two-decimal text
 * for a byte count. parseSizeArgument reads a command-line size with an optional KB, MB or GB
 * suffix and a point as decimal separator. On failure, the error text returned with the value
 * quotes the refused input; tests set the default locale, and cleanup resets it to C after each
 * run.
 */
#include "config/SizeText.h"

#include <QTest>

using namespace brx;

class TestSizeText : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void editText_data();
    void editText();
    void display_data();
    void display();
    void garbage_data();
    void garbage();
    void argument_data();
    void argument();
};

void TestSizeText::editText_data()
{
    // clang-format off
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<qint64>("bytes");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Units are powers of 1024, so 1.5 MB is 1.5 × 1048576 = 1572864 and 2,25 GB below is 2.25 ×
    // 1073741824 = 2415919104.
    QTest::newRow("1.5 MB en") << en << "1.5" << int(suMB) << qint64(1572864);
    QTest::newRow("1,5 MB de") << de << "1,5" << int(suMB) << qint64(1572864);
    QTest::newRow("whole KB") << en << "10" << int(suKB) << qint64(10240);
    QTest::newRow("GB") << de << "2,25" << int(suGB) << qint64(2415919104);
    // Only blanks read as 0 bytes, which the row name calls no bound, rather than as an error.
    QTest::newRow("blank is no bound") << en << "  " << int(suGB) << qint64(0);
    QTest::newRow("surrounding blanks") << en << " 2 " << int(suKB) << qint64(2048);
    // Results are rounded to the nearest byte, not truncated, as the 0.9 row shows.
    QTest::newRow("round down") << en << "0.1" << int(suKB) << qint64(102); // 102.4
    QTest::newRow("round up") << en << "0.9" << int(suKB) << qint64(922); // 921.6
    // 0.5, 1.5 and 2.5 bytes: halves go to the even neighbour.
    QTest::newRow("half to even 0") << en << "0.00048828125" << int(suKB) << qint64(0);
    QTest::newRow("half to even 2") << en << "0.00146484375" << int(suKB) << qint64(2);
    QTest::newRow("half to even 2 again") << de << "0,00244140625" << int(suKB) << qint64(2);
    // clang-format on
}

void TestSizeText::editText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(qint64, bytes);
    // Through the default locale, as the desktop reads its edits.
    QLocale::setDefault(locale);
    const TSizeValue value = sizeFromEditText(text, unit);
    QVERIFY2(value.ok(), qPrintable(value.error));
    QCOMPARE(value.bytes, bytes);
}

void TestSizeText::display_data()
{
    // clang-format off
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("1 MB") << en << qint64(1048576) << "1.00" << int(suMB);
    QTest::newRow("1 MB de") << de << qint64(1048576) << "1,00" << int(suMB);
    // The unit is chosen by the raw count: 1073741823 bytes is below 1 GB, so it is shown in MB,
    // where 1023.999… rounds to '1024.00'.
    QTest::newRow("just under 1 GB") << en << qint64(1073741823) << "1024.00" << int(suMB);
    QTest::newRow("1 GB") << de << qint64(1073741824) << "1,00" << int(suGB);
    QTest::newRow("under 1 MB") << en << qint64(1048575) << "1024.00" << int(suKB);
    QTest::newRow("small") << en << qint64(1536) << "1.50" << int(suKB);
    QTest::newRow("below 1 KB") << en << qint64(512) << "0.50" << int(suKB);
    // 2048 GB is shown with no thousands separator, so the text reads back through
    // sizeFromEditText, and no larger unit is picked.
    QTest::newRow("no group separator") << en << qint64(2048) * GB << "2048.00" << int(suGB);
    // clang-format on
}

void TestSizeText::display()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QFETCH(int, unit);
    QLocale::setDefault(locale);
    const TSizeEditText shown = sizeToEditText(bytes);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.unit, unit);
    // What is shown reads back in the same locale.
    const TSizeValue back = sizeFromEditText(shown.text, shown.unit);
    QVERIFY2(back.ok(), qPrintable(back.error));
    // Two decimals lose at most half of 0.01 unit, so the read-back may differ by
    // sizeUnitBytes(unit) / 200; for MB that is 1048576 / 200 = 5242 bytes.
    QVERIFY(qAbs(back.bytes - bytes) <= sizeUnitBytes(unit) / 200);
}

void TestSizeText::garbage_data()
{
    // clang-format off
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("letters") << en << "abc";
    QTest::newRow("number with unit") << en << "5MB";
    // Each locale refuses the other's decimal separator instead of reading it as a group
    // separator.
    QTest::newRow("other separator en") << en << "1,5";
    QTest::newRow("other separator de") << de << "1.5";
    QTest::newRow("negative") << en << "-1";
    QTest::newRow("infinite") << en << "inf";
    QTest::newRow("nan") << en << "nan";
    // 9000000000 GB is about 9.66 × 10^18 bytes, more than a qint64 can hold (about 9.22 × 10^18).
    QTest::newRow("beyond 64 bits") << en << "9000000000";
    // clang-format on
}

void TestSizeText::garbage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    const TSizeValue value = sizeFromEditText(text, suGB);
    QVERIFY(!value.ok());
    // The error must quote the refused text in single quotes.
    QVERIFY2(value.error.contains(u'\'' + text + u'\''), qPrintable(value.error));
}

void TestSizeText::argument_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes"); // -1: rejected
    QTest::newRow("bytes") << "1500" << qint64(1500);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("whole with zeros") << "1500.00" << qint64(1500);
    QTest::newRow("MB") << "1.5MB" << qint64(1572864);
    QTest::newRow("lower case, space") << "1.5 mb" << qint64(1572864);
    QTest::newRow("KB") << "2Kb" << qint64(2048);
    QTest::newRow("GB") << "1GB" << qint64(1073741824);
    QTest::newRow("leading point") << ".5KB" << qint64(512);
    QTest::newRow("half to even") << "0.00146484375KB" << qint64(2);
    QTest::newRow("point is decimal in any locale") << "2.5kb" << qint64(2560);
    // The largest qint64 itself is accepted; one more is refused instead of wrapping.
    QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(-1);
    QTest::newRow("beyond 64 bits in GB") << "9000000000GB" << qint64(-1);
    // A plain number is a byte count, so a fraction is refused here, while with a unit, as in
    // '.5KB', it is rounded.
    QTest::newRow("fraction of a byte") << "1.5" << qint64(-1);
    QTest::newRow("comma") << "1,5MB" << qint64(-1);
    QTest::newRow("unknown unit") << "5TB" << qint64(-1);
    QTest::newRow("bare unit") << "MB" << qint64(-1);
    QTest::newRow("negative") << "-1" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    QTest::newRow("trailing garbage") << "10MBx" << qint64(-1);
    // Exponent notation is refused even though it would denote a whole byte count.
    QTest::newRow("exponent") << "1e3" << qint64(-1);
    // clang-format on
}

void TestSizeText::argument()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    const TSizeValue value = parseSizeArgument(text);
    if (bytes < 0) {
        QVERIFY(!value.ok());
        QVERIFY2(value.error.contains(u'\'' + text + u'\''), qPrintable(value.error));
    } else {
        QVERIFY2(value.ok(), qPrintable(value.error));
        QCOMPARE(value.bytes, bytes);
    }
}

QTEST_GUILESS_MAIN(TestSizeText)
#include "tst_sizetext.moc"
