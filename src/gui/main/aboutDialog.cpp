/*
 * Builds the about box. The program icon sits on the left at twice the style's large icon size,
 * beside rich text from AboutText carrying both Qt versions. A single Close button rejects the
 * dialog. The fixed size constraint pins the dialog to its layout's size hint, so it cannot be
 * resized.
 */
#include "gui/main/aboutDialog.h"

#include "config/ProgramInfo.h"
#include "gui/widgets/ProgramIcon.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace brx {

TAboutDialog::TAboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formAbout"));
    setWindowTitle(QStringLiteral("About ") + QLatin1String(ProgramName));

    auto *icon = new QLabel(this);
    const int extent = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this) * 2;
    icon->setPixmap(ProgramIcon().pixmap(extent, extent));

    // qVersion gives the Qt the program runs with, while QT_VERSION_STR gives the Qt it was built
    // against.
    auto *text = new QLabel(AboutText(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR)), this);
    text->setObjectName(QStringLiteral("aboutLbl"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(360);
    text->setAccessibleName(QLatin1String(ProgramName));

    auto *buttons = new QDialogButtonBox(this);
    // RejectRole makes Close, like Escape, end the dialog through rejected and reject.
    QPushButton *closeBtn = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setAccessibleName(QStringLiteral("Close"));
    closeBtn->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace brx
