#pragma once

#include "results/HeldPath.h"

#include "results/MarkingConditions.h"
#include "results/ResultList.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeView;

namespace brx {

class IPlatformServices;
class IPrompts;
class IThumbnailSource;
class TBandDelegate;
class TNameCellDelegate;
class TPreviews;
class ResultListModel;
class TApplicationOption;
class TFileActionPass;
class TformCheckingEngine;
class TformFilter;
class TformFolderMark;
class TformSaveTo;
class TSessionLog;
class TStepRunner;
class TLifetimeCounter;
struct TInfo;

// What the file actions work with besides the list: the settings (the
// confirmations are written back), the session log, and the main window's
// session, which an action marks as changed.
struct TResultActionContext
{
    TApplicationOption *options = nullptr;
    TSessionLog *log = nullptr;
    // A row was removed or a file changed: the session has unsaved changes.
    std::function<void()> sessionModified;
    // After an undo that shortened the log: the main window stores it.
    std::function<void()> undoShortenedLog;
    // The session's searched and protected folders.
    std::function<TActionScope()> scope;
    // The groups hold files of equal bytes (a true-duplicate search).
    std::function<bool()> sameContentGroups;
    // The session's file, empty while it has none: the journal of an action
    // goes beside it.
    std::function<QString()> sessionFile;
};

// The result window of "Step 2 : Process": the list of duplicate files in
// their groups (a view over the result list model, one row per file, no
// widget per row), "Perform Search" until the first search has ended, the
// row menu, finding, and the statistics line with the mark counter.
class TformCheckContentMain : public QWidget
{
    Q_OBJECT
public:
    TformCheckContentMain(
        ResultListModel &model, IPlatformServices &platform, IPrompts &prompts, QWidget *parent = nullptr);
    ~TformCheckContentMain() override;

    ResultListModel &model() const { return m_model; }
    QTreeView *list() const { return m_view; }

    // "Perform Search" instead of the list, as before the first search.
    void showPerformSearch(bool show);
    bool isPerformSearchShown() const;

    // The settings, log and session the actions work with; the list takes
    // the view mode of the settings.
    void setActionContext(const TResultActionContext &context);

    // --- previews ---
    // Makes the previews with their thumbnail store in dataFolder (the
    // store's file name is drawn now and kept; the file is made at the first
    // resetPreviews and deleted with this window). source: what makes the
    // thumbnails; null for the platform's.
    void setPreviewsFolder(const QString &dataFolder, IThumbnailSource *source = nullptr);
    TPreviews *previews() const { return m_previews.get(); }
    // A search ended or a session was opened: the list takes the view mode
    // and row height of the settings, every row's icon and thumbnail are
    // looked up again, and the store starts empty.
    void resetPreviews();
    // Stops making thumbnails (a new session, closing).
    void stopPreviews();
    // viewMode: 0 "Text Only", 1 "Icon", 2 "Thumbnail".
    quint8 viewMode() const;
    // A "List View" item: the mode is stored in the settings and the list
    // shows it at once, the focused row centred.
    void viewClick(quint8 mode);
    // The row height of the view mode in the list's font, on every row.
    void ApplyRowHeight();
    QAction *viewAction() const { return m_viewAct; }
    QMenu *viewPopup() const { return m_viewPopup; }
    QToolButton *viewButton() const { return m_viewButton; }
    TNameCellDelegate *nameDelegate() const { return m_nameDelegate; }

    // Shows exactly the columns of the mode, and the marking rules that
    // read its keys (the Music and Picture sub-menus).
    void AutoHideColumns(quint8 mode);
    // Widens the Folder column so that the columns fill the list's width, or
    // narrows it to fit, down to its starting width.
    void fitFolderColumn();
    static constexpr int FolderColumnChars = 50;
    // Clears the header's sort indicator (a new search).
    void clearSortIndicator();

    // The statistics the window shows; null shows zeros.
    void setInfo(TInfo *info) { m_info = info; }
    // Enables the actions by the list's rows, marks and focus, and recounts
    // the statistics (which shows them).
    void updateAllAction();
    // Writes the statistics line and the mark counter.
    void ShowStatistics();
    QString markCounterText() const;
    QString statisticsText() const;
    // Applies the list preferences of the settings: group colours, font and
    // selection colour.
    void RefreshPref();

    // Find next with this text and direction (what the find dialog's OK keeps).
    void setFindText(const QString &text, TFindDirection direction);
    QString findText() const { return m_findText; }
    // FindInList from the focused row; on failure the message "\"text\" not Found".
    bool FindNext();
    // Opens the focused file with the desktop, or warns that it could not be found.
    void OpenFocused();
    // The space key: marks the selected rows, or unmarks them when all are marked.
    void ToggleSelected();
    void CopyFileName();
    void CopyFolderName();

    // --- the tool bar's commands ---
    // The Mark menu entry with this tag (4 opens Advanced Marking).
    void AutoMarkClick(int tag);
    // "Mark same folder as selected...".
    void MarkSameFolder();
    void delCheckActExecute();
    void RemFromListActExecute();
    void copyToActExecute();
    void undoActExecute();
    // The filter menu: "Configure...", and "Activate" / "Deactivate".
    void configureFilter();
    void toggleFilter();
    bool isFilterOn() const { return m_filterOn; }
    // Shows every group again when the filter is on (a search or a new
    // session starts).
    void deactivateFilter();
    // A new session: the marking and filter windows start from their defaults.
    void resetMarkingWindows();
    // Files handled per step of a file action (tests make it small).
    void setStepBudget(int budget) { m_stepBudget = budget; }
    // The error lines of the last action.
    const QStringList &lastErrors() const { return m_lastErrors; }

    // Enabling by the list's rows and the log.
    void checkEnable();
    void deleteCheckEnable();

    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *autoMarkPopup() const { return m_autoMarkPopup; }
    QMenu *musicMenu() const { return m_musicMenu; }
    QMenu *pictureMenu() const { return m_pictureMenu; }
    QMenu *filterMenu() const { return m_filterMenu; }
    QAction *checkAction() const { return m_cCheckAct; }
    QAction *deleteAction() const { return m_delCheckAct; }
    QAction *removeAction() const { return m_RemFromListAct; }
    QAction *moveAction() const { return m_movetoAct; }
    QAction *undoAction() const { return m_undoAct; }
    QAction *filterAction() const { return m_filterAct; }
    QAction *filterToggleAction() const { return m_On1Act; }
    QAction *filterConfigureAction() const { return m_Define1Act; }
    QToolButton *filterButton() const;
    QToolButton *markButton() const { return m_markButton; }
    QAction *markSameFolderAction() const { return m_markSameFolderAct; }
    // The marking windows, made when first needed.
    TformFolderMark *folderMarkForm();
    TformCheckingEngine *checkingEngineForm();
    TformFilter *filterForm();
    TformSaveTo *saveToForm();

    // The window's commands, so the main window can take their shortcuts.
    QList<QAction *> windowActions() const;
    QAction *findAction() const { return m_findAct; }
    QAction *findNextAction() const { return m_findNextAct; }
    QAction *copyFileNameAction() const { return m_copyFileNameAct; }
    QAction *copyFolderNameAction() const { return m_copyFolderNameAct; }
    QMenu *rowMenu() const { return m_rowMenu; }

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // After every ShowStatistics, for windows that show the same numbers.
    void statisticsShown();

private:
    void createActions();
    void createToolBar();
    void createViewMenu();
    // The view mode of the settings on the list, the menu and the previews.
    void applyViewMode();
    void closeMenus();
    QAction *makeAction(
        const QString &caption, const QString &hint, const QKeySequence &shortcut, const char *name);
    // Runs a file action in steps under its progress window, then what
    // follows every action.
    void runFileAction(TFileActionPass &pass, TStepRunner &progress, int delayMs = 0);
    void afterFileAction(TFileActionPass &pass);
    void showErrors(const QStringList &lines);
    // Runs the pass in steps under "Processing List.." with the caption; Abort stops it between rows.
    void runMarkingPass(const QString &caption, TConditionsPass pass);
    void runFilterPass(const QString &caption);
    void runShowAllPass();
    void setFilterOn(bool on);
    void syncHiddenRows();
    void focusRow(int row);
    std::vector<int> selectedRows() const;
    void headerClicked(int column);
    void updateFocusActions();
    void Find();
    void ShowProperties();
    QString focusedPath() const;
    int focusedRow() const;

    ResultListModel &m_model;
    IPlatformServices &m_platform;
    IPrompts &m_prompts;
    TInfo *m_info = nullptr;

    QStackedWidget *m_stack;
    QLabel *m_performSearch;
    QWidget *m_listPage;
    QTreeView *m_view;
    QLabel *m_markCounter;
    QLabel *m_statistics;
    QMenu *m_rowMenu;

    QAction *m_findAct = nullptr;
    QAction *m_findNextAct = nullptr;
    QAction *m_openAct = nullptr;
    QAction *m_openFolderAct = nullptr;
    QAction *m_toggleSelAct = nullptr;
    QAction *m_markSameFolderAct = nullptr;
    QAction *m_copyFileNameAct = nullptr;
    QAction *m_copyFolderNameAct = nullptr;
    QAction *m_propertiesAct = nullptr;

    QToolBar *m_toolBar = nullptr;
    QMenu *m_autoMarkPopup = nullptr;
    QMenu *m_generalMenu = nullptr;
    QMenu *m_musicMenu = nullptr;
    QMenu *m_pictureMenu = nullptr;
    QMenu *m_filterMenu = nullptr;
    QAction *m_cCheckAct = nullptr;
    QAction *m_delCheckAct = nullptr;
    QAction *m_RemFromListAct = nullptr;
    QAction *m_movetoAct = nullptr;
    QAction *m_undoAct = nullptr;
    QAction *m_filterAct = nullptr;
    QToolButton *m_markButton = nullptr;
    QToolButton *m_filterButton = nullptr;
    QAction *m_Define1Act = nullptr;
    QAction *m_On1Act = nullptr;
    QAction *m_viewAct = nullptr;
    QMenu *m_viewPopup = nullptr;
    QToolButton *m_viewButton = nullptr;
    QActionGroup *m_viewGroup = nullptr;

    TBandDelegate *m_bandDelegate = nullptr;
    TNameCellDelegate *m_nameDelegate = nullptr;
    // The source outlives the previews, whose worker calls it.
    std::unique_ptr<IThumbnailSource> m_ownSource;
    std::unique_ptr<TPreviews> m_previews;
    quint8 m_viewMode = 2; // without settings

    class ActionRun;
    friend class ActionRun;
    TResultActionContext m_context;
    TformFolderMark *m_folderMarkForm = nullptr;
    TformCheckingEngine *m_checkingEngineForm = nullptr;
    TformFilter *m_filterForm = nullptr;
    TformSaveTo *m_saveToForm = nullptr;
    bool m_filterOn = false;
    bool m_busy = false;
    int m_stepBudget = 64;
    std::atomic<bool> m_aborted { false };
    QStringList m_lastErrors;

    QString m_findText;
    TFindDirection m_findDirection = fdForward;
};

} // namespace brx
