#pragma once

#include "gui/results/FileActionRunner.h"
#include "results/ResultCommands.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTreeView;

namespace brx {

class IPlatformServices;
class IPrompts;
class IThumbnailSource;
class ResultListModel;
class TResultActions;
class TResultFilter;
class TResultMarking;
class TResultRowCommands;
class TResultView;
struct TInfo;

// The result window of "Step 2 : Process": "Perform Search" until the first
// search has ended, then the list of duplicate files in their groups with
// the tool bar above and the statistics line with the mark counter below.
// The window owns and wires its parts: the view, the commands, marking, the
// group filter, the row commands and the file actions.
class TformCheckContentMain : public QWidget
{
    Q_OBJECT
public:
    TformCheckContentMain(
        ResultListModel &model, IPlatformServices &platform, IPrompts &prompts, QWidget *parent = nullptr);
    ~TformCheckContentMain() override;

    ResultListModel &model() const { return m_model; }
    QTreeView *list() const;

    // "Perform Search" instead of the list, as before the first search.
    void showPerformSearch(bool show);
    bool isPerformSearchShown() const;

    // The settings, log and session the actions work with; the list takes
    // the view mode of the settings.
    void setActionContext(const TResultActionContext &context);

    // --- the view ---
    // Makes the previews with their thumbnail store in dataFolder (the
    // store's file name is drawn now and kept; the file is made at the first
    // resetPreviews and deleted with this window). source: what makes the
    // thumbnails; null for the platform's.
    void setPreviewsFolder(const QString &dataFolder, IThumbnailSource *source = nullptr);
    // A search ended or a session was opened: the list takes the view mode
    // and row height of the settings, every row's icon and thumbnail are
    // looked up again, and the store starts empty.
    void resetPreviews();
    // Stops making thumbnails (a new session, closing).
    void stopPreviews();
    // Shows exactly the columns of the mode, and the marking rules that
    // read its keys (the Music and Picture sub-menus).
    void AutoHideColumns(quint8 mode);
    // Clears the header's sort indicator (a new search).
    void clearSortIndicator();
    // Applies the list preferences of the settings: group colours, font and
    // selection colour.
    void RefreshPref();

    // --- state and statistics ---
    // The statistics the window shows; null shows zeros.
    void setInfo(TInfo *info);
    // Enables the commands by the list's rows, marks, focus and log, and
    // recounts the statistics (which shows them).
    void updateAllAction();
    // Writes the statistics line and the mark counter.
    void ShowStatistics();
    QString markCounterText() const;
    QString statisticsText() const;

    // --- commands the main window and the keys start ---
    // Shows every group again when the filter is on (a search or a new
    // session starts).
    void deactivateFilter();
    // A new session: the marking and filter windows start from their defaults.
    void resetMarkingWindows();

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // After every ShowStatistics, for windows that show the same numbers.
    void statisticsShown();

private:
    void connectCommands();
    // Enter and a double click open the focused file.
    void OpenFocused();
    // The space key: marks the selected rows, or unmarks them when all are marked.
    void ToggleSelected();
    TResultPassHost passHost();
    void setBusy(bool busy);
    // The focused row changed: only the row commands follow.
    void focusChanged();
    // Enables the commands by the state last taken.
    void applyCommandState();
    void rowsChanged();

    ResultListModel &m_model;
    TInfo *m_info = nullptr;
    TResultActionContext m_context;
    TResultWindowState m_state;

    TResultView *m_resultView;
    TResultActions *m_actions;
    TResultRowCommands *m_rowCommands;
    TResultMarking *m_marking;
    TResultFilter *m_filter;
    TFileActionRunner *m_fileActions;

    QStackedWidget *m_stack;
    QLabel *m_performSearch;
    QWidget *m_listPage;
    QLabel *m_markCounter;
    QLabel *m_statistics;
};

} // namespace brx
