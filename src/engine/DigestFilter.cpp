/*
 * Decides from cached content digests which files of one size cannot have a duplicate, and gathers
 * new digests while files are read. RuleOutByDigests walks runs of equal size, looks each file up
 * in the cache under digestKeyOf, lets SetApartByDigests pick the files no other can equal, and
 * drops them. TDigestCollector is attached to a classification's options, hashes the head, tail
 * and body chunks that partRead receives per member, and hands the digests to the cache in finish.
 */
#include "engine/DigestFilter.h"

#include <xxhash.h>

#include <algorithm>
#include <tuple>

namespace brx {

// Per-member state: the digests so far and, for a body read in several chunks, a running XXH3
// state with the offset its bytes reach.
struct TDigestCollector::File
{
    TFileDigests digests;
    XXH3_state_t *body = nullptr; // the body read so far, when it takes several rounds
    int64_t bodyEnd = 0; // where the body read so far ends
};

std::vector<char> SetApartByDigests(const std::vector<std::optional<TFileDigests>> &sameSize)
{
    const size_t n = sameSize.size();
    std::vector<char> apart(n, 0);
    // Every file needs digests with a head over the same bytes; anything else
    // sets nobody apart.
    for (const auto &d : sameSize)
        if (!d || d->HeadLength == 0 || d->HeadLength != sameSize.front()->HeadLength)
            return apart;
    // Files of different heads differ: only files of one head are compared
    // further, each with the others until one may equal it.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return std::tie(sameSize[a]->Head, a) < std::tie(sameSize[b]->Head, b); });
    for (size_t from = 0; from < n;) {
        size_t to = from + 1;
        while (to < n && sameSize[order[to]]->Head == sameSize[order[from]]->Head)
            ++to;
        // Within a run of equal heads a file is set apart only when DigestsDiffer holds against
        // every other member; in a run of one the inner loop finds no other, so that file is
        // apart. Example: heads A, A, B: B is apart, and each A is apart only if its digests
        // differ from the other A's.
        for (size_t i = from; i < to; ++i) {
            bool alone = true;
            for (size_t j = from; j < to && alone; ++j)
                if (j != i && !DigestsDiffer(*sameSize[order[i]], *sameSize[order[j]]))
                    alone = false;
            apart[order[i]] = alone;
        }
        from = to;
    }
    return apart;
}

TDigestKey digestKeyOf(const dataTp &rec, TDigestCache &cache)
{
    TDigestKey key { rec.Device, rec.Inode, rec.Size, rec.ModifyNs, rec.ChangeNs };
    if (!cache.trustsDevice(rec.Device, rec.PathBytes()))
        key.ChangeNs = 0;
    return key;
}

TDigestKey digestKeyOf(const TWorkFile &file, TDigestCache &cache)
{
    TDigestKey key { file.Device, file.Inode, file.Size, file.ModifyNs, file.ChangeNs };
    if (!cache.trustsDevice(file.Device, file.Path.constData()))
        key.ChangeNs = 0;
    return key;
}

size_t RuleOutByDigests(TScannedList &candidates, TDigestCache &cache)
{
    size_t ruledOut = 0;
    std::vector<std::optional<TFileDigests>> found;
    // Runs are found by scanning while the size stays the same, which needs candidates ordered by
    // size; found and apart are indexed by k - from.
    for (size_t from = 0; from < candidates.size();) {
        size_t to = from + 1;
        while (to < candidates.size() && candidates[to]->Size == candidates[from]->Size)
            ++to;
        found.clear();
        for (size_t k = from; k < to; ++k)
            found.push_back(cache.find(digestKeyOf(static_cast<const dataTp &>(*candidates[k]), cache)));
        const std::vector<char> apart = SetApartByDigests(found);
        for (size_t k = from; k < to; ++k) {
            if (apart[k - from]) {
                // Reset pointers stay in place until all runs are done, so indices remain valid
                // during the scan, and are erased together afterwards.
                candidates[k].reset();
                ++ruledOut;
            } else if (found[k - from]) {
                cache.completeLater(digestKeyOf(static_cast<const dataTp &>(*candidates[k]), cache));
            }
        }
        from = to;
    }
    if (ruledOut > 0)
        candidates.erase(std::remove(candidates.begin(), candidates.end(), nullptr), candidates.end());
    return ruledOut;
}

TDigestCollector::TDigestCollector(TDigestCache &cache, std::vector<TDigestKey> keys, int64_t size)
    : m_cache(cache)
    , m_keys(std::move(keys))
    , m_size(size)
    , m_files(m_keys.size())
{
}

TDigestCollector::~TDigestCollector()
{
    for (File &f : m_files)
        XXH3_freeState(f.body);
}

void TDigestCollector::attach(TClassifyOptions &options)
{
    options.partRead = [this](int member, TContentPart part, int64_t offset, const char *bytes,
                           int64_t length) { partRead(member, part, offset, bytes, length); };
}

void TDigestCollector::partRead(
    int member, TContentPart part, int64_t offset, const char *bytes, int64_t length)
{
    if (member < 0 || size_t(member) >= m_files.size())
        return;
    File &f = m_files[size_t(member)];
    TFileDigests &d = f.digests;
    switch (part) {
    case TContentPart::Head:
        if (offset == 0) {
            d.HeadLength = length;
            d.Head = XXH3_64bits(bytes, size_t(length));
        }
        return;
    case TContentPart::Tail:
        if (offset + length == m_size) {
            d.TailLength = length;
            d.Tail = XXH3_64bits(bytes, size_t(length));
        }
        return;
    case TContentPart::Body:
        break;
    }
    // The body counts only when it is read from the end of the head to the
    // end of the file without a gap.
    const bool first = d.HeadLength > 0 && offset == d.HeadLength;
    // Example with m_size 100 and a 16-byte head: a body chunk 16..100 is hashed at once; chunks
    // 16..60 then 60..100 go through the state, bodyEnd becoming 60 then 100, where the digest is
    // taken. A chunk starting anywhere but bodyEnd, or a body before any head, drops the state and
    // leaves HasBody unset.
    if (first && offset + length == m_size) {
        d.HasBody = true;
        d.Body = XXH3_64bits(bytes, size_t(length));
        return;
    }
    if (first) {
        if (!f.body)
            f.body = XXH3_createState();
        if (!f.body)
            return;
        // A new chunk at the head's end restarts the running hash, discarding any partial body
        // before it.
        XXH3_64bits_reset(f.body);
    } else if (!f.body || offset != f.bodyEnd) {
        XXH3_freeState(f.body);
        f.body = nullptr;
        return;
    }
    XXH3_64bits_update(f.body, bytes, size_t(length));
    f.bodyEnd = offset + length;
    if (f.bodyEnd == m_size) {
        d.HasBody = true;
        // XXH3's streaming digest equals the one-shot hash of the same bytes, so a body read in
        // one round or in several yields the same Body.
        d.Body = XXH3_64bits_digest(f.body);
        XXH3_freeState(f.body);
        f.body = nullptr;
    }
}

void TDigestCollector::finish()
{
    for (size_t i = 0; i < m_files.size(); ++i)
        if (!m_files[i].digests.empty())
            m_cache.record(m_keys[i], m_files[i].digests);
}

} // namespace brx
