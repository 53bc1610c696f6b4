#pragma once

#include "storage/MenuBuilderModel.h"
#include "storage/MenuBuilderTree.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeView;

namespace brx {

class IPrompts;
class TFileTypeMenu;

// "File Type Menu Builder": edits the general file-type menu as a tree below
// the root "Menu" and saves it to the user's menu file on "Ok".
class TformMenuBuilder : public QDialog
{
    Q_OBJECT
public:
    // menuPath: the user's copy that "Ok" writes; shippedMenuPath: the file
    // "Default" restores from.
    TformMenuBuilder(const TFileTypeMenu &menu, IPrompts &prompts, const QString &menuPath,
        const QString &shippedMenuPath, QWidget *parent = nullptr);

    TMenuBuilderTree &tree() { return m_tree; }
    TMenuBuilderModel &model() { return *m_model; }
    QTreeView *treeView() const { return m_view; }
    // The node the commands work on: the current one.
    TMenuNode *selectedNode() const;
    void selectNode(const TMenuNode *node);

    // The commands.
    void addGroupActExecute();
    void addItemActExecute();
    void propertiesActExecute();
    void deleteActExecute();
    void moveUpActExecute();
    void moveDownActExecute();
    void sortActExecute();
    void fullExpand();
    void fullCollapse();
    void defaultBtnClick();
    void okBtnClick();

    // The property dialogs, shown modally; tests replace them. Each returns
    // the new caption, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &title)> editGroup;
    std::function<std::optional<QString>(const QString &caption)> editItem;

    QAction *fullExpandAct() const { return m_fullExpandAct; }
    QAction *fullCollapseAct() const { return m_fullCollapseAct; }
    QAction *moveUpAct() const { return m_moveUpAct; }
    QAction *moveDownAct() const { return m_moveDownAct; }
    QAction *deleteAct() const { return m_deleteAct; }
    QAction *addGroupAct() const { return m_addGroupAct; }
    QAction *addItemAct() const { return m_addItemAct; }
    QAction *propertiesAct() const { return m_propertiesAct; }
    QAction *sortAct() const { return m_sortAct; }
    QMenu *popupMenu() const { return m_popup; }
    QPushButton *defaultBtn() const { return m_defaultBtn; }
    QPushButton *okBtn() const { return m_okBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }

private:
    QAction *makeAction(
        const QString &hint, const QString &icon, const QKeySequence &shortcut, const char *name);
    void selectionChanged();
    bool eventFilter(QObject *watched, QEvent *event) override;

    IPrompts &m_prompts;
    QString m_menuPath;
    QString m_shippedMenuPath;
    TMenuBuilderTree m_tree;
    TMenuBuilderModel *m_model;
    QTreeView *m_view;
    QToolBar *m_toolBar;
    QMenu *m_popup;
    QAction *m_fullExpandAct = nullptr;
    QAction *m_fullCollapseAct = nullptr;
    QAction *m_moveUpAct = nullptr;
    QAction *m_moveDownAct = nullptr;
    QAction *m_deleteAct = nullptr;
    QAction *m_addGroupAct = nullptr;
    QAction *m_addItemAct = nullptr;
    QAction *m_propertiesAct = nullptr;
    QAction *m_sortAct = nullptr;
    QPushButton *m_defaultBtn;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
};

} // namespace brx
