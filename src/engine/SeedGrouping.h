#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brx {

// What a grouping did, for benchmarks.
struct TGroupingStats
{
    int64_t skippedByPosition = 0; // pairs (seed, file) the index ruled out by where they share a pair
    int64_t skippedBySketch = 0; // pairs (seed, file) the index ruled out by their pair sketches
    int64_t candidates = 0; // pairs (seed, file) that reached the full test
    int64_t skippedByCount = 0; // of those, decided by their pair counts alone
    int64_t comparedPairs = 0; // letter-pair lists compared
};

// One text per item compared by letter-pair similarity at a threshold strictly
// between 0 and 1. Texts are given already normalised.
class TPairField
{
public:
    // How many pairs of a text fall in each of 16 classes of pairs (255: that
    // many or more). Two texts share at most the sum of the smaller counts.
    using Sketch = std::array<uint8_t, 16>;
    static int64_t sketchBound(const Sketch &a, const Sketch &b);

    explicit TPairField(double threshold)
        : m_threshold(threshold)
    {
        m_pairStart.push_back(0);
    }

    // Appends the text of the next item.
    void add(QStringView text);
    double threshold() const { return m_threshold; }
    int count() const { return int(m_textClass.size()); }

    // Whether items a and b pass: equal ignoring case, or their letter-pair
    // similarity is at least the threshold. Counts into stats.
    bool passes(int a, int b, TGroupingStats &stats) const;

private:
    friend class TSeedGrouping;
    uint32_t pairCount(int item) const { return m_pairStart[size_t(item) + 1] - m_pairStart[size_t(item)]; }
    const uint64_t *pairs(int item) const { return m_pairs.data() + m_pairStart[size_t(item)]; }
    const Sketch &sketch(int item) const { return m_sketch[size_t(item)]; }

    double m_threshold;
    QHash<QString, int32_t> m_classOfText;
    std::vector<int32_t> m_textClass; // per item: the class of its lower-cased text
    std::vector<uint32_t> m_pairStart; // per item, into m_pairs; one more entry than items
    std::vector<uint64_t> m_pairs; // per item its letter pairs, sorted
    std::vector<Sketch> m_sketch; // per item
};

// Builds the equality key of an item from the attributes that must be equal.
class TExactKey
{
public:
    TExactKey &add(int64_t value);
    TExactKey &add(QStringView text);
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The seed grouping of a list of count items: the first item not yet placed is
// the seed; every later item not yet placed that matches the seed joins its
// group; the seed and its matches leave the list; on to the next seed. Two
// items match when their exact keys are equal and every pair field passes.
//
// The result is that of testing each seed against every item after it, but
// items that cannot match are never looked at: equal keys are found by hash,
// similar texts through an index over the rarest letter pairs of each text
// (a text similar to another must share one of them), and a pair whose pair
// counts alone rule out the threshold is not compared.
class TSeedGrouping
{
public:
    explicit TSeedGrouping(int count);
    ~TSeedGrouping();

    int count() const { return m_count; }
    // Items with different keys never match; by default all keys are equal.
    void setExactKey(int item, const TExactKey &key);
    // A field every match must pass; fill it with one text per item.
    TPairField &addPairField(double threshold);
    // No item matches any other (a threshold no similarity can reach).
    void setNothingMatches() { m_nothingMatches = true; }

    // Called for every seed, in order, with its matches from the last item
    // towards the seed (empty when it has none).
    using SeedHandler = std::function<void(int seed, const std::vector<int> &matches)>;
    // Runs the grouping; polls stop after every seed and returns false when it said stop.
    bool run(const SeedHandler &onSeed, const std::function<bool()> &stop);

    const TGroupingStats &stats() const { return m_stats; }

private:
    bool runByKey(const SeedHandler &onSeed, const std::function<bool()> &stop);
    bool runIndexed(const SeedHandler &onSeed, const std::function<bool()> &stop);
    bool matches(int seed, int item);

    int m_count;
    bool m_nothingMatches = false;
    QHash<QByteArray, int32_t> m_classOfKey;
    std::vector<int32_t> m_keyClass;
    std::vector<std::unique_ptr<TPairField>> m_fields;
    TGroupingStats m_stats;
};

} // namespace brx
