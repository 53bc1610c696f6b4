/*
 * Builds the search page from searchPage.ui, sets up the folder tree over TFolderTreeModel, and
 * copies the criteria between the widgets and TCriteriaControls. In each change, readControls
 * turns the widgets into a TCriteriaControls based on m_controls. A handler (ChangeSearchMode,
 * ContentClick or SetSearchCriteria) works on that value, the result is stored back in m_controls,
 * and showControls writes it to the widgets and recomputes which ones are enabled. The mode radio
 * buttons are a button group whose ids are the mode numbers. The "Add" file-type menu is rebuilt
 * for the checked mode after each mode change, and separate methods copy folders and file types to
 * and from a session.
 */
#include "gui/main/searchPage.h"
#include "ui_searchPage.h"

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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace brx {

namespace {

// searchPage.ui gives the similarity spin boxes this range.
static_assert(minPercent == 10 && maxPercent == 100);

// The button runs the action, and is enabled while the action is.
void followAction(QPushButton *button, QAction *action)
{
    // The lambda copies the action's enabled state and status tip to the button. It runs once now
    // and again on every changed signal, so the button matches the action from the start.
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
    , m_ui(std::make_unique<Ui::TSearchPage>())
    , m_criteria(criteria)
    , m_menus(menus)
    , m_clock(clock)
{
    m_ui->setupUi(this);
    // setupUi sets the captions after it placed the column in its scroll area,
    // which keeps the size hint of the column without them: placed again, the
    // scroll area asks it anew.
    m_ui->criteriaScroll->setWidget(m_ui->criteriaScroll->takeWidget());
    // The button row keeps the style's margins (uic gives an inner layout none).
    m_ui->sessionBtnLayout->unsetContentsMargins();
    // Both splitter panes get the same stretch factor, so extra width is shared between them
    // equally.
    m_ui->searchSplitter->setStretchFactor(0, 1);
    m_ui->searchSplitter->setStretchFactor(1, 1);
    setUpFolderTree();

    // Each button's id is its index in the list below, so an id is a mode number. selectMode uses
    // a mode directly as an id, and readControls reads it back as one.
    m_modeGroup = new QButtonGroup(this);
    const QList<QRadioButton *> modes { m_ui->trueDuplicateRB, m_ui->mp3RB, m_ui->pictureRB,
        m_ui->similarNameRB };
    for (int mode = 0; mode < int(modes.size()); ++mode)
        m_modeGroup->addButton(modes[mode], mode);
    // The first mode starts checked, so checkedId is a real id from the start. Later reads still
    // clamp a -1 to 0.
    m_modeGroup->button(0)->setChecked(true);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &TSearchPage::modeClicked);

    // The content box reacts to clicked, which only a user click emits, so setChecked in
    // showControls does not run this handler again. The other three boxes use toggled, which also
    // fires on programmatic changes, so enabling is refreshed whenever showControls sets them.
    connect(m_ui->fcontentCK, &QCheckBox::clicked, this, [this] {
        TCriteriaControls c = readControls();
        ContentClick(c);
        m_controls = c;
        showControls(c);
    });
    for (QCheckBox *box : { m_ui->fileSizeCK, m_ui->fileDateCK, m_ui->searchAllfileCK })
        connect(box, &QCheckBox::toggled, this, &TSearchPage::refreshEnabling);
    // The Add button gets an empty menu here; fillAddMenu fills it for each mode.
    m_ui->addBtn->setMenu(new QMenu(m_ui->addBtn));
    connect(m_ui->clearBtn, &QPushButton::clicked, m_ui->extMemo, &QPlainTextEdit::clear);

    QPushButton *search = m_ui->SearchBtn;
    QFont bold = search->font();
    bold.setBold(true);
    search->setFont(bold);
    // The bold SEARCH button gets 1.5 times its hinted height and twice its hinted width; a hint
    // 30 pixels high gives a minimum of 45. The two new-session buttons take the same height, so
    // swapping them in setLocked keeps the row the same size, and they stay hidden until the page
    // is locked.
    search->setMinimumHeight(search->sizeHint().height() * 3 / 2);
    search->setMinimumWidth(search->sizeHint().width() * 2);
    m_ui->newSessBtn->setMinimumHeight(search->minimumHeight());
    m_ui->NewSessWBtn->setMinimumHeight(search->minimumHeight());
    m_ui->newSessBtn->hide();
    m_ui->NewSessWBtn->hide();
}

TSearchPage::~TSearchPage() = default;

void TSearchPage::setUpFolderTree()
{
    // The underlying file system model is sorted by its first column in ascending order.
    m_folderModel = new TFolderTreeModel(this);
    m_folderModel->fileSystemModel()->sort(0, Qt::AscendingOrder);
    QTreeView *view = m_ui->VET;
    view->setModel(m_folderModel);
    view->setHeaderHidden(true);
    // The protect column starts hidden, and the folder column takes all spare width.
    view->setColumnHidden(TFolderTreeModel::ProtectColumn, true);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(TFolderTreeModel::FolderColumn, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(TFolderTreeModel::ProtectColumn, QHeaderView::ResizeToContents);
    // The file system's root and the home folder, opened.
    view->expand(m_folderModel->indexOf(QStringLiteral("/")));
    const QModelIndex home = m_folderModel->indexOf(QDir::homePath());
    // Expanding every ancestor of the home folder makes it visible. If home is not found, its
    // index is invalid, so nothing is expanded and no current index is set.
    for (QModelIndex up = home.parent(); up.isValid(); up = up.parent())
        view->expand(up);
    if (home.isValid())
        view->setCurrentIndex(home);

    connect(m_ui->hiddenCK, &QCheckBox::toggled, m_folderModel, &TFolderTreeModel::setShowHidden);
    // The header and the protect column are shown or hidden together with the Protect box.
    connect(m_ui->ProtectCK, &QCheckBox::toggled, this, [view](bool on) {
        view->setHeaderHidden(!on);
        view->setColumnHidden(TFolderTreeModel::ProtectColumn, !on);
    });
}

void TSearchPage::setActions(QAction *search, QAction *newSession, QAction *newSessionSameSearch)
{
    followAction(m_ui->SearchBtn, search);
    followAction(m_ui->newSessBtn, newSession);
    followAction(m_ui->NewSessWBtn, newSessionSameSearch);
}

void TSearchPage::setLocked(bool locked)
{
    // Locked hides SEARCH and shows both new-session buttons; unlocking reverses this.
    m_ui->SearchBtn->setHidden(locked);
    m_ui->newSessBtn->setVisible(locked);
    m_ui->NewSessWBtn->setVisible(locked);
    // Disabling the container keeps each control's own enabled state for the unlock.
    m_ui->searchControls->setEnabled(!locked);
}

// --- criteria controls ---

void TSearchPage::selectMode(quint8 mode)
{
    // Modes above smSimilarName are ignored. setChecked does not emit idClicked, so modeClicked is
    // called directly to take the same path as a click.
    if (mode > smSimilarName)
        return;
    m_modeGroup->button(mode)->setChecked(true);
    modeClicked(mode);
}

void TSearchPage::modeClicked(int mode)
{
    TCriteriaControls c = readControls();
    // When ChangeSearchMode returns false, the values it worked on are still stored, but the
    // widgets are not redrawn and the Add menu is not rebuilt.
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
    // takeControls keeps a copy of what the widgets show, so later handlers start from these
    // values.
    m_controls = readControls();
    return m_controls;
}

void TSearchPage::showCriteria(bool resetControls)
{
    // With resetControls, the previous values are dropped and a default TCriteriaControls is used.
    // Then SetSearchCriteria runs on it with the session criteria, the result is shown, and the
    // Add menu is rebuilt.
    if (resetControls)
        m_controls = TCriteriaControls();
    SetSearchCriteria(m_controls, true, m_criteria, m_clock);
    showControls(m_controls);
    fillAddMenu();
}

TCriteriaControls TSearchPage::readControls() const
{
    // Starting from m_controls carries over fields that no widget reads here, such as the panels,
    // unchanged. A checkedId of -1 becomes mode 0.
    TCriteriaControls c = m_controls;
    c.mode = quint8(qMax(0, m_modeGroup->checkedId()));
    c.sameName = m_ui->fnameCK->isChecked();
    c.nameSim = m_ui->nameSimSpin->value();
    c.sameType = m_ui->fextCK->isChecked();
    c.sameDate = m_ui->fdateCK->isChecked();
    c.sameContent = m_ui->fcontentCK->isChecked();
    c.sameSize = m_ui->fsizeCK->isChecked();
    c.similarNameSameSize = m_ui->fsize2CK->isChecked();
    c.sameTitle = m_ui->titleCK->isChecked();
    c.titleSim = m_ui->titleSpin->value();
    c.sameArtist = m_ui->artistCK->isChecked();
    c.artistSim = m_ui->artistSpin->value();
    c.sameAlbum = m_ui->albumCK->isChecked();
    c.albumSim = m_ui->albumSpin->value();
    c.sameDimension = m_ui->dimensionCK->isChecked();
    c.visual = m_ui->visualCK->isChecked();
    c.visualSim = m_ui->visualSpin->value();
    c.excludeSysFolder = m_ui->sysFolderCK->isChecked();
    c.skipZeroFile = m_ui->zeroSizeCK->isChecked();
    c.showHidden = m_ui->hiddenCK->isChecked();
    c.fileSize = m_ui->fileSizeCK->isChecked();
    c.minSizeText = m_ui->minSizeEdit->text();
    c.minSizeUnit = m_ui->minUnitCmb->currentIndex();
    c.maxSizeText = m_ui->maxSizeEdit->text();
    c.maxSizeUnit = m_ui->maxUnitCmb->currentIndex();
    c.fileDate = m_ui->fileDateCK->isChecked();
    c.minDate = m_ui->minDateEdit->dateTime();
    c.maxDate = m_ui->maxDateEdit->dateTime();
    c.allSupportedTypes = m_ui->searchAllfileCK->isChecked();
    c.patternText = m_ui->extMemo->toPlainText();
    return c;
}

void TSearchPage::showControls(const TCriteriaControls &c)
{
    // Checking the radio button with setChecked emits no idClicked, so showing the controls does
    // not start a mode change again.
    m_modeGroup->button(GetMode(c))->setChecked(true);
    m_ui->fnameCK->setChecked(c.sameName);
    m_ui->nameSimSpin->setValue(c.nameSim);
    m_ui->fextCK->setChecked(c.sameType);
    m_ui->fdateCK->setChecked(c.sameDate);
    m_ui->fcontentCK->setChecked(c.sameContent);
    m_ui->fsizeCK->setChecked(c.sameSize);
    m_ui->fsize2CK->setChecked(c.similarNameSameSize);
    m_ui->titleCK->setChecked(c.sameTitle);
    m_ui->titleSpin->setValue(c.titleSim);
    m_ui->artistCK->setChecked(c.sameArtist);
    m_ui->artistSpin->setValue(c.artistSim);
    m_ui->albumCK->setChecked(c.sameAlbum);
    m_ui->albumSpin->setValue(c.albumSim);
    m_ui->dimensionCK->setChecked(c.sameDimension);
    m_ui->visualCK->setChecked(c.visual);
    m_ui->visualSpin->setValue(c.visualSim);
    m_ui->sysFolderCK->setChecked(c.excludeSysFolder);
    m_ui->zeroSizeCK->setChecked(c.skipZeroFile);
    m_ui->fileSizeCK->setChecked(c.fileSize);
    m_ui->minSizeEdit->setText(c.minSizeText);
    m_ui->minUnitCmb->setCurrentIndex(c.minSizeUnit);
    m_ui->maxSizeEdit->setText(c.maxSizeText);
    m_ui->maxUnitCmb->setCurrentIndex(c.maxSizeUnit);
    m_ui->fileDateCK->setChecked(c.fileDate);
    m_ui->minDateEdit->setDateTime(c.minDate);
    m_ui->maxDateEdit->setDateTime(c.maxDate);
    m_ui->searchAllfileCK->setChecked(c.allSupportedTypes);

    // The panels decide which groups of criteria are visible, and nameCaption relabels the name
    // box, text and accessible name alike.
    const TCriteriaPanels &p = c.panels;
    m_ui->contentPanel->setVisible(p.contentPanel);
    m_ui->tagPanel->setVisible(p.tagPanel);
    m_ui->picturePanel->setVisible(p.picturePanel);
    m_ui->nameSimSpin->setVisible(p.nameSimilarity);
    m_ui->nameSimPercent->setVisible(p.nameSimilarity);
    m_ui->fsize2CK->setVisible(p.similarNameSize);
    m_ui->fnameCK->setText(p.nameCaption);
    m_ui->fnameCK->setAccessibleName(p.nameCaption);
    // refreshEnabling runs last because it reads the widgets that were just written.
    refreshEnabling();
}

void TSearchPage::refreshEnabling()
{
    // It reads the widgets again instead of using m_controls, so when it runs from a toggled
    // signal it sees the box's new state.
    const TCriteriaControls c = readControls();
    m_ui->fsizeCK->setEnabled(c.sameSizeEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_ui->minSizeEdit, m_ui->minUnitCmb, m_ui->maxSizeEdit, m_ui->maxUnitCmb })
        w->setEnabled(c.sizeEditsEnabled());
    m_ui->minDateEdit->setEnabled(c.datePickersEnabled());
    m_ui->maxDateEdit->setEnabled(c.datePickersEnabled());
    for (QWidget *w : std::initializer_list<QWidget *> { m_ui->extMemo, m_ui->addBtn, m_ui->clearBtn })
        w->setEnabled(c.patternEditEnabled());
}

// The menu is cleared first so entries of the previously checked mode do not remain.
void TSearchPage::fillAddMenu()
{
    QMenu *menu = m_ui->addBtn->menu();
    menu->clear();
    const TFileTypeMenu &types = m_menus.ForMode(quint8(qMax(0, m_modeGroup->checkedId())));
    // fill goes through a std::function so the lambda can call itself for groups. path holds the
    // entry's indices from the top: the second item inside the first group has path {0, 1}, and
    // ClickText uses that path to get the text the item adds.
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
            // Each item appends its text at the end of the memo, whatever the cursor position.
            connect(into->addAction(entry.Caption), &QAction::triggered, this, [this, text] {
                m_ui->extMemo->moveCursor(QTextCursor::End);
                m_ui->extMemo->insertPlainText(text);
            });
        }
    };
    fill(menu, types.Entries(), {});
}

// --- what the session keeps ---

TSearchPageState TSearchPage::state() const
{
    // The page state stores what the session keeps: the mode (with -1 clamped to 0), checked and
    // protected folders, the all-files box and the type text.
    TSearchPageState page;
    page.mode = quint8(qMax(0, m_modeGroup->checkedId()));
    page.checkedFolders = m_folderModel->checkedFolders();
    page.protectedFolders = m_folderModel->protectedFolders();
    page.isSearchAllFile = m_ui->searchAllfileCK->isChecked();
    page.fileType = m_ui->extMemo->toPlainText();
    return page;
}

bool TSearchPage::protectChecked() const
{
    return m_ui->ProtectCK->isChecked();
}

void TSearchPage::clearFoldersAndTypes()
{
    m_folderModel->clearChecks();
    m_ui->extMemo->clear();
    // After this, no folder is checked or protected, the type text is empty and all supported
    // types are searched.
    m_ui->searchAllfileCK->setChecked(true);
    m_folderModel->setProtectedFolders({});
}

void TSearchPage::checkFolder(const QString &folder)
{
    // The folder is checked and every ancestor is expanded so it is visible; the folder itself
    // stays collapsed.
    m_folderModel->setChecked(folder, true);
    const QModelIndex index = m_folderModel->indexOf(folder);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_ui->VET->expand(up);
}

void TSearchPage::showSession(const TSessionData &session)
{
    // The hidden box is only ever turned on here, never off.
    if (m_criteria.issearchhidden)
        m_ui->hiddenCK->setChecked(true);
    for (const QString &folder : session.Folders) {
        // A folder that is gone, or no longer a folder, is left out quietly; the
        // search can be repeated over the others.
        if (QFileInfo(folder).isDir())
            checkFolder(folder);
    }
    m_folderModel->setProtectedFolders(session.ProtectedFolders);
    // The Protect box is turned on only when the session has protected folders; otherwise its
    // state is left as is.
    if (!session.ProtectedFolders.isEmpty())
        m_ui->ProtectCK->setChecked(true);
    m_ui->searchAllfileCK->setChecked(session.IsSearchAllFile);
    // The type text is shown empty when the session searches all files, otherwise it is the
    // session's type list.
    m_ui->extMemo->setPlainText(session.IsSearchAllFile ? QString() : session.FileType);
}

void TSearchPage::checkHandedOverFolders(const QStringList &folders)
{
    // Hidden folders are shown before any folder is checked, because the hidden box drives the
    // model's setShowHidden.
    m_ui->hiddenCK->setChecked(true);
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue; // a folder the tree cannot browse to is skipped
        checkFolder(folder);
        // Each folder is scrolled to in turn, so the last valid one ends up in view.
        m_ui->VET->scrollTo(m_folderModel->indexOf(folder));
    }
}

} // namespace brx
