/*
 * Checks that file-name bytes survive conversion to QString and back. PathToText must keep every
 * byte, including bytes that are not valid UTF-8. HasRawBytes must flag exactly those names.
 * DisplayText must show such names with U+FFFD while its own output stays valid UTF-8.
 */
#include "config/PathText.h"

#include <QTest>

using namespace brx;

class TestPathText : public QObject
{
    Q_OBJECT
private slots:
    void bytesSurviveAsText_data();
    void bytesSurviveAsText();
    void differentBytesNeverEqual();
};

void TestPathText::bytesSurviveAsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("raw"); // holds bytes that are not UTF-8
    QTest::newRow("plain") << QByteArray("/home/a/b.txt") << false;
    QTest::newRow("accents and an emoji") << QByteArray("/\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80") << false;
    // Each row from here on is invalid UTF-8 in a different way, as its row name says.
    QTest::newRow("a lone 0xff") << QByteArray("/tmp/inv\xff") << true;
    QTest::newRow("Latin-1 name") << QByteArray("/tmp/caf\xe9.txt") << true;
    QTest::newRow("an encoded surrogate") << QByteArray("/a\xed\xa0\x80z") << true;
    QTest::newRow("an overlong slash") << QByteArray("/a\xc0\xafz") << true;
    QTest::newRow("cut short at the end") << QByteArray("/a\xe2\x82") << true;
    QTest::newRow("beyond U+10FFFF") << QByteArray("/a\xf4\x90\x80\x80") << true;
    QTest::newRow("raw byte after an emoji") << QByteArray("\xf0\x9f\x98\x80\xb8") << true;
}

void TestPathText::bytesSurviveAsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, raw);
    const QString text = PathToText(bytes);
    QCOMPARE(TextToPath(text), bytes);
    QCOMPARE(HasRawBytes(text), raw);
    const QString shown = DisplayText(text);
    QCOMPARE(shown.contains(QChar::ReplacementCharacter), raw);
    QCOMPARE(QString::fromUtf8(shown.toUtf8()), shown); // valid for any UTF-8 output
    // A name that is valid UTF-8 must convert to exactly the text a plain UTF-8 decode gives.
    if (!raw)
        QCOMPARE(text, QString::fromUtf8(bytes));
}

void TestPathText::differentBytesNeverEqual()
{
    // Raw bytes must map to distinct text, so two names that differ in one invalid byte never
    // compare equal, even after case folding.
    QVERIFY(PathToText("inv\xff") != PathToText("inv\xfe"));
    QVERIFY(PathToText("inv\xff").toCaseFolded() != PathToText("inv\xfe").toCaseFolded());
    QVERIFY(PathToText("inv\xff") != PathToText("inv\xef\xbf\xbd")); // a real U+FFFD is another name
}

QTEST_GUILESS_MAIN(TestPathText)
#include "tst_pathtext.moc"
