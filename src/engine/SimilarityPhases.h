#pragma once

#include "engine/Mp3Tags.h"
#include "engine/SearchContext.h"
#include "engine/SeedGrouping.h"
#include "engine/TrueDuplicatePhases.h"

namespace brx {

// The grouping of the similar-name search over ScannedFiles: the first file is
// the seed, every later file similar to it (size, name, type, date as the
// criteria ask) joins its group, the seed and its group leave the list; on to
// the next file. A group's rows go to ResultBatch, the seed first, then its
// files from the end of the list towards the seed. Grouped files and seeds are
// released; after an abort the files not yet visited stay in the list.
void GroupSimilarNames(TSearchContext &ctx, IPhaseHost &host, TGroupingStats *stats = nullptr);

// Reads the tags of ScannedFiles from the last file to the first. A file with
// every ticked tag (artist, title, album) non-empty gets its tags and moves to
// the end of CandidateFiles; the others stay.
void CollectMp3Tags(TSearchContext &ctx, IPhaseHost &host, const IMp3TagReader &reader);

// The seed grouping of CandidateFiles with the MP3 test (name, type, date,
// then artist, title, album); rows carry the tags, bit rate and length.
void GroupMp3Files(TSearchContext &ctx, IPhaseHost &host, TGroupingStats *stats = nullptr);

// The phases as the pipeline runs them: "(1/1) Comparing" of the similar-name
// search, "(1/2) Collecting data" (TagLib) and "(2/2) Comparing" of the MP3 search.
void PhaseCompareSimilarNames(TSearchContext &ctx, IPhaseHost &host);
void PhaseCollectMp3Tags(TSearchContext &ctx, IPhaseHost &host);
void PhaseGroupMp3Files(TSearchContext &ctx, IPhaseHost &host);

} // namespace brx
