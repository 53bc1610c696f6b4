#include "gui/main/searchPage.h"

#include "config/Clock.h"
#include "config/FolderTreeModel.h"
#include "storage/FileTypeMenu.h"
#include "storage/SessionData.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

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

// The button runs the action, and is enabled while the action is.
void followAction(QPushButton *button, QAction *action)
{
    const auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setStatusTip(action->statusTip());
    };
    follow();
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

} // namespace

TSearchPage::TSearchPage(
    TSearchCriteria &criteria, const TFileTypeMenus &menus, const IClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_criteria(criteria)
    , m_menus(menus)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("searchPage"));
    m_searchControls = new QWidget;
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(buildFolderArea());

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(buildModeBox());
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

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->addWidget(m_searchControls, 1);
    pageLayout->addWidget(buildSessionButtons());
}

QWidget *TSearchPage::buildFolderArea()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    m_folderModel = new TFolderTreeModel(this);
    m_folderModel->fileSystemModel()->sort(0, Qt::AscendingOrder);
    m_folderView = new QTreeView;
    m_folderView->setObjectName(QStringLiteral("VET"));
    m_folderView->setAccessibleName(QStringLiteral("Folder"));
    m_folderView->setModel(m_folderModel);
    m_folderView->setUniformRowHeights(true);
    m_folderView->setHeaderHidden(true);
    m_folderView->setColumnHidden(TFolderTreeModel::ProtectColumn, true);
    m_folderView->header()->setStretchLastSection(false);
    m_folderView->header()->setSectionResizeMode(TFolderTreeModel::FolderColumn, QHeaderView::Stretch);
    m_folderView->header()->setSectionResizeMode(
        TFolderTreeModel::ProtectColumn, QHeaderView::ResizeToContents);
    m_folderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The file system's root and the home folder, opened.
    const QModelIndex root = m_folderModel->indexOf(QStringLiteral("/"));
    m_folderView->expand(root);
    QModelIndex home = m_folderModel->indexOf(QDir::homePath());
    for (QModelIndex up = home.parent(); up.isValid(); up = up.parent())
        m_folderView->expand(up);
    if (home.isValid())
        m_folderView->setCurrentIndex(home);

    m_hiddenCK = checkBox(QStringLiteral("Show hidden folder"), "hiddenCK");
    m_ProtectCK = checkBox(QStringLiteral("Protect certain folder"), "ProtectCK");
    const QString protectHint
        = QStringLiteral("Protect duplicates found in certain folder from being deleted or moved later");
    m_ProtectCK->setToolTip(protectHint);
    m_ProtectCK->setStatusTip(protectHint);
    m_ProtectCK->setAccessibleDescription(protectHint);
    connect(m_hiddenCK, &QCheckBox::toggled, m_folderModel, &TFolderTreeModel::setShowHidden);
    connect(m_ProtectCK, &QCheckBox::toggled, this, [this](bool on) {
        m_folderView->setHeaderHidden(!on);
        m_folderView->setColumnHidden(TFolderTreeModel::ProtectColumn, !on);
    });

    layout->addWidget(m_folderView, 1);
    layout->addWidget(m_hiddenCK);
    layout->addWidget(m_ProtectCK);
    return box;
}

QWidget *TSearchPage::buildModeBox()
{
    m_searchModeBox = new QGroupBox(QStringLiteral("Search mode"));
    m_searchModeBox->setObjectName(QStringLiteral("SearchModeCmb"));
    m_searchModeBox->setAccessibleName(QStringLiteral("Search mode"));
    m_modeGroup = new QButtonGroup(this);
    auto *modeLayout = new QGridLayout(m_searchModeBox);
    for (int mode = 0; mode < 4; ++mode) {
        auto *radio = new QRadioButton(QString::fromLatin1(modeCaptions[mode]));
        radio->setAccessibleName(radio->text());
        m_modeGroup->addButton(radio, mode);
        modeLayout->addWidget(radio, 0, mode);
    }
    m_modeGroup->button(0)->setChecked(true);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &TSearchPage::modeClicked);
    return m_searchModeBox;
}

QWidget *TSearchPage::buildCriteriaArea()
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

QWidget *TSearchPage::buildScopeArea()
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

    connect(m_fileSizeCK, &QCheckBox::toggled, this, &TSearchPage::refreshEnabling);
    connect(m_fileDateCK, &QCheckBox::toggled, this, &TSearchPage::refreshEnabling);
    return box;
}

QWidget *TSearchPage::buildTypesArea()
{
    auto *box = new QGroupBox(QStringLiteral("File types"));
    box->setObjectName(QStringLiteral("typesGrp"));
    auto *layout = new QGridLayout(box);
    m_searchAllfileCK = checkBox(QStringLiteral("All Supported Types"), "searchAllfileCK");
    m_fileTypesEdit = new QPlainTextEdit;
    m_fileTypesEdit->setObjectName(QStringLiteral("extMemo"));
    m_fileTypesEdit->setAccessibleName(QStringLiteral("File types"));
    m_fileTypesEdit->setTabChangesFocus(true);
    m_addBtn = new QToolButton;
    m_addBtn->setObjectName(QStringLiteral("addBtn"));
    m_addBtn->setText(QStringLiteral("Add"));
    m_addBtn->setAccessibleName(QStringLiteral("Add"));
    m_addBtn->setPopupMode(QToolButton::InstantPopup);
    m_addBtn->setMenu(new QMenu(m_addBtn));
    m_clearBtn = new QPushButton(QStringLiteral("Clear"));
    m_clearBtn->setAccessibleName(QStringLiteral("Clear"));
    layout->addWidget(m_searchAllfileCK, 0, 0, 1, 2);
    layout->addWidget(m_fileTypesEdit, 1, 0, 2, 1);
    layout->addWidget(m_addBtn, 1, 1);
    layout->addWidget(m_clearBtn, 2, 1, Qt::AlignTop);
    connect(m_searchAllfileCK, &QCheckBox::toggled, this, &TSearchPage::refreshEnabling);
    connect(m_clearBtn, &QPushButton::clicked, m_fileTypesEdit, &QPlainTextEdit::clear);
    return box;
}

QWidget *TSearchPage::buildSessionButtons()
{
    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("sessionBtnPanel"));
    auto *layout = new QHBoxLayout(buttons);
    layout->addStretch();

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

    m_newSessBtn = new QPushButton(QStringLiteral("New Session"));
    m_newSessBtn->setObjectName(QStringLiteral("newSessBtn"));
    m_newSessBtn->setAccessibleName(QStringLiteral("New Session"));
    m_NewSessWBtn = new QPushButton(QStringLiteral("New session with\nthe same search"));
    m_NewSessWBtn->setObjectName(QStringLiteral("NewSessWBtn"));
    m_NewSessWBtn->setAccessibleName(QStringLiteral("New session with the same search"));
    m_newSessBtn->setMinimumHeight(m_SearchBtn->minimumHeight());
    m_NewSessWBtn->setMinimumHeight(m_SearchBtn->minimumHeight());
    m_newSessBtn->hide();
    m_NewSessWBtn->hide();

    layout->addWidget(m_SearchBtn);
    layout->addWidget(m_newSessBtn);
    layout->addWidget(m_NewSessWBtn);
    layout->addStretch();
    return buttons;
}

void TSearchPage::setActions(QAction *search, QAction *newSession, QAction *newSessionSameSearch)
{
    followAction(m_SearchBtn, search);
    followAction(m_newSessBtn, newSession);
    followAction(m_NewSessWBtn, newSessionSameSearch);
}

void TSearchPage::setLocked(bool locked)
{
    m_SearchBtn->setHidden(locked);
    m_newSessBtn->setVisible(locked);
    m_NewSessWBtn->setVisible(locked);
    // Disabling the container keeps each control's own enabled state for the unlock.
    m_searchControls->setEnabled(!locked);
}

// --- criteria controls ---

void TSearchPage::selectMode(quint8 mode)
{
    if (mode > smSimilarName)
        return;
    m_modeGroup->button(mode)->setChecked(true);
    modeClicked(mode);
}

void TSearchPage::modeClicked(int mode)
{
    TCriteriaControls c = readControls();
    if (!ChangeSearchMode(c, m_criteria, quint8(mode), m_clock)) {
        m_controls = c;
        return;
    }
    m_controls = c;
    showControls(c);
    fillAddMenu();
}

TCriteriaControls TSearchPage::takeControls()
{
    m_controls = readControls();
    return m_controls;
}

void TSearchPage::showCriteria(bool resetControls)
{
    if (resetControls)
        m_controls = TCriteriaControls();
    SetSearchCriteria(m_controls, true, m_criteria, m_clock);
    showControls(m_controls);
    fillAddMenu();
}

TCriteriaControls TSearchPage::readControls() const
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
    c.patternText = m_fileTypesEdit->toPlainText();
    return c;
}

void TSearchPage::showControls(const TCriteriaControls &c)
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

void TSearchPage::refreshEnabling()
{
    const TCriteriaControls c = readControls();
    m_sameSizeCK->setEnabled(c.sameSizeEnabled());
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_minSizeEdit, m_minUnitCmb, m_maxSizeEdit, m_maxUnitCmb })
        w->setEnabled(c.sizeEditsEnabled());
    m_minDateEdit->setEnabled(c.datePickersEnabled());
    m_maxDateEdit->setEnabled(c.datePickersEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> { m_fileTypesEdit, m_addBtn, m_clearBtn })
        w->setEnabled(c.patternEditEnabled());
}

void TSearchPage::fillAddMenu()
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
                m_fileTypesEdit->moveCursor(QTextCursor::End);
                m_fileTypesEdit->insertPlainText(text);
            });
        }
    };
    fill(menu, types.Entries(), {});
}

// --- what the session keeps ---

TSearchPageState TSearchPage::state() const
{
    TSearchPageState page;
    page.mode = quint8(qMax(0, m_modeGroup->checkedId()));
    page.checkedFolders = m_folderModel->checkedFolders();
    page.protectedFolders = m_folderModel->protectedFolders();
    page.isSearchAllFile = m_searchAllfileCK->isChecked();
    page.fileType = m_fileTypesEdit->toPlainText();
    return page;
}

bool TSearchPage::protectChecked() const
{
    return m_ProtectCK->isChecked();
}

void TSearchPage::clearFoldersAndTypes()
{
    m_folderModel->clearChecks();
    m_fileTypesEdit->clear();
    m_searchAllfileCK->setChecked(true);
    m_folderModel->setProtectedFolders({});
}

void TSearchPage::checkFolder(const QString &folder)
{
    m_folderModel->setChecked(folder, true);
    const QModelIndex index = m_folderModel->indexOf(folder);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_folderView->expand(up);
}

void TSearchPage::showSession(const TSessionData &session)
{
    if (m_criteria.issearchhidden)
        m_hiddenCK->setChecked(true);
    for (const QString &folder : session.Folders) {
        // A folder that is gone, or no longer a folder, is left out quietly; the
        // search can be repeated over the others.
        if (QFileInfo(folder).isDir())
            checkFolder(folder);
    }
    m_folderModel->setProtectedFolders(session.ProtectedFolders);
    if (!session.ProtectedFolders.isEmpty())
        m_ProtectCK->setChecked(true);
    m_searchAllfileCK->setChecked(session.IsSearchAllFile);
    m_fileTypesEdit->setPlainText(session.IsSearchAllFile ? QString() : session.FileType);
}

void TSearchPage::checkHandedOverFolders(const QStringList &folders)
{
    m_hiddenCK->setChecked(true);
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue; // a folder the tree cannot browse to is skipped
        checkFolder(folder);
        m_folderView->scrollTo(m_folderModel->indexOf(folder));
    }
}

} // namespace brx
