#include "engine/SearchContext.h"

#include "engine/DigestCache.h"

namespace brx {

void TSearchContext::releaseLists()
{
    // From the last to the first, as they were appended.
    while (!ScannedFiles.empty())
        ScannedFiles.pop_back();
    while (!CandidateFiles.empty())
        CandidateFiles.pop_back();
    TScannedList().swap(ScannedFiles);
    TScannedList().swap(CandidateFiles);
    TWorkList().swap(WorkList);
    DigestCache.reset();
    std::vector<QByteArray>().swap(UnreadableFiles);
    std::vector<QByteArray>().swap(UndecodablePictures);
    std::vector<QByteArray>().swap(UnreadableFolders);
}

void TSearchContext::openDigestCache()
{
    DigestCache.reset();
    if (!settings.DigestCachePath.isEmpty())
        DigestCache = TDigestCache::open(settings.DigestCachePath, ScanStartNs);
}

void TSearchContext::saveDigestCache()
{
    if (DigestCache)
        DigestCache->commit(); // a cache that cannot be written is simply not kept
    DigestCache.reset();
}

} // namespace brx
