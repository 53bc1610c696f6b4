/*
 * Holds the tree that the File Type Menu Builder edits: TMenuNode objects under a fixed root group
 * "Menu", built from a TFileTypeMenu and written back as menu lines. Each node owns its children
 * through unique_ptr and keeps a plain back-pointer to its parent. takeChild and insertChild are
 * the only places that change a node's parent, and they keep Parent and Children in step. Adding
 * and dropping are refused when they would place a node deeper than MaxMenuLevel. Delete,
 * RestoreDefault and SaveOrReport ask or report through IPrompts around silent operations that
 * TMenuBuilderModel also calls directly.
 */
#include "storage/MenuBuilderTree.h"

#include "config/Prompts.h"

#include <algorithm>

namespace brx {

int TMenuNode::Index() const
{
    if (!Parent)
        return -1;
    // This is a linear search, so finding an index costs as many steps as the node has siblings.
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return int(i);
    // This is reached only when the parent's list does not hold this node, a state takeChild and
    // insertChild keep from arising.
    return -1;
}

int TMenuNode::Level() const
{
    int level = 0;
    for (const TMenuNode *node = Parent; node; node = node->Parent)
        ++level;
    return level;
}

int TMenuNode::Height() const
{
    int height = 0;
    // Computed recursively: a group holding one item has height 1, and a group holding that group
    // has height 2.
    for (const auto &child : Children)
        height = std::max(height, child->Height() + 1);
    return height;
}

bool TMenuNode::IsInside(const TMenuNode *ancestor) const
{
    // The walk starts at the node itself, which is how CanDrop refuses a drop onto the dragged
    // node.
    for (const TMenuNode *node = this; node; node = node->Parent)
        if (node == ancestor)
            return true;
    return false;
}

TMenuBuilderTree::TMenuBuilderTree()
{
    Clear();
}

void TMenuBuilderTree::Clear()
{
    // Replacing m_root frees the whole old tree, so any node pointer into it dangles afterwards.
    m_root = std::make_unique<TMenuNode>();
    m_root->Caption = QStringLiteral("Menu");
    m_root->Kind = mkGroup;
}

void TMenuBuilderTree::MenuToTree(const std::vector<TMenuEntry> &entries, TMenuNode *node)
{
    for (const TMenuEntry &entry : entries) {
        // An "All" entry is skipped together with any entries it holds.
        if (entry.Kind == mkAll)
            continue;
        // There is no depth check here; the depth comes from the menu file.
        TMenuNode *child = addChild(node, entry.Caption.trimmed(), entry.Kind);
        MenuToTree(entry.Entries, child);
    }
}

TMenuNode *TMenuBuilderTree::addChild(TMenuNode *parent, const QString &caption, int kind)
{
    auto child = std::make_unique<TMenuNode>();
    child->Caption = caption;
    child->Kind = kind;
    TMenuNode *added = child.get();
    insertChild(parent, int(parent->Children.size()), std::move(child));
    return added;
}

std::unique_ptr<TMenuNode> TMenuBuilderTree::takeChild(TMenuNode *parent, int index)
{
    // index must be a valid position in parent's list. The detached node's Parent is cleared so it
    // no longer points into the tree.
    std::unique_ptr<TMenuNode> child = std::move(parent->Children[size_t(index)]);
    parent->Children.erase(parent->Children.begin() + index);
    child->Parent = nullptr;
    return child;
}

void TMenuBuilderTree::insertChild(TMenuNode *parent, int index, std::unique_ptr<TMenuNode> child)
{
    // index may range from 0 to the child count; the child count appends.
    child->Parent = parent;
    parent->Children.insert(parent->Children.begin() + index, std::move(child));
}

bool TMenuBuilderTree::CheckAddLevel(const TMenuNode *selected, IPrompts &prompts) const
{
    // A missing or non-group selection is refused without a message.
    if (!selected || !selected->IsGroup())
        return false;
    // A node below level MaxMenuLevel would be written at level 11 and
    // dropped when the file is read again: refused for items as for groups.
    if (selected->Level() >= MaxMenuLevel) {
        // The message is the limit text followed by the value of MaxMenuLevel.
        prompts.error(QLatin1String(MaximumMenuLevelText) + QString::number(MaxMenuLevel));
        return false;
    }
    return true;
}

TMenuNode *TMenuBuilderTree::AddGroup(TMenuNode *parent, const QString &title)
{
    // A parent already at MaxMenuLevel is refused, because its child would sit one level deeper.
    if (!parent || !parent->IsGroup() || parent->Level() >= MaxMenuLevel)
        return nullptr;
    return addChild(parent, title.trimmed(), mkGroup);
}

TMenuNode *TMenuBuilderTree::AddItem(TMenuNode *parent, const QString &caption)
{
    if (!parent || !parent->IsGroup() || parent->Level() >= MaxMenuLevel)
        return nullptr;
    // Unlike a group title, an item caption is stored untrimmed.
    return addChild(parent, caption, mkItem);
}

void TMenuBuilderTree::SetCaption(TMenuNode *node, const QString &caption)
{
    if (node && node != Root())
        node->Caption = caption;
}

bool TMenuBuilderTree::ConfirmDelete(const TMenuNode *node, IPrompts &prompts)
{
    if (!node || !node->Parent)
        return false;
    const QString question
        = QLatin1String(node->IsGroup() ? ConfirmDeleteMenuGroupText : ConfirmDeleteMenuItemText);
    return prompts.ask(question, QStringLiteral("Confirm"), PromptButtons::YesNo, PromptIcon::Question)
        == PromptButton::Yes;
}

void TMenuBuilderTree::Remove(TMenuNode *node)
{
    if (node && node->Parent)
        takeChild(node->Parent, node->Index());
}

bool TMenuBuilderTree::Delete(TMenuNode *node, IPrompts &prompts)
{
    if (!ConfirmDelete(node, prompts))
        return false;
    Remove(node);
    return true;
}

bool TMenuBuilderTree::MoveUp(TMenuNode *node)
{
    if (!node || !node->Parent || node->Index() <= 0)
        return false;
    auto &siblings = node->Parent->Children;
    const int index = node->Index();
    // Swapping the owning pointers leaves the nodes at their addresses, so model indexes that
    // point at them stay usable.
    std::swap(siblings[size_t(index)], siblings[size_t(index - 1)]);
    return true;
}

bool TMenuBuilderTree::MoveDown(TMenuNode *node)
{
    if (!node || !node->Parent)
        return false;
    auto &siblings = node->Parent->Children;
    const int index = node->Index();
    if (index + 1 >= int(siblings.size()))
        return false;
    std::swap(siblings[size_t(index)], siblings[size_t(index) + 1]);
    return true;
}

bool TMenuBuilderTree::CanDrop(const TMenuNode *dragged, const TMenuNode *target) const
{
    // The root has no parent and cannot be dragged; a target at or inside the dragged node would
    // make a cycle.
    if (!dragged || !target || !dragged->Parent || target->IsInside(dragged))
        return false;
    if (target->IsGroup())
        return target->Level() + 1 + dragged->Height() <= MaxMenuLevel;
    // A non-group target only reorders an item among its own siblings.
    return target->Parent == dragged->Parent && !dragged->IsGroup();
}

bool TMenuBuilderTree::Drop(TMenuNode *dragged, TMenuNode *target)
{
    if (!CanDrop(dragged, target))
        return false;
    if (target->IsGroup()) {
        // Both arguments are read before takeChild runs, so the index is taken before the node is
        // removed.
        insertChild(target, 0, takeChild(dragged->Parent, dragged->Index()));
        return true;
    }
    TMenuNode *parent = target->Parent;
    // This must be computed before the removal shifts later rows. Dragging row 1 onto row 4 leaves
    // the target at row 3, so the node is inserted at 4, after it; dragging row 4 onto row 1
    // inserts at 1, before it.
    const bool targetEarlier = target->Index() < dragged->Index();
    std::unique_ptr<TMenuNode> moved = takeChild(parent, dragged->Index());
    insertChild(parent, target->Index() + (targetEarlier ? 0 : 1), std::move(moved));
    return true;
}

namespace {

bool captionLess(const std::unique_ptr<TMenuNode> &a, const std::unique_ptr<TMenuNode> &b)
{
    return a->Caption.compare(b->Caption, Qt::CaseInsensitive) < 0;
}

} // namespace

void TMenuBuilderTree::Sort()
{
    // This is a depth-first walk with an explicit stack, so deep trees use no recursion.
    std::vector<TMenuNode *> pending { Root() };
    while (!pending.empty()) {
        TMenuNode *node = pending.back();
        pending.pop_back();
        auto &children = node->Children;
        std::vector<bool> groupPlace;
        std::vector<std::unique_ptr<TMenuNode>> groups;
        std::vector<std::unique_ptr<TMenuNode>> items;
        for (auto &child : children) {
            // Records which slots hold groups, for example [group, item, group].
            groupPlace.push_back(child->IsGroup());
            (child->IsGroup() ? groups : items).push_back(std::move(child));
        }
        // Groups and items compare as equal, which is no ordering a sort
        // algorithm can rely on; so each kind is sorted within the places it
        // already holds.
        std::stable_sort(groups.begin(), groups.end(), captionLess);
        std::stable_sort(items.begin(), items.end(), captionLess);
        size_t g = 0;
        size_t i = 0;
        for (size_t k = 0; k < children.size(); ++k)
            children[k] = std::move(groupPlace[k] ? groups[g++] : items[i++]);
        for (auto &child : children)
            pending.push_back(child.get());
    }
}

bool TMenuBuilderTree::RestoreDefault(IPrompts &prompts, const QString &shippedMenuPath)
{
    // Any answer other than Yes leaves the tree as it was.
    if (prompts.ask(QLatin1String(ConfirmRestoreDefaultText), QStringLiteral("Confirm"), PromptButtons::YesNo,
            PromptIcon::Question)
        != PromptButton::Yes)
        return false;
    LoadDefault(shippedMenuPath);
    return true;
}

void TMenuBuilderTree::LoadDefault(const QString &shippedMenuPath)
{
    // Errors while loading are ignored: what was read is what the tree gets.
    TFileTypeMenu menu;
    menu.Load(shippedMenuPath, true);
    // The tree is cleared after the file is read, whatever the load reported.
    Clear();
    LoadMenu(menu);
}

QStringList TMenuBuilderTree::ToLines() const
{
    QStringList lines;
    // Depth-first, each group followed by its contents in menu order.
    std::vector<std::pair<const TMenuNode *, int>> pending;
    // Children are pushed in reverse so the first one is popped first, which keeps menu order;
    // top-level entries are written at level 1.
    for (auto it = m_root->Children.rbegin(); it != m_root->Children.rend(); ++it)
        pending.emplace_back(it->get(), 1);
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        // The root is never written; only its descendants become lines.
        lines.append(FormatMenuLine(node->Caption, level, node->Kind));
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            pending.emplace_back(it->get(), level + 1);
    }
    return lines;
}

TTextWriteStatus TMenuBuilderTree::Save(const QString &path) const
{
    return writeUtf16LeLines(path, ToLines());
}

bool TMenuBuilderTree::SaveOrReport(const QString &path, IPrompts &prompts) const
{
    switch (Save(path)) {
    case TTextWriteStatus::Written:
        return true;
    case TTextWriteStatus::CannotCreate:
        prompts.error(QStringLiteral("Cannot create ") + path);
        return false;
    case TTextWriteStatus::WriteFailed:
        prompts.error(QLatin1String(ErrorInWritingDataText));
        return false;
    }
    // Reached only for a status outside the three handled above.
    return false;
}

} // namespace brx
