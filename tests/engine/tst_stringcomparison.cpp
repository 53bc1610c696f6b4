/*
 * Tests the text helpers behind similarity searches: base-name and extension comparison,
 * normalisation, letter-pair similarity, threshold checks, and the name and MP3 pair tests built
 * on them. literalSimilarity recomputes the pair score the slow, direct way. The fixed rows and
 * 20000 random pairs must agree with it exactly, and both argument orders must give the same
 * score. record and the tagged helper build the scanned records that the pair tests compare
 * against a fixed seed.
 */
#include "engine/StringComparison.h"

#include <QRandomGenerator>
#include <QTest>

using namespace brx;

namespace {

// Letter-pair similarity done step by step as the comparison is defined: pieces
// of the upper-cased words, each piece of b matched at most once, in order.
double literalSimilarity(const QString &a, const QString &b)
{
    // Texts equal ignoring case score 1.0 before any pair counting, so two empty strings give 1.0
    // rather than 0/0.
    if (a.toLower() == b.toLower())
        return 1.0;
    // Upper-cases the text, trims whitespace and control characters from both ends, and splits on
    // single spaces. A double space yields an empty word and a one-letter word yields no pair, so
    // neither adds pieces.
    const auto pieces = [](const QString &text) {
        QString upper = text.toUpper();
        while (
            !upper.isEmpty() && (upper.front().isSpace() || upper.front().category() == QChar::Other_Control))
            upper.remove(0, 1);
        while (
            !upper.isEmpty() && (upper.back().isSpace() || upper.back().category() == QChar::Other_Control))
            upper.chop(1);
        QStringList out;
        for (const QString &word : upper.split(QLatin1Char(' ')))
            for (int i = 0; i + 1 < word.size(); ++i)
                out << word.mid(i, 2);
        return out;
    };
    const QStringList p = pieces(a);
    // A copy that shrinks as pieces match, so each piece of b counts at most once: AAAA against AA
    // matches one AA.
    QStringList q = pieces(b);
    const int total = int(p.size() + q.size());
    int matches = 0;
    for (const QString &piece : p) {
        const qsizetype at = q.indexOf(piece);
        if (at >= 0) {
            ++matches;
            q.removeAt(at);
        }
    }
    // Twice the matches over all pieces. France against French gives FR and NC matching out of 5 +
    // 5 pieces, so 4 / 10 = 0.4. With no pieces at all the score is 0.
    return total == 0 ? 0.0 : 2.0 * matches / total;
}

// The defaults of 10 bytes and date 1 match the seed described in similarNamePair_data.
std::unique_ptr<dataTp> record(const QByteArray &path, qint64 size = 10, quint32 date = 1)
{
    auto rec = makeScanned<dataTp>(path);
    rec->Size = size;
    rec->FileDate = date;
    return rec;
}

} // namespace

class TestStringComparison : public QObject
{
    Q_OBJECT

private slots:
    void nameAndTypeParts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("sameType");
        QTest::newRow("case differs, type differs") << "/x/Holiday.JPG"
                                                    << "/y/holiday.png" << true << false;
        QTest::newRow("digit in brackets") << "/x/holiday 1.jpg"
                                           << "/x/holiday (1).jpg" << false << true;
        // Only the last dot splits name from type, and both parts compare ignoring case.
        QTest::newRow("last dot only") << "/x/archive.tar.gz"
                                       << "/y/ARCHIVE.TAR.GZ" << true << true;
        // A dot in a folder name does not start a type.
        QTest::newRow("dot in folder") << "/x.d/readme"
                                       << "/y/readme" << true << true;
        // A trailing dot gives a type that differs from having none, while the names stay equal.
        QTest::newRow("no type vs dot type") << "/x/readme"
                                             << "/x/readme." << true << false;
        QTest::newRow("hidden file is all type") << "/x/.bashrc"
                                                 << "/y/.BASHRC" << true << true;
        // A colon stays part of the base name, so a:b and b differ.
        QTest::newRow("colon is part of the name") << "/x/a:b.txt"
                                                   << "/x/b.txt" << false << true;
        // Case folding also covers letters beyond ASCII.
        QTest::newRow("non-Latin case") << "/x/ÄRGER.Ö"
                                        << "/x/ärger.ö" << true << true;
    }
    void nameAndTypeParts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, sameName);
        QFETCH(bool, sameType);
        QCOMPARE(CompareBaseNames(a, b) == 0, sameName);
        QCOMPARE(CompareExtensions(a, b) == 0, sameType);
        // An order: antisymmetric.
        QCOMPARE(CompareBaseNames(a, b), -CompareBaseNames(b, a));
        QCOMPARE(CompareExtensions(a, b), -CompareExtensions(b, a));
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Punctuation is removed while plain spaces stay.
        QTest::newRow("punctuation") << "Don't Stop (Live)"
                                     << "Dont Stop Live";
        QTest::newRow("accents and underscores") << "Café_Ünïcode-2"
                                                 << "CaféÜnïcode2";
        // Only the plain space survives, even doubled; tab and no-break space are removed.
        QTest::newRow("other spaces dropped") << "a\tb\u00A0c  d"
                                              << "abc  d";
        // Decimal digits of any script are kept; a superscript digit is not one and is dropped.
        QTest::newRow("decimal digits of other scripts") << "\u0663x\u00B2"
                                                         << "\u0663x";
        QTest::newRow("CJK kept") << "日本語 テスト!"
                                  << "日本語 テスト";
        // Letters outside the BMP are kept whole, while the emoji is removed.
        QTest::newRow("letters beyond the BMP kept, emoji dropped")
            << QString::fromUcs4(U"\U0001D400b\U0001F600") << QString::fromUcs4(U"\U0001D400b");
        QTest::newRow("combining marks dropped") << "e\u0301"
                                                 << "e";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NormalizeForSimilarity(text), expected);
    }

    void similarity_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("France/French") << "France"
                                       << "French" << 0.4;
        // NI IG GH HT against NA AC CH HT: only HT matches, 2 / 8 = 0.25.
        QTest::newRow("Night/nacht") << "Night"
                                     << "nacht" << 0.25;
        QTest::newRow("case only") << "abc"
                                   << "ABC" << 1.0;
        QTest::newRow("one letter each") << "a"
                                         << "b" << 0.0;
        QTest::newRow("both empty") << ""
                                    << "" << 1.0;
        // No pieces against one piece: nothing matches, so the score is 0.
        QTest::newRow("one empty") << ""
                                   << "ab" << 0.0;
        // The lone word "1" gives no pair, so MY SO ON NG match on both sides.
        QTest::newRow("lone digit gives no pair") << "My Song 1"
                                                  << "my song" << 1.0;
        QTest::newRow("each pair matched once") << "AAAA"
                                                << "AA" << 0.5;
        QTest::newRow("double space is an empty word") << "ab  cd"
                                                       << "ab cd" << 1.0;
        QTest::newRow("trimmed before pairs") << " ab\t"
                                              << "ab" << 1.0;
        // AB CD against AB BC CD: two matches of five pieces, 4 / 5 = 0.8.
        QTest::newRow("pairs never span words") << "ab cd"
                                                << "abcd" << 0.8;
    }
    void similarity()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, expected);
        QCOMPARE(LetterPairSimilarity(a, b), expected);
        QCOMPARE(LetterPairSimilarity(b, a), expected);
        QCOMPARE(literalSimilarity(a, b), expected);
    }

    // The counting by sorted lists gives exactly the step-by-step result.
    void similarityMatchesLiteralDefinition()
    {
        QRandomGenerator rng(4711);
        const QString alphabet = QStringLiteral("aAbBcCdé É1 2-\t");
        // Strings of up to 11 characters from a small alphabet, so pieces repeat often and case,
        // tabs, spaces and accents all occur.
        const auto text = [&] {
            QString s;
            const int length = int(rng.bounded(12));
            for (int i = 0; i < length; ++i)
                s += alphabet[int(rng.bounded(int(alphabet.size())))];
            return s;
        };
        for (int i = 0; i < 20000; ++i) {
            const QString a = text();
            const QString b = text();
            QCOMPARE(LetterPairSimilarity(a, b), literalSimilarity(a, b));
        }
    }

    void namesSimilarThreshold_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("similar");
        QTest::newRow("copy suffix at 80") << "/m/My Song (1).mp3"
                                           << "/n/my song.MP3" << 80 << true;
        // 22 of 23 pairs each side: 44 / 46 = 0.9565.
        QTest::newRow("0.9565 at 95") << "/a/abcdefghijklmnopqrstuvwx.txt"
                                      << "/a/abcdefghijklmnopqrstuvwz.txt" << 95 << true;
        QTest::newRow("0.9565 at 96") << "/a/abcdefghijklmnopqrstuvwx.txt"
                                      << "/a/abcdefghijklmnopqrstuvwz.txt" << 96 << false;
        // 24 of 25 pairs each side: exactly 0.96 reaches 96 %.
        QTest::newRow("0.96 at 96") << "/a/abcdefghijklmnopqrstuvwxyz"
                                    << "/a/abcdefghijklmnopqrstuvwxy1" << 96 << true;
        // 0.4 reaches 40 percent but not 41; the differing extensions play no part.
        QTest::newRow("France/French at 40") << "/France.txt"
                                             << "/French.doc" << 40 << true;
        QTest::newRow("France/French at 41") << "/France.txt"
                                             << "/French.doc" << 41 << false;
        // x and y have no letter pair, so they score 0, below even 10 percent; the equal folder
        // and type do not count.
        QTest::newRow("only the base name counts") << "/same/x.abc"
                                                   << "/same/y.abc" << 10 << false;
    }
    void namesSimilarThreshold()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, percent);
        QFETCH(bool, similar);
        QCOMPARE(NamesSimilar(a, b, percent / 100.0), similar);
    }

    void similarNamePair_data()
    {
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("date");
        QTest::addColumn<QString>("criteria"); // letters: s size, n name, e extension, d date
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("similar");
        // The seed is /a/Holiday.JPG, 10 bytes, date 1.
        QTest::newRow("nothing compared") << QByteArray("/b/zzz.txt") << 99ll << 7 << "" << 100 << true;
        QTest::newRow("equal name at 100") << QByteArray("/b/holiday.png") << 10ll << 1 << "n" << 100 << true;
        QTest::newRow("type differs") << QByteArray("/b/holiday.png") << 10ll << 1 << "ne" << 100 << false;
        QTest::newRow("size differs") << QByteArray("/b/holiday.jpg") << 11ll << 1 << "sn" << 100 << false;
        QTest::newRow("date differs") << QByteArray("/b/holiday.jpg") << 10ll << 2 << "nd" << 100 << false;
        QTest::newRow("all equal") << QByteArray("/b/HOLIDAY.jpg") << 10ll << 1 << "sned" << 100 << true;
        // "Holiday (2)" normalises to "Holiday 2", and the lone 2 adds no pair, so the score is
        // 1.0.
        QTest::newRow("similar at 80")
            << QByteArray("/b/Holiday (2).JPG") << 10ll << 1 << "sne" << 80 << true;
        // At 100 the base names are compared exactly, ignoring case only, and "Holiday (2)"
        // differs from "Holiday".
        QTest::newRow("not equal at 100")
            << QByteArray("/b/Holiday (2).JPG") << 10ll << 1 << "n" << 100 << false;
    }
    void similarNamePair()
    {
        QFETCH(QByteArray, other);
        QFETCH(qint64, size);
        QFETCH(int, date);
        QFETCH(QString, criteria);
        QFETCH(int, percent);
        QFETCH(bool, similar);
        TSearchCriteria c;
        c.isCompareFileSize = criteria.contains('s');
        c.isCompareFilename = criteria.contains('n');
        c.isCompareFileExt = criteria.contains('e');
        c.isCompareFileDate = criteria.contains('d');
        c.fnSim = percent / 100.0;
        const auto seed = record("/a/Holiday.JPG");
        const auto g = record(other, size, quint32(date));
        QCOMPARE(IsSimilarNamePair(c, *seed, *g), similar);
    }

    void mp3Pair()
    {
        const auto tagged
            = [](const QByteArray &path, const QString &artist, const QString &title, const QString &album) {
                  auto rec = makeScanned<TNodeTagRec>(path);
                  rec->Artist = artist;
                  rec->Title = title;
                  rec->Album = album;
                  return rec;
              };
        const auto seed = tagged("/a/01.mp3", "The Beatles", "Let It Be", "Let It Be");
        const auto close = tagged("/b/02.mp3", "Beatles", "let it be (Remastered)", "LET IT BE");
        TSearchCriteria c;
        c.isCompareFilename = false;
        c.artistSim = c.titleSim = c.albumSim = 1.0;
        // Every threshold is 1.0, and "The Beatles" differs from "Beatles".
        QVERIFY(!IsSimilarMp3Pair(c, *seed, *close));
        c.isCompareArtist = c.isCompareTitle = false;
        QVERIFY(IsSimilarMp3Pair(c, *seed, *close)); // album equal ignoring case
        c.isCompareArtist = c.isCompareTitle = true;
        // THE BEATLES gives 8 pairs and BEATLES 6, with 6 in common: 12 / 14 = 0.857, which passes
        // 0.7.
        c.artistSim = 0.7;
        c.titleSim = 0.45; // 8 / 17
        QVERIFY(IsSimilarMp3Pair(c, *seed, *close));
        c.isCompareFilename = true; // 01 and 02 differ
        QVERIFY(!IsSimilarMp3Pair(c, *seed, *close));
        c.isCompareFilename = false;
        // The title score of 8 / 17 = 0.47 falls short of 0.9.
        c.titleSim = 0.9;
        QVERIFY(!IsSimilarMp3Pair(c, *seed, *close));
    }
};

QTEST_GUILESS_MAIN(TestStringComparison)
#include "tst_stringcomparison.moc"
