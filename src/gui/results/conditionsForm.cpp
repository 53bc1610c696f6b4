/*
 * Builds the dialog shared by Advanced Marking and the group filter, and turns its state into a
 * TMarkingConditions. A subclass constructor calls build(), fills buttonRow() and calls confirm()
 * from its OK buttons. The folder tree and extension list are filled from the list given to
 * setList, either by their refresh buttons or the first time a Use box is switched on. confirm()
 * validates and converts everything before it replaces the kept conditions and action.
 */
#include "gui/results/conditionsForm.h"

#include "config/Prompts.h"
#include "config/SizeText.h"
#include "gui/widgets/DatePicker.h"
#include "results/ResultList.h"
#include "ui_conditionsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace brx {

namespace {

// A button of a window's own row.
QPushButton *rowButton(const QString &caption, const char *name)
{
    // Auto-default is off, so a focused row button does not take Enter; only a button made default
    // with setDefault answers it.
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

// The size units, kilobytes to gigabytes, with the one shown first.
void fillUnits(QComboBox *box, int unit)
{
    // confirm passes the combo's current index to SizeBoundFromText as the unit, so the items must
    // stay in unit order.
    for (int u = suKB; u <= suGB; ++u)
        box->addItem(sizeUnitCaption(u));
    box->setCurrentIndex(unit);
}

// Walks depth first and appends the path kept in Qt::UserRole of each checked item before looking
// at its children. The item passed in is never tested, so passing the invisible root covers the
// whole tree.
void collectChecked(const QTreeWidgetItem *item, QStringList &paths)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        if (child->checkState(0) == Qt::Checked)
            paths << child->data(0, Qt::UserRole).toString();
        collectChecked(child, paths);
    }
}

// Sets every descendant of item, at any depth, but not item itself.
void setAllChecks(QTreeWidgetItem *item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        setAllChecks(item->child(i), state);
    }
}

// Depth-first search for the first node whose stored path equals path, ignoring case. Null when
// none matches, including on an empty tree.
QTreeWidgetItem *findPath(QTreeWidgetItem *item, const QString &path)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->data(0, Qt::UserRole).toString().compare(path, Qt::CaseInsensitive) == 0)
            return child;
        if (QTreeWidgetItem *found = findPath(child, path))
            return found;
    }
    return nullptr;
}

// Space toggles the selected folder nodes together: all checked when any of
// them is not, otherwise all unchecked.
class SpaceToggle final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Anything but Space on a tree, or Space with nothing selected, goes on as usual. Example:
    // three folders are selected and two are checked, so all three become checked; a second Space
    // unchecks all three. Returning true consumes the key, so the tree does not handle it as well.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *tree = qobject_cast<QTreeWidget *>(watched);
        if (!tree || event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space)
            return QObject::eventFilter(watched, event);
        const QList<QTreeWidgetItem *> items = tree->selectedItems();
        if (items.isEmpty())
            return QObject::eventFilter(watched, event);
        const bool allChecked = std::all_of(items.begin(), items.end(),
            [](const QTreeWidgetItem *item) { return item->checkState(0) == Qt::Checked; });
        for (QTreeWidgetItem *item : items)
            item->setCheckState(0, allChecked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
};

} // namespace

// Only stores the arguments; the widgets exist once build() has run setupUi, so every member that
// touches m_ui needs build() first.
TformConditions::TformConditions(TConditionsWindow window, IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TformConditions>())
    , m_window(window)
    , m_prompts(prompts)
{
}

TformConditions::~TformConditions() = default;

void TformConditions::build(const QString &typePage, const QString &typeUse, const QStringList &actions)
{
    m_ui->setupUi(this);
    m_ui->pages->setTabText(cpExtension, typePage);
    m_ui->useExtCK->setText(typeUse);
    m_ui->useExtCK->setAccessibleName(typeUse);

    m_fldActionGrp = new QButtonGroup(this);
    m_fldActionGrp->setObjectName(QStringLiteral("actionGroup"));
    // Each radio's id is its caption's index in actions, and confirm keeps that id as action().
    for (int id = 0; id < actions.size(); ++id) {
        auto *radio = new QRadioButton(actions[id], m_ui->fldActionGrp);
        radio->setAccessibleName(actions[id]);
        m_fldActionGrp->addButton(radio, id);
        m_ui->actionLayout->addWidget(radio);
        // Reached before the buttons below them.
        setTabOrder(radio, m_ui->resetBtn);
    }
    // Precondition: actions holds at least one caption. The first action is the starting choice.
    m_fldActionGrp->button(0)->setChecked(true);
    connect(m_ui->resetBtn, &QPushButton::clicked, this, &TformConditions::reset);

    setUpFolderPage();
    setUpTypePage();
    // The minimum starts in kilobytes and the maximum in gigabytes.
    fillUnits(m_ui->minUnit, suKB);
    fillUnits(m_ui->maxUnit, suGB);
    setUpDatePage();
    connect(m_ui->useSizeCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_ui->useSizeCK, m_ui->sizeControls, on); });
    resize(560, 520);
}

QHBoxLayout *TformConditions::buttonRow() const
{
    return m_ui->buttonRow;
}

// Shows or hides a page's controls with its Use box. Switching a box on fills a list that was
// never built: the type box builds the extension list, and any other box builds the folder tree.
void TformConditions::useToggled(QCheckBox *box, QWidget *controls, bool on)
{
    controls->setVisible(on);
    if (!on)
        return;
    if (box != m_ui->useExtCK && !m_foldersBuilt)
        refreshFolders();
    if (box == m_ui->useExtCK && !m_extensionsBuilt)
        refreshExtensions();
}

void TformConditions::setUpFolderPage()
{
    QTreeWidget *tree = m_ui->folderVT;
    // The filter is parented to the tree, so it is deleted with it.
    tree->installEventFilter(new SpaceToggle(tree));
    for (QPushButton *small : { m_ui->expandBtn, m_ui->collapseBtn })
        small->setMaximumWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
    connect(m_ui->expandBtn, &QPushButton::clicked, tree, &QTreeWidget::expandAll);
    connect(m_ui->collapseBtn, &QPushButton::clicked, tree, &QTreeWidget::collapseAll);
    connect(m_ui->folderRefreshBtn, &QPushButton::clicked, this, &TformConditions::refreshFolders);
    connect(m_ui->folderUnmarkBtn, &QPushButton::clicked, this,
        [tree] { setAllChecks(tree->invisibleRootItem(), Qt::Unchecked); });
    connect(m_ui->useFolderCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_ui->useFolderCK, m_ui->folderControls, on); });
}

void TformConditions::setUpTypePage()
{
    connect(m_ui->extRefreshBtn, &QPushButton::clicked, this, &TformConditions::refreshExtensions);
    connect(m_ui->extUnmarkBtn, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_ui->extList->count(); ++i)
            m_ui->extList->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(m_ui->useExtCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_ui->useExtCK, m_ui->typeControls, on); });
}

void TformConditions::setUpDatePage()
{
    // The pickers keep the time of day of the window's creation when the
    // user picks another date.
    const QDateTime now = QDateTime::currentDateTime();
    // Both pickers start at the moment of building and show dates in the locale's short format.
    for (DatePicker *edit : { m_ui->fromEdit, m_ui->toEdit }) {
        edit->setValue(now);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        // The text field inside a picker is what the keyboard reaches.
        if (auto *text = edit->findChild<QLineEdit *>())
            text->setAccessibleName(edit->accessibleName());
    }
    // Enabling the custom range disables the preset period, and the reverse; confirm reads the
    // same box to choose which one counts.
    connect(m_ui->customCK, &QCheckBox::toggled, this, [this](bool on) {
        m_ui->fromEdit->setEnabled(on);
        m_ui->toEdit->setEnabled(on);
        m_ui->period->setEnabled(!on);
    });
    connect(m_ui->useDateCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_ui->useDateCK, m_ui->dateControls, on); });
}

// Recursive. The name is shown; the path goes into the tool tip and into Qt::UserRole, where
// findPath and collectChecked read it.
void TformConditions::addFolderNodes(QTreeWidgetItem *parent, const std::vector<TFolderNode> &nodes)
{
    for (const TFolderNode &node : nodes) {
        auto *item = new QTreeWidgetItem(parent, { node.Name });
        item->setData(0, Qt::UserRole, node.Path);
        item->setToolTip(0, node.Path);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, node.Checked ? Qt::Checked : Qt::Unchecked);
        addFolderNodes(item, node.Children);
    }
}

// The built flag is set first, so the lazy build in useToggled is not repeated even when no list
// is set. A rebuild replaces the user's checks with those that BuildFolderTree returns.
void TformConditions::refreshFolders()
{
    m_foldersBuilt = true;
    m_ui->folderVT->setUpdatesEnabled(false);
    m_ui->folderVT->clear();
    if (m_list)
        addFolderNodes(m_ui->folderVT->invisibleRootItem(), BuildFolderTree(*m_list, m_window));
    m_ui->folderVT->expandAll();
    m_ui->folderVT->setUpdatesEnabled(true);
}

void TformConditions::refreshExtensions()
{
    // As with the folders, the flag is set before the list check, and with no list the extension
    // list is left empty.
    m_extensionsBuilt = true;
    m_ui->extList->clear();
    if (!m_list)
        return;
    for (const TExtensionEntry &entry : BuildExtensionList(*m_list, m_window)) {
        auto *item = new QListWidgetItem(entry.Extension, m_ui->extList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Checks the first node whose path matches, ignoring case, and leaves other nodes as they are.
// Returns false when there is no such node, including when the tree was never built.
bool TformConditions::checkFolder(const QString &path)
{
    QTreeWidgetItem *item = findPath(m_ui->folderVT->invisibleRootItem(), path);
    if (item)
        item->setCheckState(0, Qt::Checked);
    return item != nullptr;
}

// Matches the shown text exactly, case included, and checks only the first equal entry.
bool TformConditions::checkExtension(const QString &extension)
{
    for (int i = 0; i < m_ui->extList->count(); ++i)
        if (m_ui->extList->item(i)->text() == extension) {
            m_ui->extList->item(i)->setCheckState(Qt::Checked);
            return true;
        }
    return false;
}

// Unchecking the Use boxes hides their controls through the toggled connections. Folder and
// extension checks, sizes, dates and the chosen action stay as they were.
void TformConditions::reset()
{
    for (QCheckBox *box : { m_ui->useFolderCK, m_ui->useExtCK, m_ui->useSizeCK, m_ui->useDateCK })
        box->setChecked(false);
}

bool TformConditions::confirm()
{
    TMarkingConditions c;
    c.UseFolder = m_ui->useFolderCK->isChecked();
    c.UseExtension = m_ui->useExtCK->isChecked();
    c.UseSize = m_ui->useSizeCK->isChecked();
    c.UseDate = m_ui->useDateCK->isChecked();
    // Folders and extensions are gathered whether or not their Use box is on.
    collectChecked(m_ui->folderVT->invisibleRootItem(), c.Folders);
    c.IncludeSubFolders = m_ui->subfolderCK->isChecked();
    for (int i = 0; i < m_ui->extList->count(); ++i)
        if (m_ui->extList->item(i)->checkState() == Qt::Checked)
            c.Extensions.insert(m_ui->extList->item(i)->text().toLower());

    // When the check fails, its message is shown, and the window switches to the page it names if
    // page is not negative. Returning false keeps the window open and keeps nothing.
    const TConditionsCheck check = CheckConditions(c);
    if (!check.ok()) {
        if (check.page >= 0)
            m_ui->pages->setCurrentIndex(check.page);
        m_prompts.information(check.message);
        return false;
    }
    // Both bounds are parsed before either error is reported, so when both fail only the minimum's
    // error is shown.
    if (c.UseSize) {
        const TSizeBound min = SizeBoundFromText(m_ui->minEdit->text(), m_ui->minUnit->currentIndex());
        const TSizeBound max = SizeBoundFromText(m_ui->maxEdit->text(), m_ui->maxUnit->currentIndex());
        for (const TSizeBound *bound : { &min, &max })
            if (!bound->error.isEmpty()) {
                m_ui->pages->setCurrentIndex(cpSize);
                m_prompts.error(bound->error);
                return false;
            }
        c.MinSize = min.bytes;
        c.MaxSize = max.bytes;
    }
    if (c.UseDate) {
        // With the custom box on, the range comes from the two pickers; otherwise From comes from
        // PeriodStart, using the current time and the chosen period index.
        if (m_ui->customCK->isChecked()) {
            c.From = toDateTime(m_ui->fromEdit->value());
            c.To = toDateTime(m_ui->toEdit->value());
        } else {
            c.From = toDateTime(
                PeriodStart(QDateTime::currentDateTime(), TDatePeriod(m_ui->period->currentIndex())));
            c.To = 0;
        }
    }
    // Reached only when every check has passed, so a failed OK leaves the conditions and action of
    // the last successful one.
    m_conditions = c;
    // checkedId is -1 when no radio is checked, which gives action 0.
    m_action = std::max(0, m_fldActionGrp->checkedId());
    return true;
}

TformCheckingEngine::TformCheckingEngine(IPrompts &prompts, QWidget *parent)
    : TformConditions(cwMarking, prompts, parent)
{
    setObjectName(QStringLiteral("formCheckingEngine"));
    setWindowTitle(QStringLiteral("Advanced Marking"));
    setAccessibleName(windowTitle());
    build(QStringLiteral("File type"), QStringLiteral("Use file type"),
        { QStringLiteral("Mark matched, unmark others"), QStringLiteral("Unmark matched, mark others"),
            QStringLiteral("Mark matched"), QStringLiteral("Unmark matched") });
    QPushButton *mark = rowButton(QStringLiteral("Mark"), "markBtn");
    QPushButton *markExceptOne = rowButton(QStringLiteral("Mark except one "), "markExceptOneBtn");
    markExceptOne->setToolTip(QStringLiteral("Unmark at least a file in each group"));
    markExceptOne->setAccessibleDescription(markExceptOne->toolTip());
    mark->setDefault(true);
    QPushButton *cancel = rowButton(QStringLiteral("Cancel"), "cancelBtn");
    buttonRow()->addWidget(markExceptOne);
    buttonRow()->addWidget(mark);
    buttonRow()->addWidget(cancel);
    // exceptOne is stored before confirm runs, so a failed OK still leaves it set; the next press
    // overwrites it.
    auto pressed = [this](bool exceptOne) {
        m_exceptOne = exceptOne;
        if (confirm())
            accept();
    };
    connect(mark, &QPushButton::clicked, this, [pressed] { pressed(false); });
    connect(markExceptOne, &QPushButton::clicked, this, [pressed] { pressed(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Two actions: show (id 0) or hide (id 1) the matched groups. Ok accepts only when confirm passes.
TformFilter::TformFilter(IPrompts &prompts, QWidget *parent)
    : TformConditions(cwFilter, prompts, parent)
{
    setObjectName(QStringLiteral("formFilter"));
    setWindowTitle(QStringLiteral("Filter shown groups"));
    setAccessibleName(windowTitle());
    build(QStringLiteral("Extension"), QStringLiteral("Use extension"),
        { QStringLiteral("Show matched, hide others"), QStringLiteral("Hide matched, show others") });
    QPushButton *ok = rowButton(QStringLiteral("Ok"), "okBtn");
    ok->setDefault(true);
    QPushButton *cancel = rowButton(QStringLiteral("Cancel"), "cancelBtn");
    buttonRow()->addWidget(ok);
    buttonRow()->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace brx
