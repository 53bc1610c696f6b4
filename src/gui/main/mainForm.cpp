/*
 * Runs the main window. The constructor wires the session lifecycle, the search session, the
 * search controller and the result window. The two steps "Search" and "Process" live in a tab
 * widget that a progress panel replaces while a search runs. searchActExecute switches the window
 * into searching, and the controller reports the end through searchEnded to EndSearch, which
 * restores the window and posts afterEndSearch for the final questions. Session commands go to
 * TSessionLifecycle, which is given this window as its ISessionView. Every session command is
 * refused while isSearching is true.
 */
#include "gui/main/mainForm.h"

#include "config/Clock.h"
#include "config/Colors.h"
#include "config/FolderTreeModel.h"
#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "config/ShellHandOver.h"
#include "engine/EngineSettings.h"
#include "gui/main/aboutDialog.h"
#include "gui/main/countdownProgress.h"
#include "gui/main/guideForm.h"
#include "gui/main/mainActions.h"
#include "gui/main/mainTray.h"
#include "gui/main/optionsForm.h"
#include "gui/main/progressPanel.h"
#include "gui/main/searchInfoForm.h"
#include "gui/main/searchPage.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/session/counterForm.h"
#include "gui/session/exportForm.h"
#include "gui/session/menuBuilderForm.h"
#include "gui/widgets/AccessibleTabBar.h"
#include "storage/SessionExport.h"
#include "storage/StartUp.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace brx {

// m_controller is built on the model's list, the same list that the search session and the result
// window work on.
TformName::TformName(const TMainWindowEnv &env, QWidget *parent)
    : QMainWindow(parent)
    , m_env(env)
    , m_log(m_options, *env.clock)
    , m_controller(m_model.list())
{
    setObjectName(QStringLiteral("formName"));
    ISessionView &view = *this;
    // The lifecycle is made first because the search session keeps a pointer to it.
    m_lifecycle = std::make_unique<TSessionLifecycle>(view, m_options, *m_env.prompts, *m_env.platform);
    m_search = std::make_unique<TSearchSession>(TSearchSession::TDependencies { .options = &m_options,
        .counters = &m_counters,
        .list = &m_model.list(),
        .log = &m_log,
        .lifecycle = m_lifecycle.get(),
        .platform = m_env.platform,
        .prompts = m_env.prompts,
        .programFolder = m_env.programFolder,
        .dataFolder = m_env.dataFolder });
    // The caption first: the session is unnamed.
    m_lifecycle->SetSessionStatus();

    // Settings and counters are read before any widget is built, so the widgets start from the
    // stored values. The menus are loaded before the search page, which is given them.
    runStartUp({ m_env.dataFolder, m_env.programFolder }, m_options, *m_env.clock, &m_counters);
    m_menus.Load(m_env.dataFolder, m_env.programFolder);
    m_model.setOptions(&m_options);

    // The order matters: buildUi makes the pages, connectResultWindow makes the counter and
    // search-info windows, and only then are the actions made and connected, since connectActions
    // connects to those windows.
    buildUi();
    m_tray = new TMainTray(this, m_options);
    connectResultWindow();
    m_actions = new TMainActions(this);
    m_actions->fillMenuBar(menuBar());
    connectActions();
    connectController();
    // Both windows take the background colour of the settings from the start.
    applySplitterColor(this, m_options);
    applySplitterColor(m_resultForm, m_options);

    m_searchPage->showCriteria(false);
    // In shell mode the folders and mode handed over by the file manager are applied once, at
    // start.
    if (m_env.shellMode)
        applyShellHandOver();
}

TformName::~TformName()
{
    // The controller may still deliver a signal while it stops a search.
    m_controller.disconnect(this);
    m_controller.disconnect(m_progressPanel);
    // The list's model goes before the window's children.
    m_resultForm->list()->setModel(nullptr);
}

bool TformName::isSearching() const
{
    // The panel stays visible from the start of a search until EndSearch calls
    // setSearching(false), so this also covers the time after the controller has stopped but
    // before EndSearch has run.
    return m_controller.isRunning() || !m_progressPanel->isHidden();
}

// --- building the window ---

void TformName::buildUi()
{
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    m_stepTabs = new QTabWidget;
    m_stepTabs->setObjectName(QStringLiteral("MainPage"));
    m_stepTabs->setAccessibleName(QStringLiteral("Steps"));
    m_searchPage = new TSearchPage(m_search->Criteria(), m_menus, *m_env.clock);
    m_stepTabs->addTab(m_searchPage, QStringLiteral("Step 1 : Search"));

    auto *resPanel = new QWidget;
    resPanel->setObjectName(QStringLiteral("resPanel"));
    auto *resLayout = new QVBoxLayout(resPanel);
    resLayout->setContentsMargins(0, 0, 0, 0);
    m_resultForm = new TformCheckContentMain(m_model, *m_env.platform, *m_env.prompts);
    resLayout->addWidget(m_resultForm);
    m_stepTabs->addTab(resPanel, QStringLiteral("Step 2 : Process"));
    // Step 2 stays disabled until showProcessPage(true), after a finished search or when a
    // finished session is shown.
    m_stepTabs->setTabEnabled(1, false);
    connect(m_stepTabs, &QTabWidget::currentChanged, this,
        [this] { notifyTabStatesChanged(m_stepTabs->tabBar()); });

    m_progressPanel = new TProgressPanel(*m_search, m_options);
    layout->addWidget(m_stepTabs, 1);
    layout->addWidget(m_progressPanel, 1);
    // The panel shares the stretch with the tabs, but only one of the two is visible at a time.
    m_progressPanel->hide();
    setCentralWidget(central);
    resize(1000, 720);
}

void TformName::connectActions()
{
    const TMainActions &a = *m_actions;
    connect(a.search(), &QAction::triggered, this, [this] { searchActExecute(); });
    // The arguments are ask and resetCriteria: "New session" resets the criteria, while the
    // same-search variant keeps them.
    connect(a.newSession(), &QAction::triggered, this, [this] { NewSession(true, true); });
    connect(a.newSessionSameSearch(), &QAction::triggered, this, [this] { NewSession(true, false); });
    // Queued: the menu closes, and a screen reader hears back, before a dialog
    // opens (a modal window must not run inside the caller's event).
    connect(a.openSession(), &QAction::triggered, this, &TformName::loadParamAct, Qt::QueuedConnection);
    connect(a.saveSession(), &QAction::triggered, this, &TformName::saveParamAct, Qt::QueuedConnection);
    connect(
        a.saveSessionAs(), &QAction::triggered, this, &TformName::SaveSessionAs1Click, Qt::QueuedConnection);
    connect(
        a.exportSession(), &QAction::triggered, this, &TformName::ExportSession1Click, Qt::QueuedConnection);
    // Exit goes through close, so closeEvent still refuses during a search and still asks to save.
    connect(a.exit(), &QAction::triggered, this, &QWidget::close);
    connect(
        a.menuBuilder(), &QAction::triggered, this, &TformName::menuBuilderActExecute, Qt::QueuedConnection);
    connect(a.options(), &QAction::triggered, this, &TformName::optionsActExecute, Qt::QueuedConnection);
    connect(a.sessionLog(), &QAction::triggered, this,
        [this] { ViewSessionLog(m_log, m_env.dataFolder, *m_env.platform, *m_env.prompts); });
    // m_searchInfoForm must already exist here; connectResultWindow creates it before this runs.
    connect(a.searchInfo(), &QAction::triggered, m_searchInfoForm, &TformSearchInfo::showReport);
    connect(a.counter(), &QAction::triggered, this, [this] {
        // The statistics are filled in before the modal exec, so the window opens with current
        // numbers.
        m_counterForm->ShowStatistics(m_search->Info(), m_counters);
        m_counterForm->exec();
    });
    connect(a.quickStart(), &QAction::triggered, this, [this] {
        m_env.platform->openWithShell(m_env.programFolder + QStringLiteral("help/quickstart.html"));
    });
    connect(a.guide(), &QAction::triggered, this, &TformName::showGuide);
    connect(a.about(), &QAction::triggered, this, [this] { TAboutDialog(this).exec(); });
    // The search page gets the search command and both new-session commands; search and the
    // same-search variant are in no menu.
    m_searchPage->setActions(a.search(), a.newSession(), a.newSessionSameSearch());
}

void TformName::connectController()
{
    m_progressPanel->connectController(m_controller);
    TSearchController *c = &m_controller;
    connect(c, &TSearchController::searchError, this, [this](const QString &message) {
        // Shown once the search has ended, never while a worker waits.
        QTimer::singleShot(0, this, [this, message] { m_env.prompts->error(message); });
    });
    // The comparison ended early on an error: the groups found so far stay, and the user learns why.
    connect(c, &TSearchController::comparisonError, this, [this](const QString &message) {
        // This is posted as well, so the message box opens after the signal has returned.
        QTimer::singleShot(0, this, [this, message] { m_env.prompts->error(message); });
    });
    // searchEnded carries the aborted flag straight into EndSearch.
    connect(c, &TSearchController::searchEnded, this, &TformName::EndSearch);
}

void TformName::connectResultWindow()
{
    m_counterForm = new TformCounter(this);
    // The counter window follows every recount of the statistics.
    connect(m_resultForm, &TformCheckContentMain::statisticsShown, this,
        [this] { m_counterForm->ShowStatistics(m_search->Info(), m_counters); });
    m_searchInfoForm = new TformSearchInfo(*m_env.prompts, this);
    // Each statistics change of the search info redraws the result window's statistics.
    // ClearSession sets this again on the info that Clear returns.
    m_search->Info().OnStatisticsChanged = [this] { m_resultForm->ShowStatistics(); };
    m_resultForm->setInfo(&m_search->Info());
    TResultActionContext actions;
    actions.options = &m_options;
    actions.log = &m_log;
    actions.sessionModified = [this] { m_lifecycle->SessionChanged(); };
    actions.undoShortenedLog = [this] { m_lifecycle->LogShortenedByUndo(); };
    // The scope is built at each call, so it reflects the folders of the latest search and the
    // protected folders as they are checked now.
    actions.scope
        = [this] { return TActionScope(m_search->SearchedFolders(), folderTree().protectedFolders()); };
    // True only in smTrueDuplicate mode.
    actions.sameContentGroups = [this] { return criteria().searchMode == smTrueDuplicate; };
    actions.sessionFile = [this] { return m_lifecycle->State().fileName; };
    m_resultForm->setActionContext(actions);
    m_resultForm->setPreviewsFolder(m_env.dataFolder);
    m_resultForm->updateAllAction();
    m_resultForm->RefreshPref();
}

// --- Tools, and the folders the file manager hands over ---

void TformName::menuBuilderActExecute()
{
    // The user's menu file in the data folder is the one edited; the copy in the program folder is
    // passed as the second path.
    const QString menuPath = m_env.dataFolder + QStringLiteral("extension.ext");
    TformMenuBuilder builder(m_menus.General, *m_env.prompts, menuPath,
        m_env.programFolder + QStringLiteral("extension.ext"), this);
    const QString problem = MenuLoadProblem(m_menus.GeneralLoad, menuPath);
    if (!problem.isEmpty())
        QTimer::singleShot(0, &builder, [this, problem] { m_env.prompts->warning(problem); });
    if (builder.exec() != QDialog::Accepted)
        return;
    // Only an accepted dialog reloads the file and refills the Add menu. The new load result is
    // kept for the next problem check.
    m_menus.GeneralLoad = m_menus.General.Load(menuPath);
    m_searchPage->fillAddMenu();
}

void TformName::optionsActExecute()
{
    TOptionsContext context;
    context.options = &m_options;
    context.settingsPath = m_env.dataFolder + QLatin1String(SettingsFileName);
    context.programFolder = m_env.programFolder;
    context.prompts = m_env.prompts;
    context.resultForm = m_resultForm;
    context.mainWindow = this;
    brx::optionsActExecute(context);
}

void TformName::applyShellHandOver()
{
    QString error;
    const std::optional<TShellHandOver> handOver
        = ReadShellHandOver(m_env.dataFolder + QLatin1String(ShellHandOverFileName), &error);
    if (!handOver) {
        // Started as a normal window; say why, once the window shows.
        QTimer::singleShot(0, this, [this, error] { m_env.prompts->warning(error); });
        return;
    }
    // The mode is optional; without it the page keeps its current mode.
    if (handOver->mode)
        m_searchPage->selectMode(*handOver->mode);
    m_searchPage->checkHandedOverFolders(handOver->folders);
}

// --- the search ---

bool TformName::searchActExecute()
{
    if (isSearching())
        return false;
    // BeginSearch returns nothing when it refuses to start, and the window is then left untouched.
    const std::optional<TNodeDataSearchList> folders
        = m_search->BeginSearch(folderTree().checkedFolders(), m_searchPage->takeControls());
    if (!folders)
        return false;

    TEngineOverrides overrides;
    overrides.dataFolder = m_env.dataFolder;
    const TEngineSettings engine = MakeEngineSettings(m_options, overrides);

    // A new search starts with every group shown.
    m_resultForm->deactivateFilter();
    m_resultForm->clearSortIndicator();
    m_resultForm->AutoHideColumns(criteria().searchMode);
    m_resultForm->showPerformSearch(true);
    m_progressPanel->begin();
    m_progressPanel->setAutoShutdown(criteria().isAutoShutdown);
    // The window enters the searching state before the controller starts. If StartSearch fails,
    // EndSearch(true) undoes it as it would for an aborted search.
    setSearching(true);
    if (!m_controller.StartSearch(
            m_search->Criteria(), *folders, engine, m_env.platform->systemFolders(), m_search->Info())) {
        EndSearch(true);
        return false;
    }
    return true;
}

// While a search runs its progress replaces the steps, and every command is
// disabled: no other search or session command can start.
void TformName::setSearching(bool searching)
{
    m_actions->setSearching(searching);
    m_tray->setSearching(searching);
    m_stepTabs->setHidden(searching);
    m_progressPanel->setVisible(searching);
}

void TformName::EndSearch(bool aborted)
{
    m_progressPanel->end();
    m_search->SearchEnded(aborted, m_searchPage->protectChecked(), folderTree().protectedFolders(),
        m_controller.searchReport());
    // An aborted search skips the process page, the tray notice, the report and locking.
    if (!aborted)
        showProcessPage(true);
    m_lifecycle->SetSessionStatus();
    m_resultForm->updateAllAction();
    setSearching(false);
    // Attention is requested only when the window is in the background and not hidden in the tray.
    if (!isActiveWindow() && !m_tray->isVisible())
        m_env.platform->requestAttention();

    if (!aborted) {
        m_tray->searchFinished();
        m_resultForm->showPerformSearch(false);
        m_resultForm->resetPreviews();
        m_searchInfoForm->setReport(m_search->SearchReport());
        m_resultForm->updateAllAction();
        // Only a completed search locks the session; ClearSession unlocks it.
        LockSession();
    }
    // The questions at the end wait until the pipeline's last message has returned.
    QTimer::singleShot(0, this, [this, aborted] { afterEndSearch(aborted); });
}

void TformName::afterEndSearch(bool aborted)
{
    // The box asks for one search: the next one starts without it.
    m_progressPanel->setAutoShutdown(false);
    // AfterSearchEnded decides what follows. Only the ShowGuide answer opens the guide here, and
    // searchOver is emitted whatever it returns.
    if (m_search->AfterSearchEnded(aborted) == TAfterSearch::ShowGuide)
        showGuide();
    emit searchOver(aborted);
}

void TformName::showGuide()
{
    TformGuide guide(m_options, m_env.programFolder, this);
    guide.exec();
}

void TformName::showProcessPage(bool shown)
{
    // Enabling step 2 before selecting it, and selecting step 1 before disabling step 2, keeps the
    // current tab on an enabled one.
    if (shown) {
        m_stepTabs->setTabEnabled(1, true);
        m_stepTabs->setCurrentIndex(1);
    } else {
        m_stepTabs->setCurrentIndex(0);
        m_stepTabs->setTabEnabled(1, false);
    }
    notifyTabStatesChanged(m_stepTabs->tabBar());
}

void TformName::LockSession()
{
    m_lifecycle->SetLocked(true);
    m_searchPage->setLocked(true);
}

void TformName::UnlockSession()
{
    m_lifecycle->SetLocked(false);
    m_searchPage->setLocked(false);
}

// --- the session ---

void TformName::NewSession(bool ask, bool resetCriteria)
{
    // Ignored while searching, like every session command.
    if (isSearching())
        return;
    m_lifecycle->NewSession(ask, resetCriteria);
}

void TformName::ClearSession(bool resetCriteria)
{
    // Previews stop, and the filter and marking windows reset, before the search session is
    // cleared.
    m_resultForm->stopPreviews();
    m_resultForm->deactivateFilter();
    m_resultForm->resetMarkingWindows();
    m_resultForm->showPerformSearch(true);
    UnlockSession();
    // Clear returns the info now in use, so the statistics callback and the result window's
    // pointer are set on it again.
    TInfo &info = m_search->Clear(resetCriteria);
    info.OnStatisticsChanged = [this] { m_resultForm->ShowStatistics(); };
    m_resultForm->setInfo(&info);
    if (resetCriteria) {
        m_searchPage->showCriteria(true);
        m_searchPage->clearFoldersAndTypes();
    }
    // The auto-shutdown box follows the criteria after the clear, which may have reset them.
    m_progressPanel->setAutoShutdown(criteria().isAutoShutdown);
    m_resultForm->updateAllAction();
    showProcessPage(false);
}

void TformName::ShowSession(TSessionData &session)
{
    m_search->LoadCriteria(session);
    // A loaded session never arms the automatic shutdown.
    m_progressPanel->setAutoShutdown(false);
    m_searchPage->showCriteria(false);
    m_searchPage->showSession(session);
    m_resultForm->clearSortIndicator();
    m_resultForm->AutoHideColumns(criteria().searchMode);
    m_search->LoadResult(session, folderTree().protectedFolders());
    m_resultForm->resetPreviews();
    // Only a session whose search had finished is locked and opened on step 2.
    if (criteria().isSearchFinish) {
        m_resultForm->showPerformSearch(false);
        LockSession();
        showProcessPage(true);
    }
    m_resultForm->updateAllAction();
}

void TformName::SetFormCaption(const QString &caption)
{
    setWindowTitle(caption);
}

bool TformName::WriteSession(const QString &path, QString *errorText)
{
    return m_search->WriteSession(path, m_searchPage->state(), errorText);
}

bool TformName::RunShutdownCountdown()
{
    bool cancelled = false;
    // The cancel flag is not passed on; the return value alone tells whether the user aborted.
    return brx::RunShutdownCountdown(AutoShutdownSeconds, cancelled, this);
}

void TformName::firstActivation()
{
    // showEvent may schedule this more than once; the flag makes only the first call reopen the
    // autosave.
    if (!m_firstActivationPending)
        return;
    m_firstActivationPending = false;
    // After an automatic save and shutdown the autosaved session comes back.
    m_lifecycle->ReopenAutoSave(m_env.shellMode);
}

void TformName::loadParamAct()
{
    if (!isSearching())
        m_lifecycle->OpenSessionCommand();
}

void TformName::saveParamAct()
{
    if (!isSearching())
        m_lifecycle->SaveSessionCommand();
}

void TformName::SaveSessionAs1Click()
{
    if (!isSearching())
        m_lifecycle->SaveSessionAs();
}

void TformName::ExportSession1Click()
{
    if (isSearching())
        return;
    ExportSession(
        *m_env.prompts, [this] { return TformExport::Ask(*m_env.prompts, this); },
        [this](const QString &path, const TExportChoice &choice, QString *errorText) {
            return writeReport(path, choice, errorText);
        });
}

bool TformName::writeReport(const QString &path, const TExportChoice &choice, QString *errorText)
{
    const QPalette palette = this->palette();
    // Colours are resolved against the window's palette and packed with red in the low byte: red
    // 0x12, green 0x34 and blue 0x56 give 0x563412.
    const auto resolve = [palette](TColor color) {
        const QColor rgb = ColorToQColor(color, palette);
        return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
    };
    std::array<bool, ResultColumnCount> shown {};
    // Only the columns visible in the result list are marked as shown for the report.
    for (int column = 0; column < ResultColumnCount; ++column)
        shown[size_t(column)] = !m_resultForm->list()->isColumnHidden(column);
    return m_search->WriteReport(path, choice, m_searchPage->state(), shown, resolve, errorText);
}

// --- window behaviour ---

void TformName::minimizeWindow()
{
    m_tray->minimizeWindow();
}

void TformName::restoreFromTray()
{
    m_tray->restoreWindow();
}

void TformName::setTrayAvailable(bool available)
{
    m_tray->setAvailable(available);
}

void TformName::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    // Reacts only to the change into the minimized state, not to further state changes of a window
    // that is already minimized.
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized))
        m_tray->windowMinimized();
}

void TformName::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The autosave is reopened 500 ms after the window is shown.
    if (m_firstActivationPending)
        QTimer::singleShot(500, this, &TformName::firstActivation);
}

void TformName::closeEvent(QCloseEvent *event)
{
    // Closing is refused while a search runs, and again when the user cancels the save question.
    if (isSearching()) {
        event->ignore(); // refused, silently
        return;
    }
    if (m_lifecycle->ConfirmSave() == PromptButton::Cancel) {
        event->ignore();
        return;
    }
    (void)m_options.SaveToIni(m_env.dataFolder + QLatin1String(SettingsFileName));
    (void)m_counters.Save(m_env.dataFolder + QLatin1String(LifetimeCounterFileName));
    // The save results above are discarded, so a failed save does not keep the window open.
    m_resultForm->stopPreviews();
    m_tray->hide();
    event->accept();
}

} // namespace brx
