#pragma once

#include "config/SearchCriteria.h"
#include "engine/EngineSettings.h"
#include "engine/NodeDataSearch.h"
#include "engine/ScannedFile.h"
#include "results/ResultNodeRec.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace brx {

struct TInfo;
class TDigestCache;

// One file of a candidate group.
struct TWorkFile
{
    QByteArray Path; // in the file system's encoding
    int64_t Size = 0;
    uint32_t FileDate = 0;
    int32_t Index = 0;
    int32_t ContentClass = -1; // of a small file; large files are compared later
    uint64_t Device = 0; // the physical file the scan found
    uint64_t Inode = 0;
    int64_t ModifyNs = 0; // as the scan found them
    int64_t ChangeNs = 0;
};

// A candidate group of the true-duplicate search: Text is its number from 1.
struct TWorkGroup
{
    QString Text;
    std::vector<TWorkFile> Files;
};

using TWorkList = std::vector<TWorkGroup>;

// Everything one search works on. The pipeline's threads touch it one at a
// time: the scanner, then one phase after the other, then the comparison.
struct TSearchContext
{
    TSearchCriteria criteria;
    TEngineSettings settings;
    TNodeDataSearchList folders;
    TNodeDataSearchList exclusions;
    TInfo *info = nullptr;
    std::atomic<bool> *abort = nullptr;

    TScannedList ScannedFiles;
    TScannedList CandidateFiles;
    TWorkList WorkList;
    // Rows a phase formed, moved into the result list on the user-interface thread.
    std::vector<TResultNodeRec> ResultBatch;
    // Files the comparison could not read (file system encoding), in the order found.
    std::vector<QByteArray> UnreadableFiles;
    // Pictures the picture mode read but could not decode (file system encoding), in list order.
    std::vector<QByteArray> UndecodablePictures;
    // Folders the scan could not read (file system encoding).
    std::vector<QByteArray> UnreadableFolders;
    // Wall-clock time at which the scan started, in nanoseconds.
    int64_t ScanStartNs = 0;
    // Digests of earlier searches, when the cache is on and usable: opened
    // before the content is collected, saved once the comparison ends.
    std::shared_ptr<TDigestCache> DigestCache;

    bool aborted() const { return abort && abort->load(std::memory_order_relaxed); }
    // Frees every scanned record and the candidate groups.
    void releaseLists();
    // Opens the digest cache of the settings, if any.
    void openDigestCache();
    // Writes and closes the digest cache, if open.
    void saveDigestCache();
};

} // namespace brx
