/*
 * Holds search-result rows in a vector in which each group of duplicates is a run of consecutive
 * rows sharing a GroupId, and reports changes to an optional observer in the order an item model
 * needs. Bulk operations wrap themselves in the counted BeginListUpdate/EndListUpdate bracket.
 * Inside it, a structural change sends listAboutToBeReset once and the outermost EndListUpdate
 * sends the matching listReset, while state changes only widen a dirty row range reported as one
 * rowsChanged. Outside a bracket, one added or removed row is announced as an insertion or
 * removal, and a sort as an order change with an old-to-new row map.
 */
#include "results/ResultList.h"

#include "config/SearchCriteria.h"
#include "results/FileSizeText.h"
#include "results/Info.h"
#include "results/ResultColumns.h"

#include <algorithm>
#include <numeric>

namespace brx {

namespace {

// Three-way comparison of two rows for a column other than Group ID.
int compareRows(const TResultNodeRec &a, const TResultNodeRec &b, int tag)
{
    // Name and Folder compare their part of the path ignoring case, so "b.txt" sorts after
    // "A.txt"; Size and Date Modified compare numbers.
    switch (tag) {
    case ctName:
        return fileNamePart(a.Path).compare(fileNamePart(b.Path), Qt::CaseInsensitive);
    case ctFolder:
        return folderPart(a.Path).compare(folderPart(b.Path), Qt::CaseInsensitive);
    case ctSize:
        return a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
    case ctDateModified: {
        // A date that is no valid packed date still sorts by its raw number.
        const qint32 da = qint32(a.FileDate);
        const qint32 db = qint32(b.FileDate);
        return da < db ? -1 : da > db ? 1 : 0;
    }
    // Any other tag compares equal, which leaves rows in their prior order under the stable sorts
    // in Sort; Sort orders Group ID itself.
    default:
        return 0;
    }
}

} // namespace

// Refused once rows exist, because every stored row's tail was fitted to the current layout by
// fitTail and would no longer match.
bool TResultList::SetLayout(quint8 mode)
{
    if (!m_rows.empty())
        return false;
    m_layout = mode;
    return true;
}

// Applied to rows as they enter the list or are changed, so a row carries a tail only in the MP3
// and picture layouts. The result of tail() is discarded; the call serves only to make the tail
// exist.
void TResultList::fitTail(TResultNodeRec &rec) const
{
    if (m_layout == smMp3 || m_layout == smPicture)
        rec.tail();
    else
        rec.Tail.reset();
}

// Every caller is inside a BeginListUpdate bracket, either its own or one checked with isUpdating.
// So the listAboutToBeReset sent here is always paired with the listReset of the outermost
// EndListUpdate, and the flag keeps it to one per bracket however many rows move.
void TResultList::beginStructureChange()
{
    if (!m_resetBegun) {
        m_resetBegun = true;
        if (m_observer)
            m_observer->listAboutToBeReset();
    }
}

void TResultList::rowsTouched(int first, int last)
{
    // An empty range, such as the -1..-1 that RecolorGroups passes when no band changed, reports
    // nothing.
    if (first > last)
        return;
    if (isUpdating()) {
        // Inside a bracket the dirty range grows to cover both ranges: dirty 5..7 and then a touch
        // of 2..3 gives 2..7, which also includes the untouched row 4.
        m_dirtyFirst = m_dirtyFirst < 0 ? first : std::min(m_dirtyFirst, first);
        m_dirtyLast = std::max(m_dirtyLast, last);
    } else if (m_observer) {
        m_observer->rowsChanged(first, last);
    }
}

void TResultList::Clear()
{
    // An empty list sends no signals at all.
    if (m_rows.empty())
        return;
    BeginListUpdate();
    beginStructureChange();
    m_rows.clear();
    m_rows.shrink_to_fit();
    EndListUpdate();
}

void TResultList::BeginListUpdate()
{
    ++m_updateCount;
}

void TResultList::EndListUpdate()
{
    // An unmatched call with the count already at zero is ignored, and only the outermost call
    // reports. Begin, Begin, End leaves the count at 1 and returns; the next End reaches 0 and
    // reports.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    const int first = m_dirtyFirst;
    const int last = m_dirtyLast;
    // The dirty range is cleared before the observer is called, whichever report is sent.
    m_dirtyFirst = m_dirtyLast = -1;
    // A reset takes precedence and the dirty range is dropped, since the reset already refreshes
    // every row.
    if (m_resetBegun) {
        m_resetBegun = false;
        if (m_observer)
            m_observer->listReset();
    } else if (first >= 0 && m_observer) {
        m_observer->rowsChanged(first, last);
    }
}

void TResultList::AddResultRow(TResultNodeRec rec)
{
    // The record was taken by value, so the tail is fitted on this copy before it is moved into
    // the vector.
    fitTail(rec);
    const int at = count();
    // Inside a bracket the append becomes part of the one reset; outside, it is announced as one
    // inserted row at the old end.
    if (isUpdating()) {
        beginStructureChange();
        m_rows.push_back(std::move(rec));
        return;
    }
    if (m_observer)
        m_observer->rowsAboutToBeInserted(at, at);
    m_rows.push_back(std::move(rec));
    if (m_observer)
        m_observer->rowsInserted();
}

void TResultList::appendBatch(std::vector<TResultNodeRec> &&batch)
{
    // An empty batch changes nothing and sends no signal.
    if (batch.empty())
        return;
    BeginListUpdate();
    beginStructureChange();
    const size_t start = m_rows.size();
    // An empty list takes the batch's storage whole. Otherwise room is reserved and the records
    // are moved over one by one.
    if (m_rows.empty()) {
        m_rows = std::move(batch);
    } else {
        m_rows.reserve(m_rows.size() + batch.size());
        std::move(batch.begin(), batch.end(), std::back_inserter(m_rows));
    }
    // Leaves the caller's vector empty in both cases, since a moved-from vector has unspecified
    // contents.
    batch.clear();
    // Only the new rows from start on are fitted; earlier rows were fitted when they came in.
    for (size_t i = start; i < m_rows.size(); ++i)
        fitTail(m_rows[i]);
    EndListUpdate();
}

void TResultList::appendGroupingResult(std::vector<TResultNodeRec> &&batch, bool dropSingles)
{
    // This outer bracket makes the brackets of appendBatch and CompactGroups nested ones, so the
    // append, the dropped singles and the recolouring reach a view as one reset. With an empty
    // batch, CompactGroups still runs over the rows already there.
    BeginListUpdate();
    appendBatch(std::move(batch));
    CompactGroups(dropSingles);
    EndListUpdate();
}

void TResultList::RemoveRow(int index)
{
    // An index out of range is ignored without a signal.
    if (index < 0 || index >= count())
        return;
    if (isUpdating()) {
        beginStructureChange();
        m_rows.erase(m_rows.begin() + index);
        return;
    }
    if (m_observer)
        m_observer->rowsAboutToBeRemoved(index, index);
    m_rows.erase(m_rows.begin() + index);
    if (m_observer)
        m_observer->rowsRemoved();
}

int TResultList::RemoveRowsIf(const std::function<bool(const TResultNodeRec &)> &pick)
{
    // Finding the first match before opening a bracket means a predicate that picks nothing sends
    // no signal. remove_if then starts at that match, so pick is called on it again and must give
    // the same answer twice.
    const auto first = std::find_if(m_rows.begin(), m_rows.end(), pick);
    if (first == m_rows.end())
        return 0;
    BeginListUpdate();
    beginStructureChange();
    const auto end = std::remove_if(first, m_rows.end(), pick);
    const int removed = int(m_rows.end() - end);
    m_rows.erase(end, m_rows.end());
    EndListUpdate();
    return removed;
}

int TResultList::RemoveRows(const std::vector<int> &ascendingRows)
{
    size_t k = 0;
    // Leading indices outside the rows are skipped; if none is valid, nothing changes and no
    // signal is sent.
    while (k < ascendingRows.size() && (ascendingRows[k] < 0 || ascendingRows[k] >= count()))
        ++k;
    if (k == ascendingRows.size())
        return 0;
    BeginListUpdate();
    beginStructureChange();
    // out is the write position and starts at the first removed row, so the rows before it are
    // never touched.
    size_t out = size_t(ascendingRows[k]);
    int last = -1;
    for (size_t i = out; i < m_rows.size(); ++i) {
        // Skips indices already passed and repeats of the last removed row. An index out of
        // ascending order falls below i here and is ignored, and one past the end never equals i.
        // Example: six rows and {-1, 2, 2, 4, 9}: rows 2 and 4 are dropped, row 3 moves to 2, row
        // 5 moves to 3, and 2 is returned.
        while (k < ascendingRows.size() && (ascendingRows[k] < int(i) || ascendingRows[k] <= last))
            ++k;
        if (k < ascendingRows.size() && ascendingRows[k] == int(i)) {
            last = int(i);
            continue;
        }
        if (out != i)
            m_rows[out] = std::move(m_rows[i]);
        ++out;
    }
    const int removed = int(m_rows.size() - out);
    m_rows.resize(out);
    EndListUpdate();
    return removed;
}

int TResultList::CompactGroups(bool drop)
{
    BeginListUpdate();
    int removed = 0;
    // Aloneness is decided over the whole vector before any row moves, and hidden rows count as
    // neighbours. GroupIds 3, 3, 7, 9, 9 mark only the 7 row, so 1 is returned.
    if (drop) {
        // A row is alone when neither neighbour shares its GroupId.
        std::vector<bool> alone(m_rows.size(), false);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const qint32 g = m_rows[i].GroupId;
            alone[i] = (i == 0 || m_rows[i - 1].GroupId != g)
                && (i + 1 == m_rows.size() || m_rows[i + 1].GroupId != g);
            removed += alone[i];
        }
        // The reset is begun only when a row actually goes; otherwise the recolouring below
        // reaches the view as a changed range.
        if (removed > 0) {
            beginStructureChange();
            size_t out = 0;
            for (size_t i = 0; i < m_rows.size(); ++i)
                if (!alone[i])
                    m_rows[out++] = std::move(m_rows[i]);
            m_rows.resize(out);
        }
    }
    // Runs even without drop, so the bands always match the rows that are left.
    RecolorGroups();
    EndListUpdate();
    return removed;
}

void TResultList::RecolorGroups()
{
    // band starts at 0 and flips on each change of GroupId, so the first visible group gets 1.
    // lastGroup starts at -1 as the no-group-yet value.
    quint8 band = 0;
    qint64 lastGroup = -1;
    int first = -1;
    int last = -1;
    for (int i = 0; i < count(); ++i) {
        TResultNodeRec &rec = m_rows[size_t(i)];
        // Hidden rows are skipped both for flipping and for assignment, so a group whose visible
        // rows are split by hidden ones keeps one band.
        if (rec.isHidden())
            continue;
        if (rec.GroupId != lastGroup) {
            band = band ? 0 : 1;
            lastGroup = rec.GroupId;
        }
        // Only rows whose band really changes widen the reported range. Visible GroupIds 4, 4, 6,
        // all at band 0, become 1, 1, 0, and rows 0..1 are reported.
        if (rec.Band != band) {
            rec.Band = band;
            first = first < 0 ? i : first;
            last = i;
        }
    }
    rowsTouched(first, last);
}

bool TResultList::SetMarked(int index, bool marked)
{
    // Out of range or disabled gives false. Otherwise it gives true even when the mark was already
    // as asked, and only a real change is reported.
    if (index < 0 || index >= count())
        return false;
    TResultNodeRec &rec = m_rows[size_t(index)];
    if (rec.isDisabled())
        return false;
    if (rec.isMarked() != marked) {
        rec.setState(rsChecked, marked);
        rowsTouched(index, index);
    }
    return true;
}

void TResultList::SetDisabled(int index, bool disabled)
{
    // A state already as asked is a no-op without a signal.
    if (index < 0 || index >= count() || m_rows[size_t(index)].isDisabled() == disabled)
        return;
    m_rows[size_t(index)].setState(rsDisabled, disabled);
    rowsTouched(index, index);
}

void TResultList::SetHidden(int index, bool hidden)
{
    if (index < 0 || index >= count() || m_rows[size_t(index)].isHidden() == hidden)
        return;
    m_rows[size_t(index)].setState(rsHidden, hidden);
    rowsTouched(index, index);
}

void TResultList::UpdateRow(int index, const std::function<void(TResultNodeRec &)> &change)
{
    if (index < 0 || index >= count())
        return;
    // The callback may change anything; fitTail then restores the tail rule of the layout, and the
    // row is always reported as changed.
    change(m_rows[size_t(index)]);
    fitTail(m_rows[size_t(index)]);
    rowsTouched(index, index);
}

bool TResultList::SortByColumnClick(int tag)
{
    // Tags at or past ctArtist, and negative ones, clear the sort and leave the rows as they are.
    if (tag >= ctArtist || tag < 0) {
        ClearSort();
        return false;
    }
    // Clicking the sort column flips its direction; any other column starts ascending. With Size
    // ascending, clicking Size gives descending, clicking it again gives ascending, and clicking
    // Name gives Name ascending.
    const bool descending = tag == m_sortColumn ? !m_sortDescending : false;
    Sort(tag, descending);
    return true;
}

void TResultList::ClearSort()
{
    m_sortColumn = -1;
    m_sortDescending = false;
}

void TResultList::Sort(int tag, bool descending)
{
    if (tag < 0 || tag >= ctArtist) {
        ClearSort();
        return;
    }
    // Column and direction are stored before the early return, so with fewer than two rows the
    // header still shows the sort.
    m_sortColumn = tag;
    m_sortDescending = descending;
    if (m_rows.size() < 2)
        return;

    // An index permutation is sorted instead of the rows, so the records move only once, in
    // permute, and the observer can be given the old-to-new map.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    const auto &rows = m_rows;
    if (tag == ctGroupId) {
        // Rows of one group compare equal, so each group keeps its inner order.
        std::stable_sort(order.begin(), order.end(), [&rows, descending](int a, int b) {
            // Swapping the arguments for descending keeps a strict ordering, so stable_sort still
            // keeps equal GroupIds in their old order.
            return descending ? rows[size_t(b)].GroupId < rows[size_t(a)].GroupId
                              : rows[size_t(a)].GroupId < rows[size_t(b)].GroupId;
        });
    } else {
        // Rows of different groups compare equal: sort each run of one group
        // on its own, which keeps the groups where they are.
        const auto less = [&rows, tag, descending](int a, int b) {
            const int c = compareRows(rows[size_t(a)], rows[size_t(b)], tag);
            // descending uses c > 0 rather than negating c < 0, so ties stay false and keep their
            // order.
            return descending ? c > 0 : c < 0;
        };
        // Runs are found on m_rows positions. This holds because order is still the identity here
        // and each stable_sort touches only its own run's slice of it.
        size_t start = 0;
        while (start < order.size()) {
            size_t end = start + 1;
            while (end < order.size() && rows[end].GroupId == rows[start].GroupId)
                ++end;
            std::stable_sort(order.begin() + qsizetype(start), order.begin() + qsizetype(end), less);
            start = end;
        }
    }
    permute(order);
}

void TResultList::permute(const std::vector<int> &order)
{
    // order[i] is the old row that ends at position i; the identity permutation returns without a
    // signal.
    bool moved = false;
    for (size_t i = 0; i < order.size() && !moved; ++i)
        moved = order[i] != int(i);
    if (!moved)
        return;
    // announce is fixed once, so orderAboutToChange and orderChanged go out as a pair. Inside a
    // bracket the move becomes part of the reset instead, and with no observer the rows are only
    // reordered.
    const bool announce = !isUpdating() && m_observer;
    if (isUpdating())
        beginStructureChange();
    else if (announce)
        m_observer->orderAboutToChange();

    std::vector<TResultNodeRec> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
        // newRowOf is the inverse map: order 2, 0, 1 gives newRowOf[2]=0, newRowOf[0]=1 and
        // newRowOf[1]=2.
        newRowOf[size_t(order[i])] = int(i);
    }
    m_rows = std::move(sorted);
    if (announce)
        m_observer->orderChanged(newRowOf);
}

void TResultList::RecountStatistics(TInfo &info) const
{
    // Live totals count visible rows only. A group is counted whenever a visible row's GroupId
    // differs from the previous visible row's, and marked rows count in both the marked and the
    // listed totals.
    info.ListGroups = 0;
    info.ListFiles = 0;
    info.ListSpace = 0;
    info.MarkedFiles = 0;
    info.MarkedSpace = 0;
    qint64 lastGroup = -1;
    for (const TResultNodeRec &rec : m_rows) {
        if (rec.isHidden())
            continue;
        if (rec.GroupId != lastGroup)
            ++info.ListGroups;
        if (rec.isMarked()) {
            ++info.MarkedFiles;
            info.MarkedSpace += rec.Size;
        }
        ++info.ListFiles;
        info.ListSpace += rec.Size;
        lastGroup = rec.GroupId;
    }
    // The Shown fields copy whatever Src totals info holds, which are the ones GetListInfo fills.
    info.ShownTotalGroup = info.SrcTotalGroup;
    info.ShownResTotalSpace = info.SrcResTotalSpace;
    info.ShownResTotalFile = info.SrcResTotalFile;
    if (info.OnStatisticsChanged)
        info.OnStatisticsChanged();
}

QString TResultList::GetListInfo(TInfo &info, const QLocale &locale) const
{
    // These totals run over every row, hidden ones included.
    info.SrcResBiggestFileSize = 0;
    info.SrcResWastedSpace = 0;
    info.SrcTotalGroup = 0;
    info.SrcResTotalFile = 0;
    info.SrcResTotalSpace = 0;
    // The smallest size starts from the first row so std::min has a real value to lower; an empty
    // list leaves every total at 0.
    info.SrcResSmallesFileSize = m_rows.empty() ? 0 : m_rows.front().Size;
    qint64 lastGroup = -1;
    for (const TResultNodeRec &rec : m_rows) {
        // Every row after the first of its run adds to the wasted space: a run of three 10-byte
        // files wastes 20 bytes.
        if (rec.GroupId == lastGroup) {
            info.SrcResWastedSpace += rec.Size;
        } else {
            ++info.SrcTotalGroup;
            lastGroup = rec.GroupId;
        }
        ++info.SrcResTotalFile;
        info.SrcResTotalSpace += rec.Size;
        info.SrcResSmallesFileSize = std::min(info.SrcResSmallesFileSize, rec.Size);
        info.SrcResBiggestFileSize = std::max(info.SrcResBiggestFileSize, rec.Size);
    }

    // Lines are separated by CR LF, and the last line has none.
    const QLatin1String crlf("\r\n");
    QString text;
    text += QLatin1String("Total files : ") + QString::number(info.SrcResTotalFile) + crlf;
    text += QLatin1String("Total group : ") + QString::number(info.SrcTotalGroup) + crlf;
    text += QLatin1String("Total file size : ") + FormatFileSize(info.SrcResTotalSpace, locale) + crlf;
    text += QLatin1String("Total wasted space : ") + FormatFileSize(info.SrcResWastedSpace, locale) + crlf;
    text += QLatin1String("Smallest file size: ") + FormatFileSize(info.SrcResSmallesFileSize, locale) + crlf;
    text += QLatin1String("Biggest file size: ") + FormatFileSize(info.SrcResBiggestFileSize, locale) + crlf;
    text += QLatin1String("Average file size : ")
        + FormatFileSize(divRoundHalfEven(info.SrcResTotalSpace, info.SrcResTotalFile), locale);
    return text;
}

TFindResult TResultList::FindInList(const QString &text, TFindDirection direction, int focusedRow) const
{
    const auto firstVisible
        = std::find_if(m_rows.begin(), m_rows.end(), [](const TResultNodeRec &r) { return r.isVisible(); });
    // Empty text, or no visible row, returns focusedRow unchanged and not found.
    if (text.isEmpty() || firstVisible == m_rows.end())
        return { focusedRow, false };

    const int step = direction == fdBackward ? -1 : 1;
    int focus = focusedRow;
    int start;
    // With no valid focus, the search starts at the first visible row itself. Otherwise it starts
    // one step past the focused row, so the focused row is never matched again.
    if (focusedRow < 0 || focusedRow >= count()) {
        focus = int(firstVisible - m_rows.begin());
        start = focus;
    } else {
        start = focusedRow + step;
    }
    // Both sides are upper-cased, so the match ignores case.
    const QString needle = text.toUpper();
    // The search stops at either end without wrapping. Going backward from no focus, only the
    // first visible row can match, since every row before it is hidden.
    for (int i = start; i >= 0 && i < count(); i += step) {
        const TResultNodeRec &rec = m_rows[size_t(i)];
        if (rec.isVisible() && rec.Path.toUpper().contains(needle))
            return { i, true };
    }
    // On failure the focus is kept; it is the first visible row when focusedRow was out of range.
    return { focus, false };
}

} // namespace brx
