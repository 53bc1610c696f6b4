#include "engine/SearchContext.h"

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
    std::vector<QByteArray>().swap(UnreadableFiles);
    std::vector<QByteArray>().swap(UndecodablePictures);
    std::vector<QByteArray>().swap(UnreadableFolders);
}

} // namespace brx
