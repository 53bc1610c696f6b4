#pragma once

#include "config/SearchCriteria.h"
#include "engine/CriteriaControls.h"
#include "storage/SearchSession.h"

#include <QWidget>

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
class QToolButton;
class QTreeView;

namespace brx {

class IClock;
class TFileTypeMenus;
class TFolderTreeModel;
struct TSessionData;

// "Step 1 : Search": the folder tree, the search mode, the criteria, the
// scope, the file types with their "Add" menu, and the session buttons. It
// copies the criteria between its controls and TCriteriaControls; the
// criteria themselves are the session's.
class TSearchPage : public QWidget
{
    Q_OBJECT
public:
    TSearchPage(TSearchCriteria &criteria, const TFileTypeMenus &menus, const IClock &clock,
        QWidget *parent = nullptr);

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
    QWidget *buildFolderArea();
    QWidget *buildModeBox();
    QWidget *buildCriteriaArea();
    QWidget *buildScopeArea();
    QWidget *buildTypesArea();
    QWidget *buildSessionButtons();

    void showControls(const TCriteriaControls &controls);
    void modeClicked(int mode);
    // Enables the controls as TCriteriaControls says for what they show now.
    void refreshEnabling();
    void checkFolder(const QString &folder);

    TSearchCriteria &m_criteria;
    const TFileTypeMenus &m_menus;
    const IClock &m_clock;
    TCriteriaControls m_controls;

    QWidget *m_searchControls = nullptr; // what a lock disables
    TFolderTreeModel *m_folderModel = nullptr;
    QTreeView *m_folderView = nullptr;
    QCheckBox *m_hiddenCK = nullptr;
    QCheckBox *m_ProtectCK = nullptr;
    QGroupBox *m_searchModeBox = nullptr;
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
    QPlainTextEdit *m_fileTypesEdit = nullptr;
    QToolButton *m_addBtn = nullptr;
    QPushButton *m_clearBtn = nullptr;
    QPushButton *m_SearchBtn = nullptr;
    QPushButton *m_newSessBtn = nullptr;
    QPushButton *m_NewSessWBtn = nullptr;
};

} // namespace brx
