#pragma once

#include "engine/SearchContext.h"

#include <QString>
#include <atomic>
#include <cstdint>

namespace brx {

class IContentReader;

// What a phase reports while it runs; called on the phase's own thread.
class IPhaseHost
{
public:
    virtual ~IPhaseHost() = default;
    virtual void postProgress(int64_t total, int64_t done) = 0;
};

// What the content comparison reports.
class IComparisonHost
{
public:
    virtual ~IComparisonHost() = default;
    // Candidate groups done, in percent.
    virtual void OnCheckContent(int percent) = 0;
    // The pair being compared: percent of it, its size, whether it is new.
    virtual void OnComparingFile(
        int percent, int64_t size, bool newPair, const QString &path2, const QString &path1)
        = 0;
};

// "(1/4) Sorting": the files whose size occurs twice or more become the
// candidates, in the order the scan found them.
void PhaseSortBySize(TSearchContext &ctx, IPhaseHost &host);

// "(2/4) Collecting Data": files up to minFileSizeToMultithreading are
// compared by content, head first, as many sizes at once as the reader wants
// reads in flight (at least one per core); each file of a class of
// identical files gets the class and the CRC-32 of its content. The
// candidates are then ordered by size, CRC and scan order.
void PhaseCollectData(TSearchContext &ctx, IPhaseHost &host, IContentReader &reader);

// "(3/4) Sorting": the candidate groups of WorkList, numbered from 1: per
// size and CRC the small files that have an identical twin, per size the
// large files. Empties CandidateFiles.
void PhaseBuildWorkList(TSearchContext &ctx, IPhaseHost &host);

// "(1/1) Comparing", the attribute-only search: neighbours in the order of
// the ticked attributes with equal attributes form the groups.
void PhaseCompareAttributes(TSearchContext &ctx, IPhaseHost &host);

// The content comparison: every candidate group gives the groups of files
// that are identical and agree in the ticked attributes, numbered from 1 in
// the order of the candidate groups, into ResultBatch. Large files are
// compared here, in rounds of up to CthreadCount chunks of 50000 bytes
// (smaller when settings.contentMemoryBudget asks for it), as many candidate
// groups at once as the reader wants reads in flight. Returns
// false when aborted. An abort or an error keeps the groups of every
// candidate group before the first one left unfinished; an error is then
// described in error and the comparison counts as ended.
bool CompareContent(TSearchContext &ctx, IComparisonHost &host, IContentReader &reader,
    std::atomic<bool> &skipRequested, const std::atomic<bool> &skipAssumeSame, QString *error = nullptr);

// The text of an error that ended a phase early.
QString errorText(const std::exception &e);

// The name of a file for "Same name": its name without the last extension.
QString CompareName(const QString &path);
// The type of a file for "Same type": its extension with the dot, or empty.
QString CompareType(const QString &path);

} // namespace brx
