#pragma once

#include "config/ApplicationOption.h"
#include "config/SearchCriteria.h"
#include "engine/CriteriaControls.h"
#include "engine/SearchController.h"
#include "gui/widgets/ElapsedClock.h"
#include "results/Info.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"
#include "storage/FileTypeMenu.h"
#include "storage/LifetimeCounter.h"
#include "storage/SessionLifecycle.h"
#include "storage/SessionStatus.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedLayout;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace brx {

class IClock;
class IPlatformServices;
class IPrompts;
class TFolderTreeModel;
class TformCheckContent;
class TformCheckContentMain;
class TformProcessingList;
class TformCounter;
class TformSearchFile;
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

// The main window: "Step 1 : Search" (folders, mode, criteria, file types),
// the progress area that replaces the tabs while a search runs, and
// "Step 2 : Process" with the result window. It owns the settings, the
// lifetime counters, the criteria, the statistics, the session log and the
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
    const TSearchCriteria &criteria() const { return m_criteria; }
    TInfo &info() { return *m_info; }
    TSessionLog &sessionLog() { return m_log; }
    TSearchController &controller() { return m_controller; }
    TFolderTreeModel &folderTree() const { return *m_folderModel; }
    TformCheckContentMain *resultWindow() const { return m_resultForm; }
    const TSessionState &session() const { return m_lifecycle->State(); }
    TSessionLifecycle &lifecycle() { return *m_lifecycle; }
    bool isSearching() const;
    QString searchReport() const { return m_searchReport; }

    // The mode radio group, and the "Step 1 : Search" controls as plain values.
    void selectMode(quint8 mode);
    TCriteriaControls readControls() const;

    // "SEARCH": the checks, then the search starts; false when it did not.
    bool searchActExecute();
    // "New Session" (reset) and "New session with the same search" (keep).
    void NewSession(bool ask, bool resetCriteria);
    // The File menu's session commands.
    void loadParamAct();
    void saveParamAct();
    void SaveSessionAs1Click();
    void ExportSession1Click();

    // The progress area's host shows this progress window, with its caption
    // in the operation label.
    void ShowFormLinked(QWidget *form);
    void CloseFormProgressLink(QWidget *form);
    QWidget *linkedForm() const;
    QString operationText() const;

    TformSearchFile *fileSearchForm() const { return m_fileSearchForm; }
    TformProcessingList *processingForm() const { return m_processingForm; }
    TformCheckContent *checkContentForm() const { return m_checkContentForm; }
    QTabWidget *mainPage() const { return m_mainPage; }
    QWidget *progressPanel() const { return m_progressPanel; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // Where the desktop has no notification area, minimising to the tray only
    // minimises.
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    // Minimise with the tray rule, and "Show" / double-click on the tray icon.
    void minimizeWindow();
    void restoreFromTray();

    // Tools: "File type menu builder..." (the general menu is read again
    // after "Ok") and "Options...".
    void menuBuilderActExecute();
    void optionsActExecute();
    QAction *menuBuilderAction() const { return m_menuBuilderAct; }
    QAction *optionsAction() const { return m_optionsAct; }
    const TFileTypeMenus &fileTypeMenus() const { return m_menus; }
    QToolButton *addButton() const { return m_addBtn; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildUi();
    void buildMenu();
    QWidget *buildSearchPage();
    QWidget *buildFolderArea();
    QWidget *buildCriteriaArea();
    QWidget *buildScopeArea();
    QWidget *buildTypesArea();
    QWidget *buildSessionButtons();
    QWidget *buildProgressPanel();
    void buildTray();
    void connectController();

    void showControls(const TCriteriaControls &controls);
    void modeClicked(int mode);
    // Enables the controls as TCriteriaControls says for what they show now.
    void refreshEnabling();
    void fillAddMenu();
    void applyShellHandOver();

    void startSearchUi();
    void EndSearch(bool aborted);
    void afterEndSearch(bool aborted);
    void LockSession();
    void UnlockSession();
    void SetSessionStatus();
    void firstActivation();
    bool writeReport(const QString &path, const TExportChoice &choice, QString *errorText);
    // The session as the window holds it, for the session file and the report
    // (the rows stay in the list).
    TSessionData sessionSnapshot() const;

    // What the session lifecycle asks of the window.
    bool WriteSession(const QString &path, QString *errorText) override;
    void ClearSession(bool resetCriteria) override;
    void ShowSession(TSessionData &session) override;
    void SetFormCaption(const QString &caption) override;
    bool RunShutdownCountdown() override;

    void viewSessionLog();
    void quickStart();
    void showCounter();
    void showGuide();
    void showAbout();
    void showSearchInfo();

    TMainWindowEnv m_env;
    TApplicationOption m_options;
    TLifetimeCounter m_counters;
    TSearchCriteria m_criteria;
    // The folders the session's search looked in: the file actions reach
    // files only from these, whatever the folder tree shows later.
    QStringList m_searchedFolders;
    TCriteriaControls m_controls;
    TFileTypeMenus m_menus;
    ResultListModel m_model;
    std::unique_ptr<TInfo> m_info;
    TSessionLog m_log;
    TSearchController m_controller;
    std::unique_ptr<TSessionLifecycle> m_lifecycle;
    bool m_firstActivationPending = true;
    ElapsedClock m_searchClock;
    QString m_searchReport;
    bool m_trayAvailable = false;
    bool m_searchFinished = false;
    QList<QPair<QWidget *, bool>> m_lockedStates;

    // Step 1
    QTabWidget *m_mainPage = nullptr;
    QWidget *m_searchPage = nullptr;
    QWidget *m_searchControls = nullptr; // what LockSession disables
    TFolderTreeModel *m_folderModel = nullptr;
    QTreeView *m_VET = nullptr;
    QCheckBox *m_hiddenCK = nullptr;
    QCheckBox *m_ProtectCK = nullptr;
    QGroupBox *m_SearchModeCmb = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    QCheckBox *m_sameNameCK = nullptr;
    QSpinBox *m_nameSimSpin = nullptr;
    QLabel *m_nameSimPercent = nullptr;
    QCheckBox *m_sameTypeCK = nullptr;
    QCheckBox *m_sameDateCK = nullptr;
    QWidget *m_contentPanel = nullptr;
    QCheckBox *m_sameContentCK = nullptr;
    QCheckBox *m_sameSizeCK = nullptr;
    QWidget *m_tagPanel = nullptr;
    QCheckBox *m_titleCK = nullptr;
    QSpinBox *m_titleSpin = nullptr;
    QCheckBox *m_artistCK = nullptr;
    QSpinBox *m_artistSpin = nullptr;
    QCheckBox *m_albumCK = nullptr;
    QSpinBox *m_albumSpin = nullptr;
    QWidget *m_picturePanel = nullptr;
    QCheckBox *m_dimensionCK = nullptr;
    QCheckBox *m_visualCK = nullptr;
    QSpinBox *m_visualSpin = nullptr;
    QCheckBox *m_similarSizeCK = nullptr;
    QCheckBox *m_sysFolderCK = nullptr;
    QCheckBox *m_zeroSizeCK = nullptr;
    QCheckBox *m_fileSizeCK = nullptr;
    QLineEdit *m_minSizeEdit = nullptr;
    QComboBox *m_minUnitCmb = nullptr;
    QLineEdit *m_maxSizeEdit = nullptr;
    QComboBox *m_maxUnitCmb = nullptr;
    QCheckBox *m_fileDateCK = nullptr;
    QDateTimeEdit *m_minDateEdit = nullptr;
    QDateTimeEdit *m_maxDateEdit = nullptr;
    QCheckBox *m_searchAllfileCK = nullptr;
    QPlainTextEdit *m_extMemo = nullptr;
    QToolButton *m_addBtn = nullptr;
    QPushButton *m_clearBtn = nullptr;
    QWidget *m_sessionButtons = nullptr;
    QPushButton *m_SearchBtn = nullptr;
    QPushButton *m_newSessBtn = nullptr;
    QPushButton *m_NewSessWBtn = nullptr;

    // Step 2
    QWidget *m_resPanel = nullptr;
    TformCheckContentMain *m_resultForm = nullptr;

    // Progress area
    QWidget *m_progressPanel = nullptr;
    QLabel *m_oprLbl = nullptr;
    QWidget *m_formProgressPanel = nullptr;
    QStackedLayout *m_hostLayout = nullptr;
    QCheckBox *m_autoshutCK = nullptr;
    TformSearchFile *m_fileSearchForm = nullptr;
    TformProcessingList *m_processingForm = nullptr;
    TformCheckContent *m_checkContentForm = nullptr;

    // Menu and tray
    QAction *m_searchAct = nullptr;
    QAction *m_newSessAct = nullptr;
    QAction *m_NewSessWAct = nullptr;
    QAction *m_loadParamAct = nullptr;
    QAction *m_saveParamAct = nullptr;
    QAction *m_saveAsAct = nullptr;
    QAction *m_exportAct = nullptr;
    QAction *m_counterAct = nullptr;
    QAction *m_guideAct = nullptr;
    QAction *m_aboutAct = nullptr;
    QAction *m_searchInfoAct = nullptr;
    QAction *m_menuBuilderAct = nullptr;
    QAction *m_optionsAct = nullptr;
    // The smaller windows made once; null while they are not part of the build.
    TformCounter *m_counterForm = nullptr;
    TformSearchInfo *m_searchInfoForm = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace brx
