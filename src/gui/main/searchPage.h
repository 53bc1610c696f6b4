#pragma once

#include "config/SearchCriteria.h"
#include "engine/CriteriaControls.h"
#include "storage/SearchSession.h"

#include <QWidget>

#include <memory>

class QAction;
class QButtonGroup;

namespace Ui {
class TSearchPage;
}

namespace brx {

class IClock;
class TFileTypeMenus;
class TFolderTreeModel;
struct TSessionData;

// "Step 1 : Search": the folder tree, the search mode, the criteria, the
// scope, the file types with their "Add" menu, and the session buttons. It
// copies the criteria between its controls and TCriteriaControls; the
// criteria themselves are the session's. Laid out in searchPage.ui.
class TSearchPage : public QWidget
{
    Q_OBJECT
public:
    TSearchPage(TSearchCriteria &criteria, const TFileTypeMenus &menus, const IClock &clock,
        QWidget *parent = nullptr);
    ~TSearchPage() override;

    TFolderTreeModel &folderTree() const { return *m_folderModel; }

    // The mode radio group, as a click on it does.
    void selectMode(quint8 mode);
    // The controls as plain values.
    TCriteriaControls readControls() const;
    // Reads the controls into the values the page keeps, and returns them.
    TCriteriaControls takeControls();
    // Shows the session's criteria, from fresh values when resetControls.
    void showCriteria(bool resetControls);
    // The "Add" menu of the mode shown, from the file-type menus.
    void fillAddMenu();

    // The buttons run these actions and follow their enabled state.
    void setActions(QAction *search, QAction *newSession, QAction *newSessionSameSearch);
    // A finished search locks the criteria and offers the new-session
    // buttons in place of "SEARCH".
    void setLocked(bool locked);

    TSearchPageState state() const;
    bool protectChecked() const;
    // A new session without the same search: no checked or protected
    // folder, every supported type.
    void clearFoldersAndTypes();
    // The folders and file types of a session read from a file; folders that
    // are gone are left out.
    void showSession(const TSessionData &session);
    // Folders handed over by the file manager: hidden folders shown, each
    // folder checked and scrolled to.
    void checkHandedOverFolders(const QStringList &folders);

private:
    void setUpFolderTree();
    void showControls(const TCriteriaControls &controls);
    void modeClicked(int mode);
    // Enables the controls as TCriteriaControls says for what they show now.
    void refreshEnabling();
    void checkFolder(const QString &folder);

    std::unique_ptr<Ui::TSearchPage> m_ui;
    TSearchCriteria &m_criteria;
    const TFileTypeMenus &m_menus;
    const IClock &m_clock;
    TCriteriaControls m_controls;

    QButtonGroup *m_modeGroup = nullptr;
    TFolderTreeModel *m_folderModel = nullptr;
};

} // namespace brx
