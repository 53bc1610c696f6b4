/*
 * The result window's main widget. A stacked widget shows either the "Perform Search" placeholder
 * or the list page: a tree view over ResultListModel with the statistics and mark counter labels
 * below it. createActions adds each action to the widget, so its shortcut works while the focus is
 * inside, and fills the row context menu. updateFocusActions enables the row actions only while a
 * row is current. updateAllAction refreshes the list-wide actions and the statistics after marking
 * edits, model resets and toggles. Header clicks sort through the model, Find and FindNext search
 * through the list, and opening, revealing and properties go through the platform services, with
 * messages shown by the prompts.
 */
#include "results/checkContentMainForm.h"

#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "results/FileSizeText.h"
#include "results/Info.h"
#include "results/Marking.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"
#include "results/StatisticsText.h"

#if __has_include("results/searchForm.h")
#include "results/searchForm.h"
// Defined only when the search dialog's header is present; Find shows that dialog only then.
#define BRX_HAVE_SEARCH_FORM 1
#endif

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace brx {

namespace {

// Group colours are light or dark whatever the desktop's theme: the text
// takes the colour that reads on the row's band.
class BandDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows without a band keep the style's own colours.
        if (option->backgroundBrush.style() == Qt::NoBrush)
            return;
        const QColor back = option->backgroundBrush.color();
        const bool disabled = index.data(ResultListModel::DisabledRole).toBool();
        // A light band gets black text and a dark one white. For example, a band of lightness 0.8
        // gets black, or grey (128, 128, 128) when the row is disabled.
        QColor text = back.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
        if (disabled)
            text = back.lightnessF() > 0.5 ? QColor(128, 128, 128) : QColor(160, 160, 160);
        option->palette.setColor(QPalette::Text, text);
        if (disabled)
            option->state &= ~QStyle::State_Enabled;
    }
};

// Enter opens the focused file; everything else is the view's.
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
            // Only an unmodified Enter or Return is taken; with a modifier the key goes on to the
            // view.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
                m_form->OpenFocused();
                return true;
            }
            // An unmodified Space is taken from the view and toggles the marks of the selected
            // rows.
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

// The label, list page and view are created without a parent. Adding them to the stack and the
// layouts below makes this widget's tree own them.
TformCheckContentMain::TformCheckContentMain(ResultListModel &model, IPlatformServices &platform,
    IPrompts &prompts, QWidget *parent)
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
    // The placeholder text is 1.6 times the base point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    m_performSearch->setFont(bold);
    m_performSearch->setAlignment(Qt::AlignCenter);
    m_performSearch->setForegroundRole(QPalette::PlaceholderText);
    m_performSearch->setObjectName(QStringLiteral("performSearchPnl"));

    m_view->setObjectName(QStringLiteral("VST"));
    m_view->setAccessibleName(QStringLiteral("Result list"));
    m_view->setModel(&m_model);
    m_view->setItemDelegate(new BandDelegate(m_view));
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setExpandsOnDoubleClick(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view never sorts by itself: header clicks go to headerClicked and the list decides.
    m_view->setSortingEnabled(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_view->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    // Column -1 shows no sort indicator at the start.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    // Starting widths per column, in average character widths, so they scale with the view's font.
    const int widths[ResultColumnCount] = { 28, 50, 11, 26, 18, 22, 22, 10, 12, 12, 11 };
    for (int column = 0; column < ResultColumnCount; ++column)
        header->resizeSection(column, widths[column] * charWidth);
    // The filter is parented to the view and goes with it.
    m_view->installEventFilter(new EnterFilter(this, m_view));

    m_markCounter->setObjectName(QStringLiteral("markCountLbl"));
    m_markCounter->setAccessibleName(QStringLiteral("Mark counter"));
    m_statistics->setObjectName(QStringLiteral("statisticsLbl"));
    m_statistics->setAccessibleName(QStringLiteral("Statistics"));
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(4, 2, 4, 2);
    statusRow->addWidget(m_statistics);
    statusRow->addStretch();
    statusRow->addWidget(m_markCounter);

    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_view, 1);
    listLayout->addLayout(statusRow);

    m_stack->addWidget(m_performSearch);
    m_stack->addWidget(m_listPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    createActions();

    connect(header, &QHeaderView::sectionClicked, this, &TformCheckContentMain::headerClicked);
    // A double click on empty space gives an invalid index and is ignored.
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            OpenFocused();
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The row actions are refreshed before the menu shows, so their enabled state matches the
        // current row.
        updateFocusActions();
        m_rowMenu->popup(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TformCheckContentMain::updateFocusActions);
    connect(&m_model, &ResultListModel::markEdited, this, [this] { updateAllAction(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops the view's hidden rows: take the filter's from the records.
        const TResultList &rows = m_model.list();
        // The view's row numbers are the list's row numbers, which is how the hidden rows are
        // copied across.
        for (int row = 0; row < rows.count(); ++row)
            if (rows.row(row).isHidden())
                m_view->setRowHidden(row, QModelIndex(), true);
        updateAllAction();
    });

    // The widget starts on the placeholder until a search fills the list.
    showPerformSearch(true);
    updateAllAction();
}

TformCheckContentMain::~TformCheckContentMain() = default;

void TformCheckContentMain::createActions()
{
    auto make = [this](const QString &caption, const QString &hint, const QKeySequence &shortcut,
                    const char *name) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // With WidgetWithChildrenShortcut, a shortcut fires only while the focus is in this widget
        // or its children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Added to the widget so the shortcut works even when the action is in no menu.
        addAction(action);
        return action;
    };
    m_findAct = make(QStringLiteral("Find..."), QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F), "findAct");
    m_findAct->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    m_findNextAct = make(QStringLiteral("Find next"), QStringLiteral("Find next"), QKeySequence(Qt::Key_F3), "findNextAct");
    m_openAct = make(QStringLiteral("Open..."), QStringLiteral("Open"), {}, "openAct");
    m_openFolderAct = make(QStringLiteral("Open Containing Folder..."), QStringLiteral("Open Containing Folder"), {},
        "openFolderAct");
    m_toggleSelAct = make(QStringLiteral("Mark / unmark selected  (Spacebar)"),
        QStringLiteral("Mark / unmark selected"), {}, "toggleSelAct");
    m_markSameFolderAct = make(QStringLiteral("Mark same folder as selected..."),
        QStringLiteral("Mark same folder as selected"), {}, "markSameFolderAct");
    m_copyFileNameAct = make(QStringLiteral("Copy file name"), QStringLiteral("Copy file name"),
        QKeySequence(Qt::CTRL | Qt::Key_C), "copyFileNameAct");
    m_copyFolderNameAct = make(QStringLiteral("Copy folder name"), QStringLiteral("Copy folder name"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), "copyFolderNameAct");
    m_propertiesAct = make(QStringLiteral("Properties..."), QStringLiteral("Properties"), {}, "propertiesAct");

    // Marking by folder comes with the marking windows.
    m_markSameFolderAct->setEnabled(false);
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
    // The same action objects as in the row menu, so enabling one here shows wherever they are
    // placed.
    return { m_findAct, m_findNextAct, m_openAct, m_openFolderAct, m_toggleSelAct, m_markSameFolderAct,
        m_copyFileNameAct, m_copyFolderNameAct, m_propertiesAct };
}

void TformCheckContentMain::showPerformSearch(bool show)
{
    m_stack->setCurrentWidget(show ? static_cast<QWidget *>(m_performSearch) : m_listPage);
}

bool TformCheckContentMain::isPerformSearchShown() const
{
    return m_stack->currentWidget() == m_performSearch;
}

void TformCheckContentMain::AutoHideColumns(quint8 mode)
{
    // Qualified with the namespace, so the free function is called rather than this member of the
    // same name.
    const auto shown = brx::AutoHideColumns(mode);
    for (int column = 0; column < ResultColumnCount; ++column)
        m_view->setColumnHidden(column, !shown[size_t(column)]);
    // The model is told the search mode along with the column visibility.
    m_model.setSearchMode(mode);
}

void TformCheckContentMain::clearSortIndicator()
{
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TformCheckContentMain::headerClicked(int column)
{
    // The header flips its own indicator before this runs; the list decides.
    if (!m_model.columnClicked(column)) {
        // When the list refuses to sort, the indicator the header set for itself is taken away
        // again.
        clearSortIndicator();
        return;
    }
    // The indicator is taken from the model's sort column and the list's direction, not from what
    // the header flipped to.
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
    // A current row outside the list gives an empty path, which every caller treats as nothing
    // focused.
    return row >= 0 && row < m_model.list().count() ? m_model.list().row(row).Path : QString();
}

void TformCheckContentMain::updateFocusActions()
{
    const bool focused = focusedRow() >= 0;
    for (QAction *action :
        { m_openAct, m_openFolderAct, m_copyFileNameAct, m_copyFolderNameAct, m_propertiesAct, m_toggleSelAct })
        action->setEnabled(focused);
}

void TformCheckContentMain::updateAllAction()
{
    const bool hasRows = m_model.list().count() > 0;
    m_findAct->setEnabled(hasRows);
    m_findNextAct->setEnabled(hasRows);
    m_markCounter->setVisible(hasRows);
    updateFocusActions();
    // Statistics are recounted only when an info record is attached; otherwise ShowStatistics
    // shows zeros.
    if (m_info)
        m_model.list().RecountStatistics(*m_info);
    ShowStatistics();
}

void TformCheckContentMain::ShowStatistics()
{
    // Shown when no info record is attached, so the labels always get a text.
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
    // Kept for the next FindNext; Find sets them from the dialog first.
    m_findText = text;
    m_findDirection = direction;
}

void TformCheckContentMain::Find()
{
#ifdef BRX_HAVE_SEARCH_FORM
    TformSearch dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setFindText(dialog.text(), dialog.direction());
    FindNext();
#else
    // Wiring point: the "Search Text" dialog (results/searchForm.h) sets the
    // text and direction here and then runs FindNext.
#endif
}

bool TformCheckContentMain::FindNext()
{
    // The search starts at the focused row, or -1 when no row is current.
    const TFindResult result = m_model.list().FindInList(m_findText, m_findDirection, focusedRow());
    m_view->setFocus();
    if (result.focusedRow >= 0) {
        const QModelIndex index = m_model.index(result.focusedRow, 0);
        // A found row becomes the only selection and is scrolled into view.
        if (result.found) {
            m_view->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_view->scrollTo(index);
        } else if (focusedRow() < 0) {
            // When nothing matched and no row was current, the list's row becomes current without
            // changing the selection, so the next search goes on from there.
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
    // Checked first so a missing file gets a warning instead of a failed launch.
    if (!QFileInfo::exists(path)) {
        m_prompts.warning(path + QLatin1Char('\n') + QStringLiteral("could not be found"));
        return;
    }
    m_platform.openWithShell(path);
}

void TformCheckContentMain::ToggleSelected()
{
    std::vector<int> rows;
    // selectedRows follows the order of selection, so the rows are sorted ascending before they
    // are handed on.
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    // With no selection, nothing is toggled and nothing is recounted.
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
    // Only the folder part of the focused path is copied.
    if (!path.isEmpty())
        QApplication::clipboard()->setText(folderPart(path).toString());
}

void TformCheckContentMain::ShowProperties()
{
    const QString path = focusedPath();
    // The platform's properties window is preferred; the text below is built only when it reports
    // failure.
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
    // Owner, group and other in turn, read-write-execute each: for example, a file readable and
    // writable by its owner and readable by everyone else gives "rw-r--r--".
    const struct { QFile::Permission flag; char letter; } bits[] = { { QFile::ReadOwner, 'r' }, { QFile::WriteOwner, 'w' },
        { QFile::ExeOwner, 'x' }, { QFile::ReadGroup, 'r' }, { QFile::WriteGroup, 'w' }, { QFile::ExeGroup, 'x' },
        { QFile::ReadOther, 'r' }, { QFile::WriteOther, 'w' }, { QFile::ExeOther, 'x' } };
    for (const auto &bit : bits)
        permissions += p.testFlag(bit.flag) ? QLatin1Char(bit.letter) : QLatin1Char('-');
    // The size is shown formatted for the locale and again as an exact byte count; the dates use
    // the locale's short format.
    const QString text = QStringLiteral("Path : %1\nSize : %2 (%3 bytes)\nModified : %4\nCreated : %5\nOwner : %6\n"
                                        "Group : %7\nPermissions : %8")
                             .arg(path, FormatFileSize(info.size(), locale), QString::number(info.size()),
                                 locale.toString(info.lastModified(), QLocale::ShortFormat),
                                 locale.toString(info.birthTime(), QLocale::ShortFormat), info.owner(), info.group(),
                                 permissions);
    m_prompts.information(text, QStringLiteral("Properties"));
}

} // namespace brx
