/*
 * Checks the parser and file reader for the shell hand-over, a text whose optional first line is a
 * mode number and whose other non-blank lines are folders. ParseShellHandOver takes raw bytes in
 * UTF-16LE, or UTF-8 with or without a byte order mark. On input it refuses, it returns no value
 * and sets an error text. ReadShellHandOver first refuses missing paths, folders and files over a
 * size limit, then parses. Data-driven rows pair each input with the mode and folder list
 * expected.
 */
#include "config/ShellHandOver.h"

#include "TempTree.h"

#include <QStringEncoder>
#include <QTest>

using namespace brx;

class TestShellHandOver : public QObject
{
    Q_OBJECT
private slots:
    void parsesModeAndFolders_data();
    void parsesModeAndFolders();
    void encodingsByByteOrderMark();
    void malformedInput_data();
    void malformedInput();
    void readsFilesAndRefusesWhatIsNoHandOver();
};

void TestShellHandOver::parsesModeAndFolders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode"); // -1: none
    QTest::addColumn<QStringList>("folders");

    QTest::newRow("mode and two folders") << QByteArray("2\n/home/a/Photos\n/media/Backup\n") << 2
                                          << QStringList { "/home/a/Photos", "/media/Backup" };
    // The CR is stripped and the blank line skipped, but the trailing space on the folder stays,
    // so lines are not trimmed.
    QTest::newRow("CR LF lines, blank lines")
        << QByteArray("0\r\n\r\n/x y/z \r\n") << 0 << QStringList { "/x y/z " };
    QTest::newRow("first line no number stays a folder")
        << QByteArray("/a\n/b") << -1 << QStringList { "/a", "/b" };
    // A first line that reads as a number outside the accepted modes is dropped entirely rather
    // than kept as a folder; the huge number in malformedInput instead stays a folder.
    QTest::newRow("mode out of range is dropped") << QByteArray("7\n/a\n") << -1 << QStringList { "/a" };
    QTest::newRow("negative mode is dropped") << QByteArray("-1\n/a\n") << -1 << QStringList { "/a" };
    // Only the first line may be a mode, so the later '1' is a folder name.
    QTest::newRow("number on a later line is a folder") << QByteArray("3\n1\n") << 3 << QStringList { "1" };
    QTest::newRow("mode only") << QByteArray("1") << 1 << QStringList {};
    QTest::newRow("empty") << QByteArray() << -1 << QStringList {};
}

void TestShellHandOver::parsesModeAndFolders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QStringList, folders);
    const std::optional<TShellHandOver> result = ParseShellHandOver(bytes);
    QVERIFY(result);
    QCOMPARE(result->mode ? int(*result->mode) : -1, mode);
    QCOMPARE(result->folders, folders);
}

void TestShellHandOver::encodingsByByteOrderMark()
{
    const QString text = QStringLiteral("1\n/Müsik/Ünïcode\n");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder utf8bom(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    for (const QByteArray &bytes :
        { QByteArray(utf16.encode(text)), QByteArray(utf8bom.encode(text)), text.toUtf8() }) {
        const auto result = ParseShellHandOver(bytes);
        QVERIFY(result);
        // value_or(9) makes a missing mode fail the comparison instead of reading an empty
        // optional.
        QCOMPARE(result->mode.value_or(9), quint8(1));
        QCOMPARE(result->folders, QStringList { QStringLiteral("/Müsik/Ünïcode") });
    }
}

void TestShellHandOver::malformedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("invalid UTF-8") << QByteArray("0\n/a\xff\xfe\xfd\n") << false << QStringList {};
    // The explicit length of 10 keeps the embedded NUL in the array; the line holding it is
    // skipped while parsing goes on with '/c'.
    QTest::newRow("NUL inside a line") << QByteArray("0\n/a\0b\n/c\n", 10) << true << QStringList { "/c" };
    QTest::newRow("odd UTF-16 length") << QByteArray("\xff\xfe\x31\x00\x0a", 5) << false << QStringList {};
    QTest::newRow("huge number as mode")
        << QByteArray("99999999999999999999\n/a\n") << true << QStringList { "99999999999999999999", "/a" };
}

void TestShellHandOver::malformedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parses);
    QFETCH(QStringList, folders);
    QString error;
    const auto result = ParseShellHandOver(bytes, &error);
    // A refused input must come with a non-empty error text; an accepted one is checked for its
    // folders only.
    QCOMPARE(bool(result), parses);
    if (result)
        QCOMPARE(result->folders, folders);
    else
        QVERIFY(!error.isEmpty());
}

void TestShellHandOver::readsFilesAndRefusesWhatIsNoHandOver()
{
    TempTree tree;
    const QString good = tree.file(QStringLiteral("shellOpen.bxo"), "2\n/p\n");
    QString error;
    auto result = ReadShellHandOver(good, &error);
    QVERIFY(result);
    QCOMPARE(result->folders, QStringList { "/p" });

    // A missing file is told apart by its error text; a folder under the file's name is refused
    // without its message being checked.
    QVERIFY(!ReadShellHandOver(tree.path(QStringLiteral("missing.bxo")), &error));
    QVERIFY(error.contains(QLatin1String("not found")));
    QVERIFY(!ReadShellHandOver(tree.folder(QStringLiteral("folder.bxo")), &error));
    // One byte over ShellHandOverMaxBytes is enough to be refused as too large.
    const QString large = tree.file(QStringLiteral("large.bxo"), QByteArray(ShellHandOverMaxBytes + 1, 'a'));
    QVERIFY(!ReadShellHandOver(large, &error));
    QVERIFY(error.contains(QLatin1String("too large")));
}

QTEST_GUILESS_MAIN(TestShellHandOver)
#include "tst_shellhandover.moc"
