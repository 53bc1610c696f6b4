#pragma once

#include "results/ResultNodeRec.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

namespace brx {

struct TInfo;

// Told about every change of a TResultList, in the order an item model must
// announce them. Inside a bulk update the list reports one reset (if rows
// were added, removed or reordered) or one changed range, at the outermost
// EndListUpdate, never one call per row.
class IResultListObserver
{
public:
    virtual ~IResultListObserver() = default;
    virtual void listAboutToBeReset() = 0;
    virtual void listReset() = 0;
    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    virtual void orderAboutToChange() = 0;
    // newRowOf[old row] = row after the change.
    virtual void orderChanged(const std::vector<int> &newRowOf) = 0;
    // Records or states of these rows changed.
    virtual void rowsChanged(int first, int last) = 0;
};

enum TFindDirection : int { fdForward = 0, fdBackward = 1 };

struct TFindResult
{
    int focusedRow = -1; // the row that has the focus afterwards; -1 none
    bool found = false;
};

// The rows of a search result: a flat list in which a group of duplicates is
// a run of consecutive rows sharing a GroupId. Plain data, no Qt model; it
// belongs to one thread (the user-interface thread once a view shows it).
class TResultList
{
public:
    TResultList() = default;
    TResultList(const TResultList &) = delete;
    TResultList &operator=(const TResultList &) = delete;

    void setObserver(IResultListObserver *observer) { m_observer = observer; }

    // The row layout (search mode) decides which rows carry a tail. It can
    // change only while the list is empty; false otherwise.
    quint8 Layout() const { return m_layout; }
    bool SetLayout(quint8 mode);

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const TResultNodeRec &row(int index) const { return m_rows[size_t(index)]; }
    const std::vector<TResultNodeRec> &rows() const { return m_rows; }

    void Clear();

    // A counted pair around many changes.
    void BeginListUpdate();
    void EndListUpdate();
    bool isUpdating() const { return m_updateCount > 0; }

    // Appends a row at the end with the states it carries (a fresh record is
    // unmarked, enabled and visible); its tail is made or dropped to fit the
    // layout.
    void AddResultRow(TResultNodeRec rec);
    // Appends many rows as one change: the batch a grouping phase collected.
    void appendBatch(std::vector<TResultNodeRec> &&batch);
    // A grouping result: appends the batch, then with dropSingles drops the
    // groups left with one row, and colours the groups; all as one change, so
    // a view sees one reset.
    void appendGroupingResult(std::vector<TResultNodeRec> &&batch, bool dropSingles);

    void RemoveRow(int index);
    // Removes every row the predicate picks, in one pass; the count removed.
    int RemoveRowsIf(const std::function<bool(const TResultNodeRec &)> &pick);
    // Removes the rows at these indices (ascending, no repeats; others are
    // ignored) as one change; the work is the rows from the first one on.
    int RemoveRows(const std::vector<int> &ascendingRows);
    // With drop, removes every row that is alone in its run of GroupId (hidden
    // rows included); then, always, RecolorGroups. Groups keep their numbers.
    // Returns the count removed.
    int CompactGroups(bool drop);
    // Band over the visible rows: the first visible group 1, the next 0, ...;
    // hidden rows keep theirs.
    void RecolorGroups();

    // A disabled row keeps its mark: false then, and for a row out of range.
    bool SetMarked(int index, bool marked);
    void SetDisabled(int index, bool disabled);
    void SetHidden(int index, bool hidden);
    // Any other change of a row's record (icon, thumbnail, ...).
    void UpdateRow(int index, const std::function<void(TResultNodeRec &)> &change);

    // Sorting by column tag. The header click: a tag of 5 or more (MP3 and
    // picture columns) clears the sort and sorts nothing (returns false); the
    // current sort column reverses its direction; another column sorts
    // ascending. Sorts are stable; every column but Group ID orders rows only
    // inside their group.
    bool SortByColumnClick(int tag);
    void Sort(int tag, bool descending);
    void ClearSort();
    int SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_sortDescending; }

    // The live fields of info over the visible rows, the snapshot of the end
    // totals, then info.OnStatisticsChanged.
    void RecountStatistics(TInfo &info) const;
    // The end-of-search totals over all rows into info, and their text.
    QString GetListInfo(TInfo &info, const QLocale &locale = QLocale()) const;

    // The next visible row after focusedRow (or from the first visible row
    // when focusedRow is -1) whose path contains text, ignoring case; no
    // wrap-around.
    TFindResult FindInList(const QString &text, TFindDirection direction, int focusedRow) const;

private:
    void fitTail(TResultNodeRec &rec) const;
    // Before a row is added, removed or moved: starts the reset of a bulk update.
    void beginStructureChange();
    void rowsTouched(int first, int last);
    void permute(const std::vector<int> &order);

    std::vector<TResultNodeRec> m_rows;
    IResultListObserver *m_observer = nullptr;
    quint8 m_layout = 0;
    int m_updateCount = 0;
    bool m_resetBegun = false;
    int m_dirtyFirst = -1;
    int m_dirtyLast = -1;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};

} // namespace brx
