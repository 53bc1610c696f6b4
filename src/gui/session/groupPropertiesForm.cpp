/*
 * Edits one group title. The edit starts with the given title, Ok stays disabled while the trimmed
 * text is empty, and title() returns the edit's text untrimmed.
 */
#include "gui/session/groupPropertiesForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brx {

TformGroupProperties::TformGroupProperties(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_titleEdit(new QLineEdit(title))
    , m_okBtn(new QPushButton(QStringLiteral("Ok")))
    , m_cancelBtn(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("formGroupProperties"));
    setWindowTitle(QStringLiteral("Group Properties"));
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    m_titleEdit->setAccessibleName(QStringLiteral("Title"));
    // The minimum width is enough for 36 'x' characters in the edit's font.
    m_titleEdit->setMinimumWidth(m_titleEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    m_okBtn->setObjectName(QStringLiteral("okBtn"));
    m_okBtn->setAccessibleName(QStringLiteral("Ok"));
    m_okBtn->setDefault(true);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setAccessibleName(QStringLiteral("Cancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), m_titleEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A title of blanks would be saved as a group without a caption, which
    // the menu file cannot hold: it counts as empty.
    auto refresh = [this] { m_okBtn->setEnabled(!m_titleEdit->text().trimmed().isEmpty()); };
    connect(m_titleEdit, &QLineEdit::textChanged, this, refresh);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // This first call sets Ok's state for the starting title, because that text was set before the
    // connection existed.
    refresh();
}

QString TformGroupProperties::title() const
{
    // The text is returned untrimmed, so any leading or trailing blanks are kept.
    return m_titleEdit->text();
}

} // namespace brx
