/*
 * Builds every command of the result window once, in the constructor: the actions, the row menu,
 * the Mark, Filter, List View and link menus, and the tool bar whose drop-down buttons open those
 * menus. The actions are added to the window, so their keys reach it. Menu entries only emit
 * signals, queued until the choosing event has returned and after the open menus are closed.
 * Screen readers see the drop-down buttons through an accessible interface made by a factory
 * installed once per process. Afterwards apply, showFilterOn, showViewMode and showSearchMode only
 * change the state of the objects made here.
 */
#include "gui/results/ResultActions.h"

#include "config/SearchCriteria.h"
#include "results/LinkPass.h"
#include "results/Marking.h"
#include "results/Previews.h"
#include "results/ResultCommands.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace brx {

namespace {

// The tool bar's drop-down buttons as a screen reader sees them: the menu
// as their child, and "press" / "show menu" opening it without a nested event
// loop (a split tool button's own "show menu" runs one, so the reader's call
// would not return until the menu closed).
class TDropDownButton final : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// Opens the button's menu just below its bottom-left corner with popup, which returns at once,
// unlike exec or a split button's own menu loop. A disabled button, or one without a menu, opens
// nothing.
void popupBelow(QToolButton *button)
{
    if (button->isEnabled() && button->menu())
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Presents a drop-down button with the role of a button with a menu. Its menu is its only child,
// and both of its actions open that menu later.
class DropDownAccessible final : public QAccessibleWidget
{
public:
    explicit DropDownAccessible(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
    // One child while a menu is set and none otherwise, so child and indexOfChild agree with this
    // count.
    int childCount() const override { return button()->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && button()->menu() ? QAccessible::queryAccessibleInterface(button()->menu())
                                              : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only the interface whose object is the button's menu maps to index 0. Anything else,
        // null included, is not a child (-1).
        return child && button()->menu() && child->object() == button()->menu() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Added on top of the widget's own state, so readers announce that the button opens a
        // popup.
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override
    {
        // A disabled button offers no actions, which matches popupBelow opening nothing for it.
        if (!button()->isEnabled())
            return {};
        return { pressAction(), showMenuAction() };
    }
    void doAction(const QString &name) override
    {
        // Both names do the same thing, and any other name is ignored.
        if (name != pressAction() && name != showMenuAction())
            return;
        // The popup is deferred to the event loop, so the reader's call returns before the menu
        // shows. The guarded pointer covers a button destroyed before the timer fires.
        QPointer<QToolButton> target = button();
        QTimer::singleShot(0, target, [target] {
            if (target)
                popupBelow(target);
        });
    }
};

QAccessibleInterface *dropDownFactory(const QString &key, QObject *object)
{
    // Qt asks each installed factory with the object's class name. Only TDropDownButton gets the
    // custom interface, and returning null leaves every other widget to its usual interface.
    if (key == QLatin1String(TDropDownButton::staticMetaObject.className()))
        if (auto *button = qobject_cast<TDropDownButton *>(object))
            return new DropDownAccessible(button);
    return nullptr;
}

// The drop-down button of an action: the arrow opens the menu as usual, and
// the button itself opens it too.
QToolButton *dropDown(QAction *action, QMenu *menu, QToolBar *toolBar, const char *name)
{
    // A TDropDownButton so the accessibility factory recognises it; the tool bar takes it over in
    // addWidget.
    auto *button = new TDropDownButton;
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setMenu(menu);
    // MenuButtonPopup keeps the separate arrow. The triggered connection below makes the main part
    // open the menu too, besides running the action.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(toolBar->toolButtonStyle());
    button->setAutoRaise(true);
    // Without focus, clicking the button leaves the keyboard focus where it was; keys reach it
    // through its action's shortcut.
    button->setFocusPolicy(Qt::NoFocus);
    // The name and description are copied from the action as they are now, and later changes to
    // the action do not follow. This is why showFilterOn sets the filter button's description
    // itself.
    button->setAccessibleName(action->text());
    button->setAccessibleDescription(action->toolTip());
    // The button is the receiver, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::triggered, button, [button] { popupBelow(button); });
    toolBar->addWidget(button);
    return button;
}

} // namespace

TResultActions::TResultActions(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("resultActions"));
    // The order matters. createToolBar uses the actions and menus made by the calls before it, and
    // it adds the link menu to the row menu. showFilterOn needs the filter button and
    // filterToggle, so it comes last and gives the filter its "off" look and hint.
    createRowMenu();
    createMarkMenu();
    createFilterMenu();
    createViewMenu();
    createToolBar();
    showFilterOn(false);
}

QAction *TResultActions::makeAction(const QString &caption, const QString &hint, const QKeySequence &shortcut,
    const char *name, const char *icon)
{
    // The action is parented to the window and added to it, so the window owns it and its shortcut
    // fires in that window. The same object serves the menus and the tool bar.
    auto *action = new QAction(caption, m_window);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // Without an icon name the action has no icon; some callers set one with fallbacks afterwards.
    if (icon)
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The keys work wherever the focus is in the window while this window is
    // shown (in the main window: while "Step 2 : Process" is), except in a
    // text box (TextBoxShortcutGuard).
    action->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(action);
    return action;
}

void TResultActions::onChosen(QAction *entry, const std::function<void()> &run)
{
    // Queued, so run happens after the triggering event has finished, and a handler that opens a
    // modal window or starts a pass does not run inside the menu's event handling. closeMenus
    // comes first because an entry triggered by a screen reader leaves its menus open.
    connect(
        entry, &QAction::triggered, this,
        [this, run] {
            closeMenus();
            run();
        },
        Qt::QueuedConnection);
}

void TResultActions::createRowMenu()
{
    find = makeAction(QStringLiteral("Find..."), QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F),
        "findAct", "edit-find");
    findNext = makeAction(
        QStringLiteral("Find next"), QStringLiteral("Find next"), QKeySequence(Qt::Key_F3), "findNextAct");
    open = makeAction(QStringLiteral("Open..."), QStringLiteral("Open"), {}, "openAct", "document-open");
    openFolder
        = makeAction(QStringLiteral("Open Containing Folder..."), QStringLiteral("Open Containing Folder"),
            QKeySequence(Qt::CTRL | Qt::Key_T), "openFolderAct", "folder-open");
    toggleSelection = makeAction(QStringLiteral("Mark / unmark selected  (Spacebar)"),
        QStringLiteral("Mark / unmark selected"), QKeySequence(Qt::Key_Space), "toggleSelAct");
    toggleSelection->setShortcutVisibleInContextMenu(false); // the caption names the key
    markSameFolder = makeAction(QStringLiteral("Mark same folder as selected..."),
        QStringLiteral("Mark same folder as selected"), {}, "markSameFolderAct");
    copyFileName = makeAction(QStringLiteral("Copy file name"), QStringLiteral("Copy file name"),
        QKeySequence(Qt::CTRL | Qt::Key_C), "copyFileNameAct", "edit-copy");
    copyFolderName = makeAction(QStringLiteral("Copy folder name"), QStringLiteral("Copy folder name"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), "copyFolderNameAct");
    properties = makeAction(QStringLiteral("Properties..."), QStringLiteral("Properties"), {},
        "propertiesAct", "document-properties");

    m_rowMenu = new QMenu(m_window);
    m_rowMenu->setObjectName(QStringLiteral("rowMenu"));
    m_rowMenu->addAction(open);
    m_rowMenu->addAction(openFolder);
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(toggleSelection);
    m_rowMenu->addAction(markSameFolder);
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(copyFileName);
    m_rowMenu->addAction(copyFolderName);
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(properties);
}

void TResultActions::createMarkMenu()
{
    mark = makeAction(QStringLiteral("Mark"), QStringLiteral("Auto mark"), {}, "cCheckAct");
    mark->setIcon(
        QIcon::fromTheme(QStringLiteral("checkbox"), QIcon::fromTheme(QStringLiteral("object-select"))));
    // The Mark menu; each rule entry carries its tag.
    m_autoMarkPopup = new QMenu(QStringLiteral("Mark"), m_window);
    m_autoMarkPopup->setObjectName(QStringLiteral("AutoMarkPopup"));
    // Each rule entry keeps its tag as data and emits that tag through onChosen; what the tag does
    // is left to the window.
    const auto rule = [this](QMenu *menu, const QString &caption, int tag) {
        QAction *entry = menu->addAction(caption);
        entry->setData(tag);
        onChosen(entry, [this, tag] { emit autoMarkChosen(tag); });
    };
    rule(m_autoMarkPopup, QStringLiteral("All"), amAll);
    rule(m_autoMarkPopup, QStringLiteral("None"), amNone);
    rule(m_autoMarkPopup, QStringLiteral("Invert"), amInvert);
    m_autoMarkPopup->addSeparator();
    rule(m_autoMarkPopup, QStringLiteral("By folder, type, etc..."), amAdvanced);
    m_autoMarkPopup->addSeparator();
    m_generalMenu = m_autoMarkPopup->addMenu(QStringLiteral("General"));
    rule(m_generalMenu, QStringLiteral("Older"), amOlder);
    rule(m_generalMenu, QStringLiteral("Newer"), amNewer);
    rule(m_generalMenu, QStringLiteral("Smaller"), amSmaller);
    rule(m_generalMenu, QStringLiteral("Bigger"), amBigger);
    m_musicMenu = m_autoMarkPopup->addMenu(QStringLiteral("Music"));
    m_musicMenu->setObjectName(QStringLiteral("musicMenu"));
    rule(m_musicMenu, QStringLiteral("Lower bitrate"), amLowerBitrate);
    rule(m_musicMenu, QStringLiteral("Higher bitrate"), amHigherBitrate);
    rule(m_musicMenu, QStringLiteral("Shorter track"), amShorterTrack);
    rule(m_musicMenu, QStringLiteral("Longer track"), amLongerTrack);
    m_pictureMenu = m_autoMarkPopup->addMenu(QStringLiteral("Picture"));
    m_pictureMenu->setObjectName(QStringLiteral("pictureMenu"));
    rule(m_pictureMenu, QStringLiteral("Smaller dimension"), amSmallerDimension);
    rule(m_pictureMenu, QStringLiteral("Bigger dimension"), amBiggerDimension);
    // The music and picture rules start hidden. showSearchMode shows the one that matches the
    // search mode.
    m_musicMenu->menuAction()->setVisible(false);
    m_pictureMenu->menuAction()->setVisible(false);
    m_autoMarkPopup->addSeparator();
    onChosen(m_autoMarkPopup->addAction(QStringLiteral("Same folder as selected...")),
        [this] { emit markSameFolderChosen(); });
}

void TResultActions::createFilterMenu()
{
    filter = makeAction(QStringLiteral("Filter"), QString(), {}, "filterAct");
    m_filterMenu = new QMenu(QStringLiteral("Filter"), m_window);
    m_filterMenu->setObjectName(QStringLiteral("filterMenu"));
    filterConfigure = m_filterMenu->addAction(QStringLiteral("Configure..."));
    filterConfigure->setObjectName(QStringLiteral("Define1"));
    filterToggle = m_filterMenu->addAction(QStringLiteral("Activate"));
    filterToggle->setObjectName(QStringLiteral("On1"));
    onChosen(filterConfigure, [this] { emit filterConfigureChosen(); });
    onChosen(filterToggle, [this] { emit filterToggleChosen(); });
}

void TResultActions::createViewMenu()
{
    view = makeAction(QStringLiteral("List View"), QStringLiteral("List view mode"), {}, "viewAct");
    view->setIcon(QIcon::fromTheme(
        QStringLiteral("view-list-icons"), QIcon::fromTheme(QStringLiteral("view-list-details"))));
    m_viewPopup = new QMenu(QStringLiteral("List View"), m_window);
    m_viewPopup->setObjectName(QStringLiteral("ViewPopup"));
    m_viewGroup = new QActionGroup(this);
    // Exclusive, so checking one view mode unchecks the others.
    m_viewGroup->setExclusive(true);
    const char *const names[] = { "TextOnly1", "Icon1", "Thumbnail1" };
    const QString captions[]
        = { QStringLiteral("Text Only"), QStringLiteral("Icon"), QStringLiteral("Thumbnail") };
    // mode indexes names and captions and is stored as the entry's data. The loop needs vmTextOnly
    // to vmThumbnail to be 0, 1 and 2 in that order, so the group's action index equals the mode,
    // which showViewMode relies on.
    for (quint8 mode = vmTextOnly; mode <= vmThumbnail; ++mode) {
        QAction *item = m_viewPopup->addAction(captions[mode]);
        item->setObjectName(QLatin1String(names[mode]));
        item->setCheckable(true);
        item->setData(mode);
        m_viewGroup->addAction(item);
        // This does not go through onChosen: the view popup is hidden here directly, and the
        // signal is emitted at once rather than queued.
        connect(item, &QAction::triggered, this, [this, mode] {
            m_viewPopup->hide();
            emit viewModeChosen(mode);
        });
    }
}

void TResultActions::createToolBar()
{
    // A function-local static runs the lambda once per process, so several result windows do not
    // install the factory twice.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    removeMarked = makeAction(QStringLiteral("Remove"),
        QStringLiteral("Remove marked files from list (actual file not deleted)"),
        QKeySequence(Qt::CTRL | Qt::Key_Q), "RemFromListAct", "list-remove");
    deleteMarked = makeAction(QStringLiteral("Delete"), QStringLiteral("Delete marked files"),
        QKeySequence(Qt::Key_Delete), "delCheckAct", "edit-delete");
    moveMarked = makeAction(QStringLiteral("Move To"), QStringLiteral("Move marked files"), {}, "movetoAct");
    moveMarked->setIcon(
        QIcon::fromTheme(QStringLiteral("go-jump"), QIcon::fromTheme(QStringLiteral("folder-move"))));
    undoMoves = makeAction(
        QStringLiteral("Undo Move"), QStringLiteral("Undo moved files"), {}, "undoAct", "edit-undo");
    replaceWithLink = makeAction(QStringLiteral("Replace with link"),
        QStringLiteral("Replace marked files with links to, or clones of, the kept file of their group"), {},
        "replaceWithLinkAct", "insert-link");
    m_linkMenu = new QMenu(m_window);
    m_linkMenu->setObjectName(QStringLiteral("linkMenu"));
    m_linkMenu->setTitle(replaceWithLink->text());
    m_linkMenu->setIcon(replaceWithLink->icon());
    const std::pair<const char *, TLinkKind> kinds[] = { { "Hard link", TLinkKind::Hard },
        { "Symbolic link", TLinkKind::Symbolic }, { "Clone (shared extents)", TLinkKind::Clone } };
    for (const auto &[caption, kind] : kinds) {
        // Each entry emits its TLinkKind as an int through linkChosen.
        const int chosen = int(kind);
        onChosen(m_linkMenu->addAction(QLatin1String(caption)), [this, chosen] { emit linkChosen(chosen); });
    }
    // The link menu also appears at the end of the row menu, so createRowMenu must already have
    // run.
    m_rowMenu->addSeparator();
    m_rowMenu->addMenu(m_linkMenu);

    m_toolBar = new QToolBar(QStringLiteral("Actions"));
    m_toolBar->setObjectName(QStringLiteral("actionToolBar"));
    m_toolBar->setAccessibleName(QStringLiteral("Actions"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dropDown(mark, m_autoMarkPopup, m_toolBar, "markButton");
    // Plain actions get ordinary tool buttons from the tool bar. The four drop-downs are the
    // custom buttons made by dropDown.
    for (QAction *action : { removeMarked, deleteMarked, moveMarked, undoMoves })
        m_toolBar->addAction(action);
    // The filter button is kept because showFilterOn restyles it.
    m_filterButton = dropDown(filter, m_filterMenu, m_toolBar, "filterButton");
    dropDown(view, m_viewPopup, m_toolBar, "ViewsBtn");
    dropDown(replaceWithLink, m_linkMenu, m_toolBar, "linkButton");
    // The buttons made by addAction exist only at this point. They get the same accessible name
    // and description as the drop-downs.
    for (QAction *action : { removeMarked, deleteMarked, moveMarked, undoMoves })
        if (QWidget *button = m_toolBar->widgetForAction(action)) {
            button->setAccessibleName(action->text());
            button->setAccessibleDescription(action->toolTip());
        }
}

void TResultActions::apply(const TResultCommandsEnabled &enabled)
{
    // Each flag of the rules covers one group of actions: whole-list commands, commands on marked
    // rows, commands on the current row, Undo Move and linking.
    for (QAction *action : { mark, find, findNext, filter, view })
        action->setEnabled(enabled.listCommands);
    for (QAction *action : { deleteMarked, removeMarked, moveMarked })
        action->setEnabled(enabled.markedCommands);
    for (QAction *action :
        { open, openFolder, copyFileName, copyFolderName, properties, toggleSelection, markSameFolder })
        action->setEnabled(enabled.rowCommands);
    undoMoves->setEnabled(enabled.undo);
    replaceWithLink->setEnabled(enabled.link);
    // The link menu is switched along with its action because it is also reached from the row
    // menu, not only from the button.
    m_linkMenu->setEnabled(enabled.link);
}

void TResultActions::showFilterOn(bool on)
{
    const QString hint = on ? QStringLiteral("Filter shown groups (filter is on)")
                            : QStringLiteral("Filter shown groups (filter is off)");
    filter->setToolTip(hint);
    filter->setStatusTip(hint);
    filter->setIcon(QIcon::fromTheme(on ? QStringLiteral("view-filter") : QStringLiteral("view-list-details"),
        QIcon::fromTheme(QStringLiteral("view-filter"))));
    // The entry names what choosing it will do, so it reads "Deactivate" while the filter is on.
    filterToggle->setText(on ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
    QFont font = m_filterButton->font();
    font.setBold(on);
    m_filterButton->setFont(font);
    // Starting from the tool bar's palette means that turning the filter off drops the red text
    // again. Both the font and the palette are set on the button only.
    QPalette palette = m_toolBar->palette();
    if (on)
        palette.setColor(QPalette::ButtonText, Qt::red);
    m_filterButton->setPalette(palette);
    m_filterButton->setAccessibleDescription(hint);
}

void TResultActions::showViewMode(quint8 mode)
{
    // value returns null for a mode with no entry, so an unknown mode checks nothing. Checking an
    // entry through the exclusive group unchecks the previous one.
    if (QAction *item = m_viewGroup->actions().value(mode))
        item->setChecked(true);
}

void TResultActions::showSearchMode(quint8 mode)
{
    // Any other search mode hides both menus.
    m_musicMenu->menuAction()->setVisible(mode == smMp3);
    m_pictureMenu->menuAction()->setVisible(mode == smPicture);
}

void TResultActions::closeMenus()
{
    // Submenus and top menus are hidden alike. The view popup is not in the list because its
    // entries hide it themselves.
    for (QMenu *menu :
        { m_generalMenu, m_musicMenu, m_pictureMenu, m_autoMarkPopup, m_filterMenu, m_linkMenu })
        menu->hide();
}

QList<QAction *> TResultActions::commands() const
{
    // filterConfigure, filterToggle and view are left out of this list.
    return { find, findNext, open, openFolder, toggleSelection, markSameFolder, copyFileName, copyFolderName,
        properties, mark, deleteMarked, removeMarked, moveMarked, undoMoves, replaceWithLink, filter };
}

} // namespace brx

#include "ResultActions.moc"
