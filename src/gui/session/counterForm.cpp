/*
 * Builds the Counter dialog: two group boxes, each a form of caption and value rows made by
 * addLine, and a Close button. The five value labels start with zero placeholders and change only
 * through ShowStatistics. ShowStatistics copies the texts that TInfo and TLifetimeCounter format
 * for the given locale. The getters return whatever the labels currently show.
 */
#include "gui/session/counterForm.h"

#include "results/Info.h"
#include "storage/LifetimeCounter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brx {

namespace {

// A value label beside its caption; the caption names it for screen readers.
QLabel *addLine(QFormLayout *form, const QString &caption, const QString &block, const char *name)
{
    // This placeholder is shown until ShowStatistics writes the real value.
    auto *value = new QLabel(QStringLiteral("0 [0 Byte]"));
    value->setObjectName(QLatin1String(name));
    // The block title is joined to the caption, for example "This Session Deleted", so the two
    // Deleted lines differ for screen readers.
    value->setAccessibleName(block + QLatin1Char(' ') + caption);
    // Plain text format means the value is never read as rich text.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *captionLbl = new QLabel(caption);
    captionLbl->setBuddy(value);
    form->addRow(captionLbl, value);
    return value;
}

QGroupBox *makeBlock(const QString &title, QWidget *parent, QFormLayout **form)
{
    auto *box = new QGroupBox(title, parent);
    box->setAccessibleName(title);
    *form = new QFormLayout(box);
    (*form)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return box;
}

} // namespace

TformCounter::TformCounter(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formCounter"));
    setWindowTitle(QStringLiteral("Counter"));

    const QString thisSession = QStringLiteral("This Session");
    const QString allSession = QStringLiteral("All Session");
    QFormLayout *sessionForm = nullptr;
    QFormLayout *allForm = nullptr;
    QGroupBox *sessionBox = makeBlock(thisSession, this, &sessionForm);
    QGroupBox *allBox = makeBlock(allSession, this, &allForm);
    m_sessionDeletedLbl = addLine(sessionForm, QStringLiteral("Deleted"), thisSession, "sessDeletedLbl");
    m_sessionMovedLbl = addLine(sessionForm, QStringLiteral("Moved"), thisSession, "sessMovedLbl");
    m_sessionAllLbl = addLine(sessionForm, QStringLiteral("All"), thisSession, "sessAllLbl");
    m_allDeletedLbl = addLine(allForm, QStringLiteral("Deleted"), allSession, "allDeletedLbl");
    m_allMovedLbl = addLine(allForm, QStringLiteral("Moved"), allSession, "allMovedLbl");
    // The session's All line gets its own placeholder, which includes a group count.
    m_sessionAllLbl->setText(QStringLiteral("0 [0 Byte] in 0 groups"));

    auto *buttons = new QDialogButtonBox(this);
    // With RejectRole, Close and Escape both end in reject.
    QPushButton *closeBtn = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setAccessibleName(QStringLiteral("Close"));
    closeBtn->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sessionBox);
    layout->addWidget(allBox);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

void TformCounter::ShowStatistics(const TInfo &info, const TLifetimeCounter &counters, const QLocale &locale)
{
    // The session lines come from info and the lifetime lines from counters, with numbers
    // formatted for the given locale.
    m_sessionDeletedLbl->setText(info.DeletedText(locale));
    m_sessionMovedLbl->setText(info.MovedText(locale));
    m_sessionAllLbl->setText(info.TotalText(locale));
    m_allDeletedLbl->setText(counters.DeletedText(locale));
    m_allMovedLbl->setText(counters.MovedText(locale));
}

QString TformCounter::sessionDeletedText() const
{
    return m_sessionDeletedLbl->text();
}
QString TformCounter::sessionMovedText() const
{
    return m_sessionMovedLbl->text();
}
QString TformCounter::sessionAllText() const
{
    return m_sessionAllLbl->text();
}
QString TformCounter::allDeletedText() const
{
    return m_allDeletedLbl->text();
}
QString TformCounter::allMovedText() const
{
    return m_allMovedLbl->text();
}

} // namespace brx
