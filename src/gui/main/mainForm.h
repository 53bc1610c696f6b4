#pragma once

#include "config/ApplicationOption.h"
#include "config/SearchCriteria.h"
#include "engine/CriteriaControls.h"
#include "engine/SearchController.h"
#include "gui/main/searchPage.h"
#include "results/Info.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"
#include "storage/FileTypeMenu.h"
#include "storage/LifetimeCounter.h"
#include "storage/SearchSession.h"
#include "storage/SessionLifecycle.h"
#include "storage/SessionStatus.h"

#include <QMainWindow>

#include <memory>

class QTabWidget;

namespace brx {

class IClock;
class IPlatformServices;
class IPrompts;
class TFolderTreeModel;
class TMainActions;
class TMainTray;
class TProgressPanel;
class TSearchPage;
class TformCheckContentMain;
class TformCounter;
class TformSearchInfo;
struct TExportChoice;

// What the main window works with, passed in so tests can give fakes and
// temporary folders.
struct TMainWindowEnv
{
    IPlatformServices *platform = nullptr;
    IPrompts *prompts = nullptr;
    const IClock *clock = nullptr;
    QString dataFolder; // ends in "/"
    QString programFolder; // ends in "/"
    bool shellMode = false; // started with "-shell"
};

// The main window: a shell around "Step 1 : Search" (TSearchPage), the
// progress area that replaces the steps while a search runs
// (TProgressPanel), and "Step 2 : Process" with the result window. Its
// commands are TMainActions; the search session behind it is TSearchSession.
// It owns the settings, the lifetime counters, the session log and the
// protected-folder list (kept by the folder tree).
class TformName : public QMainWindow, private ISessionView
{
    Q_OBJECT
public:
    explicit TformName(const TMainWindowEnv &env, QWidget *parent = nullptr);
    ~TformName() override;

    // --- what other windows and tests read ---
    TApplicationOption &options() { return m_options; }
    TLifetimeCounter &counters() { return m_counters; }
    const TSearchCriteria &criteria() const { return m_search->Criteria(); }
    TInfo &info() { return m_search->Info(); }
    TSessionLog &sessionLog() { return m_log; }
    TSearchController &controller() { return m_controller; }
    const TSessionState &session() const { return m_lifecycle->State(); }
    bool isSearching() const;

    // "SEARCH": the checks, then the search starts; false when it did not.
    bool searchActExecute();
    // "New Session" (reset) and "New session with the same search" (keep).
    void NewSession(bool ask, bool resetCriteria);
    // The File menu's session commands.
    void loadParamAct();
    void saveParamAct();
    void SaveSessionAs1Click();
    void ExportSession1Click();

    // Where the desktop has no notification area, minimising to the tray only
    // minimises.
    void setTrayAvailable(bool available);
    // Minimise with the tray rule, and "Show" / double-click on the tray icon.
    void minimizeWindow();
    void restoreFromTray();

    // Tools: "File type menu builder..." (the general menu is read again
    // after "Ok") and "Options...".
    void menuBuilderActExecute();
    void optionsActExecute();

signals:
    // A search ended and the steps after it are done: the questions, the
    // guide, the automatic save and shutdown.
    void searchOver(bool aborted);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void connectActions();
    void connectController();
    void connectResultWindow();
    void applyShellHandOver();
    TFolderTreeModel &folderTree() const { return m_searchPage->folderTree(); }

    void setSearching(bool searching);
    void EndSearch(bool aborted);
    void afterEndSearch(bool aborted);
    void LockSession();
    void UnlockSession();
    void showProcessPage(bool enabled);
    void firstActivation();
    bool writeReport(const QString &path, const TExportChoice &choice, QString *errorText);

    // What the session lifecycle asks of the window.
    bool WriteSession(const QString &path, QString *errorText) override;
    void ClearSession(bool resetCriteria) override;
    void ShowSession(TSessionData &session) override;
    void SetFormCaption(const QString &caption) override;
    bool RunShutdownCountdown() override;

    void showGuide();

    TMainWindowEnv m_env;
    TApplicationOption m_options;
    TLifetimeCounter m_counters;
    TFileTypeMenus m_menus;
    ResultListModel m_model;
    TSessionLog m_log;
    std::unique_ptr<TSessionLifecycle> m_lifecycle;
    // Goes after the controller, which may still be stopping a search that
    // counts into its statistics.
    std::unique_ptr<TSearchSession> m_search;
    TSearchController m_controller;
    bool m_firstActivationPending = true;

    TMainActions *m_actions = nullptr;
    QTabWidget *m_stepTabs = nullptr;
    TSearchPage *m_searchPage = nullptr;
    TformCheckContentMain *m_resultForm = nullptr;
    TProgressPanel *m_progressPanel = nullptr;
    TformCounter *m_counterForm = nullptr;
    TformSearchInfo *m_searchInfoForm = nullptr;
    TMainTray *m_tray = nullptr;
};

} // namespace brx
