#include "engine/pictures/PicturePhases.h"

#include "engine/ParallelFor.h"
#include "engine/StringComparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace brx {

namespace {

const TPicRec &pic(const ScannedRecPtr &rec)
{
    return static_cast<const TPicRec &>(*rec);
}

// The sort and match key of a picture; fields the criteria do not ask for stay empty.
struct PictureKey
{
    QString name; // base name, in the form in which names equal ignoring case are identical
    QString type; // extension with its dot, in the same form
    uint32_t date = 0;
    int64_t pixels = 0;

    auto tie() const { return std::tie(name, type, date, pixels); }
};

PictureKey keyOf(const TPicRec &rec, const TSearchCriteria &c)
{
    PictureKey k;
    if (c.isCompareFilename || c.isCompareFileExt) {
        const QString path = rec.PathText();
        if (c.isCompareFilename)
            k.name = CaseInsensitiveKey(BaseNamePart(path));
        if (c.isCompareFileExt)
            k.type = CaseInsensitiveKey(ExtensionPart(path));
    }
    if (c.isCompareFileDate)
        k.date = rec.FileDate;
    if (c.isComparePicDim)
        k.pixels = PicturePixels(rec);
    return k;
}

// Sorts the list and returns the keys in the new order.
std::vector<PictureKey> sortByKey(TScannedList &list, const TSearchCriteria &c)
{
    std::vector<PictureKey> keys(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        keys[i] = keyOf(pic(list[i]), c);
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(
        order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].tie() < keys[b].tie(); });
    TScannedList sorted(list.size());
    std::vector<PictureKey> sortedKeys(list.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted[i] = std::move(list[order[i]]);
        sortedKeys[i] = std::move(keys[order[i]]);
    }
    list = std::move(sorted);
    return sortedKeys;
}

// The plain Euclidean distance, summed in index order.
double euclid(const double *a, const double *b)
{
    double s = 0.0;
    for (int i = 0; i < 256; ++i) {
        const double d = a[i] - b[i];
        s += d * d;
    }
    return std::sqrt(s);
}

// The distance test of PicturesSimilar with the same sum in the same order,
// stopping once the partial sum already fails: adding squares never makes a
// sum smaller, also in floating point, so the verdict is the same.
bool withinLimit(const double *a, const double *b, double limit)
{
    double s = 0.0;
    for (int block = 0; block < 256; block += 32) {
        for (int i = block; i < block + 32; ++i) {
            const double d = a[i] - b[i];
            s += d * d;
        }
        if (1000.0 * std::sqrt(s) > limit)
            return false;
    }
    return true;
}

// Candidates of one seed inside a run of equal keys, by the triangle
// inequality: |d(p, v) - d(q, v)| <= d(p, q) for every pivot v, so a pair
// whose distances to some pivot differ by more than the limit cannot be
// similar. The margin covers the rounding of the computed distances (about
// 1e-13 of their size), so a pair is skipped only when it certainly fails.
class PivotIndex
{
public:
    static constexpr int kPivots = 8;

    PivotIndex(const std::vector<const double *> &sigs, double limit)
        : m_count(sigs.size())
        , m_radius(limit / 1000.0)
        , m_dist(sigs.size() * kPivots)
    {
        // Pivots far apart: each the member farthest from the one before.
        std::vector<size_t> pivots;
        size_t next = farthestFrom(sigs, sigs[0]);
        for (int j = 0; j < kPivots; ++j) {
            pivots.push_back(next);
            double far = -1.0;
            for (size_t t = 0; t < m_count; ++t) {
                const double d = euclid(sigs[t], sigs[next]);
                m_dist[t * kPivots + size_t(j)] = d;
                if (std::isfinite(d) && d > far
                    && std::find(pivots.begin(), pivots.end(), t) == pivots.end()) {
                    far = d;
                    m_farthest = t;
                }
            }
            next = m_farthest;
        }
        for (size_t t = 0; t < m_count; ++t)
            if (std::isfinite(m_dist[t * kPivots]))
                m_maxDist0 = std::max(m_maxDist0, m_dist[t * kPivots]);
        m_order.resize(m_count);
        std::iota(m_order.begin(), m_order.end(), size_t(0));
        std::sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) { return key0(a) < key0(b); });
        m_window = 2.0 * (m_radius + 1e-9 * (1.0 + 2.0 * m_maxDist0 + m_radius)) + 1e-12;
        m_alive.assign(m_count, 1);
    }

    void remove(size_t t)
    {
        m_alive[t] = 0;
        if (++m_removed * 2 > m_order.size() + 64) {
            m_order.erase(
                std::remove_if(m_order.begin(), m_order.end(), [&](size_t u) { return !m_alive[u]; }),
                m_order.end());
            m_removed = 0;
        }
    }

    // The members alive other than s that the pivots cannot rule out, in any order.
    template <typename F> void forCandidates(size_t s, F &&visit) const
    {
        const double *ds = &m_dist[s * kPivots];
        if (!std::isfinite(ds[0])) {
            // No bound holds for a signature that is not finite: every member is a candidate.
            for (size_t t : m_order)
                if (t != s && m_alive[t])
                    visit(t);
            return;
        }
        // Members whose first distance is not finite sort first and are always candidates.
        auto it = m_order.begin();
        for (; it != m_order.end() && !std::isfinite(key0(*it)); ++it)
            if (*it != s && m_alive[*it])
                visit(*it);
        const auto from = std::lower_bound(
            it, m_order.end(), ds[0] - m_window, [&](size_t t, double v) { return key0(t) < v; });
        for (auto k = from; k != m_order.end() && key0(*k) <= ds[0] + m_window; ++k) {
            const size_t t = *k;
            if (t == s || !m_alive[t])
                continue;
            const double *dt = &m_dist[t * kPivots];
            bool ruledOut = false;
            for (int j = 0; j < kPivots && !ruledOut; ++j) {
                const double margin = 1e-9 * (1.0 + ds[j] + dt[j] + m_radius);
                ruledOut = std::abs(ds[j] - dt[j]) > m_radius + margin;
            }
            if (!ruledOut)
                visit(t);
        }
    }

private:
    // The first pivot distance, with values that are not finite first.
    double key0(size_t t) const
    {
        const double d = m_dist[t * kPivots];
        return std::isfinite(d) ? d : -INFINITY;
    }

    size_t farthestFrom(const std::vector<const double *> &sigs, const double *from) const
    {
        size_t best = 0;
        double far = -1.0;
        for (size_t t = 0; t < sigs.size(); ++t) {
            const double d = euclid(sigs[t], from);
            if (std::isfinite(d) && d > far) {
                far = d;
                best = t;
            }
        }
        return best;
    }

    size_t m_count;
    double m_radius;
    std::vector<double> m_dist; // member x pivot
    std::vector<size_t> m_order; // members by their distance to the first pivot
    std::vector<uint8_t> m_alive;
    size_t m_removed = 0;
    size_t m_farthest = 0;
    double m_maxDist0 = 0.0;
    double m_window = 0.0;
};

// Below this a run is compared pair by pair; building pivots would cost more.
constexpr size_t kIndexedRun = 48;

TResultNodeRec pictureRow(const TPicRec &rec, int32_t group)
{
    TResultNodeRec row;
    row.Path = rec.PathText();
    row.Size = rec.Size;
    row.FileDate = rec.FileDate;
    row.GroupId = group;
    row.IconIndex = -1;
    row.Identity = { rec.Device, rec.Inode, rec.ModifyNs, rec.ChangeNs };
    TResultTail &tail = row.tail();
    tail.PicWidth = rec.PicWidth;
    tail.PicHeight = rec.PicHeight;
    return row;
}

} // namespace

void PhaseCollectPictureData(TSearchContext &ctx, IPhaseHost &host)
{
    TScannedList &list = ctx.ScannedFiles;
    const int count = int(list.size());
    const bool withSignature = ctx.criteria.isComparePic;
    std::vector<uint8_t> keep(list.size(), 0);
    std::vector<TPictureFailure> failures(list.size(), TPictureFailure::None);
    std::atomic<int64_t> done { 0 };
    host.postProgress(count, 0);
    parallelFor(
        count,
        [&](int i) {
            TScannedRec &rec = *list[size_t(i)];
            // A file replaced or reached through a new link since the scan takes no part.
            if (rec.Kind == kindPic && rec.StillRecordedFile()) {
                try {
                    keep[size_t(i)] = CollectPictureData(
                        static_cast<TPicRec &>(rec), withSignature, &failures[size_t(i)]);
                } catch (...) {
                    // Out of memory for one picture: that file takes no part.
                }
            }
            ++done;
        },
        [&] { return ctx.aborted(); }, [&] { host.postProgress(count, done.load()); });
    if (ctx.aborted())
        return; // the search ends; the pipeline releases the list
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (keep[i]) {
            list[out++] = std::move(list[i]);
            continue;
        }
        // Left out, but never silently: the report counts these.
        if (failures[i] == TPictureFailure::Unreadable)
            ctx.UnreadableFiles.push_back(list[i]->Path().toByteArray());
        else if (failures[i] == TPictureFailure::Undecodable)
            ctx.UndecodablePictures.push_back(list[i]->Path().toByteArray());
    }
    list.erase(list.begin() + qsizetype(out), list.end());
}

double PictureDistance(const TPictureSignature &a, const TPictureSignature &b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return 1000.0 * std::sqrt(sum);
}

double PictureDistanceLimit(int32_t picSim)
{
    return 17.0 - double(picSim) / 100.0 * 17.0 + 1.0;
}

bool PicturesSimilar(const TPicRec &p, const TPicRec &q, const TSearchCriteria &c)
{
    if (c.isComparePic && PictureDistance(p.Signature, q.Signature) > PictureDistanceLimit(c.picSim))
        return false;
    if (c.isComparePicDim && PicturePixels(p) != PicturePixels(q))
        return false;
    if (c.isCompareFilename || c.isCompareFileExt) {
        const QString a = p.PathText();
        const QString b = q.PathText();
        if (c.isCompareFilename && CompareBaseNames(a, b) != 0)
            return false;
        if (c.isCompareFileExt && CompareExtensions(a, b) != 0)
            return false;
    }
    if (c.isCompareFileDate && p.FileDate != q.FileDate)
        return false;
    return true;
}

void SortPicturesByKey(TScannedList &list, const TSearchCriteria &criteria)
{
    sortByKey(list, criteria);
}

bool PictureKeysMatch(const TPicRec &p, const TPicRec &q, const TSearchCriteria &criteria)
{
    return keyOf(p, criteria).tie() == keyOf(q, criteria).tie();
}

void GroupPictures(TScannedList &list, const TSearchCriteria &criteria, IPhaseHost &host,
    const std::atomic<bool> *abort, std::vector<TResultNodeRec> &rows)
{
    // Only picture records take part; anything else is released.
    list.erase(std::remove_if(
                   list.begin(), list.end(), [](const ScannedRecPtr &r) { return !r || r->Kind != kindPic; }),
        list.end());
    const std::vector<PictureKey> keys = sortByKey(list, criteria);
    const size_t total = list.size();
    const double limit = PictureDistanceLimit(criteria.picSim);
    const auto aborted = [&] { return abort && abort->load(std::memory_order_relaxed); };

    std::vector<uint8_t> done(total, 0); // grouped or examined as a seed
    int32_t group = 1;
    int64_t handled = 0;
    bool stopped = false;
    // Runs of equal keys: a seed never looks past the end of its run. When
    // only the type is compared the runs are runs of one type, which the pair
    // test would demand anyway.
    for (size_t from = 0; from < total && !stopped;) {
        size_t to = from + 1;
        while (to < total && keys[to].tie() == keys[from].tie())
            ++to;
        const size_t size = to - from;

        std::vector<const double *> sigs(size);
        for (size_t k = 0; k < size; ++k)
            sigs[k] = pic(list[from + k]).Signature.data();
        std::unique_ptr<PivotIndex> index;
        if (criteria.isComparePic && size >= kIndexedRun)
            index = std::make_unique<PivotIndex>(sigs, limit);

        std::vector<size_t> matches;
        for (size_t s = 0; s < size; ++s) {
            if (done[from + s])
                continue;
            matches.clear();
            if (!criteria.isComparePic) {
                // Within a run every key the pair test asks for is equal.
                for (size_t t = s + 1; t < size; ++t)
                    if (!done[from + t])
                        matches.push_back(t);
            } else if (index) {
                index->forCandidates(s, [&](size_t t) {
                    if (withinLimit(sigs[s], sigs[t], limit))
                        matches.push_back(t);
                });
                std::sort(matches.begin(), matches.end());
            } else {
                for (size_t t = s + 1; t < size; ++t)
                    if (!done[from + t] && withinLimit(sigs[s], sigs[t], limit))
                        matches.push_back(t);
            }
            if (!matches.empty()) {
                rows.push_back(pictureRow(pic(list[from + s]), group));
                for (size_t t : matches) {
                    rows.push_back(pictureRow(pic(list[from + t]), group));
                    done[from + t] = 1;
                    if (index)
                        index->remove(t);
                }
                ++group;
            }
            done[from + s] = 1;
            if (index)
                index->remove(s);
            const int64_t before = handled;
            handled += int64_t(matches.size()) + 1;
            if (handled / 50 != before / 50)
                host.postProgress(int64_t(total), handled);
            if (aborted()) {
                stopped = true;
                break;
            }
        }
        from = to;
    }
    // Grouped and examined records are released at once; the rest stay for the pipeline.
    size_t out = 0;
    for (size_t i = 0; i < total; ++i) {
        if (done[i])
            list[i].reset();
        else
            list[out++] = std::move(list[i]);
    }
    list.erase(list.begin() + qsizetype(out), list.end());
}

void PhaseGroupPictures(TSearchContext &ctx, IPhaseHost &host)
{
    GroupPictures(ctx.ScannedFiles, ctx.criteria, host, ctx.abort, ctx.ResultBatch);
}

} // namespace brx
