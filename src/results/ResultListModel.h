#pragma once

#include "results/ResultList.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QLocale>

namespace brx {

class TApplicationOption;

// The item model over the result list: eleven columns in display order, one
// row per file, the mark as the check box of the Name column. Every change of
// the list, whoever makes it, reaches the views through this model; a bulk
// update or a batch append arrives as one reset, never one signal per row.
class ResultListModel : public QAbstractItemModel, private IResultListObserver
{
    Q_OBJECT

public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // sort key of the cell, never parsed from text
        HiddenRole, // bool: hidden by the group filter
        DisabledRole, // bool: protected
        GroupIdRole, // int
        BandRole, // int, 0 or 1
        ColumnTagRole, // header data: the column's tag
    };

    explicit ResultListModel(QObject *parent = nullptr);
    ~ResultListModel() override;

    TResultList &list() { return m_list; }
    const TResultList &list() const { return m_list; }

    // The settings that give the group colours; null uses the defaults. Call
    // refreshColors after the colours change.
    void setOptions(const TApplicationOption *options);
    void refreshColors();
    // The search mode of the current criteria: it decides the MP3 and
    // picture columns' texts.
    void setSearchMode(quint8 mode);
    quint8 searchMode() const { return m_searchMode; }
    void setLocale(const QLocale &locale);

    // A left click on a column header; false when the column clears the sort.
    bool columnClicked(int column);
    // The sort column's display position, -1 none.
    int sortColumn() const;

    static int columnTag(int column);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The user changed a row's mark through the check box (not a bulk rule).
    void markEdited(int row);

private:
    void listAboutToBeReset() override;
    void listReset() override;
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void orderAboutToChange() override;
    void orderChanged(const std::vector<int> &newRowOf) override;
    void rowsChanged(int first, int last) override;

    QVariant rawValue(const TResultNodeRec &rec, int tag) const;

    TResultList m_list;
    const TApplicationOption *m_options = nullptr;
    quint8 m_searchMode = 0;
    QLocale m_locale;
    QBrush m_bandBrush[2];
    QModelIndexList m_layoutPersistent;
};

} // namespace brx
