/*
 * Table-driven checks of TFilePattern against file names and of its static typeToken. A pattern is
 * a list of tokens split on ';', trimmed, with empty tokens dropped and letters compared without
 * regard to case. A token matches only when it is "*." followed by the file's last extension, with
 * "*.." standing for a name with no extension at all. typeToken goes the other way and builds the
 * upper-cased token that a given file would match.
 */
#include "config/FilePattern.h"

#include <QTest>

using namespace brx;

class TestFilePattern : public QObject
{
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void typeTokens_data();
    void typeTokens();
};

void TestFilePattern::matching_data()
{
    // clang-format off
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact") << "*.MP3;" << "song.MP3" << true;
    QTest::newRow("any case in name") << "*.MP3;" << "song.mp3" << true;
    QTest::newRow("any case in token") << "*.jpg" << "a.JpG" << true;
    QTest::newRow("tokens trimmed") << "  *.txt ;\t*.doc  " << "a.doc" << true;
    QTest::newRow("empty tokens dropped") << ";;*.txt;;" << "a.txt" << true;
    QTest::newRow("other type") << "*.txt;*.doc" << "a.pdf" << false;
    QTest::newRow("extension prefix only") << "*.mp" << "a.mp3" << false;
    // "*.." matches a name without a dot, while a plain "*." matches only a name that ends in a
    // dot.
    QTest::newRow("no extension") << "*.." << "Makefile" << true;
    QTest::newRow("no extension, other token") << "*.;*.txt" << "Makefile" << false;
    QTest::newRow("name ending in a dot") << "*." << "notes." << true;
    QTest::newRow("name ending in a dot vs *..") << "*.." << "notes." << false;
    // A leading dot is treated as an extension mark, so ".bashrc" has the extension BASHRC and
    // does not count as extensionless.
    QTest::newRow("dotfile") << "*.BASHRC" << ".bashrc" << true;
    QTest::newRow("dotfile is not extensionless") << "*.." << ".bashrc" << false;
    QTest::newRow("last extension counts") << "*.GZ" << "archive.tar.gz" << true;
    QTest::newRow("inner extension does not") << "*.TAR" << "archive.tar.gz" << false;
    // Tokens with '?' or '*' after the dot match nothing, not even a name that holds the same
    // character.
    QTest::newRow("question mark is no wildcard") << "*.MP?" << "song.mp3" << false;
    QTest::newRow("question mark file") << "*.MP?" << "song.mp?" << false;
    QTest::newRow("star is no wildcard") << "*.*" << "a.txt" << false;
    QTest::newRow("star file") << "*.*" << "a.*" << false;
    QTest::newRow("letters before the star") << "a*.txt" << "a.txt" << false;
    QTest::newRow("bare extension") << "txt" << "a.txt" << false;
    QTest::newRow("empty pattern") << "" << "a.txt" << false;
    QTest::newRow("only separators") << " ; ;" << "Makefile" << false;
    // Only the last path component is looked at, so the dot in the folder name does not give
    // README an extension.
    QTest::newRow("dotted folder") << "*.." << "/home/u/my.folder/README" << true;
    QTest::newRow("non-ASCII extension") << "*.ÄÖ" << "x.äö" << true;
    // clang-format on
}

void TestFilePattern::matching()
{
    QFETCH(QString, pattern);
    QFETCH(QString, file);
    QFETCH(bool, matches);
    QCOMPARE(TFilePattern(pattern).matches(file), matches);
}

void TestFilePattern::typeTokens_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("token");
    // The file's last extension is upper-cased behind "*.", and a name without one gives "*..".
    QTest::newRow("plain") << "a.txt" << "*.TXT";
    QTest::newRow("none") << "README" << "*..";
    QTest::newRow("trailing dot") << "x." << "*.";
    QTest::newRow("dotfile") << ".bashrc" << "*.BASHRC";
    QTest::newRow("double") << "archive.tar.gz" << "*.GZ";
    // clang-format on
}

void TestFilePattern::typeTokens()
{
    QFETCH(QString, file);
    QFETCH(QString, token);
    QCOMPARE(TFilePattern::typeToken(file), token);
}

QTEST_GUILESS_MAIN(TestFilePattern)
#include "tst_filepattern.moc"
