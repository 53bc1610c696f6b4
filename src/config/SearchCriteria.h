#pragma once

#include "config/DateTime.h"

#include <QtGlobal>

#include <optional>

namespace brx {

// Search modes, the index of the mode radio group.
enum TSearchMode : quint8 {
    smTrueDuplicate = 0,
    smMp3 = 1,
    smPicture = 2,
    smSimilarName = 3,
};

// What a search looks for and which files it considers at all. Field names
// are the keys under which session files store them.
struct TSearchCriteria
{
    bool issearchreadonly = true;
    bool issearchhidden = false;
    bool isSearchSystem = false;
    bool isExcludeSysFolder = true;
    bool isSkipZeroFile = true;
    qint64 minfilesize = 0; // 0: no lower bound
    qint64 maxfilesize = 0; // 0: no upper bound
    TDateTime minfiledate = -1.0; // not above 0: no bound
    TDateTime maxfiledate = -1.0;
    bool isCompareFilename = false;
    double fnSim = 1.0;
    bool isCompareFileExt = false;
    bool isCompareFileDate = false;
    bool isCompareFileContent = true;
    bool isCompareFileSize = true;
    bool isCompareArtist = true;
    bool isCompareTitle = true;
    bool isCompareAlbum = true;
    double artistSim = 1.0;
    double titleSim = 1.0;
    double albumSim = 1.0;
    qint32 picSim = 100; // percent, not divided by 100
    bool isComparePic = true;
    bool isComparePicDim = false;
    bool isAutoShutdown = false;
    quint8 searchMode = smTrueDuplicate;
    bool isImmediateSearch = true;
    bool isSearchFinish = false;

    bool operator==(const TSearchCriteria &) const = default;
};

// A freshly constructed criteria object for a search in mode; the similar-name
// mode compares name and type but not size.
TSearchCriteria criteriaForMode(quint8 mode);

// The mode-change rule: the criteria to show after the user picks newMode
// while the criteria area is set up for remembered; nothing when the two are
// the same, so a click on the current mode keeps everything the user set.
std::optional<TSearchCriteria> criteriaForModeChange(quint8 remembered, quint8 newMode);

// Whether at least one criterion of the criteria's search mode is on, as a
// search needs ("Please select at least a criteria" otherwise).
bool HasCriterionOfMode(const TSearchCriteria &criteria);

} // namespace brx
