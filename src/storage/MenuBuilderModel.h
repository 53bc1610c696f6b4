#pragma once

#include "storage/MenuBuilderTree.h"

#include <QAbstractItemModel>

#include <functional>

namespace brx {

// The builder tree as the "File Type Menu Builder" shows it: one column, the
// root "Menu" as the single top-level row, groups in bold. Every change goes
// through this model so views keep their selection and expanded groups.
// Nodes are dragged within the tree (one at a time) and dropped onto a node;
// where they may go is TMenuBuilderTree::CanDrop's rule.
class TMenuBuilderModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr char MimeType[] = "application/x-brennox-menu-node";

    explicit TMenuBuilderModel(TMenuBuilderTree &tree, QObject *parent = nullptr);

    TMenuBuilderTree &tree() const { return m_tree; }
    // Null for an invalid index.
    TMenuNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TMenuNode *node) const;
    QModelIndex rootIndex() const { return index(0, 0); }

    // The operations of the builder; each returns the index of the node it
    // added or moved (invalid when nothing changed).
    QModelIndex addGroup(const QModelIndex &parent, const QString &title);
    QModelIndex addItem(const QModelIndex &parent, const QString &caption);
    void setCaption(const QModelIndex &index, const QString &caption);
    void remove(const QModelIndex &index);
    QModelIndex moveUp(const QModelIndex &index);
    QModelIndex moveDown(const QModelIndex &index);
    QModelIndex drop(const QModelIndex &dragged, const QModelIndex &target);
    void sort();
    // The tree rebuilt from the shipped menu file.
    void loadDefault(const QString &shippedMenuPath);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Only drops onto a node (row and column -1), of a node of this model.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) override;

private:
    TMenuNode *draggedNode(const QMimeData *data) const;
    QModelIndex moveNode(
        TMenuNode *node, TMenuNode *newParent, int destination, const std::function<bool()> &move);

    TMenuBuilderTree &m_tree;
};

} // namespace brx
