/*
 * Runs the Move To dialog. The conflict radio buttons map to TMoveConflict values by button id,
 * and Browse fills the folder edit through the prompts. OK resolves and checks the folder before
 * it stores the folder and the choice and accepts. folder() and conflict() keep the values from
 * the last accepted OK.
 */
#include "gui/results/saveToForm.h"

#include "config/Prompts.h"
#include "ui_saveToForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QPushButton>
#include <QToolButton>

namespace brx {

TformSaveTo::TformSaveTo(IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TformSaveTo>())
    , m_prompts(prompts)
{
    m_ui->setupUi(this);
    setWindowTitle(QLatin1String(MoveToCaption));
    setAccessibleName(windowTitle());
    // The buttons' ids are the choices.
    m_ui->conflictGroup->setId(m_ui->autoResolveRadio, mcAutoResolve);
    m_ui->conflictGroup->setId(m_ui->overwriteRadio, mcOverwrite);
    m_ui->conflictGroup->setId(m_ui->skipRadio, mcSkip);
    // Auto-resolve is the choice checked when the dialog is first built.
    m_ui->conflictGroup->button(mcAutoResolve)->setChecked(true);

    connect(m_ui->browseBtn, &QToolButton::clicked, this, &TformSaveTo::browse);
    connect(m_ui->okBtn, &QPushButton::clicked, this, &TformSaveTo::confirm);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TformSaveTo::~TformSaveTo() = default;

void TformSaveTo::browse()
{
    // A later browse starts from the last folder picked; before any pick, it starts from whatever
    // is typed in the edit.
    const QString start = m_lastPicked.isEmpty() ? m_ui->folderEdit->text() : m_lastPicked;
    const QString picked = m_prompts.chooseFolder(QStringLiteral("Select Folder"), start);
    // An empty result means the chooser was cancelled, and the edit stays as it was.
    if (picked.isEmpty())
        return;
    m_lastPicked = picked;
    m_ui->folderEdit->setText(QDir::toNativeSeparators(picked));
}

void TformSaveTo::confirm()
{
    // "~/sorted" and "sorted" name a folder now, not wherever the program later runs.
    const QString folder = ResolveMoveDestination(m_ui->folderEdit->text());
    // An empty problem text means the folder is acceptable.
    const QString problem = CheckMoveDestination(folder);
    if (!problem.isEmpty()) {
        // The beep happens only when the resolved folder is non-empty; an empty folder just gets
        // the message. In both cases the dialog stays open.
        if (!folder.isEmpty())
            QApplication::beep();
        m_prompts.information(problem);
        return;
    }
    m_folder = folder;
    // The cast relies on the button ids that were set to enum values in the constructor.
    m_conflict = TMoveConflict(m_ui->conflictGroup->checkedId());
    accept();
}

} // namespace brx
