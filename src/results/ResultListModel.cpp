/*
 * Presents a TResultList to Qt views as a flat table: one row per record, columns in the order of
 * resultColumns(), and each column's tag choosing the record field. The model observes its own
 * list and turns each list callback into the matching QAbstractItemModel begin/end call or signal,
 * so a change made through list() reaches the views. Check boxes in column 0 edit marks through
 * setData, which announces user edits with markEdited. Row backgrounds come from two brushes
 * cached from the group colour options and picked by each row's band.
 */
#include "results/ResultListModel.h"

#include "config/ApplicationOption.h"
#include "results/ResultColumns.h"

#include <QPalette>

namespace brx {

ResultListModel::ResultListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    // Registered before any row exists, so the list reports every change to this model.
    m_list.setObserver(this);
    refreshColors();
}

ResultListModel::~ResultListModel()
{
    m_list.setObserver(nullptr);
}

void ResultListModel::setOptions(const TApplicationOption *options)
{
    m_options = options;
    refreshColors();
}

void ResultListModel::refreshColors()
{
    // A static default-constructed options object serves while no options are set.
    static const TApplicationOption defaults;
    const TApplicationOption &options = m_options ? *m_options : defaults;
    const QPalette palette;
    // Band 1 takes the first group colour, band 0 the second.
    m_bandBrush[1] = QBrush(ColorToQColor(options.groupColor1, palette));
    m_bandBrush[0] = QBrush(ColorToQColor(options.groupColor2, palette));
    // Only the background changes, so only that role is named. With no rows, index() would be
    // invalid, so nothing is emitted.
    if (m_list.count() > 0)
        emit dataChanged(
            index(0, 0), index(m_list.count() - 1, ResultColumnCount - 1), { Qt::BackgroundRole });
}

void ResultListModel::setSearchMode(quint8 mode)
{
    if (m_searchMode == mode)
        return;
    m_searchMode = mode;
    // The mode changes the texts of every column, so every cell is reported with no role list; a
    // locale change below does the same.
    if (m_list.count() > 0)
        emit dataChanged(index(0, 0), index(m_list.count() - 1, ResultColumnCount - 1));
}

void ResultListModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    if (m_list.count() > 0)
        emit dataChanged(index(0, 0), index(m_list.count() - 1, ResultColumnCount - 1));
}

int ResultListModel::columnTag(int column)
{
    // Returns -1 for a column out of range; Sort treats -1 as clearing the sort.
    return column >= 0 && column < ResultColumnCount ? resultColumns()[size_t(column)].tag : -1;
}

bool ResultListModel::columnClicked(int column)
{
    if (column < 0 || column >= ResultColumnCount)
        return false;
    return m_list.SortByColumnClick(columnTag(column));
}

int ResultListModel::sortColumn() const
{
    // Maps the list's sort tag back to its display position through columnOfTag.
    return m_list.SortColumn() < 0 ? -1 : columnOfTag(m_list.SortColumn());
}

QModelIndex ResultListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Flat table: any valid parent, or a cell outside the rows and columns, gives an invalid
    // index.
    if (parent.isValid() || row < 0 || row >= m_list.count() || column < 0 || column >= ResultColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex ResultListModel::parent(const QModelIndex &) const
{
    return {};
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.count();
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ResultColumnCount;
}

bool ResultListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && m_list.count() > 0;
}

QVariant ResultListModel::rawValue(const TResultNodeRec &rec, int tag) const
{
    const TResultTail &tail = rec.tail();
    switch (tag) {
    case ctName:
        return fileNamePart(rec.Path).toString();
    case ctFolder:
        return folderPart(rec.Path).toString();
    case ctSize:
        return rec.Size;
    case ctDateModified:
        // The date is handed out as its raw number, the same key that compareRows sorts on.
        return qint32(rec.FileDate);
    case ctGroupId:
        return rec.GroupId;
    case ctArtist:
        return tail.Artist;
    case ctTitle:
        return tail.Title;
    case ctAlbum:
        return tail.Album;
    case ctBitrate:
        return tail.Bitrate;
    case ctTrackLength:
        return tail.TrackLength;
    case ctDimension:
        // The product is taken in 64 bits: 50000 by 50000 is 2,500,000,000, past a 32-bit int.
        return qint64(tail.PicWidth) * tail.PicHeight;
    default:
        return {};
    }
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    // A view may still paint a row that a bulk update has just removed.
    if (!index.isValid() || index.row() >= m_list.count() || index.column() >= ResultColumnCount)
        return {};
    const TResultNodeRec &rec = m_list.row(index.row());
    const int tag = columnTag(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // The text depends on the search mode and the locale, which is why changing either reports
        // every cell.
        return ColumnText(rec, tag, m_searchMode, m_locale);
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return rec.isMarked() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(resultColumns()[size_t(index.column())].alignment);
    case Qt::BackgroundRole:
        // Any non-zero band takes brush 1.
        return m_bandBrush[rec.Band ? 1 : 0];
    case Qt::ForegroundRole:
        // Disabled rows are greyed; other rows return no value here.
        if (rec.isDisabled())
            return QBrush(QColor(128, 128, 128));
        return {};
    case RawValueRole:
        return rawValue(rec, tag);
    case HiddenRole:
        return rec.isHidden();
    case DisabledRole:
        return rec.isDisabled();
    case GroupIdRole:
        return rec.GroupId;
    case BandRole:
        return int(rec.Band);
    default:
        return {};
    }
}

bool ResultListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0
        || index.row() >= m_list.count())
        return false;
    const TResultNodeRec &rec = m_list.row(index.row());
    // Any state other than Unchecked, partially checked included, counts as marked.
    const bool marked = value.toInt() != Qt::Unchecked;
    if (rec.isDisabled())
        return false;
    // A row already in the asked state is accepted with no signal.
    if (rec.isMarked() == marked)
        return true;
    // SetMarked reports the row through rowsChanged, so dataChanged is emitted before markEdited.
    m_list.SetMarked(index.row(), marked);
    emit markEdited(index.row());
    return true;
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_list.count())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A protected row keeps its mark: its check box cannot be edited.
    if (index.column() == 0 && !m_list.row(index.row()).isDisabled())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ResultColumnCount)
        return {};
    const TResultColumn &column = resultColumns()[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(column.caption);
    case Qt::TextAlignmentRole:
        return int(column.alignment);
    case ColumnTagRole:
        return column.tag;
    default:
        return {};
    }
}

void ResultListModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column gives tag -1, which clears the sort instead of reordering.
    m_list.Sort(columnTag(column), order == Qt::DescendingOrder);
}

void ResultListModel::listAboutToBeReset()
{
    // The list sends this once per bracket and the matching listReset from its outermost
    // EndListUpdate, so begin and end stay paired.
    beginResetModel();
}

void ResultListModel::listReset()
{
    endResetModel();
}

void ResultListModel::rowsAboutToBeInserted(int first, int last)
{
    // Outside a bracket, the list sends begin and end around a single row, back to back.
    beginInsertRows(QModelIndex(), first, last);
}

void ResultListModel::rowsInserted()
{
    endInsertRows();
}

void ResultListModel::rowsAboutToBeRemoved(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void ResultListModel::rowsRemoved()
{
    endRemoveRows();
}

void ResultListModel::orderAboutToChange()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are collected before the rows move, so orderChanged can remap them.
    m_layoutPersistent = persistentIndexList();
}

void ResultListModel::orderChanged(const std::vector<int> &newRowOf)
{
    QModelIndexList to;
    to.reserve(m_layoutPersistent.size());
    for (const QModelIndex &from : std::as_const(m_layoutPersistent)) {
        // Each persistent index follows its row through newRowOf; a row the map does not cover
        // becomes an invalid index.
        const int row
            = from.row() >= 0 && size_t(from.row()) < newRowOf.size() ? newRowOf[size_t(from.row())] : -1;
        to.append(row < 0 ? QModelIndex() : createIndex(row, from.column()));
    }
    changePersistentIndexList(m_layoutPersistent, to);
    // Cleared so that no stale indexes are kept between sorts.
    m_layoutPersistent.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::rowsChanged(int first, int last)
{
    // The whole width of the rows is reported, since a changed record can affect any column.
    emit dataChanged(index(first, 0), index(last, ResultColumnCount - 1));
}

} // namespace brx

#include "moc_ResultListModel.cpp"
