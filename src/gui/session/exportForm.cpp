/*
 * Runs the Export Session dialog from a Designer form. The three check boxes are read into a
 * TExportChoice, OK accepts only when that choice IsValid, and Ask wraps exec into an optional
 * result.
 */
#include "gui/session/exportForm.h"

#include "config/Prompts.h"
#include "ui_exportForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

namespace brx {

TformExport::TformExport(IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TformExport>())
    , m_prompts(prompts)
{
    // setupUi must run first, because the lines below use m_ui->buttons.
    m_ui->setupUi(this);
    // The buttons carry the program's captions, not Qt's standard ones; the
    // box orders them as the desktop's dialogs do.
    QPushButton *ok = m_ui->buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton *cancel = m_ui->buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    // OK is connected to okBtnClick, not to the box's accepted signal, so the choice is checked
    // before the dialog closes.
    connect(ok, &QPushButton::clicked, this, &TformExport::okBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TformExport::~TformExport() = default;

TExportChoice TformExport::choice() const
{
    TExportChoice choice;
    choice.Search = m_ui->searchCK->isChecked();
    choice.Result = m_ui->resultCK->isChecked();
    choice.Log = m_ui->logCK->isChecked();
    return choice;
}

void TformExport::okBtnClick()
{
    // For an invalid choice the message is shown and the dialog stays open.
    if (!choice().IsValid()) {
        m_prompts.information(NothingToExportText());
        return;
    }
    accept();
}

std::optional<TExportChoice> TformExport::Ask(IPrompts &prompts, QWidget *parent)
{
    // The dialog lives on the stack, and the choice is read from it before it is destroyed.
    TformExport dialog(prompts, parent);
    // Any result other than Accepted, including closing the window, gives nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace brx
