#include "gui/results/conditionsForm.h"

#include "config/Prompts.h"
#include "config/SizeText.h"
#include "gui/widgets/DatePicker.h"
#include "results/ResultList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brx {

namespace {

QPushButton *namedButton(const QString &caption, const QString &hint = {})
{
    auto *button = new QPushButton(caption);
    button->setAccessibleName(hint.isEmpty() ? caption : hint);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

QCheckBox *namedBox(const QString &caption, const char *name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    return box;
}

QComboBox *unitBox(int unit, const QString &name)
{
    auto *box = new QComboBox;
    for (int u = suKB; u <= suGB; ++u)
        box->addItem(sizeUnitCaption(u));
    box->setCurrentIndex(unit);
    box->setAccessibleName(name);
    return box;
}

void collectChecked(const QTreeWidgetItem *item, QStringList &paths)
{
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        if (child->checkState(0) == Qt::Checked)
            paths << child->data(0, Qt::UserRole).toString();
        collectChecked(child, paths);
    }
}

void setAllChecks(QTreeWidgetItem *item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        setAllChecks(item->child(i), state);
    }
}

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

TformConditions::TformConditions(TConditionsWindow window, IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_window(window)
    , m_prompts(prompts)
{
    setModal(true);
}

void TformConditions::build(const QString &typePage, const QString &typeUse, const QStringList &actions)
{
    m_pages = new QTabWidget;
    m_pages->setAccessibleName(QStringLiteral("Conditions"));
    m_pages->addTab(buildFolderPage(), QStringLiteral("Folder"));
    m_pages->addTab(buildTypePage(typeUse), typePage);
    m_pages->addTab(buildSizePage(), QStringLiteral("Size"));
    m_pages->addTab(buildDatePage(), QStringLiteral("Date"));

    auto *actionBox = new QGroupBox(QStringLiteral("Action"));
    actionBox->setObjectName(QStringLiteral("fldActionGrp"));
    actionBox->setAccessibleName(actionBox->title());
    auto *actionLayout = new QVBoxLayout(actionBox);
    m_fldActionGrp = new QButtonGroup(this);
    for (int id = 0; id < actions.size(); ++id) {
        auto *radio = new QRadioButton(actions[id]);
        radio->setAccessibleName(actions[id]);
        m_fldActionGrp->addButton(radio, id);
        actionLayout->addWidget(radio);
    }
    m_fldActionGrp->button(0)->setChecked(true);

    m_buttonRow = new QHBoxLayout;
    QPushButton *resetButton = namedButton(QStringLiteral("Reset"));
    connect(resetButton, &QPushButton::clicked, this, &TformConditions::reset);
    m_buttonRow->addWidget(resetButton);
    m_buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(actionBox);
    layout->addLayout(m_buttonRow);
    resize(560, 520);
}

void TformConditions::useToggled(QCheckBox *box, QWidget *controls, bool on)
{
    controls->setVisible(on);
    if (!on)
        return;
    if (box != m_useExtCK && !m_foldersBuilt)
        refreshFolders();
    if (box == m_useExtCK && !m_extensionsBuilt)
        refreshExtensions();
}

QWidget *TformConditions::buildFolderPage()
{
    auto *page = new QWidget;
    m_useFolderCK = namedBox(QStringLiteral("Use folder"), "useFolderCK");
    m_folderControls = new QWidget;
    m_folderVT = new QTreeWidget;
    m_folderVT->setObjectName(QStringLiteral("folderVT"));
    m_folderVT->setAccessibleName(QStringLiteral("Folders"));
    m_folderVT->setHeaderHidden(true);
    m_folderVT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_folderVT->installEventFilter(new SpaceToggle(m_folderVT));
    m_subfolderCK = namedBox(QStringLiteral("Include sub folders"), "subfolderCK");
    QPushButton *expand = namedButton(QStringLiteral("+"), QStringLiteral("Full expand"));
    QPushButton *collapse = namedButton(QStringLiteral("-"), QStringLiteral("Full collapse"));
    QPushButton *refresh = namedButton(QStringLiteral("Refresh"));
    QPushButton *unmark = namedButton(QStringLiteral("Unmark all"));
    for (QPushButton *small : { expand, collapse })
        small->setMaximumWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
    connect(expand, &QPushButton::clicked, m_folderVT, &QTreeWidget::expandAll);
    connect(collapse, &QPushButton::clicked, m_folderVT, &QTreeWidget::collapseAll);
    connect(refresh, &QPushButton::clicked, this, &TformConditions::refreshFolders);
    connect(unmark, &QPushButton::clicked, this,
        [this] { setAllChecks(m_folderVT->invisibleRootItem(), Qt::Unchecked); });

    auto *tools = new QHBoxLayout;
    tools->addWidget(expand);
    tools->addWidget(collapse);
    tools->addWidget(m_subfolderCK);
    tools->addStretch();
    tools->addWidget(refresh);
    tools->addWidget(unmark);
    auto *controls = new QVBoxLayout(m_folderControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_folderVT, 1);
    controls->addLayout(tools);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_useFolderCK);
    layout->addWidget(m_folderControls, 1);
    m_folderControls->hide();
    connect(m_useFolderCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_useFolderCK, m_folderControls, on); });
    return page;
}

QWidget *TformConditions::buildTypePage(const QString &typeUse)
{
    auto *page = new QWidget;
    m_useExtCK = namedBox(typeUse, "useExtCK");
    m_typeControls = new QWidget;
    m_extList = new QListWidget;
    m_extList->setObjectName(QStringLiteral("extList"));
    m_extList->setAccessibleName(QStringLiteral("Extensions"));
    QPushButton *refresh = namedButton(QStringLiteral("Refresh"));
    QPushButton *unmark = namedButton(QStringLiteral("Unmark all"));
    connect(refresh, &QPushButton::clicked, this, &TformConditions::refreshExtensions);
    connect(unmark, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_extList->count(); ++i)
            m_extList->item(i)->setCheckState(Qt::Unchecked);
    });
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(refresh);
    tools->addWidget(unmark);
    auto *controls = new QVBoxLayout(m_typeControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_extList, 1);
    controls->addLayout(tools);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_useExtCK);
    layout->addWidget(m_typeControls, 1);
    m_typeControls->hide();
    connect(m_useExtCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_useExtCK, m_typeControls, on); });
    return page;
}

QWidget *TformConditions::buildSizePage()
{
    auto *page = new QWidget;
    m_useSizeCK = namedBox(QStringLiteral("Use size"), "useSizeCK");
    m_sizeControls = new QWidget;
    auto *minLabel = new QLabel(QStringLiteral("Minimum"));
    auto *maxLabel = new QLabel(QStringLiteral("Maximum"));
    m_minEdit = new QLineEdit;
    m_maxEdit = new QLineEdit;
    m_minEdit->setAccessibleName(minLabel->text());
    m_maxEdit->setAccessibleName(maxLabel->text());
    minLabel->setBuddy(m_minEdit);
    maxLabel->setBuddy(m_maxEdit);
    m_minUnit = unitBox(suKB, QStringLiteral("Minimum unit"));
    m_maxUnit = unitBox(suGB, QStringLiteral("Maximum unit"));
    auto *grid = new QGridLayout(m_sizeControls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(minLabel, 0, 0);
    grid->addWidget(m_minEdit, 0, 1);
    grid->addWidget(m_minUnit, 0, 2);
    grid->addWidget(maxLabel, 1, 0);
    grid->addWidget(m_maxEdit, 1, 1);
    grid->addWidget(m_maxUnit, 1, 2);
    grid->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_useSizeCK);
    layout->addWidget(m_sizeControls);
    layout->addStretch();
    m_sizeControls->hide();
    connect(m_useSizeCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_useSizeCK, m_sizeControls, on); });
    return page;
}

QWidget *TformConditions::buildDatePage()
{
    auto *page = new QWidget;
    m_useDateCK = namedBox(QStringLiteral("Use date"), "useDateCK");
    m_dateControls = new QWidget;
    m_period = new QComboBox;
    m_period->setAccessibleName(QStringLiteral("Period"));
    m_period->addItems(
        { QStringLiteral("Modified within last 7 days"), QStringLiteral("Modified within last 30 days"),
            QStringLiteral("Modified within last 6 month"), QStringLiteral("Modified within last 1 year"),
            QStringLiteral("Modified within last 5 year"), QStringLiteral("Modified within last 10 year") });
    m_customCK = namedBox(QStringLiteral("Custom"), "customCK");
    // The pickers keep the time of day of the window's creation when the
    // user picks another date.
    const QDateTime now = QDateTime::currentDateTime();
    m_fromEdit = new DatePicker(now);
    m_toEdit = new DatePicker(now);
    for (DatePicker *edit : { m_fromEdit, m_toEdit }) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        edit->setEnabled(false);
    }
    m_fromEdit->setAccessibleName(QStringLiteral("From"));
    m_toEdit->setAccessibleName(QStringLiteral("To"));
    // The text field inside a picker is what the keyboard reaches.
    for (DatePicker *edit : { m_fromEdit, m_toEdit })
        if (auto *text = edit->findChild<QLineEdit *>())
            text->setAccessibleName(edit->accessibleName());
    connect(m_customCK, &QCheckBox::toggled, this, [this](bool on) {
        m_fromEdit->setEnabled(on);
        m_toEdit->setEnabled(on);
        m_period->setEnabled(!on);
    });
    auto *custom = new QHBoxLayout;
    custom->addWidget(m_customCK);
    custom->addWidget(m_fromEdit);
    custom->addWidget(new QLabel(QStringLiteral("-")));
    custom->addWidget(m_toEdit);
    custom->addStretch();
    auto *controls = new QVBoxLayout(m_dateControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_period);
    controls->addLayout(custom);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_useDateCK);
    layout->addWidget(m_dateControls);
    layout->addStretch();
    m_dateControls->hide();
    connect(m_useDateCK, &QCheckBox::toggled, this,
        [this](bool on) { useToggled(m_useDateCK, m_dateControls, on); });
    return page;
}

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

void TformConditions::refreshFolders()
{
    m_foldersBuilt = true;
    m_folderVT->setUpdatesEnabled(false);
    m_folderVT->clear();
    if (m_list)
        addFolderNodes(m_folderVT->invisibleRootItem(), BuildFolderTree(*m_list, m_window));
    m_folderVT->expandAll();
    m_folderVT->setUpdatesEnabled(true);
}

void TformConditions::refreshExtensions()
{
    m_extensionsBuilt = true;
    m_extList->clear();
    if (!m_list)
        return;
    for (const TExtensionEntry &entry : BuildExtensionList(*m_list, m_window)) {
        auto *item = new QListWidgetItem(entry.Extension, m_extList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool TformConditions::checkFolder(const QString &path)
{
    QTreeWidgetItem *item = findPath(m_folderVT->invisibleRootItem(), path);
    if (item)
        item->setCheckState(0, Qt::Checked);
    return item != nullptr;
}

bool TformConditions::checkExtension(const QString &extension)
{
    for (int i = 0; i < m_extList->count(); ++i)
        if (m_extList->item(i)->text() == extension) {
            m_extList->item(i)->setCheckState(Qt::Checked);
            return true;
        }
    return false;
}

void TformConditions::reset()
{
    for (QCheckBox *box : { m_useFolderCK, m_useExtCK, m_useSizeCK, m_useDateCK })
        box->setChecked(false);
}

bool TformConditions::confirm()
{
    TMarkingConditions c;
    c.UseFolder = m_useFolderCK->isChecked();
    c.UseExtension = m_useExtCK->isChecked();
    c.UseSize = m_useSizeCK->isChecked();
    c.UseDate = m_useDateCK->isChecked();
    collectChecked(m_folderVT->invisibleRootItem(), c.Folders);
    c.IncludeSubFolders = m_subfolderCK->isChecked();
    for (int i = 0; i < m_extList->count(); ++i)
        if (m_extList->item(i)->checkState() == Qt::Checked)
            c.Extensions.insert(m_extList->item(i)->text().toLower());

    const TConditionsCheck check = CheckConditions(c);
    if (!check.ok()) {
        if (check.page >= 0)
            m_pages->setCurrentIndex(check.page);
        m_prompts.information(check.message);
        return false;
    }
    if (c.UseSize) {
        const TSizeBound min = SizeBoundFromText(m_minEdit->text(), m_minUnit->currentIndex());
        const TSizeBound max = SizeBoundFromText(m_maxEdit->text(), m_maxUnit->currentIndex());
        for (const TSizeBound *bound : { &min, &max })
            if (!bound->error.isEmpty()) {
                m_pages->setCurrentIndex(cpSize);
                m_prompts.error(bound->error);
                return false;
            }
        c.MinSize = min.bytes;
        c.MaxSize = max.bytes;
    }
    if (c.UseDate) {
        if (m_customCK->isChecked()) {
            c.From = toDateTime(m_fromEdit->value());
            c.To = toDateTime(m_toEdit->value());
        } else {
            c.From = toDateTime(
                PeriodStart(QDateTime::currentDateTime(), TDatePeriod(m_period->currentIndex())));
            c.To = 0;
        }
    }
    m_conditions = c;
    m_action = std::max(0, m_fldActionGrp->checkedId());
    return true;
}

TformCheckingEngine::TformCheckingEngine(IPrompts &prompts, QWidget *parent)
    : TformConditions(cwMarking, prompts, parent)
    , m_mark(namedButton(QStringLiteral("Mark")))
    , m_markExceptOne(namedButton(QStringLiteral("Mark except one ")))
{
    setObjectName(QStringLiteral("formCheckingEngine"));
    setWindowTitle(QStringLiteral("Advanced Marking"));
    setAccessibleName(windowTitle());
    build(QStringLiteral("File type"), QStringLiteral("Use file type"),
        { QStringLiteral("Mark matched, unmark others"), QStringLiteral("Unmark matched, mark others"),
            QStringLiteral("Mark matched"), QStringLiteral("Unmark matched") });
    m_markExceptOne->setToolTip(QStringLiteral("Unmark at least a file in each group"));
    m_markExceptOne->setAccessibleDescription(m_markExceptOne->toolTip());
    m_mark->setDefault(true);
    QPushButton *cancel = namedButton(QStringLiteral("Cancel"));
    buttonRow()->addWidget(m_markExceptOne);
    buttonRow()->addWidget(m_mark);
    buttonRow()->addWidget(cancel);
    auto pressed = [this](bool exceptOne) {
        m_exceptOne = exceptOne;
        if (confirm())
            accept();
    };
    connect(m_mark, &QPushButton::clicked, this, [pressed] { pressed(false); });
    connect(m_markExceptOne, &QPushButton::clicked, this, [pressed] { pressed(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TformFilter::TformFilter(IPrompts &prompts, QWidget *parent)
    : TformConditions(cwFilter, prompts, parent)
    , m_ok(namedButton(QStringLiteral("Ok")))
{
    setObjectName(QStringLiteral("formFilter"));
    setWindowTitle(QStringLiteral("Filter shown groups"));
    setAccessibleName(windowTitle());
    build(QStringLiteral("Extension"), QStringLiteral("Use extension"),
        { QStringLiteral("Show matched, hide others"), QStringLiteral("Hide matched, show others") });
    m_ok->setDefault(true);
    QPushButton *cancel = namedButton(QStringLiteral("Cancel"));
    buttonRow()->addWidget(m_ok);
    buttonRow()->addWidget(cancel);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace brx
