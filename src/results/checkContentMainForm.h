#pragma once

#include "results/ResultList.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTreeView;

namespace brx {

class IPlatformServices;
class IPrompts;
class ResultListModel;
class TLifetimeCounter;
struct TInfo;

// The result window of "Step 2 : Process": the list of duplicate files in
// their groups (a view over the result list model, one row per file, no
// widget per row), "Perform Search" until the first search has ended, the
// row menu, finding, and the statistics line with the mark counter.
class TformCheckContentMain : public QWidget
{
    Q_OBJECT
public:
    TformCheckContentMain(ResultListModel &model, IPlatformServices &platform, IPrompts &prompts,
        QWidget *parent = nullptr);
    ~TformCheckContentMain() override;

    ResultListModel &model() const { return m_model; }
    QTreeView *list() const { return m_view; }

    // "Perform Search" instead of the list, as before the first search.
    void showPerformSearch(bool show);
    bool isPerformSearchShown() const;

    // Shows exactly the columns of the mode.
    void AutoHideColumns(quint8 mode);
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

    // The window's commands, so the main window can take their shortcuts.
    QList<QAction *> windowActions() const;
    QAction *findAction() const { return m_findAct; }
    QAction *findNextAction() const { return m_findNextAct; }
    QAction *copyFileNameAction() const { return m_copyFileNameAct; }
    QAction *copyFolderNameAction() const { return m_copyFolderNameAct; }
    QMenu *rowMenu() const { return m_rowMenu; }

signals:
    // After every ShowStatistics, for windows that show the same numbers.
    void statisticsShown();

private:
    void createActions();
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

    QString m_findText;
    TFindDirection m_findDirection = fdForward;
};

} // namespace brx
