#pragma once

#include <QObject>

#include <functional>

class QAction;
class QActionGroup;
class QKeySequence;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

namespace brx {

struct TResultCommandsEnabled;

// Every command of the result window: its action (caption, hint, shortcut,
// icon), the menus that hold it, the row menu and the tool bar. The
// actions belong to the window: their keys work wherever the focus is in
// it, except in a text box. What a command does is the window's; which
// commands can run comes from the core's rules, applied here in one place.
class TResultActions final : public QObject
{
    Q_OBJECT
public:
    explicit TResultActions(QWidget *window);

    // Enables every command by the rules' answer.
    void apply(const TResultCommandsEnabled &enabled);
    // The filter button's look: bold and red, and its hint, while the filter is on.
    void showFilterOn(bool on);
    // Checks the "List View" entry of the mode.
    void showViewMode(quint8 mode);
    // The music and picture marking rules read keys only their modes' rows hold.
    void showSearchMode(quint8 mode);
    // An entry run by a screen reader leaves its menus open; the mouse closes them itself.
    void closeMenus();
    // The commands with keys, in the order the window lists them.
    QList<QAction *> commands() const;

    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *rowMenu() const { return m_rowMenu; }

    // The row menu.
    QAction *find = nullptr;
    QAction *findNext = nullptr;
    QAction *open = nullptr;
    QAction *openFolder = nullptr;
    QAction *toggleSelection = nullptr;
    QAction *markSameFolder = nullptr;
    QAction *copyFileName = nullptr;
    QAction *copyFolderName = nullptr;
    QAction *properties = nullptr;
    // The tool bar.
    QAction *mark = nullptr;
    QAction *deleteMarked = nullptr;
    QAction *removeMarked = nullptr;
    QAction *moveMarked = nullptr;
    QAction *undoMoves = nullptr;
    QAction *replaceWithLink = nullptr; // opens the menu of the kinds below
    QAction *filter = nullptr;
    QAction *filterConfigure = nullptr;
    QAction *filterToggle = nullptr;
    QAction *view = nullptr;

signals:
    // An entry of the Mark menu with its tag.
    void autoMarkChosen(int tag);
    // "Same folder as selected..." in the Mark menu.
    void markSameFolderChosen();
    void filterConfigureChosen();
    void filterToggleChosen();
    void viewModeChosen(quint8 mode);
    // "Hard link", "Symbolic link" or "Clone (shared extents)" (a TLinkKind).
    void linkChosen(int kind);

private:
    QAction *makeAction(const QString &caption, const QString &hint, const QKeySequence &shortcut,
        const char *name, const char *icon = nullptr);
    void createRowMenu();
    void createMarkMenu();
    void createFilterMenu();
    void createViewMenu();
    void createToolBar();
    // Runs after the event that chose the entry has returned, with the menus closed.
    void onChosen(QAction *entry, const std::function<void()> &run);

    QWidget *m_window;
    QMenu *m_rowMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_autoMarkPopup = nullptr;
    QMenu *m_generalMenu = nullptr;
    QMenu *m_musicMenu = nullptr;
    QMenu *m_pictureMenu = nullptr;
    QMenu *m_filterMenu = nullptr;
    QMenu *m_viewPopup = nullptr;
    QActionGroup *m_viewGroup = nullptr;
    QMenu *m_linkMenu = nullptr;
    QToolButton *m_filterButton = nullptr;
};

} // namespace brx
