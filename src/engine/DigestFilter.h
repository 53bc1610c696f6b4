#pragma once

#include "engine/ContentClassifier.h"
#include "engine/DigestCache.h"
#include "engine/ScannedFile.h"
#include "engine/SearchContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brx {

// Which files of one size the digests set apart from every other file of that
// size: a file is set apart when it has digests and every other file has
// digests that differ from its own in a part both know. A file without digests
// sets nobody apart, as it may equal anyone.
std::vector<char> SetApartByDigests(const std::vector<std::optional<TFileDigests>> &sameSize);

// Takes out of candidates, which are ordered by size, the files that the
// cache's digests set apart from every other file of their size: they can
// have no duplicate and need not be read. Returns how many were taken out.
size_t RuleOutByDigests(TScannedList &candidates, TDigestCache &cache);

// The key of a file of the true-duplicate mode; one that matches nothing when
// the cache does not trust the file's device.
TDigestKey digestKeyOf(const dataTp &rec, TDigestCache &cache);
TDigestKey digestKeyOf(const TWorkFile &file, TDigestCache &cache);

// Takes digests of what a classification of files of one size reads anyway
// and records them in the cache when it is done. Files are given by their
// position in the classification's input.
class TDigestCollector
{
public:
    TDigestCollector(TDigestCache &cache, std::vector<TDigestKey> keys, int64_t size);
    ~TDigestCollector();
    // Sets options.partRead; the collector must outlive the classification.
    void attach(TClassifyOptions &options);
    // Records the digests of every file that was read.
    void finish();

private:
    struct File;
    void partRead(int member, TContentPart part, int64_t offset, const char *bytes, int64_t length);

    TDigestCache &m_cache;
    std::vector<TDigestKey> m_keys;
    int64_t m_size;
    std::vector<File> m_files;
};

} // namespace brx
