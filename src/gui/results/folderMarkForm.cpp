/*
 * Builds the Mark / unmark same folder window in code: an editable folder list, a sub folder box,
 * four action radios, and the Mark, Mark except one and Cancel buttons. The caller fills the
 * folders with setFolders and runs the dialog. Once the dialog is accepted, the caller reads
 * folderLines, includeSubFolders, action and exceptOne.
 */
#include "gui/results/folderMarkForm.h"

#include "config/Prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brx {

// Only the button group is parented here; the other widgets get their parent when they are added
// to the layouts below.
TformFolderMark::TformFolderMark(IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_fldEdit(new QPlainTextEdit)
    , m_subfolderCK(new QCheckBox(QStringLiteral("Include sub folders")))
    , m_fldActionGrp(new QButtonGroup(this))
    , m_mark(new QPushButton(QStringLiteral("Mark")))
    , m_markExceptOne(new QPushButton(QStringLiteral("Mark except one ")))
{
    setObjectName(QStringLiteral("formFolderMark"));
    setWindowTitle(QStringLiteral("Mark / unmark same folder"));
    setAccessibleName(windowTitle());
    setModal(true);

    m_fldEdit->setObjectName(QStringLiteral("fldEdit"));
    m_fldEdit->setAccessibleName(QStringLiteral("Folders"));
    m_fldEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_subfolderCK->setObjectName(QStringLiteral("subfolderCK"));
    m_subfolderCK->setAccessibleName(m_subfolderCK->text());

    auto *actionBox = new QGroupBox(QStringLiteral("Action"));
    actionBox->setObjectName(QStringLiteral("fldActionGrp"));
    actionBox->setAccessibleName(actionBox->title());
    auto *actionLayout = new QVBoxLayout(actionBox);
    const QString captions[]
        = { QStringLiteral("Mark matched, unmark others"), QStringLiteral("Unmark matched, mark others"),
              QStringLiteral("Mark matched"), QStringLiteral("Unmark matched") };
    // Ids 0 to 3 follow the caption order, and action() turns the checked id into
    // TFolderMarkAction.
    for (int id = 0; id < 4; ++id) {
        auto *radio = new QRadioButton(captions[id]);
        radio->setAccessibleName(captions[id]);
        m_fldActionGrp->addButton(radio, id);
        actionLayout->addWidget(radio);
    }
    m_fldActionGrp->button(0)->setChecked(true);

    m_mark->setAccessibleName(m_mark->text());
    m_mark->setDefault(true);
    m_markExceptOne->setAccessibleName(m_markExceptOne->text());
    m_markExceptOne->setToolTip(QStringLiteral("Unmark at least a file in each group"));
    m_markExceptOne->setAccessibleDescription(m_markExceptOne->toolTip());
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setAccessibleName(cancel->text());
    connect(m_mark, &QPushButton::clicked, this, [this] { confirm(false); });
    connect(m_markExceptOne, &QPushButton::clicked, this, [this] { confirm(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mark);
    buttons->addWidget(m_markExceptOne);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fldEdit, 1);
    layout->addWidget(m_subfolderCK);
    layout->addWidget(actionBox);
    layout->addLayout(buttons);
    resize(520, 360);
}

void TformFolderMark::setFolders(const QStringList &folders)
{
    m_fldEdit->setPlainText(folders.join(QLatin1Char('\n')));
}

// Splits on newlines and drops only empty lines; no line is trimmed. Example: "a", then an empty
// line, then two spaces gives "a" and the two-space line.
QStringList TformFolderMark::folderLines() const
{
    QStringList lines;
    for (const QString &line : m_fldEdit->toPlainText().split(QLatin1Char('\n')))
        if (!line.isEmpty())
            lines << line;
    return lines;
}

bool TformFolderMark::includeSubFolders() const
{
    return m_subfolderCK->isChecked();
}

TFolderMarkAction TformFolderMark::action() const
{
    // checkedId is -1 when no radio is checked, which gives action 0.
    return TFolderMarkAction(std::max(0, m_fldActionGrp->checkedId()));
}

// The pressed button is recorded before the check. If the text is empty after trimming, the user
// is prompted and the window stays open; any other text accepts.
void TformFolderMark::confirm(bool exceptOne)
{
    m_exceptOne = exceptOne;
    if (m_fldEdit->toPlainText().trimmed().isEmpty()) {
        m_prompts.information(QStringLiteral("Please select a folder first"));
        return;
    }
    accept();
}

} // namespace brx
