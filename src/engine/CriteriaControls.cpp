/*
 * Translates between the search criteria and a plain-value model of the criteria controls, and
 * gates the start of a search. SetSearchCriteria turns fractions into percentages, sizes into edit
 * text and dates into pickers, then works out which panels the mode shows. GetSearchCriteria
 * copies the controls back, filling a copy first so that only a complete result replaces the
 * criteria. ChangeSearchMode loads fresh criteria only when the mode differs from rememberedMode.
 * CheckSearchStart runs the folder and file-type checks before reading the criteria, then builds
 * the folder entries. mode and rememberedMode must move together whenever a session loads or a
 * mode is clicked.
 */
#include "engine/CriteriaControls.h"

#include "config/Clock.h"
#include "config/DateTime.h"
#include "config/FilePattern.h"
#include "config/Prompts.h"
#include "engine/FolderEntries.h"

#include <algorithm>
#include <cmath>

namespace brx {

namespace {

// A spin box clamps what it is given, so a threshold from a session file
// outside 10..100 % shows as the nearest end.
int toPercent(double value)
{
    // A NaN or infinite threshold shows as maxPercent instead of going through an undefined cast
    // to int.
    if (!std::isfinite(value))
        return maxPercent;
    // The value is rounded first and then clamped: fnSim 0.853 gives 85.3, which shows as 85,
    // while 0.05 gives 5, which shows as 10.
    return static_cast<int>(std::clamp(std::nearbyint(value), double(minPercent), double(maxPercent)));
}

// This undoes the scaling by 100 in SetSearchCriteria, so a spin box showing 85 stores 0.85.
double fromPercent(int value)
{
    return value / 100.0;
}

// Only the boxes that the current mode shows are counted. In the picture mode, for example, a
// ticked sameContent alone does not let a search start. sameType counts in no mode.
bool anyCriterionTicked(const TCriteriaControls &c)
{
    switch (GetMode(c)) {
    case smTrueDuplicate:
        return c.sameDate || c.sameName || c.sameContent || c.sameSize;
    case smMp3:
        return c.sameDate || c.sameName || c.sameArtist || c.sameAlbum || c.sameTitle;
    case smPicture:
        return c.sameDate || c.sameName || c.visual || c.sameDimension;
    case smSimilarName:
        return c.sameDate || c.sameName || c.similarNameSameSize;
    }
    // This is reached only by a mode value the switch does not list.
    return false;
}

TSearchMode toSearchMode(quint8 value)
{
    // An index above smSimilarName, such as 7, falls back to smTrueDuplicate.
    return value <= smSimilarName ? static_cast<TSearchMode>(value) : smTrueDuplicate;
}

} // namespace

// Each of the first three modes turns on exactly one of the three mode panels. The similar-name
// mode turns all three off and shows the name-similarity spin box, the second size box and a
// different caption instead.
TCriteriaPanels panelsForMode(quint8 mode)
{
    TCriteriaPanels panels;
    panels.contentPanel = mode == smTrueDuplicate;
    panels.tagPanel = mode == smMp3;
    panels.picturePanel = mode == smPicture;
    if (mode == smSimilarName) {
        panels.nameSimilarity = true;
        panels.similarNameSize = true;
        panels.nameCaption = QStringLiteral("Name similarity at least");
    }
    return panels;
}

TSearchMode GetMode(const TCriteriaControls &controls)
{
    return toSearchMode(controls.mode);
}

void SetSearchCriteria(
    TCriteriaControls &c, bool setMode, const TSearchCriteria &criteria, const IClock &clock)
{
    if (setMode) {
        c.mode = toSearchMode(criteria.searchMode);
        // Without this a later click on the previous mode would be taken
        // for "no change" and leave this mode's panel showing.
        c.rememberedMode = c.mode;
    }

    c.sameName = criteria.isCompareFilename;
    c.sameType = criteria.isCompareFileExt;
    c.sameDate = criteria.isCompareFileDate;
    c.sameContent = criteria.isCompareFileContent;
    // A ticked content box holds the first "Same size" ticked.
    c.sameSize = criteria.isCompareFileContent || criteria.isCompareFileSize;
    // Unlike the first "Same size" box, this one mirrors isCompareFileSize alone.
    c.similarNameSameSize = criteria.isCompareFileSize;
    c.sameTitle = criteria.isCompareTitle;
    c.sameArtist = criteria.isCompareArtist;
    c.sameAlbum = criteria.isCompareAlbum;
    c.sameDimension = criteria.isComparePicDim;
    c.visual = criteria.isComparePic;
    c.excludeSysFolder = criteria.isExcludeSysFolder;
    c.skipZeroFile = criteria.isSkipZeroFile;
    c.showHidden = criteria.issearchhidden;

    // Similarities are stored as fractions and shown as percentages, so fnSim 0.9 shows as 90.
    c.nameSim = toPercent(criteria.fnSim * 100);
    c.artistSim = toPercent(criteria.artistSim * 100);
    c.titleSim = toPercent(criteria.titleSim * 100);
    c.albumSim = toPercent(criteria.albumSim * 100);
    // picSim is stored as a percentage already, so it is not scaled. GetSearchCriteria writes
    // visualSim back unscaled as well.
    c.visualSim = toPercent(criteria.picSim);

    // Everything is cleared first, so a bound of zero or less leaves its edit empty. Either bound
    // on its own ticks "File size". A unit keeps its previous value when its bound is absent.
    c.fileSize = false;
    c.minSizeText.clear();
    c.maxSizeText.clear();
    if (criteria.minfilesize > 0) {
        c.fileSize = true;
        const TSizeEditText shown = sizeToEditText(criteria.minfilesize);
        c.minSizeText = shown.text;
        c.minSizeUnit = shown.unit;
    }
    if (criteria.maxfilesize > 0) {
        c.fileSize = true;
        const TSizeEditText shown = sizeToEditText(criteria.maxfilesize);
        c.maxSizeText = shown.text;
        c.maxSizeUnit = shown.unit;
    }

    // The clock is read once, so both pickers show the same instant when neither date is set.
    const QDateTime now = clock.now();
    c.fileDate = false;
    c.minDate = now;
    c.maxDate = now;
    // A date of zero or less counts as no date; GetSearchCriteria writes -1 for that.
    if (criteria.minfiledate > 0) {
        c.fileDate = true;
        c.minDate = fromDateTime(criteria.minfiledate);
    }
    if (criteria.maxfiledate > 0) {
        c.fileDate = true;
        c.maxDate = fromDateTime(criteria.maxfiledate);
    }

    // The panels follow the mode the controls hold, which is the previous one when setMode is
    // false.
    c.panels = panelsForMode(GetMode(c));
}

TCriteriaResult GetSearchCriteria(const TCriteriaControls &c, TSearchCriteria &criteria, IPrompts &prompts)
{
    criteria.issearchhidden = c.showHidden;
    criteria.issearchreadonly = true;
    criteria.isSearchSystem = false;

    if (!anyCriterionTicked(c)) {
        prompts.information(QStringLiteral("Please select at least a criteria"));
        return { TCriteriaStatus::NoCriterion, {} };
    }

    // Filled aside and committed at the end, so a size that is not a number
    // leaves the criteria as they were.
    TSearchCriteria next = criteria;
    next.isExcludeSysFolder = c.excludeSysFolder;
    next.isSkipZeroFile = c.skipZeroFile;
    next.isCompareFilename = c.sameName;
    next.fnSim = fromPercent(c.nameSim);
    next.isCompareFileExt = c.sameType;
    next.isCompareFileDate = c.sameDate;
    next.isCompareFileContent = c.sameContent;
    next.isCompareFileSize = c.sameSize;
    next.isCompareArtist = c.sameArtist;
    next.isCompareTitle = c.sameTitle;
    next.isCompareAlbum = c.sameAlbum;
    next.artistSim = fromPercent(c.artistSim);
    next.titleSim = fromPercent(c.titleSim);
    next.albumSim = fromPercent(c.albumSim);
    next.picSim = c.visualSim;
    next.isComparePic = c.visual;
    next.isComparePicDim = c.sameDimension;

    // With "File size" unticked, both bounds become 0, which SetSearchCriteria reads back as no
    // bound.
    next.minfilesize = 0;
    next.maxfilesize = 0;
    if (c.fileSize) {
        const TSizeValue min = sizeFromEditText(c.minSizeText, c.minSizeUnit);
        // The minimum is parsed first, so when both texts are bad the error names the minimum.
        if (!min.ok())
            return { TCriteriaStatus::InvalidSize, min.error };
        const TSizeValue max = sizeFromEditText(c.maxSizeText, c.maxSizeUnit);
        if (!max.ok())
            return { TCriteriaStatus::InvalidSize, max.error };
        next.minfilesize = min.bytes;
        next.maxfilesize = max.bytes;
    }

    // -1 means no date. A picker whose value is invalid leaves its bound open even while "File
    // date" is ticked.
    next.minfiledate = -1.0;
    next.maxfiledate = -1.0;
    if (c.fileDate) {
        if (c.minDate.isValid())
            next.minfiledate = toDateTime(c.minDate);
        if (c.maxDate.isValid())
            next.maxfiledate = toDateTime(c.maxDate);
    }

    // In the similar-name mode the second "Same size" box decides, overriding the value copied
    // from the first box above.
    if (GetMode(c) == smSimilarName)
        next.isCompareFileSize = c.similarNameSameSize;

    criteria = next;
    return {};
}

bool ChangeSearchMode(TCriteriaControls &c, TSearchCriteria &criteria, quint8 newMode, const IClock &clock)
{
    // c.mode takes the clicked index even when nothing else changes, because the radio group
    // already shows it.
    c.mode = toSearchMode(newMode);
    // An empty result leaves rememberedMode, the criteria and the "All Supported Types" box as
    // they were.
    std::optional<TSearchCriteria> fresh = criteriaForModeChange(c.rememberedMode, c.mode);
    if (!fresh)
        return false;
    c.allSupportedTypes = true;
    c.rememberedMode = c.mode;
    criteria = *fresh;
    // setMode is false because c.mode already holds the new mode; the panels are worked out again
    // from it.
    SetSearchCriteria(c, false, criteria, clock);
    return true;
}

void ContentClick(TCriteriaControls &c)
{
    // Only ticking the box forces "Same size"; unticking it leaves sameSize as it was.
    if (c.sameContent)
        c.sameSize = true;
}

TSearchStart CheckSearchStart(const QStringList &checkedFolders, const TCriteriaControls &c,
    TSearchCriteria &criteria, IPrompts &prompts)
{
    if (checkedFolders.isEmpty()) {
        prompts.information(QStringLiteral("Please select a folder first"));
        return { TCriteriaStatus::NoFolder, {}, {} };
    }
    // A pattern of only separators and blanks lists no type either, and
    // would scan nothing.
    if (!c.allSupportedTypes && TFilePattern(c.patternText).isEmpty()) {
        prompts.information(QStringLiteral("Please select a file type"));
        return { TCriteriaStatus::NoFileType, {}, {} };
    }
    // The criteria are read only after the folder and type checks, so those two failures leave the
    // criteria untouched.
    const TCriteriaResult read = GetSearchCriteria(c, criteria, prompts);
    if (!read.ok())
        return { read.status, read.error, {} };

    TSearchStart start;
    start.folders = BuildFolderEntries(checkedFolders, GetMode(c), c.allSupportedTypes, c.patternText);
    // searchMode is written here, after a successful read, rather than inside GetSearchCriteria.
    criteria.searchMode = GetMode(c);
    criteria.isSearchFinish = false;
    return start;
}

} // namespace brx
