/*
 * Builds the guide dialog's widgets and enforces its acknowledgement. The check box's toggled
 * signal drives the enabled state of "Continue", and showEvent resets the box on each show.
 * continueBtnClick is the only place that clears the option and accepts.
 */
#include "gui/main/guideForm.h"

#include "config/ApplicationOption.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace brx {

// programFolder is joined without a separator, so it must already end in one for the path to name
// help/guide.html inside it.
TformGuide::TformGuide(TApplicationOption &options, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
    , m_guidePath(programFolder + QLatin1String("help/guide.html"))
    , m_browser(new QTextBrowser(this))
    , m_readCK(new QCheckBox(
          QStringLiteral("I have read the guide and I will responsible for my further actions"), this))
    , m_continueBtn(new QPushButton(QStringLiteral("Continue"), this))
{
    setObjectName(QStringLiteral("formGuide"));
    setWindowTitle(QStringLiteral("Guide"));

    m_browser->setObjectName(QStringLiteral("guideBrowser"));
    m_browser->setAccessibleName(QStringLiteral("Guide"));
    m_browser->setOpenExternalLinks(true);
    // A missing file leaves the browser with a plain message naming the path it looked for, and
    // the dialog still works.
    if (QFileInfo(m_guidePath).isFile())
        m_browser->setSource(QUrl::fromLocalFile(m_guidePath));
    else
        m_browser->setPlainText(QStringLiteral("The guide could not be found: ") + m_guidePath);

    m_readCK->setObjectName(QStringLiteral("readCK"));
    m_readCK->setAccessibleName(m_readCK->text());
    m_continueBtn->setObjectName(QStringLiteral("continueBtn"));
    m_continueBtn->setAccessibleName(QStringLiteral("Continue"));
    m_continueBtn->setEnabled(false);
    m_continueBtn->setDefault(true);
    connect(m_readCK, &QCheckBox::toggled, m_continueBtn, &QPushButton::setEnabled);
    connect(m_continueBtn, &QPushButton::clicked, this, &TformGuide::continueBtnClick);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_readCK, 1);
    bottom->addWidget(m_continueBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(bottom);
    resize(680, 560);
}

void TformGuide::showEvent(QShowEvent *event)
{
    // Unchecking fires toggled(false), which disables Continue again. When the box is already
    // clear, Continue is still disabled, because its state only ever follows the box.
    m_readCK->setChecked(false);
    QDialog::showEvent(event);
}

void TformGuide::continueBtnClick()
{
    // Continue acts only while the box is checked, whatever triggered the click.
    if (!m_readCK->isChecked())
        return;
    m_options.isShowGuide = false;
    accept();
}

} // namespace brx
