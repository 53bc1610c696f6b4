#pragma once

#include "config/SearchCriteria.h"
#include "config/SizeText.h"
#include "engine/NodeDataSearch.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace brx {

class IClock;
class IPrompts;

// Which parts of the criteria area the current mode shows.
struct TCriteriaPanels
{
    bool contentPanel = true; // "Same content (Byte to byte)" and the first "Same size"
    bool tagPanel = false; // title, artist and album similarity
    bool picturePanel = false; // "Same dimension", "Visual similarity at least"
    bool nameSimilarity = false; // the name-similarity spin box and its "%"
    bool similarNameSize = false; // the second "Same size" box
    QString nameCaption = QStringLiteral("Same file name");
};

TCriteriaPanels panelsForMode(quint8 mode);

// The percentage spin boxes' range.
constexpr int minPercent = 10;
constexpr int maxPercent = 100;

// The state of the criteria controls of "Step 1 : Search" as plain values, so
// the rules that copy between them and the criteria are testable without
// widgets. Defaults are the controls' initial states.
struct TCriteriaControls
{
    quint8 mode = smTrueDuplicate; // the mode radio group's index
    // The mode the area was last set up for; a click on it changes nothing.
    quint8 rememberedMode = smTrueDuplicate;

    bool sameName = false; // "Same file name", in the similar-name mode "Name similarity at least"
    int nameSim = maxPercent;
    bool sameType = false;
    bool sameDate = false;

    bool sameContent = true; // "Same content (Byte to byte)"
    bool sameSize = true; // the first "Same size", forced on while sameContent is ticked
    bool similarNameSameSize = true; // the second "Same size" of the similar-name mode

    bool sameTitle = true;
    int titleSim = maxPercent;
    bool sameArtist = true;
    int artistSim = maxPercent;
    bool sameAlbum = true;
    int albumSim = maxPercent;

    bool sameDimension = false;
    bool visual = true; // "Visual similarity at least"
    int visualSim = maxPercent;

    bool excludeSysFolder = true; // "Exclude program && system folder"
    bool skipZeroFile = true; // "Exclude zero size file"
    bool showHidden = false; // "Show hidden folder"

    bool fileSize = false; // "File size"
    QString minSizeText;
    int minSizeUnit = suKB;
    QString maxSizeText;
    int maxSizeUnit = suKB;

    bool fileDate = false; // "File date"
    QDateTime minDate; // first picker, date and time of day
    QDateTime maxDate;

    bool allSupportedTypes = true;
    QString patternText;

    TCriteriaPanels panels;

    bool sameSizeEnabled() const { return !sameContent; }
    bool sizeEditsEnabled() const { return fileSize; }
    bool datePickersEnabled() const { return fileDate; }
    bool patternEditEnabled() const { return !allSupportedTypes; } // also "Add" and "Clear"
};

// The mode the radio group shows; an index outside the four modes reads as
// the true-duplicate mode.
TSearchMode GetMode(const TCriteriaControls &controls);

// Criteria into controls. With setMode the radio group first takes
// criteria.searchMode (and the area remembers it), as when a session opens.
// Pickers without a date show the clock's "now".
void SetSearchCriteria(
    TCriteriaControls &controls, bool setMode, const TSearchCriteria &criteria, const IClock &clock);

enum class TCriteriaStatus {
    Ok,
    NoFolder, // "Please select a folder first" was shown
    NoFileType, // "Please select a file type" was shown
    NoCriterion, // "Please select at least a criteria" was shown
    InvalidSize, // error names the size text; nobody has shown it yet
};

struct TCriteriaResult
{
    TCriteriaStatus status = TCriteriaStatus::Ok;
    QString error;
    bool ok() const { return status == TCriteriaStatus::Ok; }
};

// Controls into criteria, when a search starts. Whatever the outcome,
// issearchhidden follows "Show hidden folder", issearchreadonly becomes true
// and isSearchSystem false; nothing else changes unless the result is Ok.
TCriteriaResult GetSearchCriteria(
    const TCriteriaControls &controls, TSearchCriteria &criteria, IPrompts &prompts);

// A click on the mode radio group, which already shows newMode. Returns false
// (and changes nothing) when newMode is the remembered mode; otherwise ticks
// "All Supported Types", replaces the criteria with fresh ones for the mode
// and shows them.
bool ChangeSearchMode(
    TCriteriaControls &controls, TSearchCriteria &criteria, quint8 newMode, const IClock &clock);

// A click on "Same content (Byte to byte)": ticking it ticks (and disables) the first "Same size".
void ContentClick(TCriteriaControls &controls);

// The checks of "SEARCH" and the folder entries it scans.
struct TSearchStart
{
    TCriteriaStatus status = TCriteriaStatus::Ok;
    QString error; // a size text that is not a number; for the caller to show
    TNodeDataSearchList folders;
    bool ok() const { return status == TCriteriaStatus::Ok; }
};

// Runs the checks in order (a checked folder, a file type, a criterion of the
// mode, readable sizes), showing the information boxes through prompts, then
// fills the criteria for the selected mode and builds one folder entry per
// checked folder, in order. On any failure no search may start.
TSearchStart CheckSearchStart(const QStringList &checkedFolders, const TCriteriaControls &controls,
    TSearchCriteria &criteria, IPrompts &prompts);

} // namespace brx
