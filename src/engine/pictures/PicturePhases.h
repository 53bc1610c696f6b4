#pragma once

#include "engine/SearchContext.h"
#include "engine/TrueDuplicatePhases.h"
#include "engine/pictures/PictureSignature.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace brx {

// "(1/2) Collecting data" of the picture mode: every record of ScannedFiles
// gets its dimension and, with "Visual similarity at least", its signature.
// Pictures are decoded on every core; records whose file cannot be decoded
// are released and removed, their paths added to UndecodablePictures (or to
// UnreadableFiles when the file could not be read). The records left keep the order of the list,
// whatever the order in which the workers finished. Progress is
// (list size at the start, files done); an abort stops the workers.
void PhaseCollectPictureData(TSearchContext &ctx, IPhaseHost &host);

// 1000 x the Euclidean distance of two signatures.
double PictureDistance(const TPictureSignature &a, const TPictureSignature &b);

// The largest distance at which two pictures still look alike at picSim
// percent: 17 - picSim / 100 x 17 + 1 (1 at 100 %, 16.3 at 10 %).
double PictureDistanceLimit(int32_t picSim);

// The number of pixels of a picture, for "Same dimension".
inline int64_t PicturePixels(const TPicRec &rec)
{
    return int64_t(rec.PicWidth) * int64_t(rec.PicHeight);
}

// The pair test of the picture mode: look alike, same dimension, same name,
// same type, same date, as far as the criteria ask for them.
bool PicturesSimilar(const TPicRec &p, const TPicRec &q, const TSearchCriteria &criteria);

// Sorts the list by name, type, date and pixel count, as far as the criteria
// ask for them. Records with equal keys keep their order.
void SortPicturesByKey(TScannedList &list, const TSearchCriteria &criteria);

// Whether q may still match the seed p in a list sorted by SortPicturesByKey:
// every key the criteria ask for (name, type, date, pixel count) is equal.
bool PictureKeysMatch(const TPicRec &p, const TPicRec &q, const TSearchCriteria &criteria);

// Groups the pictures of the list: sorted by key, the first record left is a
// seed that takes every later record of its run of equal keys that is similar
// to it; the seed and its matches become rows of group 1, 2, ... in list
// order, with the picture's dimension. Grouped records are released and
// removed from the list; after an abort the records not yet examined stay.
// Progress (list size at the start, files done) every 50 files.
//
// Pairs whose distance certainly exceeds the limit are skipped without
// computing it, by the triangle inequality against pivot signatures; the rows
// are exactly those of comparing every pair.
void GroupPictures(TScannedList &list, const TSearchCriteria &criteria, IPhaseHost &host,
    const std::atomic<bool> *abort, std::vector<TResultNodeRec> &rows);

// "(2/2) Comparing" of the picture mode: GroupPictures over ScannedFiles into ResultBatch.
void PhaseGroupPictures(TSearchContext &ctx, IPhaseHost &host);

} // namespace brx
