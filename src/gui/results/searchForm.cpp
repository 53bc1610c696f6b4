/*
 * Builds the find dialog in code: an edit, a Forward/Backward pair in a group box, and an
 * OK/Cancel button box. Each time it is shown, the edit is cleared, the radio buttons are restored
 * from the last accepted direction, and the edit takes the focus. OK copies the edit and the
 * direction into m_text and m_direction; Cancel leaves them as they were.
 */
#include "gui/results/searchForm.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brx {

TformSearch::TformSearch(QWidget *parent)
    : QDialog(parent)
    , m_findEdit(new QLineEdit(this))
    , m_forwardRB(new QRadioButton(QStringLiteral("Forward"), this))
    , m_backwardRB(new QRadioButton(QStringLiteral("Backward"), this))
{
    setObjectName(QStringLiteral("formSearch"));
    setWindowTitle(QStringLiteral("Search Text"));

    auto *findLabel = new QLabel(QStringLiteral("Text to find"), this);
    // The buddy ties the label to the edit, so the caption belongs to the edit.
    findLabel->setBuddy(m_findEdit);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setAccessibleName(QStringLiteral("Text to find"));
    m_findEdit->setMinimumWidth(280);

    auto *directionGrp = new QGroupBox(QStringLiteral("Direction"), this);
    directionGrp->setObjectName(QStringLiteral("directionGrp"));
    directionGrp->setAccessibleName(QStringLiteral("Direction"));
    m_forwardRB->setObjectName(QStringLiteral("forwardRB"));
    m_forwardRB->setAccessibleName(QStringLiteral("Forward"));
    m_backwardRB->setObjectName(QStringLiteral("backwardRB"));
    m_backwardRB->setAccessibleName(QStringLiteral("Backward"));
    // Forward is the direction for the first showing; showEvent sets the buttons again each time
    // anyway.
    m_forwardRB->setChecked(true);
    auto *directionLayout = new QHBoxLayout(directionGrp);
    directionLayout->addWidget(m_forwardRB);
    directionLayout->addWidget(m_backwardRB);
    directionLayout->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *okBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setAccessibleName(QStringLiteral("OK"));
    // As the default button, OK is triggered by Enter in the edit.
    okBtn->setDefault(true);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setAccessibleName(QStringLiteral("Cancel"));
    // accepted goes to okBtnClick rather than straight to accept, so the values are stored before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TformSearch::okBtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(findLabel);
    layout->addWidget(m_findEdit);
    layout->addWidget(directionGrp);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TformSearch::showEvent(QShowEvent *event)
{
    m_findEdit->clear();
    (m_direction == fdBackward ? m_backwardRB : m_forwardRB)->setChecked(true);
    QDialog::showEvent(event);
    // The focus is set after the base showEvent, once the edit is visible.
    m_findEdit->setFocus(Qt::OtherFocusReason);
}

void TformSearch::okBtnClick()
{
    m_text = m_findEdit->text();
    m_direction = m_backwardRB->isChecked() ? fdBackward : fdForward;
    accept();
}

} // namespace brx
