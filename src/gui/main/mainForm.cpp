#include "gui/main/mainForm.h"

#include "results/ActionJournal.h"

#include "config/Clock.h"
#include "config/Colors.h"
#include "config/FolderTreeModel.h"
#include "config/PlatformServices.h"
#include "config/Prompts.h"
#include "config/ShellHandOver.h"
#include "engine/EngineSettings.h"
#include "gui/main/checkContentForm.h"
#include "gui/main/fileSearchForm.h"
#include "gui/main/optionsForm.h"
#include "gui/main/processingListForm.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/session/exportForm.h"
#include "gui/session/menuBuilderForm.h"
#include "gui/widgets/AccessibleTabBar.h"
#include "gui/widgets/ProgramIcon.h"
#include "results/Marking.h"
#include "results/UndoMoves.h"
#include "storage/SessionData.h"
#include "storage/SessionExport.h"
#include "storage/StartUp.h"
#include "storage/saveLoadDoc.h"

#include "gui/main/aboutDialog.h"
#include "gui/main/countdownProgress.h"
#include "gui/main/guideForm.h"
#include "gui/main/searchInfoForm.h"
#include "gui/session/counterForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace brx {

namespace {

const char *const modeCaptions[]
    = { "True Duplicates", "Duplicate MP3", "Duplicate Picture", "Similar Name" };

QSpinBox *percentSpin(const QString &accessibleName)
{
    auto *spin = new QSpinBox;
    spin->setRange(minPercent, maxPercent);
    spin->setValue(maxPercent);
    spin->setAccessibleName(accessibleName);
    return spin;
}

QComboBox *unitBox(const QString &accessibleName)
{
    auto *box = new QComboBox;
    box->addItems({ QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB") });
    box->setAccessibleName(accessibleName);
    return box;
}

QCheckBox *checkBox(const QString &caption, const char *name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    // "&&" shows one "&"; the name a screen reader gives is what is shown.
    QString shown = caption;
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    box->setAccessibleName(shown);
    return box;
}

// A row of a check box, a percentage spin box and "%".
QWidget *percentRow(QCheckBox *box, QSpinBox *spin, QLabel *percent = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addStretch();
    layout->addWidget(spin);
    layout->addWidget(percent ? percent : new QLabel(QStringLiteral("%")));
    return row;
}

} // namespace

TformName::TformName(const TMainWindowEnv &env, QWidget *parent)
    : QMainWindow(parent)
    , m_env(env)
    , m_info(std::make_unique<TInfo>())
    , m_log(m_options, *env.clock)
    , m_controller(m_model.list())
{
    setObjectName(QStringLiteral("formName"));
    ISessionView &view = *this;
    m_lifecycle = std::make_unique<TSessionLifecycle>(view, m_options, *m_env.prompts, *m_env.platform);
    // The caption first: the session is unnamed.
    SetSessionStatus();

    runStartUp({ m_env.dataFolder, m_env.programFolder }, m_options, *m_env.clock, &m_counters);
    m_menus.Load(m_env.dataFolder, m_env.programFolder);
    m_model.setOptions(&m_options);
    m_info->LifetimeCounters = &m_counters;

    buildUi();
    buildMenu();
    buildTray();
    connectController();

    m_counterForm = new TformCounter(this);
    // The counter window follows every recount of the statistics.
    connect(m_resultForm, &TformCheckContentMain::statisticsShown, this,
        [this] { m_counterForm->ShowStatistics(*m_info, m_counters); });
    m_searchInfoForm = new TformSearchInfo(*m_env.prompts, this);
    m_info->OnStatisticsChanged = [this] { m_resultForm->ShowStatistics(); };
    m_resultForm->setInfo(m_info.get());
    TResultActionContext actions;
    actions.options = &m_options;
    actions.log = &m_log;
    actions.sessionModified = [this] { m_lifecycle->SessionChanged(); };
    actions.undoShortenedLog = [this] { m_lifecycle->LogShortenedByUndo(); };
    actions.scope = [this] { return TActionScope(m_searchedFolders, m_folderModel->protectedFolders()); };
    actions.sameContentGroups = [this] { return m_criteria.searchMode == smTrueDuplicate; };
    actions.sessionFile = [this] { return m_lifecycle->State().fileName; };
    m_resultForm->setActionContext(actions);
    m_resultForm->setPreviewsFolder(m_env.dataFolder);
    m_resultForm->updateAllAction();
    m_resultForm->RefreshPref();
    // Both windows take the background colour of the settings from the start.
    applySplitterColor(this, m_options);
    applySplitterColor(m_resultForm, m_options);

    SetSearchCriteria(m_controls, true, m_criteria, *m_env.clock);
    showControls(m_controls);
    fillAddMenu();
    if (m_env.shellMode)
        applyShellHandOver();
}

TformName::~TformName()
{
    // The controller may still deliver a signal while it stops a search.
    m_controller.disconnect(this);
    // The list's model goes before the window's children.
    m_resultForm->list()->setModel(nullptr);
}

bool TformName::isSearching() const
{
    return m_controller.isRunning() || !m_progressPanel->isHidden();
}

// --- building the window ---

void TformName::buildUi()
{
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    m_mainPage = new QTabWidget;
    m_mainPage->setObjectName(QStringLiteral("MainPage"));
    m_mainPage->setAccessibleName(QStringLiteral("Steps"));
    m_mainPage->addTab(buildSearchPage(), QStringLiteral("Step 1 : Search"));

    m_resPanel = new QWidget;
    m_resPanel->setObjectName(QStringLiteral("resPanel"));
    auto *resLayout = new QVBoxLayout(m_resPanel);
    resLayout->setContentsMargins(0, 0, 0, 0);
    m_resultForm = new TformCheckContentMain(m_model, *m_env.platform, *m_env.prompts);
    resLayout->addWidget(m_resultForm);
    m_mainPage->addTab(m_resPanel, QStringLiteral("Step 2 : Process"));
    m_mainPage->setTabEnabled(1, false);
    connect(m_mainPage, &QTabWidget::currentChanged, this,
        [this] { notifyTabStatesChanged(m_mainPage->tabBar()); });

    layout->addWidget(m_mainPage, 1);
    layout->addWidget(buildProgressPanel(), 1);
    m_progressPanel->hide();
    setCentralWidget(central);
    resize(1000, 720);
}

QWidget *TformName::buildSearchPage()
{
    m_searchPage = new QWidget;
    m_searchPage->setObjectName(QStringLiteral("searchPage"));

    m_searchControls = new QWidget;
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(buildFolderArea());

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    m_SearchModeCmb = new QGroupBox(QStringLiteral("Search mode"));
    m_SearchModeCmb->setObjectName(QStringLiteral("SearchModeCmb"));
    m_SearchModeCmb->setAccessibleName(QStringLiteral("Search mode"));
    m_modeGroup = new QButtonGroup(this);
    auto *modeLayout = new QGridLayout(m_SearchModeCmb);
    for (int mode = 0; mode < 4; ++mode) {
        auto *radio = new QRadioButton(QString::fromLatin1(modeCaptions[mode]));
        radio->setAccessibleName(radio->text());
        m_modeGroup->addButton(radio, mode);
        modeLayout->addWidget(radio, 0, mode);
    }
    m_modeGroup->button(0)->setChecked(true);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &TformName::modeClicked);

    rightLayout->addWidget(m_SearchModeCmb);
    rightLayout->addWidget(buildCriteriaArea());
    rightLayout->addWidget(buildScopeArea());
    rightLayout->addWidget(buildTypesArea(), 1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(right);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    split->addWidget(scroll);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *controlsLayout = new QVBoxLayout(m_searchControls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(split);

    auto *pageLayout = new QVBoxLayout(m_searchPage);
    pageLayout->addWidget(m_searchControls, 1);
    pageLayout->addWidget(buildSessionButtons());
    return m_searchPage;
}

QWidget *TformName::buildFolderArea()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    m_folderModel = new TFolderTreeModel(this);
    m_folderModel->fileSystemModel()->sort(0, Qt::AscendingOrder);
    m_VET = new QTreeView;
    m_VET->setObjectName(QStringLiteral("VET"));
    m_VET->setAccessibleName(QStringLiteral("Folder"));
    m_VET->setModel(m_folderModel);
    m_VET->setUniformRowHeights(true);
    m_VET->setHeaderHidden(true);
    m_VET->setColumnHidden(TFolderTreeModel::ProtectColumn, true);
    m_VET->header()->setStretchLastSection(false);
    m_VET->header()->setSectionResizeMode(TFolderTreeModel::FolderColumn, QHeaderView::Stretch);
    m_VET->header()->setSectionResizeMode(TFolderTreeModel::ProtectColumn, QHeaderView::ResizeToContents);
    m_VET->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The file system's root and the home folder, opened.
    const QModelIndex root = m_folderModel->indexOf(QStringLiteral("/"));
    m_VET->expand(root);
    QModelIndex home = m_folderModel->indexOf(QDir::homePath());
    for (QModelIndex up = home.parent(); up.isValid(); up = up.parent())
        m_VET->expand(up);
    if (home.isValid())
        m_VET->setCurrentIndex(home);

    m_hiddenCK = checkBox(QStringLiteral("Show hidden folder"), "hiddenCK");
    m_ProtectCK = checkBox(QStringLiteral("Protect certain folder"), "ProtectCK");
    const QString protectHint
        = QStringLiteral("Protect duplicates found in certain folder from being deleted or moved later");
    m_ProtectCK->setToolTip(protectHint);
    m_ProtectCK->setStatusTip(protectHint);
    m_ProtectCK->setAccessibleDescription(protectHint);
    connect(m_hiddenCK, &QCheckBox::toggled, m_folderModel, &TFolderTreeModel::setShowHidden);
    connect(m_ProtectCK, &QCheckBox::toggled, this, [this](bool on) {
        m_VET->setHeaderHidden(!on);
        m_VET->setColumnHidden(TFolderTreeModel::ProtectColumn, !on);
    });

    layout->addWidget(m_VET, 1);
    layout->addWidget(m_hiddenCK);
    layout->addWidget(m_ProtectCK);
    return box;
}

QWidget *TformName::buildCriteriaArea()
{
    auto *box = new QGroupBox(QStringLiteral("Criteria"));
    box->setObjectName(QStringLiteral("criteriaGrp"));
    auto *layout = new QVBoxLayout(box);

    m_sameNameCK = checkBox(QStringLiteral("Same file name"), "fnameCK");
    m_nameSimSpin = percentSpin(QStringLiteral("Name similarity percent"));
    m_nameSimPercent = new QLabel(QStringLiteral("%"));
    layout->addWidget(percentRow(m_sameNameCK, m_nameSimSpin, m_nameSimPercent));
    m_sameTypeCK = checkBox(QStringLiteral("Same type"), "fextCK");
    m_sameDateCK = checkBox(QStringLiteral("Same date"), "fdateCK");
    layout->addWidget(m_sameTypeCK);
    layout->addWidget(m_sameDateCK);

    m_contentPanel = new QWidget;
    auto *content = new QVBoxLayout(m_contentPanel);
    content->setContentsMargins(0, 0, 0, 0);
    m_sameContentCK = checkBox(QStringLiteral("Same content (Byte to byte)"), "fcontentCK");
    m_sameSizeCK = checkBox(QStringLiteral("Same size"), "fsizeCK");
    content->addWidget(m_sameContentCK);
    content->addWidget(m_sameSizeCK);
    layout->addWidget(m_contentPanel);

    m_tagPanel = new QWidget;
    auto *tags = new QVBoxLayout(m_tagPanel);
    tags->setContentsMargins(0, 0, 0, 0);
    m_titleCK = checkBox(QStringLiteral("Title similarity at least"), "titleCK");
    m_titleSpin = percentSpin(QStringLiteral("Title similarity percent"));
    m_artistCK = checkBox(QStringLiteral("Artist similarity at least"), "artistCK");
    m_artistSpin = percentSpin(QStringLiteral("Artist similarity percent"));
    m_albumCK = checkBox(QStringLiteral("Album similarity at least"), "albumCK");
    m_albumSpin = percentSpin(QStringLiteral("Album similarity percent"));
    tags->addWidget(percentRow(m_titleCK, m_titleSpin));
    tags->addWidget(percentRow(m_artistCK, m_artistSpin));
    tags->addWidget(percentRow(m_albumCK, m_albumSpin));
    layout->addWidget(m_tagPanel);

    m_picturePanel = new QWidget;
    auto *pictures = new QVBoxLayout(m_picturePanel);
    pictures->setContentsMargins(0, 0, 0, 0);
    m_dimensionCK = checkBox(QStringLiteral("Same dimension"), "dimensionCK");
    m_visualCK = checkBox(QStringLiteral("Visual similarity at least"), "visualCK");
    m_visualSpin = percentSpin(QStringLiteral("Visual similarity percent"));
    pictures->addWidget(m_dimensionCK);
    pictures->addWidget(percentRow(m_visualCK, m_visualSpin));
    layout->addWidget(m_picturePanel);

    m_similarSizeCK = checkBox(QStringLiteral("Same size"), "fsize2CK");
    layout->addWidget(m_similarSizeCK);

    connect(m_sameContentCK, &QCheckBox::clicked, this, [this] {
        TCriteriaControls c = readControls();
        ContentClick(c);
        m_controls = c;
        showControls(c);
    });
    return box;
}

QWidget *TformName::buildScopeArea()
{
    auto *box = new QGroupBox(QStringLiteral("Scope"));
    box->setObjectName(QStringLiteral("scopeGrp"));
    auto *layout = new QGridLayout(box);
    m_sysFolderCK = checkBox(QStringLiteral("Exclude program && system folder"), "sysFolderCK");
    m_zeroSizeCK = checkBox(QStringLiteral("Exclude zero size file"), "zeroSizeCK");
    layout->addWidget(m_sysFolderCK, 0, 0, 1, 6);
    layout->addWidget(m_zeroSizeCK, 1, 0, 1, 6);

    m_fileSizeCK = checkBox(QStringLiteral("File size"), "fileSizeCK");
    m_minSizeEdit = new QLineEdit;
    m_minSizeEdit->setAccessibleName(QStringLiteral("Minimum file size"));
    m_minUnitCmb = unitBox(QStringLiteral("Minimum file size unit"));
    m_maxSizeEdit = new QLineEdit;
    m_maxSizeEdit->setAccessibleName(QStringLiteral("Maximum file size"));
    m_maxUnitCmb = unitBox(QStringLiteral("Maximum file size unit"));
    layout->addWidget(m_fileSizeCK, 2, 0);
    layout->addWidget(m_minSizeEdit, 2, 1);
    layout->addWidget(m_minUnitCmb, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("-")), 2, 3);
    layout->addWidget(m_maxSizeEdit, 2, 4);
    layout->addWidget(m_maxUnitCmb, 2, 5);

    m_fileDateCK = checkBox(QStringLiteral("File date"), "fileDateCK");
    m_minDateEdit = new QDateTimeEdit;
    m_minDateEdit->setCalendarPopup(true);
    m_minDateEdit->setAccessibleName(QStringLiteral("Earliest file date"));
    m_maxDateEdit = new QDateTimeEdit;
    m_maxDateEdit->setCalendarPopup(true);
    m_maxDateEdit->setAccessibleName(QStringLiteral("Latest file date"));
    layout->addWidget(m_fileDateCK, 3, 0);
    layout->addWidget(m_minDateEdit, 3, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("-")), 3, 3);
    layout->addWidget(m_maxDateEdit, 3, 4, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(4, 1);

    connect(m_fileSizeCK, &QCheckBox::toggled, this, &TformName::refreshEnabling);
    connect(m_fileDateCK, &QCheckBox::toggled, this, &TformName::refreshEnabling);
    return box;
}

QWidget *TformName::buildTypesArea()
{
    auto *box = new QGroupBox(QStringLiteral("File types"));
    box->setObjectName(QStringLiteral("typesGrp"));
    auto *layout = new QGridLayout(box);
    m_searchAllfileCK = checkBox(QStringLiteral("All Supported Types"), "searchAllfileCK");
    m_extMemo = new QPlainTextEdit;
    m_extMemo->setObjectName(QStringLiteral("extMemo"));
    m_extMemo->setAccessibleName(QStringLiteral("File types"));
    m_extMemo->setTabChangesFocus(true);
    m_addBtn = new QToolButton;
    m_addBtn->setObjectName(QStringLiteral("addBtn"));
    m_addBtn->setText(QStringLiteral("Add"));
    m_addBtn->setAccessibleName(QStringLiteral("Add"));
    m_addBtn->setPopupMode(QToolButton::InstantPopup);
    m_addBtn->setMenu(new QMenu(m_addBtn));
    m_clearBtn = new QPushButton(QStringLiteral("Clear"));
    m_clearBtn->setAccessibleName(QStringLiteral("Clear"));
    layout->addWidget(m_searchAllfileCK, 0, 0, 1, 2);
    layout->addWidget(m_extMemo, 1, 0, 2, 1);
    layout->addWidget(m_addBtn, 1, 1);
    layout->addWidget(m_clearBtn, 2, 1, Qt::AlignTop);
    connect(m_searchAllfileCK, &QCheckBox::toggled, this, &TformName::refreshEnabling);
    connect(m_clearBtn, &QPushButton::clicked, m_extMemo, &QPlainTextEdit::clear);
    return box;
}

QWidget *TformName::buildSessionButtons()
{
    m_sessionButtons = new QWidget;
    m_sessionButtons->setObjectName(QStringLiteral("sessionBtnPanel"));
    auto *layout = new QHBoxLayout(m_sessionButtons);
    layout->addStretch();

    m_searchAct = new QAction(QStringLiteral("SEARCH"), this);
    m_searchAct->setObjectName(QStringLiteral("searchAct"));
    m_searchAct->setToolTip(QStringLiteral("Start search"));
    m_searchAct->setStatusTip(QStringLiteral("Start search"));
    connect(m_searchAct, &QAction::triggered, this, [this] { searchActExecute(); });

    m_SearchBtn = new QPushButton(QStringLiteral("SEARCH"));
    m_SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
    m_SearchBtn->setAccessibleName(QStringLiteral("SEARCH"));
    m_SearchBtn->setAccessibleDescription(QStringLiteral("Start search"));
    m_SearchBtn->setToolTip(QStringLiteral("Start search"));
    m_SearchBtn->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    m_SearchBtn->setDefault(true);
    QFont bold = m_SearchBtn->font();
    bold.setBold(true);
    m_SearchBtn->setFont(bold);
    m_SearchBtn->setMinimumHeight(m_SearchBtn->sizeHint().height() * 3 / 2);
    m_SearchBtn->setMinimumWidth(m_SearchBtn->sizeHint().width() * 2);
    connect(m_SearchBtn, &QPushButton::clicked, m_searchAct, &QAction::trigger);

    m_newSessAct = new QAction(QStringLiteral("New session"), this);
    m_newSessAct->setObjectName(QStringLiteral("newSessAct"));
    connect(m_newSessAct, &QAction::triggered, this, [this] { NewSession(true, true); });
    m_NewSessWAct = new QAction(QStringLiteral("New session with the same search"), this);
    m_NewSessWAct->setObjectName(QStringLiteral("NewSessWAct"));
    connect(m_NewSessWAct, &QAction::triggered, this, [this] { NewSession(true, false); });

    m_newSessBtn = new QPushButton(QStringLiteral("New Session"));
    m_newSessBtn->setObjectName(QStringLiteral("newSessBtn"));
    m_newSessBtn->setAccessibleName(QStringLiteral("New Session"));
    m_NewSessWBtn = new QPushButton(QStringLiteral("New session with\nthe same search"));
    m_NewSessWBtn->setObjectName(QStringLiteral("NewSessWBtn"));
    m_NewSessWBtn->setAccessibleName(QStringLiteral("New session with the same search"));
    connect(m_newSessBtn, &QPushButton::clicked, m_newSessAct, &QAction::trigger);
    connect(m_NewSessWBtn, &QPushButton::clicked, m_NewSessWAct, &QAction::trigger);
    m_newSessBtn->setMinimumHeight(m_SearchBtn->minimumHeight());
    m_NewSessWBtn->setMinimumHeight(m_SearchBtn->minimumHeight());
    m_newSessBtn->hide();
    m_NewSessWBtn->hide();

    layout->addWidget(m_SearchBtn);
    layout->addWidget(m_newSessBtn);
    layout->addWidget(m_NewSessWBtn);
    layout->addStretch();
    return m_sessionButtons;
}

QWidget *TformName::buildProgressPanel()
{
    m_progressPanel = new QWidget;
    m_progressPanel->setObjectName(QStringLiteral("progressPanel"));
    auto *outer = new QVBoxLayout(m_progressPanel);
    outer->addStretch();

    auto *column = new QVBoxLayout;
    m_oprLbl = new QLabel;
    m_oprLbl->setObjectName(QStringLiteral("oprLbl"));
    QFont bold = m_oprLbl->font();
    bold.setBold(true);
    m_oprLbl->setFont(bold);
    m_oprLbl->setAccessibleName(QStringLiteral("Operation"));

    m_formProgressPanel = new QWidget;
    m_formProgressPanel->setObjectName(QStringLiteral("formProgressPanel"));
    m_formProgressPanel->setMinimumWidth(fontMetrics().averageCharWidth() * 80);
    m_hostLayout = new QStackedLayout(m_formProgressPanel);
    m_fileSearchForm = new TformSearchFile;
    m_processingForm = new TformProcessingList;
    m_checkContentForm = new TformCheckContent;
    auto *blank = new QWidget;
    m_hostLayout->addWidget(blank);
    m_hostLayout->addWidget(m_fileSearchForm);
    m_hostLayout->addWidget(m_processingForm);
    m_hostLayout->addWidget(m_checkContentForm);

    m_autoshutCK
        = checkBox(QStringLiteral("Auto save session and shutdown computer after search"), "autoshutCK");
    connect(m_autoshutCK, &QCheckBox::clicked, this, [this](bool on) { m_criteria.isAutoShutdown = on; });

    column->addWidget(m_oprLbl);
    column->addWidget(m_formProgressPanel);
    column->addSpacing(fontMetrics().height());
    column->addWidget(m_autoshutCK);

    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addLayout(column, 4);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch();

    connect(m_fileSearchForm, &TformSearchFile::abortClicked, &m_controller, &TSearchController::Abort);
    connect(m_processingForm, &TformProcessingList::abortClicked, &m_controller, &TSearchController::Abort);
    connect(m_checkContentForm, &TformCheckContent::abortClicked, &m_controller, &TSearchController::Abort);
    connect(m_checkContentForm, &TformCheckContent::skipClicked, &m_controller, &TSearchController::Skip);
    return m_progressPanel;
}

void TformName::buildMenu()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(m_newSessAct);
    auto command = [this, file](const QString &caption, const char *name, void (TformName::*slot)(),
                       const QKeySequence &shortcut = {}) {
        QAction *action = file->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // Queued: the menu closes, and a screen reader hears back, before a dialog opens.
        connect(action, &QAction::triggered, this, slot, Qt::QueuedConnection);
        return action;
    };
    m_loadParamAct = command(QStringLiteral("Open session..."), "loadParamAct", &TformName::loadParamAct,
        QKeySequence(Qt::CTRL | Qt::Key_O));
    m_saveParamAct = command(QStringLiteral("Save session..."), "saveParamAct", &TformName::saveParamAct,
        QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsAct
        = command(QStringLiteral("Save session as..."), "SaveSessionAs1", &TformName::SaveSessionAs1Click);
    m_exportAct
        = command(QStringLiteral("Export session..."), "ExportSession1", &TformName::ExportSession1Click);
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("Exit"));
    exit->setMenuRole(QAction::QuitRole);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    m_menuBuilderAct = tools->addAction(QStringLiteral("File type menu builder..."));
    m_menuBuilderAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Queued: a modal window must not run inside the caller's event (a
    // screen reader's "press" waits for its answer).
    connect(
        m_menuBuilderAct, &QAction::triggered, this, &TformName::menuBuilderActExecute, Qt::QueuedConnection);
    connect(tools->addAction(QStringLiteral("This Session Log...")), &QAction::triggered, this,
        &TformName::viewSessionLog);
    m_counterAct = tools->addAction(QStringLiteral("Counter..."));
    connect(m_counterAct, &QAction::triggered, this, &TformName::showCounter);
    // Ctrl+O belongs to "Open session...".
    m_optionsAct = tools->addAction(QStringLiteral("Options..."));
    connect(m_optionsAct, &QAction::triggered, this, &TformName::optionsActExecute, Qt::QueuedConnection);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    connect(
        help->addAction(QStringLiteral("Quick start...")), &QAction::triggered, this, &TformName::quickStart);
    m_guideAct = help->addAction(QStringLiteral("Result guide..."));
    connect(m_guideAct, &QAction::triggered, this, &TformName::showGuide);
    help->addSeparator();
    m_aboutAct = help->addAction(QStringLiteral("About..."));
    m_aboutAct->setMenuRole(QAction::AboutRole);
    connect(m_aboutAct, &QAction::triggered, this, &TformName::showAbout);

    // The search report of the last search.
    m_searchInfoAct = new QAction(QStringLiteral("Search parameter"), this);
    m_searchInfoAct->setShortcut(QKeySequence(Qt::Key_F7));
    tools->insertAction(m_counterAct, m_searchInfoAct);
    connect(m_searchInfoAct, &QAction::triggered, this, &TformName::showSearchInfo);
}

void TformName::buildTray()
{
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = ProgramIcon();
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(QLatin1String(ApplicationTitle));
    auto *menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this, &TformName::restoreFromTray);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            restoreFromTray();
    });
}

// --- criteria controls ---

void TformName::selectMode(quint8 mode)
{
    if (mode > smSimilarName)
        return;
    m_modeGroup->button(mode)->setChecked(true);
    modeClicked(mode);
}

void TformName::modeClicked(int mode)
{
    TCriteriaControls c = readControls();
    if (!ChangeSearchMode(c, m_criteria, quint8(mode), *m_env.clock)) {
        m_controls = c;
        return;
    }
    m_controls = c;
    showControls(c);
    fillAddMenu();
}

TCriteriaControls TformName::readControls() const
{
    TCriteriaControls c = m_controls;
    c.mode = quint8(qMax(0, m_modeGroup->checkedId()));
    c.sameName = m_sameNameCK->isChecked();
    c.nameSim = m_nameSimSpin->value();
    c.sameType = m_sameTypeCK->isChecked();
    c.sameDate = m_sameDateCK->isChecked();
    c.sameContent = m_sameContentCK->isChecked();
    c.sameSize = m_sameSizeCK->isChecked();
    c.similarNameSameSize = m_similarSizeCK->isChecked();
    c.sameTitle = m_titleCK->isChecked();
    c.titleSim = m_titleSpin->value();
    c.sameArtist = m_artistCK->isChecked();
    c.artistSim = m_artistSpin->value();
    c.sameAlbum = m_albumCK->isChecked();
    c.albumSim = m_albumSpin->value();
    c.sameDimension = m_dimensionCK->isChecked();
    c.visual = m_visualCK->isChecked();
    c.visualSim = m_visualSpin->value();
    c.excludeSysFolder = m_sysFolderCK->isChecked();
    c.skipZeroFile = m_zeroSizeCK->isChecked();
    c.showHidden = m_hiddenCK->isChecked();
    c.fileSize = m_fileSizeCK->isChecked();
    c.minSizeText = m_minSizeEdit->text();
    c.minSizeUnit = m_minUnitCmb->currentIndex();
    c.maxSizeText = m_maxSizeEdit->text();
    c.maxSizeUnit = m_maxUnitCmb->currentIndex();
    c.fileDate = m_fileDateCK->isChecked();
    c.minDate = m_minDateEdit->dateTime();
    c.maxDate = m_maxDateEdit->dateTime();
    c.allSupportedTypes = m_searchAllfileCK->isChecked();
    c.patternText = m_extMemo->toPlainText();
    return c;
}

void TformName::showControls(const TCriteriaControls &c)
{
    m_modeGroup->button(GetMode(c))->setChecked(true);
    m_sameNameCK->setChecked(c.sameName);
    m_nameSimSpin->setValue(c.nameSim);
    m_sameTypeCK->setChecked(c.sameType);
    m_sameDateCK->setChecked(c.sameDate);
    m_sameContentCK->setChecked(c.sameContent);
    m_sameSizeCK->setChecked(c.sameSize);
    m_similarSizeCK->setChecked(c.similarNameSameSize);
    m_titleCK->setChecked(c.sameTitle);
    m_titleSpin->setValue(c.titleSim);
    m_artistCK->setChecked(c.sameArtist);
    m_artistSpin->setValue(c.artistSim);
    m_albumCK->setChecked(c.sameAlbum);
    m_albumSpin->setValue(c.albumSim);
    m_dimensionCK->setChecked(c.sameDimension);
    m_visualCK->setChecked(c.visual);
    m_visualSpin->setValue(c.visualSim);
    m_sysFolderCK->setChecked(c.excludeSysFolder);
    m_zeroSizeCK->setChecked(c.skipZeroFile);
    m_fileSizeCK->setChecked(c.fileSize);
    m_minSizeEdit->setText(c.minSizeText);
    m_minUnitCmb->setCurrentIndex(c.minSizeUnit);
    m_maxSizeEdit->setText(c.maxSizeText);
    m_maxUnitCmb->setCurrentIndex(c.maxSizeUnit);
    m_fileDateCK->setChecked(c.fileDate);
    m_minDateEdit->setDateTime(c.minDate);
    m_maxDateEdit->setDateTime(c.maxDate);
    m_searchAllfileCK->setChecked(c.allSupportedTypes);

    const TCriteriaPanels &p = c.panels;
    m_contentPanel->setVisible(p.contentPanel);
    m_tagPanel->setVisible(p.tagPanel);
    m_picturePanel->setVisible(p.picturePanel);
    m_nameSimSpin->setVisible(p.nameSimilarity);
    m_nameSimPercent->setVisible(p.nameSimilarity);
    m_similarSizeCK->setVisible(p.similarNameSize);
    m_sameNameCK->setText(p.nameCaption);
    m_sameNameCK->setAccessibleName(p.nameCaption);
    refreshEnabling();
}

void TformName::refreshEnabling()
{
    const TCriteriaControls c = readControls();
    m_sameSizeCK->setEnabled(c.sameSizeEnabled());
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_minSizeEdit, m_minUnitCmb, m_maxSizeEdit, m_maxUnitCmb })
        w->setEnabled(c.sizeEditsEnabled());
    m_minDateEdit->setEnabled(c.datePickersEnabled());
    m_maxDateEdit->setEnabled(c.datePickersEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> { m_extMemo, m_addBtn, m_clearBtn })
        w->setEnabled(c.patternEditEnabled());
}

void TformName::fillAddMenu()
{
    QMenu *menu = m_addBtn->menu();
    menu->clear();
    const TFileTypeMenu &types = m_menus.ForMode(quint8(qMax(0, m_modeGroup->checkedId())));
    std::function<void(QMenu *, const std::vector<TMenuEntry> &, QList<int>)> fill;
    fill = [this, &types, &fill](QMenu *into, const std::vector<TMenuEntry> &entries, QList<int> path) {
        for (int i = 0; i < int(entries.size()); ++i) {
            const TMenuEntry &entry = entries[size_t(i)];
            QList<int> here = path;
            here << i;
            if (entry.Kind == mkGroup) {
                fill(into->addMenu(entry.Caption), entry.Entries, here);
                continue;
            }
            const QString text = types.ClickText(here);
            connect(into->addAction(entry.Caption), &QAction::triggered, this, [this, text] {
                m_extMemo->moveCursor(QTextCursor::End);
                m_extMemo->insertPlainText(text);
            });
        }
    };
    fill(menu, types.Entries(), {});
}

void TformName::menuBuilderActExecute()
{
    const QString menuPath = m_env.dataFolder + QStringLiteral("extension.ext");
    TformMenuBuilder builder(m_menus.General, *m_env.prompts, menuPath,
        m_env.programFolder + QStringLiteral("extension.ext"), this);
    const QString problem = MenuLoadProblem(m_menus.GeneralLoad, menuPath);
    if (!problem.isEmpty())
        QTimer::singleShot(0, &builder, [this, problem] { m_env.prompts->warning(problem); });
    if (builder.exec() != QDialog::Accepted)
        return;
    m_menus.GeneralLoad = m_menus.General.Load(menuPath);
    fillAddMenu();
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
    if (handOver->mode)
        selectMode(*handOver->mode);
    m_hiddenCK->setChecked(true);
    for (const QString &folder : handOver->folders) {
        if (!QFileInfo(folder).isDir())
            continue; // a folder the tree cannot browse to is skipped
        m_folderModel->setChecked(folder, true);
        const QModelIndex index = m_folderModel->indexOf(folder);
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            m_VET->expand(up);
        m_VET->scrollTo(index);
    }
}

// --- the search ---

bool TformName::searchActExecute()
{
    if (isSearching())
        return false;
    m_controls = readControls();
    TSearchCriteria criteria = m_criteria;
    const TSearchStart start
        = CheckSearchStart(m_folderModel->checkedFolders(), m_controls, criteria, *m_env.prompts);
    m_criteria.issearchhidden = criteria.issearchhidden;
    m_criteria.issearchreadonly = criteria.issearchreadonly;
    m_criteria.isSearchSystem = criteria.isSearchSystem;
    if (!start.ok()) {
        if (start.status == TCriteriaStatus::InvalidSize)
            m_env.prompts->error(start.error);
        return false;
    }
    criteria.isSearchFinish = false;
    m_criteria = criteria;
    m_searchedFolders = m_folderModel->checkedFolders();

    TEngineOverrides overrides;
    overrides.dataFolder = m_env.dataFolder;
    const TEngineSettings engine = MakeEngineSettings(m_options, overrides);

    // A new search starts with every group shown.
    m_resultForm->deactivateFilter();
    m_searchClock.start();
    m_searchFinished = false;
    m_resultForm->clearSortIndicator();
    m_resultForm->AutoHideColumns(m_criteria.searchMode);
    startSearchUi();
    if (!m_controller.StartSearch(
            m_criteria, start.folders, engine, m_env.platform->systemFolders(), *m_info)) {
        EndSearch(true);
        return false;
    }
    return true;
}

void TformName::startSearchUi()
{
    menuBar()->hide();
    for (QAction *action : { m_searchAct, m_newSessAct, m_NewSessWAct })
        action->setEnabled(false);
    m_tray->setToolTip(QStringLiteral("%1 - searching").arg(QLatin1String(ApplicationTitle)));
    m_resultForm->showPerformSearch(true);
    m_mainPage->hide();
    m_oprLbl->clear();
    m_hostLayout->setCurrentIndex(0);
    m_autoshutCK->setChecked(m_criteria.isAutoShutdown);
    m_progressPanel->show();
}

void TformName::connectController()
{
    TSearchController *c = &m_controller;
    connect(c, &TSearchController::fileSearchStarted, this, [this] {
        m_fileSearchForm->begin(&m_searchClock, m_info->SrcTotalFile);
        ShowFormLinked(m_fileSearchForm);
    });
    connect(c, &TSearchController::fileSearchProgress, m_fileSearchForm, &TformSearchFile::setProgress);
    connect(c, &TSearchController::phaseStarted, this, [this](bool, const QString &caption) {
        m_fileSearchForm->end();
        m_processingForm->begin(caption, m_searchClock.elapsedMs());
        ShowFormLinked(m_processingForm);
    });
    connect(c, &TSearchController::phaseProgress, m_processingForm, &TformProcessingList::setProgress);
    connect(c, &TSearchController::phaseEnded, this, [this] {
        m_processingForm->end();
        CloseFormProgressLink(m_processingForm);
    });
    connect(c, &TSearchController::comparisonStarted, this, [this] {
        m_checkContentForm->begin(
            m_searchClock.elapsedMs(), m_options.allowSkip, m_options.minFileSizeToSkip);
        ShowFormLinked(m_checkContentForm);
    });
    connect(
        c, &TSearchController::checkContentProgress, m_checkContentForm, &TformCheckContent::OnCheckContent);
    connect(c, &TSearchController::comparingFile, m_checkContentForm, &TformCheckContent::OnComparingFile);
    connect(c, &TSearchController::comparisonEnded, this, [this] {
        m_checkContentForm->end();
        CloseFormProgressLink(m_checkContentForm);
    });
    connect(c, &TSearchController::searchError, this, [this](const QString &message) {
        // Shown once the search has ended, never while a worker waits.
        QTimer::singleShot(0, this, [this, message] { m_env.prompts->error(message); });
    });
    // The comparison ended early on an error: the groups found so far stay, and the user learns why.
    connect(c, &TSearchController::comparisonError, this, [this](const QString &message) {
        QTimer::singleShot(0, this, [this, message] { m_env.prompts->error(message); });
    });
    connect(c, &TSearchController::searchEnded, this, &TformName::EndSearch);
}

void TformName::ShowFormLinked(QWidget *form)
{
    m_hostLayout->setCurrentWidget(form);
    m_oprLbl->setText(form->windowTitle());
}

void TformName::CloseFormProgressLink(QWidget *form)
{
    if (m_hostLayout->currentWidget() == form)
        m_hostLayout->setCurrentIndex(0);
}

QWidget *TformName::linkedForm() const
{
    return m_hostLayout->currentIndex() > 0 ? m_hostLayout->currentWidget() : nullptr;
}

QString TformName::operationText() const
{
    return m_oprLbl->text();
}

void TformName::EndSearch(bool aborted)
{
    m_fileSearchForm->end();
    m_processingForm->end();
    m_checkContentForm->end();
    m_hostLayout->setCurrentIndex(0);
    m_criteria.isSearchFinish = !aborted;
    if (!aborted) {
        m_mainPage->setTabEnabled(1, true);
        m_mainPage->setCurrentIndex(1);
        notifyTabStatesChanged(m_mainPage->tabBar());
        if (m_ProtectCK->isChecked())
            ProtectFolder(m_model.list(), m_folderModel->protectedFolders());
        if (m_options.soundFile.isEmpty())
            m_options.soundFile = m_env.programFolder + QStringLiteral("tada.wav");
        if (m_options.isPlaySoundAfterSearch && QFileInfo::exists(m_options.soundFile))
            m_env.platform->playSound(m_options.soundFile);
        m_lifecycle->SessionChanged();
    }
    SetSessionStatus();
    m_resultForm->updateAllAction();
    m_progressPanel->hide();
    m_mainPage->show();
    menuBar()->show();
    for (QAction *action : { m_searchAct, m_newSessAct, m_NewSessWAct })
        action->setEnabled(true);
    m_tray->setToolTip(QLatin1String(ApplicationTitle));
    if (!isActiveWindow() && !m_tray->isVisible())
        m_env.platform->requestAttention();

    if (!aborted) {
        if (m_tray->isVisible())
            m_tray->showMessage(QLatin1String(ApplicationTitle), QStringLiteral("Search Finish"),
                QSystemTrayIcon::Information, 10000);
        m_resultForm->showPerformSearch(false);
        m_resultForm->resetPreviews();
        m_searchReport = m_controller.searchReport();
        m_searchInfoForm->setReport(m_searchReport);
        m_resultForm->updateAllAction();
        m_searchFinished = true;
        LockSession();
    }
    // The questions at the end wait until the pipeline's last message has returned.
    QTimer::singleShot(0, this, [this, aborted] { afterEndSearch(aborted); });
}

void TformName::afterEndSearch(bool aborted)
{
    // The box asks for one search: the next one starts without it.
    const bool saveAndShutDown = m_criteria.isAutoShutdown;
    m_criteria.isAutoShutdown = false;
    m_autoshutCK->setChecked(false);
    if (aborted)
        return;
    if (saveAndShutDown) {
        m_lifecycle->AutoSaveAndShutdown(true, false, m_counters, m_env.dataFolder);
        return;
    }
    if (m_model.list().isEmpty())
        m_env.prompts->information(QStringLiteral("No duplicates found"));
    if (m_options.isShowGuide)
        showGuide();
}

void TformName::LockSession()
{
    m_lifecycle->SetLocked(true);
    m_SearchBtn->hide();
    m_newSessBtn->show();
    m_NewSessWBtn->show();
    // Disabling the container keeps each control's own enabled state for the unlock.
    m_searchControls->setEnabled(false);
}

void TformName::UnlockSession()
{
    m_lifecycle->SetLocked(false);
    m_searchControls->setEnabled(true);
    m_SearchBtn->show();
    m_newSessBtn->hide();
    m_NewSessWBtn->hide();
}

void TformName::NewSession(bool ask, bool resetCriteria)
{
    if (isSearching())
        return;
    m_lifecycle->NewSession(ask, resetCriteria);
}

void TformName::ClearSession(bool resetCriteria)
{
    m_resultForm->stopPreviews();
    m_resultForm->deactivateFilter();
    m_resultForm->resetMarkingWindows();
    m_resultForm->showPerformSearch(true);
    UnlockSession();
    if (resetCriteria) {
        m_criteria = TSearchCriteria();
        m_controls = TCriteriaControls();
        SetSearchCriteria(m_controls, true, m_criteria, *m_env.clock);
        showControls(m_controls);
        fillAddMenu();
    } else {
        m_criteria.isSearchFinish = false;
    }
    m_autoshutCK->setChecked(m_criteria.isAutoShutdown);
    m_model.list().BeginListUpdate();
    m_model.list().Clear();
    m_model.list().EndListUpdate();
    m_log.Clear();
    m_searchedFolders.clear();
    m_info = std::make_unique<TInfo>();
    m_info->LifetimeCounters = &m_counters;
    m_info->OnStatisticsChanged = [this] { m_resultForm->ShowStatistics(); };
    m_resultForm->setInfo(m_info.get());
    if (resetCriteria) {
        m_folderModel->clearChecks();
        m_extMemo->clear();
        m_searchAllfileCK->setChecked(true);
        m_folderModel->setProtectedFolders({});
    }
    m_searchFinished = false;
    m_resultForm->updateAllAction();
    m_mainPage->setCurrentIndex(0);
    m_mainPage->setTabEnabled(1, false);
    notifyTabStatesChanged(m_mainPage->tabBar());
}

void TformName::ShowSession(TSessionData &session)
{
    m_criteria = session.Criteria;
    m_criteria.isAutoShutdown = false;
    m_autoshutCK->setChecked(false);
    SetSearchCriteria(m_controls, true, m_criteria, *m_env.clock);
    showControls(m_controls);
    fillAddMenu();

    if (m_criteria.issearchhidden)
        m_hiddenCK->setChecked(true);
    for (const QString &folder : session.Folders) {
        // A folder that is gone, or no longer a folder, is left out quietly; the
        // search can be repeated over the others.
        if (!QFileInfo(folder).isDir())
            continue;
        m_folderModel->setChecked(folder, true);
        const QModelIndex index = m_folderModel->indexOf(folder);
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            m_VET->expand(up);
    }
    m_searchedFolders = session.Folders;
    m_folderModel->setProtectedFolders(session.ProtectedFolders);
    if (!session.ProtectedFolders.isEmpty())
        m_ProtectCK->setChecked(true);
    m_searchAllfileCK->setChecked(session.IsSearchAllFile);
    m_extMemo->setPlainText(session.IsSearchAllFile ? QString() : session.FileType);

    // The statistics as saved; the window's own hooks stay.
    auto onChanged = std::move(m_info->OnStatisticsChanged);
    *m_info = session.Info;
    m_info->OnStatisticsChanged = std::move(onChanged);
    m_info->LifetimeCounters = &m_counters;

    m_resultForm->clearSortIndicator();
    m_resultForm->AutoHideColumns(m_criteria.searchMode);
    session.MoveRowsInto(m_model.list(), m_options.deleteIfNoPair);
    for (const QString &line : session.Log)
        m_log.AppendStored(line);
    m_log.SetMoveRecords(session.Moves);
    ProtectFolder(m_model.list(), m_folderModel->protectedFolders());
    m_resultForm->resetPreviews();

    if (m_criteria.isSearchFinish) {
        m_resultForm->showPerformSearch(false);
        m_searchFinished = true;
        LockSession();
        m_mainPage->setTabEnabled(1, true);
        m_mainPage->setCurrentIndex(1);
        notifyTabStatesChanged(m_mainPage->tabBar());
    }
    m_resultForm->updateAllAction();
}

void TformName::SetSessionStatus()
{
    m_lifecycle->SetSessionStatus();
}

void TformName::SetFormCaption(const QString &caption)
{
    setWindowTitle(caption);
}

TSessionData TformName::sessionSnapshot() const
{
    TSessionData data;
    data.Criteria = m_criteria;
    data.Criteria.searchMode = quint8(qMax(0, m_modeGroup->checkedId()));
    data.Folders = m_searchedFolders.isEmpty() ? m_folderModel->checkedFolders() : m_searchedFolders;
    data.IsSearchAllFile = m_searchAllfileCK->isChecked();
    data.FileType = data.IsSearchAllFile ? QString() : m_extMemo->toPlainText();
    data.ProtectedFolders = m_folderModel->protectedFolders();
    data.Info = *m_info;
    data.Info.OnStatisticsChanged = nullptr;
    data.Info.LifetimeCounters = nullptr;
    data.Log = m_log.Lines();
    data.Moves = m_log.MoveRecords();
    return data;
}

bool TformName::WriteSession(const QString &path, QString *errorText)
{
    if (!WriteSessionFile(path, sessionSnapshot(), m_model.list().rows(), errorText))
        return false;
    // The session now tells what the journal beside it told.
    QFile::remove(TActionJournal::PathFor(path));
    return true;
}

bool TformName::RunShutdownCountdown()
{
    bool cancelled = false;
    return brx::RunShutdownCountdown(AutoShutdownSeconds, cancelled, this);
}

void TformName::firstActivation()
{
    if (!m_firstActivationPending)
        return;
    m_firstActivationPending = false;
    // After an automatic save and shutdown the autosaved session comes back.
    m_lifecycle->ReopenAutoSave(m_env.shellMode);
}

// --- the File menu's session commands ---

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
    TReportOptions options;
    options.Choice = choice;
    options.GroupColor1 = m_options.groupColor1;
    options.GroupColor2 = m_options.groupColor2;
    const QPalette palette = this->palette();
    options.ResolveSystemColor = [palette](TColor color) {
        const QColor rgb = ColorToQColor(color, palette);
        return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
    };
    std::array<bool, ResultColumnCount> shown {};
    for (int column = 0; column < ResultColumnCount; ++column)
        shown[size_t(column)] = !m_resultForm->list()->isColumnHidden(column);
    options.ShownColumns = shown;
    return WriteSessionReport(path, sessionSnapshot(), m_model.list().rows(), options, errorText);
}

// --- menu commands ---

void TformName::viewSessionLog()
{
    ViewSessionLog(m_log, m_env.dataFolder, *m_env.platform, *m_env.prompts);
}

void TformName::quickStart()
{
    m_env.platform->openWithShell(m_env.programFolder + QStringLiteral("help/quickstart.html"));
}

void TformName::showCounter()
{
    m_counterForm->ShowStatistics(*m_info, m_counters);
    m_counterForm->exec();
}

void TformName::showGuide()
{
    TformGuide guide(m_options, m_env.programFolder, this);
    guide.exec();
}

void TformName::showAbout()
{
    TAboutDialog about(this);
    about.exec();
}

void TformName::showSearchInfo()
{
    m_searchInfoForm->showReport();
}

// --- window behaviour ---

void TformName::minimizeWindow()
{
    showMinimized();
    if (m_options.isMinToTray && m_trayAvailable) {
        hide();
        m_tray->show();
    }
}

void TformName::restoreFromTray()
{
    if (m_options.isMinToTray) {
        show();
        m_tray->hide();
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TformName::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    if (isMinimized() && !(change->oldState() & Qt::WindowMinimized) && m_options.isMinToTray
        && m_trayAvailable) {
        // Hidden once the minimising has run its course.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isVisible() && m_options.isMinToTray && m_trayAvailable) {
                hide();
                m_tray->show();
            }
        });
    }
}

void TformName::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstActivationPending)
        QTimer::singleShot(500, this, &TformName::firstActivation);
}

void TformName::closeEvent(QCloseEvent *event)
{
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
    m_resultForm->stopPreviews();
    m_tray->hide();
    event->accept();
}

} // namespace brx
