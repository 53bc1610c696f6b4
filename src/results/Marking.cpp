/*
 * Carries out the marking rules of the results list: the Mark menu entries, the space-key toggle,
 * same-folder marking and the protection of folders. Each public function that changes marks or
 * disabled states wraps its changes in a BulkUpdate, so the list brackets them between
 * BeginListUpdate and EndListUpdate. The keep-one rules first mark every visible row. Then, for
 * each run of visible rows with the same GroupId, they unmark the row whose key wins under the
 * preference the tag chooses.
 */
#include "results/Marking.h"

#include "results/ResultList.h"

#include <QSet>

namespace brx {

namespace {

// Brackets a bulk change so the list reports it once, also on an exception.
class BulkUpdate
{
public:
    // The update opens on construction and closes in the destructor, so an exception inside the
    // bracket still ends it. Copying is deleted so that the end runs only once.
    explicit BulkUpdate(TResultList &list)
        : m_list(list)
    {
        m_list.BeginListUpdate();
    }
    ~BulkUpdate() { m_list.EndListUpdate(); }
    BulkUpdate(const BulkUpdate &) = delete;
    BulkUpdate &operator=(const BulkUpdate &) = delete;

private:
    TResultList &m_list;
};

void markVisible(TResultList &list, bool marked)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.row(i).isVisible())
            list.SetMarked(i, marked);
}

void invertVisible(TResultList &list)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.row(i).isVisible())
            list.SetMarked(i, !list.row(i).isMarked());
}

enum class Prefer { Greater, GreaterOrFirst, SmallerOrFirst };

// Gives the value a keep-one rule compares: date, size, bit rate, track length or picture area,
// chosen by the tag's pair.
qint64 keyOf(const TResultNodeRec &rec, int tag)
{
    switch (tag) {
    case amOlder:
    case amNewer:
        return qint32(rec.FileDate);
    case amSmaller:
    case amBigger:
        return rec.Size;
    case amLowerBitrate:
    case amHigherBitrate:
        return rec.tail().Bitrate;
    case amShorterTrack:
    case amLongerTrack:
        return rec.tail().TrackLength;
    default: // picture area; the decoders refuse pictures whose area would not fit 32 bits
        return qint64(rec.tail().PicWidth) * rec.tail().PicHeight;
    }
}

Prefer preferenceOf(int tag)
{
    // amOlder, which keeps the newest, uses Greater. Every tag not listed here, among them
    // amNewer, amBigger and amBiggerDimension, uses SmallerOrFirst.
    switch (tag) {
    case amOlder:
        return Prefer::Greater;
    case amSmaller:
    case amLowerBitrate:
    case amShorterTrack:
    case amSmallerDimension:
        return Prefer::GreaterOrFirst;
    default:
        return Prefer::SmallerOrFirst;
    }
}

// A running best of 0 counts as "no value yet".
bool takesKeeperPlace(Prefer prefer, qint64 key, qint64 best)
{
    switch (prefer) {
    case Prefer::Greater:
        // With Greater, a key at or below 0 never takes the place, so a group whose keys are all
        // at most 0 keeps no row unmarked.
        return key > best;
    case Prefer::GreaterOrFirst:
        // Example with sizes 5, 9 and 3: 5 replaces best 0, 9 beats 5 and 3 does not, so the row
        // of 9 stays unmarked.
        return key > best || best == 0;
    case Prefer::SmallerOrFirst:
        return key < best || best == 0;
    }
    return false;
}

// Marks every visible row, then unmarks one keeper per group of visible rows.
void keepOne(TResultList &list, int tag)
{
    markVisible(list, true);
    const Prefer prefer = preferenceOf(tag);
    int keeper = -1;
    qint64 best = 0;
    int previousGroup = 0;
    bool first = true;
    for (int i = 0; i < list.count(); ++i) {
        const TResultNodeRec &rec = list.row(i);
        if (!rec.isVisible())
            continue;
        // A new GroupId closes the previous group: its keeper is unmarked and the running best
        // starts over at 0. first makes the first visible row open a group whatever its id.
        if (first || rec.GroupId != previousGroup) {
            if (keeper >= 0)
                list.SetMarked(keeper, false);
            keeper = -1;
            best = 0;
            first = false;
        }
        previousGroup = rec.GroupId;
        const qint64 key = keyOf(rec, tag);
        if (takesKeeperPlace(prefer, key, best)) {
            keeper = i;
            best = key;
        }
    }
    // The last group is closed after the loop.
    if (keeper >= 0)
        list.SetMarked(keeper, false);
}

bool isKeepOneTag(int tag)
{
    // Tags 11 to 14, 21 to 24, 31 and 32 are the keep-one entries.
    return (tag >= amOlder && tag <= amBigger) || (tag >= amLowerBitrate && tag <= amLongerTrack)
        || tag == amSmallerDimension || tag == amBiggerDimension;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

bool AutoMark(TResultList &list, int tag)
{
    // Unknown tags and amAdvanced return before any bulk update is opened.
    if (tag != amAll && tag != amNone && tag != amInvert && !isKeepOneTag(tag))
        return false;
    BulkUpdate update(list);
    if (tag == amAll || tag == amNone)
        markVisible(list, tag == amAll);
    else if (tag == amInvert)
        invertVisible(list);
    else
        keepOne(list, tag);
    return true;
}

void ToggleSelected(TResultList &list, const std::vector<int> &selectedRows)
{
    // Rows outside the list are left out of the decision; when no selected row is inside it,
    // nothing happens.
    bool allMarked = true;
    bool any = false;
    for (int row : selectedRows) {
        if (row < 0 || row >= list.count())
            continue;
        any = true;
        allMarked = allMarked && list.row(row).isMarked();
    }
    if (!any)
        return;
    BulkUpdate update(list);
    // Every selected row gets the same new state, so a mixed selection becomes all marked.
    for (int row : selectedRows)
        list.SetMarked(row, !allMarked);
}

QStringList FoldersOfRows(const TResultList &list, const std::vector<int> &selectedRows)
{
    QStringList folders;
    // seen keeps each folder only once, while folders keeps the selection order.
    QSet<QString> seen;
    for (int row : selectedRows) {
        if (row < 0 || row >= list.count())
            continue;
        const QString folder = folderPart(list.row(row).Path).toString();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return folders;
}

void MarkSameFolder(TResultList &list, const QStringList &folderLines, bool includeSubFolders,
    TFolderMarkAction action, bool exceptOne)
{
    QStringList lines;
    for (const QString &line : folderLines)
        if (!line.isEmpty())
            lines << line;
    BulkUpdate update(list);
    // Two of the actions first reset every visible row, so only the matched rows end up in the
    // other state.
    if (action == fmMarkMatchedUnmarkOthers)
        markVisible(list, false);
    else if (action == fmUnmarkMatchedMarkOthers)
        markVisible(list, true);
    const bool markMatched = action == fmMarkMatchedUnmarkOthers || action == fmMarkMatched;

    std::vector<int> group;
    // With exceptOne, a group whose collected rows are all marked has its first row unmarked.
    const auto finishGroup = [&] {
        if (exceptOne && !group.empty()) {
            bool allMarked = true;
            for (int row : group)
                allMarked = allMarked && list.row(row).isMarked();
            if (allMarked)
                list.SetMarked(group.front(), false);
        }
        group.clear();
    };
    for (int i = 0; i < list.count(); ++i) {
        const TResultNodeRec &rec = list.row(i);
        if (!rec.isVisible())
            continue;
        // Groups are runs of visible rows with one GroupId; a change of id closes the run.
        if (!group.empty() && list.row(group.back()).GroupId != rec.GroupId)
            finishGroup();
        group.push_back(i);
        if (FolderMatches(folderPart(rec.Path).toString(), lines, includeSubFolders))
            list.SetMarked(i, markMatched);
    }
    finishGroup();
}

bool FolderMatches(const QString &fileFolder, const QStringList &folders, bool includeSubFolders)
{
    for (const QString &folder : folders) {
        if (fileFolder == folder)
            return true;
        if (includeSubFolders) {
            const QString parent = withSlash(folder);
            // The parent gets its trailing slash, so folder "/a" matches "/a/b/" but not "/ab/".
            // The size test keeps an equal path out of this case.
            if (fileFolder.size() > parent.size() && fileFolder.startsWith(parent))
                return true;
        }
    }
    return false;
}

bool FolderIsProtected(QStringView fileFolder, const QStringList &protectedFolders)
{
    const QString folder = fileFolder.toString();
    for (const QString &entry : protectedFolders) {
        const QString parent = withSlash(entry);
        // An entry "/a" becomes "/a/", so a file folder "/a/" counts as equal to it and "/a/b/" as
        // below it.
        if (folder == parent || (folder.size() > parent.size() && folder.startsWith(parent)))
            return true;
    }
    return false;
}

int ProtectFolder(TResultList &list, const QStringList &protectedFolders)
{
    if (protectedFolders.isEmpty() || list.isEmpty())
        return 0;
    int disabled = 0;
    BulkUpdate update(list);
    for (int i = 0; i < list.count(); ++i) {
        const TResultNodeRec &rec = list.row(i);
        // Only rows not yet disabled are counted, so the result is the number this call disabled.
        if (!rec.isDisabled() && FolderIsProtected(folderPart(rec.Path), protectedFolders)) {
            list.SetDisabled(i, true);
            ++disabled;
        }
    }
    return disabled;
}

TMarkingActionState MarkingActionState(const TResultList &list)
{
    TMarkingActionState state;
    state.listCommands = !list.isEmpty();
    // The scan stops at the first visible marked row.
    for (const TResultNodeRec &rec : list.rows()) {
        if (rec.isVisible() && rec.isMarked()) {
            state.markedCommands = true;
            break;
        }
    }
    return state;
}

} // namespace brx
