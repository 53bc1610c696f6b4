/*
 * The result window widget. It builds the list view, the actions toolbar and menus, the row
 * commands, the marking, the filter and the file action runner, all over one model, and holds the
 * command state and action context they read. A stacked widget shows either the "Perform Search"
 * label or the list page, which stacks the toolbar, the view and a status row. connectCommands
 * wires each action to its handler. passHost hands marking and file actions callbacks into this
 * window's busy flag, focus, hidden-row sync and refresh. updateAllAction works out the command
 * state again from the list, the log and the context, recounts statistics into the info, and
 * applies the enabled states.
 */
#include "gui/results/checkContentMainForm.h"

#include "config/SearchCriteria.h"
#include "gui/results/ResultActions.h"
#include "gui/results/ResultFilter.h"
#include "gui/results/ResultMarking.h"
#include "gui/results/ResultRowCommands.h"
#include "gui/results/ResultView.h"
#include "gui/widgets/TextBoxShortcutGuard.h"
#include "results/Info.h"
#include "results/Marking.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"
#include "results/StatisticsText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace brx {

namespace {

// Enter opens the focused file and Space marks the selection; everything
// else is the view's.
class RowKeys final : public QObject
{
public:
    // open and toggle are called in place of the view's own handling of these keys.
    RowKeys(std::function<void()> open, std::function<void()> toggle, QObject *parent)
        : QObject(parent)
        , m_open(std::move(open))
        , m_toggle(std::move(toggle))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Both the main Return key and the keypad Enter count, but only without modifiers; any
            // other combination goes on to the view.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && key->modifiers() == Qt::NoModifier) {
                m_open();
                // Returning true consumes the key, so the view never sees it.
                return true;
            }
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                m_toggle();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
    std::function<void()> m_toggle;
};

} // namespace

// The marking and file action runner get passHost() callbacks capturing this, so they call back
// into this window for busy state, focus and refresh.
TformCheckContentMain::TformCheckContentMain(
    ResultListModel &model, IPlatformServices &platform, IPrompts &prompts, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_resultView(new TResultView(model, platform, this))
    , m_actions(new TResultActions(this))
    , m_rowCommands(new TResultRowCommands(model, *m_resultView->view(), platform, prompts, this))
    , m_marking(new TResultMarking(model, prompts, passHost(), this))
    , m_filter(new TResultFilter(
          model, prompts, *m_marking, m_context, [this] { return m_state.busy; }, this))
    , m_fileActions(new TFileActionRunner(model, platform, prompts, m_context, passHost(), this))
    , m_stack(new QStackedWidget(this))
    , m_performSearch(new QLabel(QStringLiteral("Perform Search")))
    , m_listPage(new QWidget)
    , m_markCounter(new QLabel)
    , m_statistics(new QLabel)
{
    setObjectName(QStringLiteral("formCheckContentMain"));

    QFont bold = m_performSearch->font();
    bold.setBold(true);
    // The label's font is bold at 1.6 times its point size: 9 pt becomes 14.4 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    m_performSearch->setFont(bold);
    m_performSearch->setAlignment(Qt::AlignCenter);
    // The placeholder role gives the label the palette's dimmed text colour.
    m_performSearch->setForegroundRole(QPalette::PlaceholderText);
    m_performSearch->setObjectName(QStringLiteral("performSearchPnl"));

    m_markCounter->setObjectName(QStringLiteral("markCountLbl"));
    m_markCounter->setAccessibleName(QStringLiteral("Mark counter"));
    m_statistics->setObjectName(QStringLiteral("statisticsLbl"));
    m_statistics->setAccessibleName(QStringLiteral("Statistics"));
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(4, 2, 4, 2);
    statusRow->addWidget(m_statistics);
    statusRow->addStretch();
    statusRow->addWidget(m_markCounter);

    QTreeView *view = m_resultView->view();
    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_actions->toolBar());
    listLayout->addWidget(view, 1);
    listLayout->addLayout(statusRow);

    m_stack->addWidget(m_performSearch);
    m_stack->addWidget(m_listPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    new TextBoxShortcutGuard(this);
    // The key filter is parented to the view, so it goes with the view.
    view->installEventFilter(new RowKeys([this] { OpenFocused(); }, [this] { ToggleSelected(); }, view));
    connectCommands();

    connect(view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double click on empty space gives an invalid index and is ignored. OpenFocused acts on
        // the current row, not on the index itself.
        if (index.isValid())
            OpenFocused();
    });
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
        // The focus flag is refreshed first, so the menu's items are enabled for the current row.
        focusChanged();
        m_actions->rowMenu()->popup(view->viewport()->mapToGlobal(pos));
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TformCheckContentMain::focusChanged);
    // Editing a mark changes the counts, so the whole command state and the statistics are worked
    // out again.
    connect(&m_model, &ResultListModel::markEdited, this, &TformCheckContentMain::updateAllAction);
    // The view takes the filter's hidden rows from the records first.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TformCheckContentMain::updateAllAction);
    connect(m_resultView, &TResultView::viewModeApplied, m_actions, &TResultActions::showViewMode);
    connect(m_filter, &TResultFilter::switched, m_actions, &TResultActions::showFilterOn);

    // The window starts on the "Perform Search" page until a caller shows the list.
    showPerformSearch(true);
    m_resultView->applyViewMode();
    updateAllAction();
}

TformCheckContentMain::~TformCheckContentMain()
{
    // The worker ends and the store's file goes before the list's cells do.
    m_resultView->dropPreviews();
}

void TformCheckContentMain::connectCommands()
{
    TResultActions &a = *m_actions;
    TResultRowCommands *row = m_rowCommands;
    connect(a.find, &QAction::triggered, row, &TResultRowCommands::find);
    connect(a.findNext, &QAction::triggered, row, &TResultRowCommands::findNext);
    connect(a.open, &QAction::triggered, row, &TResultRowCommands::openFocused);
    connect(a.openFolder, &QAction::triggered, row, &TResultRowCommands::openContainingFolder);
    connect(a.copyFileName, &QAction::triggered, row, &TResultRowCommands::copyFileName);
    connect(a.copyFolderName, &QAction::triggered, row, &TResultRowCommands::copyFolderName);
    connect(a.properties, &QAction::triggered, row, &TResultRowCommands::showProperties);
    connect(a.toggleSelection, &QAction::triggered, this, &TformCheckContentMain::ToggleSelected);

    // Commands that open modal windows run after the event that asked for
    // them has returned: a screen reader's "press" gets its answer at once.
    const auto markSameFolder = [this] { m_marking->markSameFolder(m_resultView->selectedRows()); };
    // The menu action is queued; the markSameFolderChosen signal below calls the same lambda
    // directly.
    connect(a.markSameFolder, &QAction::triggered, this, markSameFolder, Qt::QueuedConnection);
    connect(&a, &TResultActions::markSameFolderChosen, this, markSameFolder);
    connect(&a, &TResultActions::autoMarkChosen, m_marking, &TResultMarking::autoMark);
    connect(&a, &TResultActions::filterConfigureChosen, m_filter, &TResultFilter::configure);
    connect(&a, &TResultActions::filterToggleChosen, m_filter, &TResultFilter::toggle);
    connect(&a, &TResultActions::viewModeChosen, m_resultView, &TResultView::viewClick);

    TFileActionRunner *files = m_fileActions;
    // Each file action opens prompts, so it is queued like Mark same folder.
    connect(
        a.deleteMarked, &QAction::triggered, files, &TFileActionRunner::deleteMarked, Qt::QueuedConnection);
    connect(
        a.removeMarked, &QAction::triggered, files, &TFileActionRunner::removeMarked, Qt::QueuedConnection);
    connect(a.moveMarked, &QAction::triggered, files, &TFileActionRunner::moveMarked, Qt::QueuedConnection);
    connect(a.undoMoves, &QAction::triggered, files, &TFileActionRunner::undoMoves, Qt::QueuedConnection);
    connect(&a, &TResultActions::linkChosen, files, &TFileActionRunner::linkMarked, Qt::QueuedConnection);
}

TResultPassHost TformCheckContentMain::passHost()
{
    TResultPassHost host;
    // The lambdas capture this, so the host is usable only while this window lives.
    host.busy = [this] { return m_state.busy; };
    host.setBusy = [this](bool busy) { setBusy(busy); };
    host.focusRow = [this](int row) { m_resultView->focusRow(row); };
    host.rowsChanged = [this] { rowsChanged(); };
    host.refresh = [this] { updateAllAction(); };
    return host;
}

void TformCheckContentMain::setActionContext(const TResultActionContext &context)
{
    m_context = context;
    // The view takes its mode, grid, font and colours from the context's options, which may be
    // null.
    m_resultView->setOptions(m_context.options);
}

void TformCheckContentMain::setInfo(TInfo *info)
{
    m_info = info;
    // The file action runner gets the same info object that the statistics are counted into.
    m_fileActions->setInfo(info);
}

void TformCheckContentMain::showPerformSearch(bool show)
{
    // The cast gives the conditional one pointer type.
    m_stack->setCurrentWidget(show ? static_cast<QWidget *>(m_performSearch) : m_listPage);
}

bool TformCheckContentMain::isPerformSearchShown() const
{
    return m_stack->currentWidget() == m_performSearch;
}

void TformCheckContentMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Applies the view mode again on every show, so settings changed while the window was hidden
    // take effect.
    m_resultView->applyViewMode();
}

// --- the view ---

QTreeView *TformCheckContentMain::list() const
{
    return m_resultView->view();
}

void TformCheckContentMain::setPreviewsFolder(const QString &dataFolder, IThumbnailSource *source)
{
    m_resultView->setPreviewsFolder(dataFolder, source);
}

void TformCheckContentMain::resetPreviews()
{
    m_resultView->resetPreviews();
}

void TformCheckContentMain::stopPreviews()
{
    m_resultView->stopPreviews();
}

void TformCheckContentMain::clearSortIndicator()
{
    m_resultView->clearSortIndicator();
}

void TformCheckContentMain::RefreshPref()
{
    m_resultView->refreshPreferences();
}

void TformCheckContentMain::AutoHideColumns(quint8 mode)
{
    m_resultView->autoHideColumns(mode);
    m_actions->showSearchMode(mode);
}

// --- state ---

void TformCheckContentMain::setBusy(bool busy)
{
    m_state.busy = busy;
    // The commands wait at once; once the pass is over they follow what it changed.
    if (busy)
        updateAllAction();
}

void TformCheckContentMain::rowsChanged()
{
    m_resultView->syncHiddenRows();
    updateAllAction();
}

void TformCheckContentMain::focusChanged()
{
    // Only the focus flag changes; the counts from the last updateAllAction stand.
    m_state.hasFocus = m_rowCommands->focusedRow() >= 0;
    applyCommandState();
}

void TformCheckContentMain::applyCommandState()
{
    const TResultCommandsEnabled enabled = ResultCommandsEnabled(m_state);
    m_actions->apply(enabled);
    // The mark counter's visibility is part of the enabled state, not only its text.
    m_markCounter->setVisible(enabled.markCounterShown);
}

void TformCheckContentMain::updateAllAction()
{
    const TMarkingActionState list = MarkingActionState(m_model.list());
    m_state.hasRows = list.listCommands;
    m_state.hasMarked = list.markedCommands;
    m_state.hasFocus = m_rowCommands->focusedRow() >= 0;
    // A missing log or an empty sameContentGroups callback counts as false.
    m_state.hasMovedFiles = m_context.log && m_context.log->IsAnyMovedFile();
    m_state.sameContentGroups = m_context.sameContentGroups && m_context.sameContentGroups();
    // Without an info nothing is recounted, and ShowStatistics shows a default TInfo.
    if (m_info)
        m_model.list().RecountStatistics(*m_info);
    ShowStatistics();
    applyCommandState();
}

void TformCheckContentMain::ShowStatistics()
{
    // A default-built TInfo, made once, gives the texts shown when no info is set.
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

// --- commands ---

void TformCheckContentMain::OpenFocused()
{
    m_rowCommands->openFocused();
}

void TformCheckContentMain::ToggleSelected()
{
    // Marks the selected rows, or unmarks them when all are marked, as TResultMarking decides.
    m_marking->toggleSelected(m_resultView->selectedRows());
}

void TformCheckContentMain::deactivateFilter()
{
    m_filter->deactivate();
}

void TformCheckContentMain::resetMarkingWindows()
{
    // Both the marking windows and the filter's window go back to their defaults.
    m_marking->resetWindows();
    m_filter->resetWindow();
}

} // namespace brx
