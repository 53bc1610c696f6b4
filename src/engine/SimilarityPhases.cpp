/*
 * Runs the comparison phases of the similar-name and MP3 searches over a list of scanned records.
 * For each record it builds an exact key from every ticked criterion that must match exactly.
 * Criteria with a threshold strictly between 0 and 1 also feed a similarity field. Both go to a
 * TSeedGrouping, whose callback turns each seed and the items it found into numbered result rows.
 * CollectMp3Tags runs before GroupMp3Files: it moves the records with usable tags from
 * ScannedFiles to CandidateFiles, and GroupMp3Files then groups that list. Each function checks
 * the context's abort flag as it goes and compacts its list before returning normally.
 */
#include "engine/SimilarityPhases.h"

#include "engine/StringComparison.h"

#include <algorithm>

namespace brx {

namespace {

// How a threshold decides: exactly 1 is equality ignoring case; above 1 (or
// not a number) nothing reaches it; at or below 0 everything does.
enum class ThresholdUse { Equal, Similar, Always, Never };

// Examples: 1.0 gives Equal, 0.8 gives Similar, 0 or -0.5 gives Always, and 1.2 gives Never. A NaN
// fails every comparison, so the negated test sends it to Never instead of letting it fall through
// to Similar.
ThresholdUse useOf(double threshold)
{
    if (threshold == 1.0)
        return ThresholdUse::Equal;
    if (!(threshold <= 1.0))
        return ThresholdUse::Never;
    if (threshold <= 0.0)
        return ThresholdUse::Always;
    return ThresholdUse::Similar;
}

// The tag fields are copied only when withTail is asked and Kind shows a tag record, which is what
// makes the static_cast valid. Identity gathers device, inode and both timestamps of the record.
TResultNodeRec rowOf(const TScannedRec &rec, int32_t group, bool withTail)
{
    TResultNodeRec row;
    row.Path = rec.PathText();
    row.Size = rec.Size;
    row.FileDate = rec.FileDate;
    row.GroupId = group;
    row.IconIndex = -1;
    row.Identity = { rec.Device, rec.Inode, rec.ModifyNs, rec.ChangeNs };
    if (withTail && rec.Kind == kindTag) {
        const auto &tag = static_cast<const TNodeTagRec &>(rec);
        TResultTail &tail = row.tail();
        tail.Artist = tag.Artist;
        tail.Title = tag.Title;
        tail.Album = tag.Album;
        tail.Bitrate = tag.Bitrate;
        tail.TrackLength = tag.TrackLength;
    }
    return row;
}

// Released records stay as null places while the grouping runs, so the indices handed to it keep
// pointing at the same items. This removes those places afterwards and keeps the order of the
// rest.
void dropEmptyPlaces(TScannedList &list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// Runs the grouping over list, appending rows and releasing what it placed.
void groupList(
    TSearchContext &ctx, IPhaseHost &host, TScannedList &list, TSeedGrouping &grouping, bool withTail)
{
    const int64_t total = int64_t(list.size());
    int32_t group = 0;
    int64_t done = 0;
    // Group numbers start at 1 and go only to seeds that found at least one item. A seed with no
    // match adds no row, but it is still released below.
    grouping.run(
        [&](int seed, const std::vector<int> &found) {
            if (!found.empty()) {
                ++group;
                ctx.ResultBatch.push_back(rowOf(*list[size_t(seed)], group, withTail));
                for (const int item : found) {
                    ctx.ResultBatch.push_back(rowOf(*list[size_t(item)], group, withTail));
                    list[size_t(item)].reset();
                }
            }
            list[size_t(seed)].reset();
            // A seed and its group can step over a multiple of 50: post whenever one is passed.
            const int64_t before = done;
            done += 1 + int64_t(found.size());
            // Example: when done goes from 48 to 53, 48/50 is 0 and 53/50 is 1, so one post goes
            // out at 53 even though 50 itself was never reached.
            if (done / 50 != before / 50)
                host.postProgress(total, done);
        },
        [&] { return ctx.aborted(); });
    // Runs whether the grouping finished or was aborted, leaving only records never reached as
    // seed or found item.
    dropEmptyPlaces(list);
}

// The tag criterion of one text: an equality key, a similarity field, or nothing.
struct TagRule
{
    ThresholdUse use = ThresholdUse::Always;
    TPairField *field = nullptr;

    // An unticked criterion stays Always and adds nothing. Similar registers a pair field with the
    // grouping, so the fields are created in the order the rules are built. Never tells the
    // grouping that no pair can match.
    TagRule(bool compare, double threshold, TSeedGrouping &grouping)
        : use(compare ? useOf(threshold) : ThresholdUse::Always)
    {
        if (use == ThresholdUse::Similar)
            field = &grouping.addPairField(threshold);
        if (use == ThresholdUse::Never)
            grouping.setNothingMatches();
    }

    // Equal puts the lower-cased text into the exact key, and Similar gives the normalised text to
    // the field. The field takes no index, so each call belongs to the item being visited in the
    // caller's loop.
    void add(const QString &text, TExactKey &key) const
    {
        if (use == ThresholdUse::Equal)
            key.add(LowerCased(text));
        if (field)
            field->add(NormalizeForSimilarity(text));
    }
};

// The key-building loops check for an abort only at items 0, 1024, 2048 and so on.
constexpr int kAbortPollItems = 1024;

} // namespace

void GroupSimilarNames(TSearchContext &ctx, IPhaseHost &host, TGroupingStats *stats)
{
    TScannedList &list = ctx.ScannedFiles;
    // Compacted first so that every index up to list.size() refers to a live record, both for the
    // grouping's size and for the dereference in the loop.
    dropEmptyPlaces(list);
    const TSearchCriteria &c = ctx.criteria;
    TSeedGrouping grouping(int(list.size()));
    const ThresholdUse nameUse = c.isCompareFilename ? useOf(c.fnSim) : ThresholdUse::Always;
    TPairField *names = nameUse == ThresholdUse::Similar ? &grouping.addPairField(c.fnSim) : nullptr;
    if (nameUse == ThresholdUse::Never)
        grouping.setNothingMatches();
    // The exact key holds the criteria that have no threshold: the size, the case-insensitive base
    // name when fnSim is exactly 1, the extension and the date.
    for (size_t i = 0; i < list.size(); ++i) {
        const TScannedRec &rec = *list[i];
        const QString path = rec.PathText();
        TExactKey key;
        if (c.isCompareFileSize)
            key.add(rec.Size);
        if (nameUse == ThresholdUse::Equal)
            key.add(CaseInsensitiveKey(BaseNamePart(path)));
        if (c.isCompareFileExt)
            key.add(CaseInsensitiveKey(ExtensionPart(path)));
        if (c.isCompareFileDate)
            key.add(int64_t(rec.FileDate));
        grouping.setExactKey(int(i), key);
        if (names)
            names->add(NormalizeForSimilarity(BaseNamePart(path)));
        // An abort during key building returns before any grouping. ScannedFiles keeps every
        // record, and stats is not written.
        if (i % kAbortPollItems == 0 && ctx.aborted())
            return;
    }
    groupList(ctx, host, list, grouping, false);
    if (stats)
        *stats = grouping.stats();
}

void CollectMp3Tags(TSearchContext &ctx, IPhaseHost &host, const IMp3TagReader &reader)
{
    TScannedList &scan = ctx.ScannedFiles;
    const TSearchCriteria &c = ctx.criteria;
    const int64_t total = int64_t(scan.size());
    int64_t count = 0;
    // Walks from the last index down. A record moved out leaves a null place, and so does one
    // released earlier; the loop skips those and the compaction at the end removes them.
    for (size_t i = scan.size(); i-- > 0;) {
        ScannedRecPtr &rec = scan[i];
        if (!rec)
            continue;
        TMp3Tags tags;
        // A file replaced or reached through a new link since the scan takes no part.
        const bool readable = rec->Kind == kindTag && rec->StillRecordedFile();
        // fromRawData wraps the record's path bytes without copying them, so they must stay valid
        // during ReadTags, which the live record here ensures.
        if (readable)
            tags = reader.ReadTags(QByteArray::fromRawData(rec->PathBytes(), rec->Path().size()));
        // Trimming runs on unread tags too, but those are never used because usable requires
        // readable.
        tags.Artist = TrimTag(tags.Artist);
        tags.Title = TrimTag(tags.Title);
        tags.Album = TrimTag(tags.Album);
        // Example: with only artist ticked, a file whose artist trims to empty stays in
        // ScannedFiles, while an empty album does not count against a file.
        const bool usable = readable && !(c.isCompareArtist && tags.Artist.isEmpty())
            && !(c.isCompareTitle && tags.Title.isEmpty()) && !(c.isCompareAlbum && tags.Album.isEmpty());
        ++count;
        if (count % 50 == 0)
            host.postProgress(total, count);
        // The abort check comes after the progress post and before the move, so the record being
        // visited at an abort stays in ScannedFiles.
        if (ctx.aborted())
            break;
        if (!usable)
            continue;
        auto &tag = static_cast<TNodeTagRec &>(*rec);
        tag.Artist = tags.Artist;
        tag.Title = tags.Title;
        tag.Album = tags.Album;
        tag.Bitrate = tags.Bitrate;
        tag.TrackLength = tags.TrackLength;
        ctx.CandidateFiles.push_back(std::move(rec));
    }
    dropEmptyPlaces(scan);
}

void GroupMp3Files(TSearchContext &ctx, IPhaseHost &host, TGroupingStats *stats)
{
    TScannedList &list = ctx.CandidateFiles;
    dropEmptyPlaces(list);
    const TSearchCriteria &c = ctx.criteria;
    TSeedGrouping grouping(int(list.size()));
    // Built in the order of the test; the grouping takes candidates from the strictest field.
    const TagRule artist(c.isCompareArtist, c.artistSim, grouping);
    const TagRule title(c.isCompareTitle, c.titleSim, grouping);
    const TagRule album(c.isCompareAlbum, c.albumSim, grouping);
    // Gives empty tags to any candidate that is not a tag record, so the rules read empty strings
    // instead of casting a record of another kind.
    static const TNodeTagRec noTags;
    for (size_t i = 0; i < list.size(); ++i) {
        const TScannedRec &rec = *list[i];
        const TNodeTagRec &tag = rec.Kind == kindTag ? static_cast<const TNodeTagRec &>(rec) : noTags;
        const QString path = rec.PathText();
        TExactKey key;
        if (c.isCompareFilename)
            key.add(CaseInsensitiveKey(BaseNamePart(path)));
        if (c.isCompareFileExt)
            key.add(CaseInsensitiveKey(ExtensionPart(path)));
        if (c.isCompareFileDate)
            key.add(int64_t(rec.FileDate));
        artist.add(tag.Artist, key);
        title.add(tag.Title, key);
        album.add(tag.Album, key);
        grouping.setExactKey(int(i), key);
        if (i % kAbortPollItems == 0 && ctx.aborted())
            return;
    }
    // withTail true puts the tags, bit rate and length into the rows.
    groupList(ctx, host, list, grouping, true);
    if (stats)
        *stats = grouping.stats();
}

void PhaseCompareSimilarNames(TSearchContext &ctx, IPhaseHost &host)
{
    GroupSimilarNames(ctx, host);
}

void PhaseCollectMp3Tags(TSearchContext &ctx, IPhaseHost &host)
{
    // A concrete reader that lives only for this phase; CollectMp3Tags takes only the interface.
    const TMp3TagReader reader;
    CollectMp3Tags(ctx, host, reader);
}

void PhaseGroupMp3Files(TSearchContext &ctx, IPhaseHost &host)
{
    GroupMp3Files(ctx, host);
}

} // namespace brx
