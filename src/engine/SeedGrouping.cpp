#include "engine/SeedGrouping.h"

#include "engine/StringComparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>

namespace brx {

namespace {

// Pair counts only rule a pair out when they miss the threshold by more than
// rounding could explain; the decision itself is always the full formula.
constexpr double kMargin = 1e-9;

// An index entry: an item and the place of the token among the item's tokens.
// Most entries are judged by what they hold, without touching the item.
struct Posting
{
    int32_t item;
    int32_t position;
    int32_t pairs; // of the item
    TPairField::Sketch sketch; // of the item
};

// The least number of shared pairs with which texts of p and q pairs can reach t.
int64_t leastCommon(double t, int64_t p, int64_t q)
{
    return std::max<int64_t>(1, int64_t(std::ceil(t * double(p + q) / 2.0 - kMargin)));
}

// Keeps in list only the items after seed not yet placed (nothing before the
// seed is ever needed again) and adds those not yet seen for this seed to out.
void collect(std::vector<int> &list, int seed, const std::vector<char> &placed, std::vector<int> &seenBy,
    std::vector<int> &out)
{
    size_t kept = 0;
    for (const int item : list) {
        if (item <= seed || placed[size_t(item)])
            continue;
        list[kept++] = item;
        if (seenBy[size_t(item)] != seed) {
            seenBy[size_t(item)] = seed;
            out.push_back(item);
        }
    }
    list.resize(kept);
}

} // namespace

void TPairField::add(QStringView text)
{
    const QString lower = LowerCased(text);
    auto it = m_classOfText.constFind(lower);
    if (it == m_classOfText.constEnd())
        it = m_classOfText.insert(lower, int32_t(m_classOfText.size()));
    m_textClass.push_back(it.value());
    const std::vector<uint64_t> pairs = LetterPairKeys(text);
    m_pairs.insert(m_pairs.end(), pairs.begin(), pairs.end());
    m_pairStart.push_back(uint32_t(m_pairs.size()));
    Sketch sketch {};
    for (const uint64_t pair : pairs) {
        uint8_t &count = sketch[size_t((pair * 0x9E3779B97F4A7C15ull) >> 60)];
        if (count < 255)
            ++count;
    }
    m_sketch.push_back(sketch);
}

int64_t TPairField::sketchBound(const Sketch &a, const Sketch &b)
{
    int64_t bound = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        // Two full classes say nothing about how many they share.
        bound += (a[k] == 255 && b[k] == 255) ? (int64_t(1) << 40) : std::min(a[k], b[k]);
    }
    return bound;
}

bool TPairField::passes(int a, int b, TGroupingStats &stats) const
{
    // Texts equal ignoring case are similar whatever their pairs.
    if (m_textClass[size_t(a)] == m_textClass[size_t(b)])
        return true;
    const int64_t p = pairCount(a);
    const int64_t q = pairCount(b);
    const int64_t total = p + q;
    if (total == 0)
        return false;
    // At most the smaller list, and the sketch bound, can match; the similarity
    // only grows with the matches.
    if (PairSimilarity(std::min({ p, q, sketchBound(sketch(a), sketch(b)) }), total)
        < m_threshold - kMargin) {
        ++stats.skippedByCount;
        return false;
    }
    ++stats.comparedPairs;
    const int common = CommonPairCount(pairs(a), size_t(p), pairs(b), size_t(q));
    return PairSimilarity(common, total) >= m_threshold;
}

TExactKey &TExactKey::add(int64_t value)
{
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    return *this;
}

TExactKey &TExactKey::add(QStringView text)
{
    add(int64_t(text.size()));
    m_bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    return *this;
}

TSeedGrouping::TSeedGrouping(int count)
    : m_count(std::max(0, count))
    , m_keyClass(size_t(m_count), 0)
{
}

TSeedGrouping::~TSeedGrouping() = default;

void TSeedGrouping::setExactKey(int item, const TExactKey &key)
{
    auto it = m_classOfKey.constFind(key.bytes());
    if (it == m_classOfKey.constEnd())
        it = m_classOfKey.insert(key.bytes(), int32_t(m_classOfKey.size()));
    m_keyClass[size_t(item)] = it.value();
}

TPairField &TSeedGrouping::addPairField(double threshold)
{
    m_fields.push_back(std::make_unique<TPairField>(threshold));
    return *m_fields.back();
}

bool TSeedGrouping::run(const SeedHandler &onSeed, const std::function<bool()> &stop)
{
    for (const auto &field : m_fields) {
        if (field->count() != m_count)
            return false;
    }
    if (m_fields.empty() || m_nothingMatches)
        return runByKey(onSeed, stop);
    return runIndexed(onSeed, stop);
}

bool TSeedGrouping::runByKey(const SeedHandler &onSeed, const std::function<bool()> &stop)
{
    // Items of one key all match one another: the first of them is the seed of all.
    std::vector<std::vector<int>> members(size_t(m_classOfKey.size()) + 1);
    for (int i = 0; i < m_count; ++i)
        members[size_t(m_keyClass[size_t(i)])].push_back(i);
    std::vector<char> placed(size_t(m_count), 0);
    std::vector<int> found;
    for (int seed = 0; seed < m_count; ++seed) {
        if (placed[size_t(seed)])
            continue;
        placed[size_t(seed)] = 1;
        found.clear();
        if (!m_nothingMatches) {
            const std::vector<int> &same = members[size_t(m_keyClass[size_t(seed)])];
            for (auto it = same.rbegin(); it != same.rend() && *it > seed; ++it) {
                found.push_back(*it);
                placed[size_t(*it)] = 1;
            }
            m_stats.candidates += int64_t(found.size());
        }
        onSeed(seed, found);
        if (stop && stop())
            return false;
    }
    return true;
}

bool TSeedGrouping::matches(int seed, int item)
{
    ++m_stats.candidates;
    if (m_keyClass[size_t(seed)] != m_keyClass[size_t(item)])
        return false;
    for (const auto &field : m_fields) {
        if (!field->passes(seed, item, m_stats))
            return false;
    }
    return true;
}

bool TSeedGrouping::runIndexed(const SeedHandler &onSeed, const std::function<bool()> &stop)
{
    // Candidates come from the field with the highest threshold, which admits the fewest.
    const TPairField &primary = **std::max_element(m_fields.begin(), m_fields.end(),
        [](const auto &a, const auto &b) { return a->threshold() < b->threshold(); });
    const size_t n = size_t(m_count);

    // Each pair of a text becomes a token numbered by its occurrence in that
    // text, so a text's tokens form a set and shared tokens count the matches.
    std::unordered_map<uint64_t, std::vector<uint32_t>> tokenOfPair;
    std::vector<uint32_t> tokens(primary.m_pairs.size());
    std::vector<uint32_t> frequency;
    for (size_t item = 0; item < n; ++item) {
        const uint32_t from = primary.m_pairStart[item];
        const uint32_t to = primary.m_pairStart[item + 1];
        for (uint32_t k = from, occurrence = 0; k < to; ++k) {
            occurrence = (k > from && primary.m_pairs[k] == primary.m_pairs[k - 1]) ? occurrence + 1 : 0;
            std::vector<uint32_t> &ids = tokenOfPair[primary.m_pairs[k]];
            if (ids.size() <= occurrence) {
                ids.push_back(uint32_t(frequency.size()));
                frequency.push_back(0);
            }
            tokens[k] = ids[occurrence];
            ++frequency[tokens[k]];
        }
    }
    tokenOfPair.clear();
    // Rarest tokens first: they stand in the prefixes and keep the index lists short.
    std::vector<uint32_t> order(frequency.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
        [&](uint32_t a, uint32_t b) { return std::tie(frequency[a], a) < std::tie(frequency[b], b); });
    std::vector<uint32_t> rank(frequency.size());
    for (uint32_t r = 0; r < order.size(); ++r)
        rank[order[r]] = r;
    std::vector<uint32_t>().swap(order);
    std::vector<uint32_t>().swap(frequency);

    // Two texts of p and q pairs with m in common reach t only if
    // m >= t (p + q) / 2, hence m >= t p / (2 - t): the first p - that + 1
    // tokens of either text (in the common order) hold a shared one.
    const double t = primary.threshold() - kMargin;
    std::vector<std::vector<Posting>> postings(rank.size());
    std::vector<uint32_t> prefixStart(n + 1, 0);
    std::vector<uint32_t> prefix;
    for (size_t item = 0; item < n; ++item) {
        const uint32_t from = primary.m_pairStart[item];
        const uint32_t to = primary.m_pairStart[item + 1];
        const int64_t p = int64_t(to - from);
        for (uint32_t k = from; k < to; ++k)
            tokens[k] = rank[tokens[k]];
        std::sort(tokens.begin() + from, tokens.begin() + to);
        if (p > 0) {
            const int64_t least
                = std::clamp<int64_t>(int64_t(std::ceil(t * double(p) / (2.0 - t) - kMargin)), 1, p);
            for (uint32_t k = from; k < from + uint32_t(p - least + 1); ++k) {
                prefix.push_back(tokens[k]);
                postings[tokens[k]].push_back(
                    { int32_t(item), int32_t(k - from), int32_t(p), primary.m_sketch[item] });
            }
        }
        prefixStart[item + 1] = uint32_t(prefix.size());
    }
    std::vector<uint32_t>().swap(tokens);
    std::vector<uint32_t>().swap(rank);

    // Texts equal ignoring case match without any pair in common.
    std::vector<std::vector<int>> sameText(size_t(primary.m_classOfText.size()));
    for (size_t item = 0; item < n; ++item)
        sameText[size_t(primary.m_textClass[item])].push_back(int(item));

    std::vector<char> placed(n, 0);
    std::vector<int> seenBy(n, -1);
    std::vector<int> candidates;
    std::vector<int> found;
    for (int seed = 0; seed < m_count; ++seed) {
        if (placed[size_t(seed)])
            continue;
        placed[size_t(seed)] = 1;
        candidates.clear();
        collect(sameText[size_t(primary.m_textClass[size_t(seed)])], seed, placed, seenBy, candidates);
        // Tokens in the common order: an item first met at the token in place i
        // of the seed and j of its own shares nothing before, so at most
        // 1 + min(p - i - 1, q - j - 1) pairs in all.
        const int64_t p = primary.pairCount(seed);
        const TPairField::Sketch &seedSketch = primary.sketch(seed);
        for (uint32_t k = prefixStart[size_t(seed)]; k < prefixStart[size_t(seed) + 1]; ++k) {
            const int64_t i = k - prefixStart[size_t(seed)];
            std::vector<Posting> &list = postings[prefix[k]];
            size_t kept = 0;
            for (const Posting entry : list) {
                if (entry.item <= seed)
                    continue;
                // Judged by the entry alone first; a placed item's entry goes
                // when a later look at it finds it placed.
                const int64_t q = entry.pairs;
                const int64_t need = leastCommon(t, p, q);
                if (1 + std::min(p - i - 1, q - entry.position - 1) < need) {
                    list[kept++] = entry;
                    ++m_stats.skippedByPosition;
                    continue;
                }
                if (TPairField::sketchBound(seedSketch, entry.sketch) < need) {
                    list[kept++] = entry;
                    ++m_stats.skippedBySketch;
                    continue;
                }
                if (placed[size_t(entry.item)])
                    continue;
                list[kept++] = entry;
                if (seenBy[size_t(entry.item)] == seed)
                    continue;
                seenBy[size_t(entry.item)] = seed;
                candidates.push_back(entry.item);
            }
            list.resize(kept);
        }
        found.clear();
        for (const int item : candidates) {
            if (matches(seed, item))
                found.push_back(item);
        }
        std::sort(found.begin(), found.end(), std::greater<int>());
        for (const int item : found)
            placed[size_t(item)] = 1;
        onSeed(seed, found);
        if (stop && stop())
            return false;
    }
    return true;
}

} // namespace brx
