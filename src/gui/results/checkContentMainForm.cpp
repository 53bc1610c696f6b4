#include "gui/results/checkContentMainForm.h"

#include "config/ApplicationOption.h"
#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "config/SearchCriteria.h"
#include "gui/results/conditionsForm.h"
#include "gui/results/errorForm.h"
#include "gui/results/folderMarkForm.h"
#include "gui/results/passProgressForm.h"
#include "gui/results/previewsWidget.h"
#include "gui/results/saveToForm.h"
#include "gui/results/searchForm.h"
#include "gui/results/undoForm.h"
#include "gui/widgets/TextBoxShortcutGuard.h"
#include "gui/widgets/VSTPreferences.h"
#include "results/ActionJournal.h"
#include "results/ActionLock.h"
#include "results/FileActions.h"
#include "results/FileSizeText.h"
#include "results/Info.h"
#include "results/Marking.h"
#include "results/MarkingConditions.h"
#include "results/MovePass.h"
#include "results/Previews.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"
#include "results/ShellImageExtract.h"
#include "results/StatisticsText.h"
#include "results/ThumbnailGeometry.h"
#include "results/UndoMoves.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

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

void popupBelow(QToolButton *button)
{
    if (button->isEnabled() && button->menu())
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
}

class DropDownAccessible final : public QAccessibleWidget
{
public:
    explicit DropDownAccessible(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
    int childCount() const override { return button()->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && button()->menu() ? QAccessible::queryAccessibleInterface(button()->menu())
                                              : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && button()->menu() && child->object() == button()->menu() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }
    QStringList actionNames() const override
    {
        if (!button()->isEnabled())
            return {};
        return { pressAction(), showMenuAction() };
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction() && name != showMenuAction())
            return;
        QPointer<QToolButton> target = button();
        QTimer::singleShot(0, target, [target] {
            if (target)
                popupBelow(target);
        });
    }
};

QAccessibleInterface *dropDownFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(TDropDownButton::staticMetaObject.className()))
        if (auto *button = qobject_cast<TDropDownButton *>(object))
            return new DropDownAccessible(button);
    return nullptr;
}

// Enter opens the focused file; everything else is the view's.
// Fits the Folder column to the list's width whenever the list is resized.
class FolderColumnFiller final : public QObject
{
public:
    FolderColumnFiller(TformCheckContentMain *form, QObject *parent)
        : QObject(parent)
        , m_form(form)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_form->fitFolderColumn();
        return false;
    }

private:
    TformCheckContentMain *m_form;
};

class EnterFilter final : public QObject
{
public:
    EnterFilter(TformCheckContentMain *form, QObject *parent)
        : QObject(parent)
        , m_form(form)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && key->modifiers() == Qt::NoModifier) {
                m_form->OpenFocused();
                return true;
            }
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                m_form->ToggleSelected();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TformCheckContentMain *m_form;
};

} // namespace

TformCheckContentMain::TformCheckContentMain(
    ResultListModel &model, IPlatformServices &platform, IPrompts &prompts, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_platform(platform)
    , m_prompts(prompts)
    , m_stack(new QStackedWidget(this))
    , m_performSearch(new QLabel(QStringLiteral("Perform Search")))
    , m_listPage(new QWidget)
    , m_view(new QTreeView)
    , m_markCounter(new QLabel)
    , m_statistics(new QLabel)
    , m_rowMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("formCheckContentMain"));

    QFont bold = m_performSearch->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    m_performSearch->setFont(bold);
    m_performSearch->setAlignment(Qt::AlignCenter);
    m_performSearch->setForegroundRole(QPalette::PlaceholderText);
    m_performSearch->setObjectName(QStringLiteral("performSearchPnl"));

    m_view->setObjectName(QStringLiteral("VST"));
    m_view->setAccessibleName(QStringLiteral("Result list"));
    m_view->setModel(&m_model);
    m_bandDelegate = new TBandDelegate(m_view);
    m_view->setItemDelegate(m_bandDelegate);
    m_nameDelegate = new TNameCellDelegate(m_view);
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setExpandsOnDoubleClick(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSortingEnabled(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_view->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    const int widths[ResultColumnCount] = { 28, FolderColumnChars, 13, 26, 18, 22, 22, 10, 12, 12, 11 };
    for (int column = 0; column < ResultColumnCount; ++column)
        header->resizeSection(column, widths[column] * charWidth);
    m_view->installEventFilter(new EnterFilter(this, m_view));
    m_view->viewport()->installEventFilter(new FolderColumnFiller(this, m_view));

    m_markCounter->setObjectName(QStringLiteral("markCountLbl"));
    m_markCounter->setAccessibleName(QStringLiteral("Mark counter"));
    m_statistics->setObjectName(QStringLiteral("statisticsLbl"));
    m_statistics->setAccessibleName(QStringLiteral("Statistics"));
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(4, 2, 4, 2);
    statusRow->addWidget(m_statistics);
    statusRow->addStretch();
    statusRow->addWidget(m_markCounter);

    m_toolBar = new QToolBar(QStringLiteral("Actions"));
    m_toolBar->setObjectName(QStringLiteral("actionToolBar"));
    m_toolBar->setAccessibleName(QStringLiteral("Actions"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_toolBar);
    listLayout->addWidget(m_view, 1);
    listLayout->addLayout(statusRow);

    m_stack->addWidget(m_performSearch);
    m_stack->addWidget(m_listPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    createActions();
    createToolBar();
    new TextBoxShortcutGuard(this);

    connect(header, &QHeaderView::sectionClicked, this, &TformCheckContentMain::headerClicked);
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            OpenFocused();
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateFocusActions();
        m_rowMenu->popup(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TformCheckContentMain::updateFocusActions);
    connect(&m_model, &ResultListModel::markEdited, this, [this] { updateAllAction(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops the view's hidden rows: take the filter's from the records.
        const TResultList &rows = m_model.list();
        for (int row = 0; row < rows.count(); ++row)
            if (rows.row(row).isHidden())
                m_view->setRowHidden(row, QModelIndex(), true);
        updateAllAction();
    });

    // The main window's model may go first: the worker stops with it.
    connect(&m_model, &QObject::destroyed, this, [this] {
        m_nameDelegate->setPreviews(nullptr);
        m_previews.reset();
    });

    showPerformSearch(true);
    applyViewMode();
    updateAllAction();
}

TformCheckContentMain::~TformCheckContentMain()
{
    // The worker ends and the store's file goes before the list's cells do.
    m_nameDelegate->setPreviews(nullptr);
    m_previews.reset();
}

void TformCheckContentMain::setActionContext(const TResultActionContext &context)
{
    m_context = context;
    applyViewMode();
}

// --- previews ---

void TformCheckContentMain::setPreviewsFolder(const QString &dataFolder, IThumbnailSource *source)
{
    m_nameDelegate->setPreviews(nullptr);
    m_previews.reset();
    if (!source) {
        if (!m_ownSource)
            m_ownSource = std::make_unique<TShellImageExtract>(m_platform);
        source = m_ownSource.get();
    }
    m_previews = std::make_unique<TPreviews>(m_model, m_platform, *source, dataFolder);
    m_nameDelegate->setPreviews(m_previews.get());
    applyViewMode();
}

quint8 TformCheckContentMain::viewMode() const
{
    const quint8 mode = m_context.options ? m_context.options->viewMode : m_viewMode;
    return mode <= vmThumbnail ? mode : quint8(vmThumbnail);
}

void TformCheckContentMain::applyViewMode()
{
    const quint8 mode = viewMode();
    if (QAction *item = m_viewGroup ? m_viewGroup->actions().value(mode) : nullptr)
        item->setChecked(true);
    if (m_previews && m_previews->ViewMode() != mode)
        m_previews->SetViewMode(mode);
    if (m_nameDelegate->viewMode() != mode) {
        // The Name column grows or shrinks by the image area, so the names keep their room.
        const auto areaOf = [](quint8 m) {
            return m == vmIcon     ? TNameCellDelegate::IconSize + 4
                : m == vmThumbnail ? ThumbnailImageArea + 4
                                   : 0;
        };
        QHeaderView *header = m_view->header();
        header->resizeSection(0,
            std::max(header->minimumSectionSize(),
                header->sectionSize(0) + areaOf(mode) - areaOf(m_nameDelegate->viewMode())));
        m_nameDelegate->setViewMode(mode);
        m_view->viewport()->update();
    }
    ApplyRowHeight();
}

void TformCheckContentMain::ApplyRowHeight()
{
    const int letterW = QFontMetrics(m_view->font()).height();
    const int height = RowHeightForViewMode(viewMode(), letterW);
    if (height == m_bandDelegate->rowHeight() && height == m_nameDelegate->rowHeight())
        return;
    m_bandDelegate->setRowHeight(height);
    m_nameDelegate->setRowHeight(height);
    // Uniform rows: the view measures one row again and lays out the rest.
    m_view->doItemsLayout();
}

void TformCheckContentMain::viewClick(quint8 mode)
{
    if (mode > vmThumbnail)
        return;
    if (m_context.options)
        m_context.options->viewMode = mode;
    else
        m_viewMode = mode;
    applyViewMode();
    // Nothing asked for in the old mode is made any more.
    if (m_previews)
        m_previews->SetViewMode(mode);
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->scrollTo(current, QAbstractItemView::PositionAtCenter);
    if (mode != vmTextOnly)
        m_view->viewport()->update();
}

void TformCheckContentMain::resetPreviews()
{
    applyViewMode();
    if (m_previews)
        m_previews->ResetPreviewCache(true, true);
    m_view->viewport()->update();
}

void TformCheckContentMain::stopPreviews()
{
    if (m_previews)
        m_previews->StopThumbnailer();
}

void TformCheckContentMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyViewMode();
}

QAction *TformCheckContentMain::makeAction(
    const QString &caption, const QString &hint, const QKeySequence &shortcut, const char *name)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The keys work wherever the focus is in the window while this window is
    // shown (in the main window: while "Step 2 : Process" is), except in a
    // text box (TextBoxShortcutGuard).
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

void TformCheckContentMain::createActions()
{
    const auto make = [this](const QString &caption, const QString &hint, const QKeySequence &shortcut,
                          const char *name) { return makeAction(caption, hint, shortcut, name); };
    m_findAct = make(
        QStringLiteral("Find..."), QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F), "findAct");
    m_findAct->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    m_findNextAct = make(
        QStringLiteral("Find next"), QStringLiteral("Find next"), QKeySequence(Qt::Key_F3), "findNextAct");
    m_openAct = make(QStringLiteral("Open..."), QStringLiteral("Open"), {}, "openAct");
    m_openFolderAct = make(QStringLiteral("Open Containing Folder..."),
        QStringLiteral("Open Containing Folder"), QKeySequence(Qt::CTRL | Qt::Key_T), "openFolderAct");
    m_toggleSelAct = make(QStringLiteral("Mark / unmark selected  (Spacebar)"),
        QStringLiteral("Mark / unmark selected"), QKeySequence(Qt::Key_Space), "toggleSelAct");
    m_toggleSelAct->setShortcutVisibleInContextMenu(false); // the caption names the key
    m_markSameFolderAct = make(QStringLiteral("Mark same folder as selected..."),
        QStringLiteral("Mark same folder as selected"), {}, "markSameFolderAct");
    m_copyFileNameAct = make(QStringLiteral("Copy file name"), QStringLiteral("Copy file name"),
        QKeySequence(Qt::CTRL | Qt::Key_C), "copyFileNameAct");
    m_copyFolderNameAct = make(QStringLiteral("Copy folder name"), QStringLiteral("Copy folder name"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), "copyFolderNameAct");
    m_propertiesAct
        = make(QStringLiteral("Properties..."), QStringLiteral("Properties"), {}, "propertiesAct");

    connect(m_markSameFolderAct, &QAction::triggered, this, &TformCheckContentMain::MarkSameFolder,
        Qt::QueuedConnection);
    connect(m_toggleSelAct, &QAction::triggered, this, &TformCheckContentMain::ToggleSelected);

    connect(m_findAct, &QAction::triggered, this, &TformCheckContentMain::Find);
    connect(m_findNextAct, &QAction::triggered, this, &TformCheckContentMain::FindNext);
    connect(m_openAct, &QAction::triggered, this, &TformCheckContentMain::OpenFocused);
    connect(m_openFolderAct, &QAction::triggered, this, [this] {
        const QString path = focusedPath();
        if (!path.isEmpty())
            m_platform.revealInFileManager(path);
    });
    connect(m_copyFileNameAct, &QAction::triggered, this, &TformCheckContentMain::CopyFileName);
    connect(m_copyFolderNameAct, &QAction::triggered, this, &TformCheckContentMain::CopyFolderName);
    connect(m_propertiesAct, &QAction::triggered, this, &TformCheckContentMain::ShowProperties);

    m_rowMenu->addAction(m_openAct);
    m_rowMenu->addAction(m_openFolderAct);
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(m_toggleSelAct);
    m_rowMenu->addAction(m_markSameFolderAct);
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(m_copyFileNameAct);
    m_rowMenu->addAction(m_copyFolderNameAct);
    m_rowMenu->addSeparator();
    m_rowMenu->addAction(m_propertiesAct);
}

QList<QAction *> TformCheckContentMain::windowActions() const
{
    return { m_findAct, m_findNextAct, m_openAct, m_openFolderAct, m_toggleSelAct, m_markSameFolderAct,
        m_copyFileNameAct, m_copyFolderNameAct, m_propertiesAct, m_cCheckAct, m_delCheckAct, m_RemFromListAct,
        m_movetoAct, m_undoAct, m_filterAct };
}

void TformCheckContentMain::showPerformSearch(bool show)
{
    m_stack->setCurrentWidget(show ? static_cast<QWidget *>(m_performSearch) : m_listPage);
}

bool TformCheckContentMain::isPerformSearchShown() const
{
    return m_stack->currentWidget() == m_performSearch;
}

void TformCheckContentMain::RefreshPref()
{
    if (m_context.options) {
        applyVSTPreferences(m_view, *m_context.options);
        m_bandDelegate->setShowGrid(m_context.options->isShowGrid);
        m_nameDelegate->setShowGrid(m_context.options->isShowGrid);
    }
    m_model.refreshColors();
    // The list font sets the height of a text row.
    ApplyRowHeight();
    m_view->viewport()->update();
}

void TformCheckContentMain::AutoHideColumns(quint8 mode)
{
    const auto shown = brx::AutoHideColumns(mode);
    for (int column = 0; column < ResultColumnCount; ++column)
        m_view->setColumnHidden(column, !shown[size_t(column)]);
    m_model.setSearchMode(mode);
    fitFolderColumn();
    // The music and picture rules read keys that only their modes' rows hold.
    m_musicMenu->menuAction()->setVisible(mode == smMp3);
    m_pictureMenu->menuAction()->setVisible(mode == smPicture);
}

void TformCheckContentMain::fitFolderColumn()
{
    QHeaderView *header = m_view->header();
    int folder = -1;
    int used = 0;
    for (int column = 0; column < ResultColumnCount; ++column) {
        if (ResultListModel::columnTag(column) == ctFolder)
            folder = column;
        if (!header->isSectionHidden(column))
            used += header->sectionSize(column);
    }
    if (folder < 0 || header->isSectionHidden(folder))
        return;
    // The column takes up what the list gains and gives back what it loses,
    // never below its own starting width.
    const int least = FolderColumnChars * m_view->fontMetrics().averageCharWidth();
    const int size = header->sectionSize(folder);
    const int fitted = std::max(least, size + m_view->viewport()->width() - used);
    if (fitted != size && (fitted > size || size > least))
        header->resizeSection(folder, fitted);
}

void TformCheckContentMain::clearSortIndicator()
{
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TformCheckContentMain::headerClicked(int column)
{
    // The header flips its own indicator before this runs; the list decides.
    if (!m_model.columnClicked(column)) {
        clearSortIndicator();
        return;
    }
    m_view->header()->setSortIndicator(
        m_model.sortColumn(), m_model.list().SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TformCheckContentMain::focusedRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString TformCheckContentMain::focusedPath() const
{
    const int row = focusedRow();
    return row >= 0 && row < m_model.list().count() ? m_model.list().row(row).Path : QString();
}

void TformCheckContentMain::updateFocusActions()
{
    const bool focused = focusedRow() >= 0;
    for (QAction *action : { m_openAct, m_openFolderAct, m_copyFileNameAct, m_copyFolderNameAct,
             m_propertiesAct, m_toggleSelAct, m_markSameFolderAct })
        action->setEnabled(focused && !m_busy);
}

void TformCheckContentMain::checkEnable()
{
    const bool hasRows = MarkingActionState(m_model.list()).listCommands;
    for (QAction *action : { m_cCheckAct, m_findAct, m_findNextAct, m_filterAct, m_viewAct })
        action->setEnabled(hasRows && !m_busy);
    m_markCounter->setVisible(hasRows);
}

void TformCheckContentMain::deleteCheckEnable()
{
    const bool marked = MarkingActionState(m_model.list()).markedCommands && !m_busy;
    for (QAction *action : { m_delCheckAct, m_RemFromListAct, m_movetoAct })
        action->setEnabled(marked);
    if (m_info)
        m_model.list().RecountStatistics(*m_info);
    ShowStatistics();
}

void TformCheckContentMain::updateAllAction()
{
    deleteCheckEnable();
    checkEnable();
    updateFocusActions();
    m_undoAct->setEnabled(!m_busy && m_context.log && m_context.log->IsAnyMovedFile());
}

void TformCheckContentMain::ShowStatistics()
{
    static const TInfo zero;
    const TInfo &info = m_info ? *m_info : zero;
    m_markCounter->setText(MarkCounterText(info));
    m_statistics->setText(ListStatisticsText(info));
    emit statisticsShown();
}

QString TformCheckContentMain::markCounterText() const
{
    return m_markCounter->text();
}

QString TformCheckContentMain::statisticsText() const
{
    return m_statistics->text();
}

void TformCheckContentMain::setFindText(const QString &text, TFindDirection direction)
{
    m_findText = text;
    m_findDirection = direction;
}

void TformCheckContentMain::Find()
{
    TformSearch dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setFindText(dialog.text(), dialog.direction());
    FindNext();
}

bool TformCheckContentMain::FindNext()
{
    const TFindResult result = m_model.list().FindInList(m_findText, m_findDirection, focusedRow());
    m_view->setFocus();
    if (result.focusedRow >= 0) {
        const QModelIndex index = m_model.index(result.focusedRow, 0);
        if (result.found) {
            m_view->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(index);
        } else if (focusedRow() < 0) {
            m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    if (!result.found)
        m_prompts.information(QLatin1Char('"') + m_findText + QStringLiteral("\" not Found"));
    return result.found;
}

void TformCheckContentMain::OpenFocused()
{
    const QString path = focusedPath();
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        m_prompts.warning(path + QLatin1Char('\n') + QStringLiteral("could not be found"));
        return;
    }
    m_platform.openWithShell(path);
}

void TformCheckContentMain::ToggleSelected()
{
    std::vector<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return;
    brx::ToggleSelected(m_model.list(), rows);
    updateAllAction();
}

void TformCheckContentMain::CopyFileName()
{
    const QString path = focusedPath();
    if (!path.isEmpty())
        QApplication::clipboard()->setText(path);
}

void TformCheckContentMain::CopyFolderName()
{
    const QString path = focusedPath();
    if (!path.isEmpty())
        QApplication::clipboard()->setText(folderPart(path).toString());
}

void TformCheckContentMain::ShowProperties()
{
    const QString path = focusedPath();
    if (path.isEmpty() || m_platform.showProperties(path))
        return;
    // No file manager answered: what the file system says about the file.
    const QFileInfo info(path);
    if (!info.exists()) {
        m_prompts.warning(path + QLatin1Char('\n') + QStringLiteral("could not be found"));
        return;
    }
    const QLocale locale;
    QString permissions;
    const QFile::Permissions p = info.permissions();
    const struct
    {
        QFile::Permission flag;
        char letter;
    } bits[] = { { QFile::ReadOwner, 'r' }, { QFile::WriteOwner, 'w' }, { QFile::ExeOwner, 'x' },
        { QFile::ReadGroup, 'r' }, { QFile::WriteGroup, 'w' }, { QFile::ExeGroup, 'x' },
        { QFile::ReadOther, 'r' }, { QFile::WriteOther, 'w' }, { QFile::ExeOther, 'x' } };
    for (const auto &bit : bits)
        permissions += p.testFlag(bit.flag) ? QLatin1Char(bit.letter) : QLatin1Char('-');
    const QString text
        = QStringLiteral("Path : %1\nSize : %2 (%3 bytes)\nModified : %4\nCreated : %5\nOwner : %6\n"
                         "Group : %7\nPermissions : %8")
              .arg(path, FormatFileSize(info.size(), locale), QString::number(info.size()),
                  locale.toString(info.lastModified(), QLocale::ShortFormat),
                  locale.toString(info.birthTime(), QLocale::ShortFormat), info.owner(), info.group(),
                  permissions);
    m_prompts.information(text, QStringLiteral("Properties"));
}

// --- the tool bar ---

void TformCheckContentMain::createToolBar()
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(dropDownFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_cCheckAct = makeAction(QStringLiteral("Mark"), QStringLiteral("Auto mark"), {}, "cCheckAct");
    m_cCheckAct->setIcon(
        QIcon::fromTheme(QStringLiteral("checkbox"), QIcon::fromTheme(QStringLiteral("object-select"))));
    m_RemFromListAct = makeAction(QStringLiteral("Remove"),
        QStringLiteral("Remove marked files from list (actual file not deleted)"),
        QKeySequence(Qt::CTRL | Qt::Key_Q), "RemFromListAct");
    m_RemFromListAct->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    m_delCheckAct = makeAction(QStringLiteral("Delete"), QStringLiteral("Delete marked files"),
        QKeySequence(Qt::Key_Delete), "delCheckAct");
    m_delCheckAct->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete")));
    m_movetoAct = makeAction(QStringLiteral("Move To"), QStringLiteral("Move marked files"), {}, "movetoAct");
    m_movetoAct->setIcon(
        QIcon::fromTheme(QStringLiteral("go-jump"), QIcon::fromTheme(QStringLiteral("folder-move"))));
    m_undoAct = makeAction(QStringLiteral("Undo Move"), QStringLiteral("Undo moved files"), {}, "undoAct");
    m_undoAct->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo")));
    m_filterAct = makeAction(QStringLiteral("Filter"), QString(), {}, "filterAct");

    // The Mark menu; each rule entry carries its tag.
    m_autoMarkPopup = new QMenu(QStringLiteral("Mark"), this);
    m_autoMarkPopup->setObjectName(QStringLiteral("AutoMarkPopup"));
    const auto rule = [this](QMenu *menu, const QString &caption, int tag) {
        QAction *action = menu->addAction(caption);
        action->setData(tag);
        connect(
            action, &QAction::triggered, this,
            [this, tag] {
                closeMenus();
                AutoMarkClick(tag);
            },
            Qt::QueuedConnection);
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
    rule(m_musicMenu, QStringLiteral("Lower bitrate"), amLowerBitrate);
    rule(m_musicMenu, QStringLiteral("Higher bitrate"), amHigherBitrate);
    rule(m_musicMenu, QStringLiteral("Shorter track"), amShorterTrack);
    rule(m_musicMenu, QStringLiteral("Longer track"), amLongerTrack);
    m_pictureMenu = m_autoMarkPopup->addMenu(QStringLiteral("Picture"));
    rule(m_pictureMenu, QStringLiteral("Smaller dimension"), amSmallerDimension);
    rule(m_pictureMenu, QStringLiteral("Bigger dimension"), amBiggerDimension);
    m_musicMenu->menuAction()->setVisible(false);
    m_pictureMenu->menuAction()->setVisible(false);
    m_autoMarkPopup->addSeparator();
    QAction *sameFolder = m_autoMarkPopup->addAction(QStringLiteral("Same folder as selected..."));
    connect(
        sameFolder, &QAction::triggered, this,
        [this] {
            closeMenus();
            MarkSameFolder();
        },
        Qt::QueuedConnection);

    m_filterMenu = new QMenu(QStringLiteral("Filter"), this);
    m_filterMenu->setObjectName(QStringLiteral("filterMenu"));
    m_Define1Act = m_filterMenu->addAction(QStringLiteral("Configure..."));
    m_Define1Act->setObjectName(QStringLiteral("Define1"));
    m_On1Act = m_filterMenu->addAction(QStringLiteral("Activate"));
    m_On1Act->setObjectName(QStringLiteral("On1"));
    connect(
        m_Define1Act, &QAction::triggered, this,
        [this] {
            closeMenus();
            configureFilter();
        },
        Qt::QueuedConnection);
    connect(
        m_On1Act, &QAction::triggered, this,
        [this] {
            closeMenus();
            toggleFilter();
        },
        Qt::QueuedConnection);

    // The drop-down buttons: the arrow opens the menu as usual, and the button
    // itself opens it too.
    const auto dropDown = [this](QAction *action, QMenu *menu) {
        auto *button = new TDropDownButton;
        button->setDefaultAction(action);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setToolButtonStyle(m_toolBar->toolButtonStyle());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(action->text());
        button->setAccessibleDescription(action->toolTip());
        connect(action, &QAction::triggered, button, [button] { popupBelow(button); });
        return button;
    };
    m_markButton = dropDown(m_cCheckAct, m_autoMarkPopup);
    m_filterButton = dropDown(m_filterAct, m_filterMenu);
    m_toolBar->addWidget(m_markButton);
    for (QAction *action : { m_RemFromListAct, m_delCheckAct, m_movetoAct, m_undoAct })
        m_toolBar->addAction(action);
    m_toolBar->addWidget(m_filterButton);
    createViewMenu();
    m_viewButton = dropDown(m_viewAct, m_viewPopup);
    m_viewButton->setObjectName(QStringLiteral("ViewsBtn"));
    m_toolBar->addWidget(m_viewButton);
    for (QAction *action : { m_RemFromListAct, m_delCheckAct, m_movetoAct, m_undoAct })
        if (QWidget *button = m_toolBar->widgetForAction(action)) {
            button->setAccessibleName(action->text());
            button->setAccessibleDescription(action->toolTip());
        }
    // Commands that open modal windows run after the event that asked for
    // them has returned: a screen reader's "press" gets its answer at once.
    connect(m_delCheckAct, &QAction::triggered, this, &TformCheckContentMain::delCheckActExecute,
        Qt::QueuedConnection);
    connect(m_RemFromListAct, &QAction::triggered, this, &TformCheckContentMain::RemFromListActExecute,
        Qt::QueuedConnection);
    connect(m_movetoAct, &QAction::triggered, this, &TformCheckContentMain::copyToActExecute,
        Qt::QueuedConnection);
    connect(
        m_undoAct, &QAction::triggered, this, &TformCheckContentMain::undoActExecute, Qt::QueuedConnection);
    setFilterOn(false);
}

void TformCheckContentMain::createViewMenu()
{
    m_viewAct = makeAction(QStringLiteral("List View"), QStringLiteral("List view mode"), {}, "viewAct");
    m_viewAct->setIcon(QIcon::fromTheme(
        QStringLiteral("view-list-icons"), QIcon::fromTheme(QStringLiteral("view-list-details"))));
    m_viewPopup = new QMenu(QStringLiteral("List View"), this);
    m_viewPopup->setObjectName(QStringLiteral("ViewPopup"));
    m_viewGroup = new QActionGroup(this);
    m_viewGroup->setExclusive(true);
    const char *const names[] = { "TextOnly1", "Icon1", "Thumbnail1" };
    const QString captions[]
        = { QStringLiteral("Text Only"), QStringLiteral("Icon"), QStringLiteral("Thumbnail") };
    for (quint8 mode = vmTextOnly; mode <= vmThumbnail; ++mode) {
        QAction *item = m_viewPopup->addAction(captions[mode]);
        item->setObjectName(QLatin1String(names[mode]));
        item->setCheckable(true);
        item->setData(mode);
        m_viewGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] {
            m_viewPopup->hide();
            viewClick(mode);
        });
    }
}

void TformCheckContentMain::closeMenus()
{
    // An entry run by a screen reader leaves its menus open; the mouse
    // closes them itself.
    for (QMenu *menu : { m_generalMenu, m_musicMenu, m_pictureMenu, m_autoMarkPopup, m_filterMenu })
        menu->hide();
}

QToolButton *TformCheckContentMain::filterButton() const
{
    return m_filterButton;
}

std::vector<int> TformCheckContentMain::selectedRows() const
{
    std::vector<int> rows;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    return rows;
}

void TformCheckContentMain::focusRow(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    const QModelIndex index = m_model.index(row, 0);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TformCheckContentMain::syncHiddenRows()
{
    const TResultList &rows = m_model.list();
    for (int row = 0; row < rows.count(); ++row) {
        const bool hidden = rows.row(row).isHidden();
        if (m_view->isRowHidden(row, QModelIndex()) != hidden)
            m_view->setRowHidden(row, QModelIndex(), hidden);
    }
}

// --- marking ---

TformFolderMark *TformCheckContentMain::folderMarkForm()
{
    if (!m_folderMarkForm)
        m_folderMarkForm = new TformFolderMark(m_prompts, this);
    return m_folderMarkForm;
}

TformCheckingEngine *TformCheckContentMain::checkingEngineForm()
{
    if (!m_checkingEngineForm)
        m_checkingEngineForm = new TformCheckingEngine(m_prompts, this);
    m_checkingEngineForm->setList(&m_model.list());
    return m_checkingEngineForm;
}

TformFilter *TformCheckContentMain::filterForm()
{
    if (!m_filterForm)
        m_filterForm = new TformFilter(m_prompts, this);
    m_filterForm->setList(&m_model.list());
    return m_filterForm;
}

TformSaveTo *TformCheckContentMain::saveToForm()
{
    if (!m_saveToForm)
        m_saveToForm = new TformSaveTo(m_prompts, this);
    return m_saveToForm;
}

void TformCheckContentMain::resetMarkingWindows()
{
    for (QDialog *form : { static_cast<QDialog *>(m_folderMarkForm),
             static_cast<QDialog *>(m_checkingEngineForm), static_cast<QDialog *>(m_filterForm) })
        delete form;
    m_folderMarkForm = nullptr;
    m_checkingEngineForm = nullptr;
    m_filterForm = nullptr;
}

void TformCheckContentMain::AutoMarkClick(int tag)
{
    if (m_busy)
        return;
    if (tag != amAdvanced) {
        if (AutoMark(m_model.list(), tag))
            updateAllAction();
        return;
    }
    TformCheckingEngine *form = checkingEngineForm();
    if (form->exec() != QDialog::Accepted)
        return;
    const TMarkingConditions conditions = form->conditions();
    const int action = form->action();
    const bool exceptOne = form->exceptOne();
    runMarkingPass(QStringLiteral("Marking items..."),
        TConditionsPass::Marking(m_model.list(), conditions, action, exceptOne));
}

void TformCheckContentMain::MarkSameFolder()
{
    if (m_busy)
        return;
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        m_prompts.information(QStringLiteral("Select at least a file"));
        return;
    }
    TformFolderMark *form = folderMarkForm();
    form->setFolders(FoldersOfRows(m_model.list(), rows));
    if (form->exec() != QDialog::Accepted)
        return;
    brx::MarkSameFolder(
        m_model.list(), form->folderLines(), form->includeSubFolders(), form->action(), form->exceptOne());
    updateAllAction();
}

void TformCheckContentMain::runMarkingPass(const QString &caption, TConditionsPass pass)
{
    // Rows walked per step: small enough that Abort and repaints come through
    // many times a second on a list of a million rows.
    constexpr int RowsPerStep = 20000;
    m_aborted = false;
    m_busy = true;
    updateAllAction();
    {
        TformPassProgress progress(caption, m_aborted, this);
        progress.run([&] {
            return pass.Step(RowsPerStep, m_aborted,
                [&progress](int walked, int total) { progress.setProgress(total, walked); });
        });
    }
    m_busy = false;
    syncHiddenRows();
    updateAllAction();
}

// --- the group filter ---

void TformCheckContentMain::setFilterOn(bool on)
{
    m_filterOn = on;
    const QString hint = on ? QStringLiteral("Filter shown groups (filter is on)")
                            : QStringLiteral("Filter shown groups (filter is off)");
    m_filterAct->setToolTip(hint);
    m_filterAct->setStatusTip(hint);
    m_filterAct->setIcon(
        QIcon::fromTheme(on ? QStringLiteral("view-filter") : QStringLiteral("view-list-details"),
            QIcon::fromTheme(QStringLiteral("view-filter"))));
    m_On1Act->setText(on ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
    if (QToolButton *button = filterButton()) {
        QFont font = button->font();
        font.setBold(on);
        button->setFont(font);
        QPalette palette = m_toolBar->palette();
        if (on)
            palette.setColor(QPalette::ButtonText, Qt::red);
        button->setPalette(palette);
        button->setAccessibleDescription(hint);
    }
}

void TformCheckContentMain::runFilterPass(const QString &caption)
{
    TformFilter *form = filterForm();
    const TMarkingConditions conditions = form->conditions();
    const int action = form->action();
    const bool deleteIfNoPair = m_context.options && m_context.options->deleteIfNoPair;
    runMarkingPass(caption, TConditionsPass::Filtering(m_model.list(), conditions, action, deleteIfNoPair));
    setFilterOn(true);
}

void TformCheckContentMain::runShowAllPass()
{
    const bool deleteIfNoPair = m_context.options && m_context.options->deleteIfNoPair;
    runMarkingPass(
        QStringLiteral("Unfiltering group..."), TConditionsPass::ShowAll(m_model.list(), deleteIfNoPair));
    setFilterOn(false);
}

void TformCheckContentMain::configureFilter()
{
    if (m_busy)
        return;
    if (filterForm()->exec() != QDialog::Accepted)
        return;
    runFilterPass(m_filterOn ? QStringLiteral("Marking items...") : QStringLiteral("Filtering group..."));
}

void TformCheckContentMain::toggleFilter()
{
    if (m_busy)
        return;
    if (m_filterOn) {
        runShowAllPass();
        return;
    }
    // With nothing configured every condition counts as met: every group shows.
    runFilterPass(QStringLiteral("Filtering group..."));
}

void TformCheckContentMain::deactivateFilter()
{
    if (m_filterOn)
        runShowAllPass();
}

// --- file actions ---

void TformCheckContentMain::runFileAction(TFileActionPass &pass, TStepRunner &progress, int delayMs)
{
    pass.OnFocusRow = [this](int row) { focusRow(row); };
    m_busy = true;
    updateAllAction();
    progress.run([this, &pass] { return pass.Step(m_stepBudget); }, delayMs);
    m_busy = false;
    afterFileAction(pass);
}

void TformCheckContentMain::afterFileAction(TFileActionPass &pass)
{
    if (pass.SessionModified() && m_context.sessionModified)
        m_context.sessionModified();
    syncHiddenRows();
    updateAllAction();
    // Marked files in protected folders stay; the user hears of each.
    QStringList lines = pass.Errors();
    for (const QString &line : pass.Skipped())
        if (line.endsWith(QLatin1String(ProtectedSuffix)))
            lines << line;
    showErrors(lines);
}

void TformCheckContentMain::showErrors(const QStringList &lines)
{
    m_lastErrors = lines;
    if (lines.isEmpty())
        return;
    TformError form(this);
    form.setLines(lines);
    form.exec();
}

static bool contextReady(const TResultActionContext &context, const TInfo *info)
{
    return context.options && context.log && info;
}

// What a delete, move or undo needs besides its pass: the one-at-a-time
// lock, the folders it may reach and the journal beside the session.
class TformCheckContentMain::ActionRun
{
public:
    explicit ActionRun(TformCheckContentMain &form)
        : m_form(form)
    {
    }

    // False, after telling the user why, when the action cannot start.
    bool start(TFileActionEnv &env)
    {
        QString error;
        if (!m_lock.TryAcquire(&error)) {
            m_form.m_prompts.error(error);
            return false;
        }
        const TResultActionContext &context = m_form.m_context;
        if (context.scope)
            m_scope = context.scope();
        env.scope = &m_scope;
        env.sameContentGroups = context.sameContentGroups && context.sameContentGroups();
        const QString session = context.sessionFile ? context.sessionFile() : QString();
        if (!session.isEmpty()) {
            if (!m_journal.Open(TActionJournal::PathFor(session), &error)) {
                m_form.m_prompts.error(error);
                return false;
            }
            env.journal = &m_journal;
        }
        return true;
    }

private:
    TformCheckContentMain &m_form;
    TActionLock m_lock;
    TActionScope m_scope;
    TActionJournal m_journal;
};

void TformCheckContentMain::delCheckActExecute()
{
    if (m_busy || !contextReady(m_context, m_info) || !MarkingActionState(m_model.list()).markedCommands)
        return;
    if (!ConfirmDelete(m_prompts, *m_context.options))
        return;
    m_aborted = false;
    TFileActionEnv env { &m_model.list(), m_context.options, &m_prompts, &m_platform, m_context.log, m_info,
        &m_aborted };
    ActionRun run(*this);
    if (!run.start(env))
        return;
    TDeletePass pass(env);
    TformDeleteProgress progress(m_aborted, this);
    pass.OnProgress = [&progress](const TActionProgress &p) { progress.setProgress(p.percent, p.path); };
    // The window shows for a moment before the first file goes.
    runFileAction(pass, progress, 200);
}

void TformCheckContentMain::RemFromListActExecute()
{
    if (m_busy || !contextReady(m_context, m_info) || !MarkingActionState(m_model.list()).markedCommands)
        return;
    if (!ConfirmRemove(m_prompts, *m_context.options))
        return;
    m_aborted = false;
    TRemovePass pass(
        { &m_model.list(), m_context.options, &m_prompts, &m_platform, m_context.log, m_info, &m_aborted });
    TformPassProgress progress(QLatin1String(RemovingCaption), m_aborted, this);
    pass.OnProgress = [&progress](const TActionProgress &p) { progress.setProgress(p.total, p.done); };
    runFileAction(pass, progress);
}

void TformCheckContentMain::copyToActExecute()
{
    if (m_busy || !contextReady(m_context, m_info) || !MarkingActionState(m_model.list()).markedCommands)
        return;
    TformSaveTo *form = saveToForm();
    if (form->exec() != QDialog::Accepted)
        return;
    m_aborted = false;
    TFileActionEnv env { &m_model.list(), m_context.options, &m_prompts, &m_platform, m_context.log, m_info,
        &m_aborted };
    ActionRun run(*this);
    if (!run.start(env))
        return;
    TMovePass pass(env, form->folder(), form->conflict());
    TformPassProgress progress(QLatin1String(MovingCaption), m_aborted, this);
    pass.OnProgress = [&progress](const TActionProgress &p) { progress.setProgress(p.total, p.done); };
    runFileAction(pass, progress);
}

void TformCheckContentMain::undoActExecute()
{
    if (m_busy || !contextReady(m_context, m_info))
        return;
    TformUndo form(UndoEntriesFromLog(*m_context.log), m_prompts, this);
    if (form.exec() != QDialog::Accepted)
        return;
    m_aborted = false;
    TFileActionEnv env { nullptr, m_context.options, &m_prompts, &m_platform, m_context.log, m_info,
        &m_aborted };
    ActionRun run(*this);
    if (!run.start(env))
        return;
    TUndoPass pass(env, form.selectedEntries());
    TformPassProgress progress(QLatin1String(MovingCaption), m_aborted, this);
    pass.OnProgress = [&progress](const TActionProgress &p) { progress.setProgress(p.total, p.done); };
    m_busy = true;
    updateAllAction();
    progress.run([this, &pass] { return pass.Step(m_stepBudget); });
    m_busy = false;
    // The shortened log is stored with a saved session at once.
    if (pass.LinesDeleted() > 0 && m_context.undoShortenedLog)
        m_context.undoShortenedLog();
    updateAllAction();
    showErrors(pass.Errors());
}

} // namespace brx

#include "checkContentMainForm.moc"
