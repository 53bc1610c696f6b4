#pragma once

#include "config/SearchCriteria.h"
#include "engine/ScannedFile.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace brx {

// The name of a file without folder and extension: what follows the last "/",
// cut before the last ".".
QStringView BaseNamePart(QStringView path);
// The extension with its leading ".", or empty: from the last "." after the
// last "/".
QStringView ExtensionPart(QStringView path);

// The case mappings of the comparisons, one code point at a time, so a text
// maps to the same number of characters and the same key everywhere.
QString LowerCased(QStringView text);
// Lower-cased, then case-folded: equal keys are names that compare equal
// ignoring case.
QString CaseInsensitiveKey(QStringView text);

// Base names (without folder and extension) compared ignoring case; 0 when equal.
int CompareBaseNames(QStringView a, QStringView b);
// Extensions (with their ".") compared ignoring case; 0 when the types are equal.
int CompareExtensions(QStringView a, QStringView b);

// Keeps letters, decimal digits and the space U+0020; drops everything else.
QString NormalizeForSimilarity(QStringView text);

// The Dice coefficient over the adjacent letter pairs of each word, 0 to 1;
// texts equal ignoring case give 1.
double LetterPairSimilarity(QStringView a, QStringView b);

// Letter-pair similarity of the normalised base names of two paths, at least threshold.
bool NamesSimilar(QStringView a, QStringView b, double threshold);

// A tag criterion: at a threshold of exactly 1 the texts must be equal
// ignoring case, otherwise their normalised texts similar to at least threshold.
bool TagsSimilar(QStringView a, QStringView b, double threshold);

// The building blocks of LetterPairSimilarity, shared with the indexed grouping
// so both decide alike.
//
// The letter pairs of a text (upper-cased, trimmed, split at every space), one
// number per pair, sorted ascending.
std::vector<uint64_t> LetterPairKeys(QStringView text);
// How many pairs two sorted pair lists share, each pair matched at most once.
int CommonPairCount(const uint64_t *a, size_t countA, const uint64_t *b, size_t countB);
// 2 x matches / total, or 0 when total is 0.
inline double PairSimilarity(int64_t matches, int64_t total)
{
    return total > 0 ? 2.0 * double(matches) / double(total) : 0.0;
}

// Whether g joins the similar-name group of the seed f (size, name, type, date,
// as far as the criteria ask).
bool IsSimilarNamePair(const TSearchCriteria &criteria, const TScannedRec &f, const TScannedRec &g);
// Whether g joins the MP3 group of the seed f (name, type, date, then the tags).
bool IsSimilarMp3Pair(const TSearchCriteria &criteria, const TNodeTagRec &f, const TNodeTagRec &g);

} // namespace brx
