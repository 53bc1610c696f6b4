/*
 * Exposes a TMenuBuilderTree as a one-column Qt item model whose internal pointers are the tree's
 * own TMenuNode objects. Because an index carries its node directly, the model keeps no mapping of
 * its own, and each time a row is needed it is recomputed from the node's place among its
 * siblings. Every edit is wrapped in the matching begin/end notification, so views can keep their
 * persistent indexes. For a drag, a node is encoded as this model's address plus its path of rows
 * from the root. On drop, that path is decoded against the same tree and the move goes through
 * drop and moveNode.
 */
#include "storage/MenuBuilderModel.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>

namespace brx {

TMenuBuilderModel::TMenuBuilderModel(TMenuBuilderTree &tree, QObject *parent)
    : QAbstractItemModel(parent)
    , m_tree(tree)
{
}

TMenuNode *TMenuBuilderModel::nodeOf(const QModelIndex &index) const
{
    // The pointer was stored by createIndex in index or indexOf; any valid index of this model
    // carries a node.
    return index.isValid() ? static_cast<TMenuNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TMenuBuilderModel::indexOf(const TMenuNode *node) const
{
    if (!node)
        return {};
    // The root has no parent and sits at row 0 of the invisible top level; any other node's row
    // comes from a linear search among its siblings.
    const int row = node->Parent ? node->Index() : 0;
    return createIndex(row, 0, const_cast<TMenuNode *>(node));
}

QModelIndex TMenuBuilderModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_tree.Root()) : QModelIndex();
    const TMenuNode *node = nodeOf(parent);
    if (!node || row >= int(node->Children.size()))
        return {};
    return createIndex(row, 0, node->Children[size_t(row)].get());
}

QModelIndex TMenuBuilderModel::parent(const QModelIndex &child) const
{
    const TMenuNode *node = nodeOf(child);
    return node ? indexOf(node->Parent) : QModelIndex();
}

int TMenuBuilderModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const TMenuNode *node = nodeOf(parent);
    return node ? int(node->Children.size()) : 0;
}

int TMenuBuilderModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TMenuBuilderModel::data(const QModelIndex &index, int role) const
{
    const TMenuNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->Caption;
    case Qt::FontRole:
        // Groups get a bold default font; items get no font, so the view's own font applies.
        if (node->IsGroup()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TMenuBuilderModel::flags(const QModelIndex &index) const
{
    const TMenuNode *node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    // Every node accepts drops, items included; whether a given drop is allowed is decided later
    // by CanDrop. Only the root cannot be dragged.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (node->Parent)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QModelIndex TMenuBuilderModel::addGroup(const QModelIndex &parent, const QString &title)
{
    TMenuNode *node = nodeOf(parent);
    // These are the same checks as in TMenuBuilderTree::AddGroup, made here so that no insertion
    // is announced for a row the tree would refuse. The node is appended, so its row is the
    // current child count.
    if (!node || !node->IsGroup() || node->Level() >= MaxMenuLevel)
        return {};
    const int row = int(node->Children.size());
    beginInsertRows(parent, row, row);
    TMenuNode *added = m_tree.AddGroup(node, title);
    endInsertRows();
    return indexOf(added);
}

QModelIndex TMenuBuilderModel::addItem(const QModelIndex &parent, const QString &caption)
{
    TMenuNode *node = nodeOf(parent);
    if (!node || !node->IsGroup() || node->Level() >= MaxMenuLevel)
        return {};
    const int row = int(node->Children.size());
    beginInsertRows(parent, row, row);
    TMenuNode *added = m_tree.AddItem(node, caption);
    endInsertRows();
    return indexOf(added);
}

void TMenuBuilderModel::setCaption(const QModelIndex &index, const QString &caption)
{
    TMenuNode *node = nodeOf(index);
    // The root keeps its caption "Menu"; SetCaption ignores the root as well.
    if (!node || !node->Parent)
        return;
    m_tree.SetCaption(node, caption);
    emit dataChanged(index, index);
}

void TMenuBuilderModel::remove(const QModelIndex &index)
{
    TMenuNode *node = nodeOf(index);
    if (!node || !node->Parent)
        return;
    // The removal must be announced before the node is freed, because index.parent() reads the
    // node's Parent.
    beginRemoveRows(index.parent(), index.row(), index.row());
    m_tree.Remove(node);
    endRemoveRows();
}

QModelIndex TMenuBuilderModel::moveNode(
    TMenuNode *node, TMenuNode *newParent, int destination, const std::function<bool()> &move)
{
    const QModelIndex from = indexOf(node->Parent);
    const int row = node->Index();
    // A move onto its own place changes nothing (and views refuse it).
    if (node->Parent == newParent && (destination == row || destination == row + 1))
        return {};
    // beginMoveRows counts the destination before the node leaves its place, and it returns false
    // for a move it rejects; in that case the tree is not touched.
    if (!beginMoveRows(from, row, row, indexOf(newParent), destination))
        return {};
    const bool moved = move();
    endMoveRows();
    // The returned index is rebuilt from the node's new parent and row.
    return moved ? indexOf(node) : QModelIndex();
}

QModelIndex TMenuBuilderModel::moveUp(const QModelIndex &index)
{
    TMenuNode *node = nodeOf(index);
    if (!node || !node->Parent || node->Index() <= 0)
        return {};
    // From row 3 the destination is 2, in front of the previous sibling.
    return moveNode(node, node->Parent, node->Index() - 1, [&] { return m_tree.MoveUp(node); });
}

QModelIndex TMenuBuilderModel::moveDown(const QModelIndex &index)
{
    TMenuNode *node = nodeOf(index);
    if (!node || !node->Parent || node->Index() + 1 >= int(node->Parent->Children.size()))
        return {};
    // From row 3 the destination is 5, counted before removal: once row 3 leaves, that becomes row
    // 4, just after the old next sibling.
    return moveNode(node, node->Parent, node->Index() + 2, [&] { return m_tree.MoveDown(node); });
}

QModelIndex TMenuBuilderModel::drop(const QModelIndex &dragged, const QModelIndex &target)
{
    TMenuNode *node = nodeOf(dragged);
    TMenuNode *onto = nodeOf(target);
    if (!m_tree.CanDrop(node, onto))
        return {};
    auto move = [&] { return m_tree.Drop(node, onto); };
    if (onto->IsGroup())
        return moveNode(node, onto, 0, move);
    // Before a target that comes earlier, after one that comes later.
    const int to = onto->Index() < node->Index() ? onto->Index() : onto->Index() + 1;
    // Dragging row 1 onto sibling row 4 gives 5, which ends up as row 4, right after the target;
    // this matches Drop inserting at the target's index after removal, plus one.
    return moveNode(node, onto->Parent, to, move);
}

void TMenuBuilderModel::sort()
{
    emit layoutAboutToBeChanged();
    // Persistent indexes are remembered by node before sorting. Sort only moves the owning
    // pointers, so each node keeps its address and can be mapped to its new row afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<const TMenuNode *> nodes;
    nodes.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        nodes.push_back(nodeOf(index));
    m_tree.Sort();
    QModelIndexList after;
    after.reserve(before.size());
    for (const TMenuNode *node : nodes)
        after.append(indexOf(node));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TMenuBuilderModel::loadDefault(const QString &shippedMenuPath)
{
    // Loading replaces every node, so all indexes and node pointers taken before the reset are
    // invalid afterwards.
    beginResetModel();
    m_tree.LoadDefault(shippedMenuPath);
    endResetModel();
}

QStringList TMenuBuilderModel::mimeTypes() const
{
    return { QLatin1String(MimeType) };
}

QMimeData *TMenuBuilderModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index is encoded: one node is dragged at a time.
    const TMenuNode *node = indexes.isEmpty() ? nullptr : nodeOf(indexes.first());
    if (!node || !node->Parent)
        return nullptr;
    // The node's path from the root, and which model it belongs to.
    QList<int> path;
    // The path is built from the node up to the root; for example, [2, 0] is the first child of
    // the root's third child, and the root itself adds nothing.
    for (const TMenuNode *n = node; n->Parent; n = n->Parent)
        path.prepend(n->Index());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The model's address travels with the path so that draggedNode can reject data that came from
    // another model.
    out << quint64(quintptr(this)) << path;
    auto *data = new QMimeData;
    data->setData(QLatin1String(MimeType), bytes);
    return data;
}

TMenuNode *TMenuBuilderModel::draggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(QLatin1String(MimeType)))
        return nullptr;
    QDataStream in(data->data(QLatin1String(MimeType)));
    quint64 owner = 0;
    QList<int> path;
    in >> owner >> path;
    // Truncated data, data from another model and an empty path (which would name the root) all
    // give null.
    if (in.status() != QDataStream::Ok || owner != quint64(quintptr(this)) || path.isEmpty())
        return nullptr;
    TMenuNode *node = m_tree.Root();
    // Each row is range-checked, so a path that no longer fits the tree yields null instead of an
    // out-of-range access.
    for (const int row : path) {
        if (row < 0 || row >= int(node->Children.size()))
            return nullptr;
        node = node->Children[size_t(row)].get();
    }
    return node;
}

bool TMenuBuilderModel::canDropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) const
{
    // Only drops onto a node are accepted (row and column -1); a drop between rows arrives with
    // row >= 0 and is refused.
    if (action != Qt::MoveAction || row != -1 || column != -1)
        return false;
    return m_tree.CanDrop(draggedNode(data), nodeOf(parent));
}

bool TMenuBuilderModel::dropMimeData(
    const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The result of drop is not checked; canDropMimeData has already applied CanDrop to the same
    // pair.
    drop(indexOf(draggedNode(data)), parent);
    // The node is moved here: the view that started the drag has nothing
    // left to remove (this model removes no rows on request).
    return true;
}

} // namespace brx

#include "moc_MenuBuilderModel.cpp"
