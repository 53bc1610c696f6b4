/*
 * Provides the text helpers behind the similarity searches: splitting a path into base name and
 * extension, mapping case one code point at a time, and a letter-pair (Dice) similarity.
 * forEachCodePoint drives every mapping, so a surrogate pair is handled as one code point.
 * LetterPairSimilarity combines LetterPairKeys, CommonPairCount and PairSimilarity. The pair
 * predicates at the end apply a search's criteria to two records using these pieces.
 */
#include "engine/StringComparison.h"

#include <QChar>

#include <algorithm>

namespace brx {

namespace {

// Calls visit(code point, from, to) for each code point of text and the
// range of UTF-16 units it takes; a lone surrogate is a code point of its own.
template <typename Visit> void forEachCodePoint(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype from = i;
        char32_t c = text[i++].unicode();
        // Only a high surrogate followed by a low one is combined; any other unit is passed on
        // alone.
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
        visit(c, from, i);
    }
}

// Each mapped code point is written back as one or two UTF-16 units, so a mapping that crosses the
// boundary of the Basic Multilingual Plane changes the length in units, not in code points.
template <typename Map> QString mapCodePoints(QStringView text, Map map)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t original, qsizetype, qsizetype) {
        const char32_t c = map(original);
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    });
    return out;
}

bool isTrimmed(char32_t c)
{
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control;
}

int sign(int v)
{
    // Reduces any comparison result to -1, 0 or 1, whatever its magnitude.
    return (v > 0) - (v < 0);
}

QString pathText(const TScannedRec &rec)
{
    return rec.PathText();
}

} // namespace

QStringView BaseNamePart(QStringView path)
{
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path. Examples: "a.tar.gz"
    // gives "a.tar", and ".bashrc" has its dot at 0 and gives an empty base name.
    QStringView name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

QStringView ExtensionPart(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Comparing dot > slash also covers a missing dot. Examples: "/x/a.tar.gz" gives ".gz",
    // "dir.d/file" gives empty, and with neither character -1 > -1 is false, so the result is
    // empty.
    return dot > slash ? path.mid(dot) : QStringView();
}

QString LowerCased(QStringView text)
{
    return mapCodePoints(text, [](char32_t c) { return QChar::toLower(c); });
}

QString CaseInsensitiveKey(QStringView text)
{
    return mapCodePoints(text, [](char32_t c) { return QChar::toCaseFolded(QChar::toLower(c)); });
}

int CompareBaseNames(QStringView a, QStringView b)
{
    return sign(CaseInsensitiveKey(BaseNamePart(a)).compare(CaseInsensitiveKey(BaseNamePart(b))));
}

int CompareExtensions(QStringView a, QStringView b)
{
    return sign(CaseInsensitiveKey(ExtensionPart(a)).compare(CaseInsensitiveKey(ExtensionPart(b))));
}

QString NormalizeForSimilarity(QStringView text)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, qsizetype from, qsizetype to) {
        const char32_t lower = QChar::toLower(c);
        // The tests look at the lower-cased code point, but the original units are copied, so case
        // is kept. A tab or other whitespace is dropped; only U+0020 is kept.
        if (c == U' ' || QChar::isLetter(lower) || QChar::isDigit(lower))
            out.append(text.mid(from, to - from));
    });
    return out;
}

std::vector<uint64_t> LetterPairKeys(QStringView text)
{
    std::vector<char32_t> upper;
    upper.reserve(size_t(text.size()));
    forEachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) { upper.push_back(QChar::toUpper(c)); });
    size_t from = 0;
    size_t to = upper.size();
    while (from < to && isTrimmed(upper[from]))
        ++from;
    while (to > from && isTrimmed(upper[to - 1]))
        --to;

    std::vector<uint64_t> pairs;
    pairs.reserve(to - from);
    // Every space ends a word; a pair never spans one.
    for (size_t i = from; i + 1 < to; ++i) {
        if (upper[i] != U' ' && upper[i + 1] != U' ')
            pairs.push_back(uint64_t(upper[i]) << 21 | uint64_t(upper[i + 1]));
    }
    // Sorting is what allows the merge in CommonPairCount.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

int CommonPairCount(const uint64_t *a, size_t countA, const uint64_t *b, size_t countB)
{
    // Both sorted: a merge counts each pair as often as the rarer side holds it,
    // which is what matching each pair of one side at most once comes to.
    int common = 0;
    size_t i = 0;
    size_t j = 0;
    while (i < countA && j < countB) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    return common;
}

double LetterPairSimilarity(QStringView a, QStringView b)
{
    // Texts equal ignoring case score 1 even when they have no pairs, such as two one-letter
    // texts, which would otherwise score 0 from a total of 0.
    if (LowerCased(a) == LowerCased(b))
        return 1.0;
    const std::vector<uint64_t> p = LetterPairKeys(a);
    const std::vector<uint64_t> q = LetterPairKeys(b);
    const int64_t total = int64_t(p.size() + q.size());
    // Example: FRANCE has FR RA AN NC CE and FRENCH has FR RE EN NC CH. They share FR and NC, the
    // total is 10, and the score is 2×2/10 = 0.4.
    return PairSimilarity(CommonPairCount(p.data(), p.size(), q.data(), q.size()), total);
}

bool NamesSimilar(QStringView a, QStringView b, double threshold)
{
    return LetterPairSimilarity(
               NormalizeForSimilarity(BaseNamePart(a)), NormalizeForSimilarity(BaseNamePart(b)))
        >= threshold;
}

bool TagsSimilar(QStringView a, QStringView b, double threshold)
{
    // At exactly 1 the raw texts are compared lower-cased, without normalising. Below 1 the
    // punctuation is dropped before scoring.
    if (threshold == 1.0)
        return LowerCased(a) == LowerCased(b);
    return LetterPairSimilarity(NormalizeForSimilarity(a), NormalizeForSimilarity(b)) >= threshold;
}

bool IsSimilarNamePair(const TSearchCriteria &c, const TScannedRec &f, const TScannedRec &g)
{
    // Returns at the first criterion that fails; the size test needs no path text.
    if (c.isCompareFileSize && f.Size != g.Size)
        return false;
    const QString pf = pathText(f);
    const QString pg = pathText(g);
    if (c.isCompareFilename) {
        const bool same = c.fnSim == 1.0 ? CompareBaseNames(pf, pg) == 0 : NamesSimilar(pf, pg, c.fnSim);
        if (!same)
            return false;
    }
    if (c.isCompareFileExt && CompareExtensions(pf, pg) != 0)
        return false;
    return !(c.isCompareFileDate && f.FileDate != g.FileDate);
}

bool IsSimilarMp3Pair(const TSearchCriteria &c, const TNodeTagRec &f, const TNodeTagRec &g)
{
    const QString pf = pathText(f);
    const QString pg = pathText(g);
    // Here the file name is compared only for equality, whatever fnSim holds; only the tags use
    // thresholds.
    if (c.isCompareFilename && CompareBaseNames(pf, pg) != 0)
        return false;
    if (c.isCompareFileExt && CompareExtensions(pf, pg) != 0)
        return false;
    if (c.isCompareFileDate && f.FileDate != g.FileDate)
        return false;
    if (c.isCompareArtist && !TagsSimilar(f.Artist, g.Artist, c.artistSim))
        return false;
    if (c.isCompareTitle && !TagsSimilar(f.Title, g.Title, c.titleSim))
        return false;
    return !(c.isCompareAlbum && !TagsSimilar(f.Album, g.Album, c.albumSim));
}

} // namespace brx
