#include "gui/session/menuBuilderForm.h"

#include "config/Prompts.h"
#include "gui/session/groupPropertiesForm.h"
#include "gui/session/itemPropertiesForm.h"
#include "storage/FileTypeMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace brx {

namespace {

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TformMenuBuilder::TformMenuBuilder(const TFileTypeMenu &menu, IPrompts &prompts, const QString &menuPath,
    const QString &shippedMenuPath, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_menuPath(menuPath)
    , m_shippedMenuPath(shippedMenuPath)
    , m_model(new TMenuBuilderModel(m_tree, this))
    , m_view(new QTreeView)
    , m_toolBar(new QToolBar(QStringLiteral("Menu builder")))
    , m_popup(new QMenu(this))
    , m_defaultBtn(button(QStringLiteral("Default"), "defaultBtn"))
    , m_okBtn(button(QStringLiteral("Ok"), "okBtn"))
    , m_cancelBtn(button(QStringLiteral("Cancel"), "cancelBtn"))
{
    setObjectName(QStringLiteral("formMenuBuilder"));
    setWindowTitle(QStringLiteral("File Type Menu Builder"));
    m_tree.LoadMenu(menu);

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

    m_view->setObjectName(QStringLiteral("menuTree"));
    m_view->setAccessibleName(QStringLiteral("Menu"));
    m_view->setModel(m_model);
    m_view->setHeaderHidden(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setDragEnabled(true);
    m_view->setAcceptDrops(true);
    m_view->setDropIndicatorShown(true);
    // Only this model's own nodes are accepted (by their data type), and
    // they are always moved.
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    m_view->setDefaultDropAction(Qt::MoveAction);
    // Nodes are dropped onto a node, never between two.
    m_view->setDragDropOverwriteMode(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->installEventFilter(this);

    m_toolBar->setObjectName(QStringLiteral("builderToolBar"));
    m_toolBar->setAccessibleName(QStringLiteral("Menu builder"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fullExpandAct
        = makeAction(QStringLiteral("Full Expand"), QStringLiteral("zoom-in"), {}, "fullExpandAct");
    m_fullCollapseAct
        = makeAction(QStringLiteral("Full Collapse"), QStringLiteral("zoom-out"), {}, "fullCollapseAct");
    m_toolBar->addSeparator();
    m_moveUpAct = makeAction(
        QStringLiteral("Move up"), QStringLiteral("go-up"), QKeySequence(Qt::CTRL | Qt::Key_Up), "moveUpAct");
    m_moveDownAct = makeAction(QStringLiteral("Move down"), QStringLiteral("go-down"),
        QKeySequence(Qt::CTRL | Qt::Key_Down), "moveDownAct");
    m_deleteAct = makeAction(QStringLiteral("Delete"), QStringLiteral("edit-delete"), {}, "deleteAct");
    m_toolBar->addSeparator();
    m_addGroupAct
        = makeAction(QStringLiteral("Add new group"), QStringLiteral("folder-new"), {}, "addGroupAct");
    m_addItemAct
        = makeAction(QStringLiteral("Add new item"), QStringLiteral("document-new"), {}, "addItemAct");
    m_propertiesAct = makeAction(
        QStringLiteral("Properties"), QStringLiteral("document-properties"), {}, "propertiesAct");
    m_sortAct = makeAction(QStringLiteral("Sort"), QStringLiteral("view-sort-ascending"), {}, "sortAct");

    // Commands that open a modal window are queued: its event loop must not
    // run inside the caller's event (a screen reader's "press" waits for
    // its answer).
    connect(m_fullExpandAct, &QAction::triggered, this, &TformMenuBuilder::fullExpand);
    connect(m_fullCollapseAct, &QAction::triggered, this, &TformMenuBuilder::fullCollapse);
    connect(m_moveUpAct, &QAction::triggered, this, &TformMenuBuilder::moveUpActExecute);
    connect(m_moveDownAct, &QAction::triggered, this, &TformMenuBuilder::moveDownActExecute);
    connect(
        m_deleteAct, &QAction::triggered, this, &TformMenuBuilder::deleteActExecute, Qt::QueuedConnection);
    connect(m_addGroupAct, &QAction::triggered, this, &TformMenuBuilder::addGroupActExecute,
        Qt::QueuedConnection);
    connect(
        m_addItemAct, &QAction::triggered, this, &TformMenuBuilder::addItemActExecute, Qt::QueuedConnection);
    connect(m_propertiesAct, &QAction::triggered, this, &TformMenuBuilder::propertiesActExecute,
        Qt::QueuedConnection);
    connect(m_sortAct, &QAction::triggered, this, &TformMenuBuilder::sortActExecute);

    // The tree's pop-up menu: the same commands under their own captions.
    auto popupEntry = [this](const QString &caption, QAction *command) {
        QAction *entry = m_popup->addAction(command->icon(), caption);
        connect(entry, &QAction::triggered, command, &QAction::trigger);
        connect(command, &QAction::enabledChanged, entry, &QAction::setEnabled);
        entry->setEnabled(command->isEnabled());
    };
    popupEntry(QStringLiteral("Delete item"), m_deleteAct);
    popupEntry(QStringLiteral("Add Item"), m_addItemAct);
    popupEntry(QStringLiteral("Add Group"), m_addGroupAct);
    popupEntry(QStringLiteral("Properties"), m_propertiesAct);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click selects the node under the mouse.
        const QModelIndex index = m_view->indexAt(pos);
        if (index.isValid())
            m_view->setCurrentIndex(index);
        m_popup->popup(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const TMenuNode *node = m_model->nodeOf(index);
        if (node && !node->IsGroup())
            propertiesActExecute();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TformMenuBuilder::selectionChanged);
    // A node moved by a drop stays the current one.
    connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { selectionChanged(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_defaultBtn);
    buttons->addStretch();
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    // Wide enough for every command of the tool bar.
    resize(qMax(560, layout->sizeHint().width()), 480);

    connect(
        m_defaultBtn, &QPushButton::clicked, this, &TformMenuBuilder::defaultBtnClick, Qt::QueuedConnection);
    connect(m_okBtn, &QPushButton::clicked, this, &TformMenuBuilder::okBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    m_view->expand(m_model->rootIndex());
    m_view->setCurrentIndex(m_model->rootIndex());
    selectionChanged();
}

QAction *TformMenuBuilder::makeAction(
    const QString &hint, const QString &icon, const QKeySequence &shortcut, const char *name)
{
    auto *action = new QAction(QIcon::fromTheme(icon), hint, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(action);
    m_toolBar->addAction(action);
    return action;
}

TMenuNode *TformMenuBuilder::selectedNode() const
{
    return m_model->nodeOf(m_view->currentIndex());
}

void TformMenuBuilder::selectNode(const TMenuNode *node)
{
    const QModelIndex index = m_model->indexOf(node);
    if (!index.isValid())
        return;
    m_view->scrollTo(index);
    m_view->setCurrentIndex(index);
}

void TformMenuBuilder::selectionChanged()
{
    const TMenuNode *node = selectedNode();
    const bool group = node && node->IsGroup();
    const bool below = node && node->Parent;
    m_addItemAct->setEnabled(group);
    m_addGroupAct->setEnabled(group);
    m_moveUpAct->setEnabled(below);
    m_moveDownAct->setEnabled(below);
    m_deleteAct->setEnabled(below);
    m_propertiesAct->setEnabled(below);
}

void TformMenuBuilder::addGroupActExecute()
{
    TMenuNode *parent = selectedNode();
    if (!parent || !parent->IsGroup() || !m_tree.CheckAddLevel(parent, m_prompts))
        return;
    const std::optional<QString> title = editGroup(QString());
    if (!title)
        return;
    const QModelIndex parentIndex = m_model->indexOf(parent);
    const QModelIndex added = m_model->addGroup(parentIndex, *title);
    m_view->expand(parentIndex);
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
    m_view->expand(parentIndex);
    selectNode(m_model->nodeOf(added));
}

void TformMenuBuilder::propertiesActExecute()
{
    TMenuNode *node = selectedNode();
    if (!node || !node->Parent)
        return;
    const std::optional<QString> caption
        = node->IsGroup() ? editGroup(node->Caption) : editItem(node->Caption);
    if (caption)
        m_model->setCaption(m_model->indexOf(node), *caption);
}

void TformMenuBuilder::deleteActExecute()
{
    TMenuNode *node = selectedNode();
    if (!node || !node->Parent || !TMenuBuilderTree::ConfirmDelete(node, m_prompts))
        return;
    m_model->remove(m_model->indexOf(node));
    selectionChanged();
}

void TformMenuBuilder::moveUpActExecute()
{
    const TMenuNode *node = selectedNode();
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
    m_view->expandAll();
}

void TformMenuBuilder::fullCollapse()
{
    m_view->collapseAll();
    m_view->expand(m_model->rootIndex());
}

void TformMenuBuilder::defaultBtnClick()
{
    if (m_prompts.ask(QLatin1String(ConfirmRestoreDefaultText), QStringLiteral("Confirm"),
            PromptButtons::YesNo, PromptIcon::Question)
        != PromptButton::Yes)
        return;
    m_model->loadDefault(m_shippedMenuPath);
    m_view->expand(m_model->rootIndex());
    m_view->setCurrentIndex(m_model->rootIndex());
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
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent *>(event)->modifiers();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            if (m_propertiesAct->isEnabled())
                propertiesActExecute();
            return true;
        }
        if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            if (m_deleteAct->isEnabled())
                deleteActExecute();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace brx
