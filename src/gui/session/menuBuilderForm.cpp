/*
 * Lets the user edit the file-type menu as a tree and save it back. The dialog owns a
 * TMenuBuilderTree loaded from the given menu and a TMenuBuilderModel over it that the tree view
 * shows. Each command reads the current node and asks through IPrompts or the editGroup and
 * editItem callbacks. It then changes the tree through the model, reselects a node and calls
 * selectionChanged, which enables only the commands that fit that node. Nothing is written until
 * Ok saves the tree to menuPath; Default reloads it from the shipped file.
 */
#include "gui/session/menuBuilderForm.h"

#include "config/Prompts.h"
#include "gui/session/groupPropertiesForm.h"
#include "gui/session/itemPropertiesForm.h"
#include "storage/FileTypeMenu.h"
#include "ui_menuBuilderForm.h"

#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace brx {

// m_tree is declared before m_model, so it already exists when the model is built over it.
TformMenuBuilder::TformMenuBuilder(const TFileTypeMenu &menu, IPrompts &prompts, const QString &menuPath,
    const QString &shippedMenuPath, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TformMenuBuilder>())
    , m_prompts(prompts)
    , m_menuPath(menuPath)
    , m_shippedMenuPath(shippedMenuPath)
    , m_model(new TMenuBuilderModel(m_tree, this))
    , m_popup(new QMenu(this))
{
    // setupUi must run first, because every m_ui member used below is created by it.
    m_ui->setupUi(this);
    m_tree.LoadMenu(menu);

    // The default editors open the property dialogs modally on the stack. A cancel gives
    // std::nullopt, which every command treats as "change nothing".
    editGroup = [this](const QString &title) -> std::optional<QString> {
        TformGroupProperties dialog(title, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.title();
    };
    editItem = [this](const QString &caption) -> std::optional<QString> {
        TformItemProperties dialog(m_prompts, caption, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.caption();
    };

    // The form sets the tree's drag and drop: only this model's own nodes
    // are accepted (by their data type), always moved, and dropped onto a
    // node, never between two.
    QTreeView *view = m_ui->menuTree;
    view->setModel(m_model);
    // Lets eventFilter claim Enter and Delete on the tree.
    view->installEventFilter(this);

    // Commands that open a modal window are queued: its event loop must not
    // run inside the caller's event (a screen reader's "press" waits for
    // its answer).
    connect(m_ui->fullExpandAct, &QAction::triggered, this, &TformMenuBuilder::fullExpand);
    connect(m_ui->fullCollapseAct, &QAction::triggered, this, &TformMenuBuilder::fullCollapse);
    connect(m_ui->moveUpAct, &QAction::triggered, this, &TformMenuBuilder::moveUpActExecute);
    connect(m_ui->moveDownAct, &QAction::triggered, this, &TformMenuBuilder::moveDownActExecute);
    connect(m_ui->deleteAct, &QAction::triggered, this, &TformMenuBuilder::deleteActExecute,
        Qt::QueuedConnection);
    connect(m_ui->addGroupAct, &QAction::triggered, this, &TformMenuBuilder::addGroupActExecute,
        Qt::QueuedConnection);
    connect(m_ui->addItemAct, &QAction::triggered, this, &TformMenuBuilder::addItemActExecute,
        Qt::QueuedConnection);
    connect(m_ui->propertiesAct, &QAction::triggered, this, &TformMenuBuilder::propertiesActExecute,
        Qt::QueuedConnection);
    connect(m_ui->sortAct, &QAction::triggered, this, &TformMenuBuilder::sortActExecute);

    // The tree's pop-up menu: the same commands under their own captions.
    m_popup->setObjectName(QStringLiteral("menuTreePopup"));
    auto popupEntry = [this](const QString &caption, QAction *command) {
        QAction *entry = m_popup->addAction(command->icon(), caption);
        // Triggering a pop-up entry triggers the tool-bar command, so the queued connections above
        // also apply to the pop-up. From here on each entry's enabled state follows its command.
        // The line after copies the command's present state, which enabledChanged does not report.
        connect(entry, &QAction::triggered, command, &QAction::trigger);
        connect(command, &QAction::enabledChanged, entry, &QAction::setEnabled);
        entry->setEnabled(command->isEnabled());
    };
    popupEntry(QStringLiteral("Delete item"), m_ui->deleteAct);
    popupEntry(QStringLiteral("Add Item"), m_ui->addItemAct);
    popupEntry(QStringLiteral("Add Group"), m_ui->addGroupAct);
    popupEntry(QStringLiteral("Properties"), m_ui->propertiesAct);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
        // A right click selects the node under the mouse.
        const QModelIndex index = view->indexAt(pos);
        if (index.isValid())
            view->setCurrentIndex(index);
        m_popup->popup(view->viewport()->mapToGlobal(pos));
    });
    // Only items open their properties on a double click; a group's double click is left to the
    // view.
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const TMenuNode *node = m_model->nodeOf(index);
        if (node && !node->IsGroup())
            propertiesActExecute();
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TformMenuBuilder::selectionChanged);
    // A node moved by a drop stays the current one.
    connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { selectionChanged(); });

    // Wide enough for every command of the tool bar.
    resize(qMax(560, layout()->sizeHint().width()), 480);

    connect(m_ui->defaultBtn, &QPushButton::clicked, this, &TformMenuBuilder::defaultBtnClick,
        Qt::QueuedConnection);
    connect(m_ui->okBtn, &QPushButton::clicked, this, &TformMenuBuilder::okBtnClick);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The root starts expanded and current, so its top-level entries are visible and the add
    // commands are enabled.
    view->expand(m_model->rootIndex());
    view->setCurrentIndex(m_model->rootIndex());
    selectionChanged();
}

// Defined here, where Ui::TformMenuBuilder is complete, because std::unique_ptr needs the full
// type to delete it.
TformMenuBuilder::~TformMenuBuilder() = default;

TMenuNode *TformMenuBuilder::selectedNode() const
{
    return m_model->nodeOf(m_ui->menuTree->currentIndex());
}

void TformMenuBuilder::selectNode(const TMenuNode *node)
{
    // A node the model does not know gives an invalid index and leaves the selection as it was.
    const QModelIndex index = m_model->indexOf(node);
    if (!index.isValid())
        return;
    m_ui->menuTree->scrollTo(index);
    m_ui->menuTree->setCurrentIndex(index);
}

void TformMenuBuilder::selectionChanged()
{
    const TMenuNode *node = selectedNode();
    // A group can take new children. Any node with a parent, which is every node but the root, can
    // be moved, deleted or edited. For the root "Menu" only the two add commands are on; for an
    // item only those two are off.
    const bool group = node && node->IsGroup();
    const bool below = node && node->Parent;
    m_ui->addItemAct->setEnabled(group);
    m_ui->addGroupAct->setEnabled(group);
    m_ui->moveUpAct->setEnabled(below);
    m_ui->moveDownAct->setEnabled(below);
    m_ui->deleteAct->setEnabled(below);
    m_ui->propertiesAct->setEnabled(below);
}

void TformMenuBuilder::addGroupActExecute()
{
    TMenuNode *parent = selectedNode();
    // CheckAddLevel, given the prompts, can refuse the addition before any dialog opens.
    if (!parent || !parent->IsGroup() || !m_tree.CheckAddLevel(parent, m_prompts))
        return;
    const std::optional<QString> title = editGroup(QString());
    if (!title)
        return;
    const QModelIndex parentIndex = m_model->indexOf(parent);
    const QModelIndex added = m_model->addGroup(parentIndex, *title);
    // The parent is expanded so the new node can be shown and made current.
    m_ui->menuTree->expand(parentIndex);
    selectNode(m_model->nodeOf(added));
}

void TformMenuBuilder::addItemActExecute()
{
    TMenuNode *parent = selectedNode();
    if (!parent || !parent->IsGroup() || !m_tree.CheckAddLevel(parent, m_prompts))
        return;
    const std::optional<QString> caption = editItem(QString());
    if (!caption)
        return;
    const QModelIndex parentIndex = m_model->indexOf(parent);
    const QModelIndex added = m_model->addItem(parentIndex, *caption);
    m_ui->menuTree->expand(parentIndex);
    selectNode(m_model->nodeOf(added));
}

void TformMenuBuilder::propertiesActExecute()
{
    TMenuNode *node = selectedNode();
    // The root has no properties. Otherwise the node's kind picks the group or the item dialog,
    // which starts from the node's caption.
    if (!node || !node->Parent)
        return;
    const std::optional<QString> caption
        = node->IsGroup() ? editGroup(node->Caption) : editItem(node->Caption);
    // Only an accepted dialog changes the caption.
    if (caption)
        m_model->setCaption(m_model->indexOf(node), *caption);
}

void TformMenuBuilder::deleteActExecute()
{
    TMenuNode *node = selectedNode();
    // ConfirmDelete receives the prompts and must agree before the node is removed.
    if (!node || !node->Parent || !TMenuBuilderTree::ConfirmDelete(node, m_prompts))
        return;
    m_model->remove(m_model->indexOf(node));
    // Removal moves the current index, so the command states are computed again.
    selectionChanged();
}

void TformMenuBuilder::moveUpActExecute()
{
    const TMenuNode *node = selectedNode();
    // The node pointer is kept across the move and looked up again, so the same node stays current
    // at its new row.
    m_model->moveUp(m_model->indexOf(node));
    selectNode(node);
}

void TformMenuBuilder::moveDownActExecute()
{
    const TMenuNode *node = selectedNode();
    m_model->moveDown(m_model->indexOf(node));
    selectNode(node);
}

void TformMenuBuilder::sortActExecute()
{
    m_model->sort();
}

void TformMenuBuilder::fullExpand()
{
    m_ui->menuTree->expandAll();
}

void TformMenuBuilder::fullCollapse()
{
    m_ui->menuTree->collapseAll();
    // Collapsing everything also hides the root's children, so the root is opened again.
    m_ui->menuTree->expand(m_model->rootIndex());
}

void TformMenuBuilder::defaultBtnClick()
{
    // Nothing is reloaded unless the user answers Yes.
    if (m_prompts.ask(QLatin1String(ConfirmRestoreDefaultText), QStringLiteral("Confirm"),
            PromptButtons::YesNo, PromptIcon::Question)
        != PromptButton::Yes)
        return;
    // The model is rebuilt from the shipped file, so the view goes back to the root as at
    // start-up.
    m_model->loadDefault(m_shippedMenuPath);
    m_ui->menuTree->expand(m_model->rootIndex());
    m_ui->menuTree->setCurrentIndex(m_model->rootIndex());
    selectionChanged();
}

void TformMenuBuilder::okBtnClick()
{
    // A failed write is reported and the builder stays open; the old file
    // is replaced only by a complete new one.
    if (m_tree.SaveOrReport(m_menuPath, m_prompts))
        accept();
}

bool TformMenuBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->menuTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent *>(event)->modifiers();
        // Plain Enter opens the properties and plain Delete deletes, each only while its command
        // is enabled. The key is consumed even when the command is disabled, so the view does not
        // act on it itself.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            if (m_ui->propertiesAct->isEnabled())
                propertiesActExecute();
            return true;
        }
        if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            if (m_ui->deleteAct->isEnabled())
                deleteActExecute();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace brx
