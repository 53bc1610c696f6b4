/*
 * A modal Error window: a read-only text pane in red above a single Close button. Long lines wrap
 * at word boundaries or anywhere. setLines shows one entry per line, and text() reads back what is
 * shown.
 */
#include "gui/results/errorForm.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

namespace brx {

TformError::TformError(QWidget *parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("formError"));
    setWindowTitle(QStringLiteral("Error"));
    setAccessibleName(windowTitle());
    setModal(true);
    m_text->setReadOnly(true);
    // Long paths wrap anywhere rather than hide behind a scroll bar.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setAccessibleName(QStringLiteral("Errors"));
    // Only the Text colour changes, so the rest of the pane follows the style.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Text, Qt::red);
    m_text->setPalette(palette);

    auto *buttons = new QDialogButtonBox;
    // Close has the reject role, so the button, Escape and the title bar all end the dialog
    // through reject().
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(close->text());
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    resize(640, 300);
}

void TformError::setLines(const QStringList &lines)
{
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
}

QString TformError::text() const
{
    return m_text->toPlainText();
}

} // namespace brx
