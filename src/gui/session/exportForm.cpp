#include "gui/session/exportForm.h"

#include "config/Prompts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brx {

namespace {

QCheckBox *choiceBox(const QString &caption, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    box->setChecked(true);
    return box;
}

} // namespace

TformExport::TformExport(IPrompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("formExport"));
    setWindowTitle(QStringLiteral("Export Session"));

    auto *question = new QLabel(QStringLiteral("What to export ?"), this);
    m_searchCK = choiceBox(QStringLiteral("Search"), "searchCK", this);
    m_resultCK = choiceBox(QStringLiteral("Result"), "resultCK", this);
    m_logCK = choiceBox(QStringLiteral("Log"), "logCK", this);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setAccessibleName(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &TformExport::okBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_searchCK);
    layout->addWidget(m_resultCK);
    layout->addWidget(m_logCK);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TExportChoice TformExport::choice() const
{
    TExportChoice choice;
    choice.Search = m_searchCK->isChecked();
    choice.Result = m_resultCK->isChecked();
    choice.Log = m_logCK->isChecked();
    return choice;
}

void TformExport::okBtnClick()
{
    if (!choice().IsValid()) {
        m_prompts.information(NothingToExportText());
        return;
    }
    accept();
}

std::optional<TExportChoice> TformExport::Ask(IPrompts &prompts, QWidget *parent)
{
    TformExport dialog(prompts, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace brx
