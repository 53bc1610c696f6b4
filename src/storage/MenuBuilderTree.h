#pragma once

#include "config/TextFile.h"
#include "storage/FileTypeMenu.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace brx {

class IPrompts;

inline constexpr char MaximumMenuLevelText[] = "Maximum menu level is ";
inline constexpr char ConfirmDeleteMenuItemText[] = "Are you sure to delete item ?";
inline constexpr char ConfirmDeleteMenuGroupText[] = "Are you sure to delete group and all contained items ?";
inline constexpr char ConfirmRestoreDefaultText[] = "Are you sure to restore default ?";

// One node of the builder tree: a group (kind 1) or an item (kind 2).
struct TMenuNode
{
    QString Caption;
    int Kind = mkItem;
    TMenuNode *Parent = nullptr;
    std::vector<std::unique_ptr<TMenuNode>> Children;

    bool IsGroup() const { return Kind == mkGroup; }
    // The position among the siblings; -1 for the root.
    int Index() const;
    // 0 for the root, 1 for a top-level entry, ...
    int Level() const;
    // How many levels lie below the node: 0 without children.
    int Height() const;
    bool IsInside(const TMenuNode *ancestor) const; // true for the node itself too
};

// The tree the "File Type Menu Builder" edits: the root "Menu" (a group that
// is never saved) and below it one node per menu entry; "All" entries have
// no node. No operation makes the tree deeper than the menu files can hold
// (MaxMenuLevel below the root), so nothing the user adds is lost when the
// saved file is read again.
class TMenuBuilderTree
{
public:
    TMenuBuilderTree();

    TMenuNode *Root() { return m_root.get(); }
    const TMenuNode *Root() const { return m_root.get(); }

    // Back to the root alone.
    void Clear();
    // Copies the menu's entries under node: captions trimmed, "All" entries
    // left out, groups with their contents.
    static void MenuToTree(const std::vector<TMenuEntry> &entries, TMenuNode *node);
    void LoadMenu(const TFileTypeMenu &menu) { MenuToTree(menu.Entries(), Root()); }

    // Whether a group or an item may be added to selected: it is a group and
    // the new node stays within MaxMenuLevel. Otherwise, for a group node,
    // shows the error "Maximum menu level is 10" and returns false.
    bool CheckAddLevel(const TMenuNode *selected, IPrompts &prompts) const;
    // Adds a group (title trimmed) or an item as the last child of parent;
    // null when CheckAddLevel would refuse.
    TMenuNode *AddGroup(TMenuNode *parent, const QString &title);
    TMenuNode *AddItem(TMenuNode *parent, const QString &caption);
    // "Properties": the new caption (a group's title as typed, an item's
    // composed caption).
    void SetCaption(TMenuNode *node, const QString &caption);

    // Asks "Are you sure to delete item ?" or "Are you sure to delete group
    // and all contained items ?"; on Yes removes the node with everything
    // under it. The root is never deleted. True when removed.
    bool Delete(TMenuNode *node, IPrompts &prompts);
    // The question of Delete alone: true when the user answered Yes.
    static bool ConfirmDelete(const TMenuNode *node, IPrompts &prompts);
    // Removes the node with everything under it, without asking.
    void Remove(TMenuNode *node);
    // Before the previous or after the next sibling; false at either end.
    bool MoveUp(TMenuNode *node);
    bool MoveDown(TMenuNode *node);

    // A drop target: not the dragged node nor inside it, and a group, or a
    // sibling of a dragged item; the moved subtree must also stay within
    // MaxMenuLevel. The root is never dragged.
    bool CanDrop(const TMenuNode *dragged, const TMenuNode *target) const;
    // Onto a group: the first child of it. An item onto a sibling item:
    // before the target when the target came earlier, after it otherwise.
    bool Drop(TMenuNode *dragged, TMenuNode *target);

    // Sorts every level by caption without regard to case, groups among
    // groups and items among items; the places that hold groups and the
    // places that hold items stay as they are.
    void Sort();

    // "Default": asks "Are you sure to restore default ?"; on Yes the tree
    // is rebuilt from the shipped menu file. True when the tree was replaced.
    bool RestoreDefault(IPrompts &prompts, const QString &shippedMenuPath);
    // The rebuilding of RestoreDefault alone: the root and the file's menu;
    // what could not be read is left out.
    void LoadDefault(const QString &shippedMenuPath);

    // One line per node but the root, depth-first: caption, level below the
    // root, kind.
    QStringList ToLines() const;
    // Writes the lines as a menu file (UTF-16 LE with a byte-order mark),
    // replacing the old file in one step.
    TTextWriteStatus Save(const QString &path) const;
    // "Ok": saves; on failure shows "Cannot create " + path or "Error in
    // writing data" and returns false, so the builder stays open.
    bool SaveOrReport(const QString &path, IPrompts &prompts) const;

private:
    static std::unique_ptr<TMenuNode> takeChild(TMenuNode *parent, int index);
    static void insertChild(TMenuNode *parent, int index, std::unique_ptr<TMenuNode> child);
    static TMenuNode *addChild(TMenuNode *parent, const QString &caption, int kind);

    std::unique_ptr<TMenuNode> m_root;
};

} // namespace brx
