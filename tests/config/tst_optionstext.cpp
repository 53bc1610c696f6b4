/*
 * Table-driven tests for the option-text helpers. SkipSizeToText splits a byte count into a number
 * formatted for a locale plus a unit. SkipSizeFromText parses such text back into bytes or an
 * error string. FontText writes a font as name, size and hex colour. Each _data function lists
 * rows that the matching test fetches and checks field by field.
 */
#include "config/OptionsText.h"

#include <QtTest>

using namespace brx;

class TestOptionsText : public QObject
{
    Q_OBJECT
private slots:
    void skipSizeShown_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("unit");
        // 104857600 is 100 x 1048576, so this is exactly 100 MB.
        QTest::newRow("100 MB") << qint64(104857600) << "C"
                                << "100" << int(suMB);
        // A whole GB still shows in MB, as 1024; the 1.5 GB row below switches to the GB unit with
        // two decimals.
        QTest::newRow("1 GB stays in MB") << qint64(1073741824) << "C"
                                          << "1024" << int(suMB);
        QTest::newRow("1.5 GB") << qint64(1610612736) << "C"
                                << "1.50" << int(suGB);
        QTest::newRow("German separator") << qint64(1610612736) << "de_DE"
                                          << "1,50" << int(suGB);
        // 1572864 is 1.5 x 1048576, so a fraction of a MB keeps the MB unit and shows two
        // decimals.
        QTest::newRow("fraction of a MB") << qint64(1572864) << "C"
                                          << "1.50" << int(suMB);
        QTest::newRow("negative in MB") << qint64(-1048576) << "C"
                                        << "-1" << int(suMB);
        // en_US would normally group this as 5,000; the shown number must carry no group
        // separator.
        QTest::newRow("large, no group separator") << qint64(5000) * GB << "en_US"
                                                   << "5000" << int(suGB);
    }
    void skipSizeShown()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, locale);
        QFETCH(QString, number);
        QFETCH(int, unit);
        const TSkipSizeText shown = SkipSizeToText(bytes, QLocale(locale));
        QCOMPARE(shown.number, number);
        QCOMPARE(shown.unit, unit);
    }

    void skipSizeRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("error");
        // Error fields are compared against these message constants; an empty QString in a row
        // means the parse succeeded.
        const QString invalid = QLatin1String(InvalidSkipSizeText);
        const QString minimum = QLatin1String(MinimumSkipSizeText);
        QTest::newRow("1 MB") << "1" << int(suMB) << "C" << MB << QString();
        // Anything below one MB, including zero and negative values, is refused with the minimum
        // message and zero bytes.
        QTest::newRow("half a MB") << "0.5" << int(suMB) << "C" << qint64(0) << minimum;
        QTest::newRow("zero") << "0" << int(suMB) << "C" << qint64(0) << minimum;
        QTest::newRow("negative") << "-3" << int(suGB) << "C" << qint64(0) << minimum;
        QTest::newRow("1.5 GB") << "1.5" << int(suGB) << "C" << qint64(1610612736) << QString();
        QTest::newRow("German 1,5 GB") << "1,5" << int(suGB) << "de_DE" << qint64(1610612736) << QString();
        // In de_DE the dot is the group separator, so 1.500 is rejected rather than read as 1500.
        QTest::newRow("German group separator refused")
            << "1.500" << int(suMB) << "de_DE" << qint64(0) << invalid;
        QTest::newRow("blanks around") << " 2 " << int(suMB) << "C" << 2 * MB << QString();
        // The fraction is 0.5/1048576, so the value is 1048576.5 bytes; rounding half to even
        // gives 1048576, exactly MB.
        QTest::newRow("half a byte rounds to even")
            << "1.000000476837158203125" << int(suMB) << "C" << MB << QString();
        QTest::newRow("letters") << "ten" << int(suMB) << "C" << qint64(0) << invalid;
        QTest::newRow("empty") << "" << int(suMB) << "C" << qint64(0) << invalid;
        // 1e300 GB overflows qint64, so it is reported as invalid and not as a huge size.
        QTest::newRow("beyond 64 bits") << "1e300" << int(suGB) << "C" << qint64(0) << invalid;
    }
    void skipSizeRead()
    {
        QFETCH(QString, text);
        QFETCH(int, unit);
        QFETCH(QString, locale);
        QFETCH(qint64, bytes);
        QFETCH(QString, error);
        const TSizeValue value = SkipSizeFromText(text, unit, QLocale(locale));
        QCOMPARE(value.error, error);
        QCOMPARE(value.bytes, bytes);
    }

    void fontText()
    {
        TFontSpec font;
        // The default font writes an eight-digit colour; colours set below print as six uppercase
        // hex digits, so 255 gives 0000FF.
        QCOMPARE(FontText(font), QStringLiteral("Tahoma,8,FF000008"));
        font.name = QStringLiteral("DejaVu Sans");
        font.size = 11;
        font.color = 255;
        QCOMPARE(FontText(font), QStringLiteral("DejaVu Sans,11,0000FF"));
        font.color = 0x123456;
        QCOMPARE(FontText(font), QStringLiteral("DejaVu Sans,11,123456"));
    }
};

QTEST_GUILESS_MAIN(TestOptionsText)
#include "tst_optionstext.moc"
