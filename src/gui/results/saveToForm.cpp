#include "gui/results/saveToForm.h"

#include "config/Prompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brx {

TformSaveTo::TformSaveTo(IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_edit(new QLineEdit)
    , m_browse(new QToolButton)
    , m_group(new QButtonGroup(this))
    , m_ok(new QPushButton(QStringLiteral("Ok")))
{
    setObjectName(QStringLiteral("formSaveTo"));
    setWindowTitle(QLatin1String(MoveToCaption));
    setAccessibleName(windowTitle());
    setModal(true);

    auto *caption = new QLabel(QStringLiteral("Destination folder"));
    caption->setBuddy(m_edit);
    m_edit->setAccessibleName(caption->text());
    m_browse->setText(QStringLiteral(".."));
    m_browse->setToolTip(QStringLiteral("Browse"));
    m_browse->setAccessibleName(QStringLiteral("Browse"));
    connect(m_browse, &QToolButton::clicked, this, &TformSaveTo::browse);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_edit, 1);
    folderRow->addWidget(m_browse);

    auto *box = new QGroupBox(QStringLiteral("If file already exist in destination folder"));
    box->setAccessibleName(box->title());
    auto *boxLayout = new QVBoxLayout(box);
    const QString captions[] = { QStringLiteral("Auto resolve new name"), QStringLiteral("Overwrite"),
        QStringLiteral("Dont copy / move") };
    for (int id = 0; id < 3; ++id) {
        auto *radio = new QRadioButton(captions[id]);
        radio->setAccessibleName(captions[id]);
        m_group->addButton(radio, id);
        boxLayout->addWidget(radio);
    }
    m_group->button(mcAutoResolve)->setChecked(true);

    m_ok->setAccessibleName(m_ok->text());
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setAccessibleName(cancel->text());
    connect(m_ok, &QPushButton::clicked, this, &TformSaveTo::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(folderRow);
    layout->addWidget(box);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

void TformSaveTo::browse()
{
    const QString start = m_lastPicked.isEmpty() ? m_edit->text() : m_lastPicked;
    const QString picked = m_prompts.chooseFolder(QStringLiteral("Select Folder"), start);
    if (picked.isEmpty())
        return;
    m_lastPicked = picked;
    m_edit->setText(QDir::toNativeSeparators(picked));
}

void TformSaveTo::confirm()
{
    // "~/sorted" and "sorted" name a folder now, not wherever the program later runs.
    const QString folder = ResolveMoveDestination(m_edit->text());
    const QString problem = CheckMoveDestination(folder);
    if (!problem.isEmpty()) {
        if (!folder.isEmpty())
            QApplication::beep();
        m_prompts.information(problem);
        return;
    }
    m_folder = folder;
    m_conflict = TMoveConflict(m_group->checkedId());
    accept();
}

} // namespace brx
