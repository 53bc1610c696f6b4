#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace brx {

class TResultList;

// The entries of the Mark button's menu; the number is the entry's tag.
enum TAutoMarkTag : int {
    amAll = 1,
    amNone = 2,
    amInvert = 3,
    amAdvanced = 4, // opens the Advanced Marking window; no rule of its own here
    amOlder = 11, // keep the newest
    amNewer = 12, // keep the oldest
    amSmaller = 13, // keep the biggest
    amBigger = 14, // keep the smallest
    amLowerBitrate = 21, // keep the highest bit rate
    amHigherBitrate = 22, // keep the lowest bit rate
    amShorterTrack = 23, // keep the longest track
    amLongerTrack = 24, // keep the shortest track
    amSmallerDimension = 31, // keep the largest picture
    amBiggerDimension = 32, // keep the smallest picture
};

// What "Mark same folder as selected..." does with the rows it matches.
enum TFolderMarkAction : int {
    fmMarkMatchedUnmarkOthers = 0,
    fmUnmarkMatchedMarkOthers = 1,
    fmMarkMatched = 2,
    fmUnmarkMatched = 3,
};

// Every rule below works on the visible rows in list order, leaves disabled
// (protected) rows as they are and changes the list inside one bulk update,
// so a view hears of it once.

// Runs the menu entry with this tag; false for a tag that is no marking rule
// (amAdvanced, unknown tags).
bool AutoMark(TResultList &list, int tag);

// The space key: when every selected row is marked, unmarks them all,
// otherwise marks them all. Hidden rows may be selected too.
void ToggleSelected(TResultList &list, const std::vector<int> &selectedRows);

// The folders of the selected rows for the same-folder dialog, each once
// (ignoring letter case), in selection order.
QStringList FoldersOfRows(const TResultList &list, const std::vector<int> &selectedRows);

// Same-folder marking: the folder lines as the user left them (empty lines are
// skipped), with or without sub folders, one of the four actions, and with
// exceptOne, a group whose rows all end up marked keeps its first row unmarked.
void MarkSameFolder(TResultList &list, const QStringList &folderLines, bool includeSubFolders,
    TFolderMarkAction action, bool exceptOne);

// Whether a file's folder (lower-cased, with its trailing "/") is one of the
// lower-cased folders, or, with includeSubFolders, lies strictly below one (a
// folder given without its trailing "/" then still counts as a parent).
bool FolderMatches(const QString &fileFolder, const QStringList &folders, bool includeSubFolders);

// Whether a file's folder (with its trailing "/") lies in a folder of the
// list (lower-cased entries, with or without a trailing "/"): equal to an
// entry or strictly below one, ignoring letter case.
bool FolderIsProtected(QStringView fileFolder, const QStringList &protectedFolders);

// The protection pass: disables every row, visible or not, whose file lies in
// a protected folder. Rows are never re-enabled and keep their marks. The
// count of rows disabled by this call.
int ProtectFolder(TResultList &list, const QStringList &protectedFolders);

// The enabled states that follow from the list and its marks.
struct TMarkingActionState
{
    // "Mark", "List View", "Find", "Find next", the group filter and the mark
    // counter: the list holds a row.
    bool listCommands = false;
    // "Delete", "Remove", "Move To": a visible row is marked.
    bool markedCommands = false;
};
TMarkingActionState MarkingActionState(const TResultList &list);

} // namespace brx
