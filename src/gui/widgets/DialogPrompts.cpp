/*
 * Turns the program's prompt requests into Qt message boxes and file dialogs shown over the parent
 * window. Helpers map the prompt icon and button sets onto QMessageBox values, and map the button
 * clicked back into a PromptButton. Message text has its CR and CR LF line ends turned into LF,
 * and an empty caption becomes the application title. Each call is modal and returns only when the
 * user answers.
 */
#include "gui/widgets/DialogPrompts.h"

#include "storage/SessionStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>

namespace brx {

namespace {

QString titleOr(const QString &caption)
{
    // The application title, as message boxes without a caption of their own show it.
    return caption.isEmpty() ? QString::fromLatin1(ApplicationTitle) : caption;
}

// None, and any value outside the listed ones, gives a box with no icon.
QMessageBox::Icon boxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A value outside the listed sets falls back to a single Ok button.
QMessageBox::StandardButtons boxButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::YesNoCancelNoToAllYesToAll:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::NoToAll
            | QMessageBox::YesToAll;
    }
    return QMessageBox::Ok;
}

// Any other result, Cancel included, becomes Cancel.
PromptButton answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return PromptButton::Ok;
    case QMessageBox::Yes:
        return PromptButton::Yes;
    case QMessageBox::No:
        return PromptButton::No;
    case QMessageBox::YesToAll:
        return PromptButton::YesToAll;
    case QMessageBox::NoToAll:
        return PromptButton::NoToAll;
    default:
        return PromptButton::Cancel;
    }
}

// Message texts may separate lines with CR, as the program's texts do.
QString lines(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs are replaced after the CR LF pairs, so a CR LF gives one line break, not two:
    // "a\r\nb\rc" becomes "a\nb\nc".
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace

DialogPrompts::DialogPrompts(QWidget *parent)
    : m_parent(parent)
{
}

void DialogPrompts::information(const QString &text, const QString &caption)
{
    QMessageBox::information(m_parent, titleOr(caption), lines(text));
}

void DialogPrompts::warning(const QString &text, const QString &caption)
{
    QMessageBox::warning(m_parent, titleOr(caption), lines(text));
}

void DialogPrompts::error(const QString &text, const QString &caption)
{
    // With no caption, the box is titled Error rather than the application title; titleOr then
    // keeps that caption.
    QMessageBox::critical(
        m_parent, titleOr(caption.isEmpty() ? QStringLiteral("Error") : caption), lines(text));
}

PromptButton DialogPrompts::ask(
    const QString &text, const QString &caption, PromptButtons buttons, PromptIcon icon)
{
    QMessageBox box(boxIcon(icon), titleOr(caption), lines(text), boxButtons(buttons), m_parent);
    return answerOf(box.exec());
}

AlwaysAnswer DialogPrompts::askWithAlways(const QString &text, const QString &caption,
    const QString &alwaysCaption, PromptButtons buttons, PromptIcon icon)
{
    QMessageBox box(boxIcon(icon), titleOr(caption), lines(text), boxButtons(buttons), m_parent);
    // The box is the check box's parent, so the check box is deleted with the box, after its state
    // has been read.
    auto *always = new QCheckBox(alwaysCaption, &box);
    box.setCheckBox(always);
    AlwaysAnswer answer;
    // exec blocks until a button closes the box; the tick is read afterwards, while the box still
    // exists.
    answer.button = answerOf(box.exec());
    answer.alwaysTicked = always->isChecked();
    return answer;
}

QString DialogPrompts::chooseFolder(const QString &title, const QString &startFolder)
{
    // Each chooser returns an empty string when the user cancels.
    return QFileDialog::getExistingDirectory(m_parent, title, startFolder);
}

QString DialogPrompts::chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder)
{
    return QFileDialog::getOpenFileName(m_parent, title, startFolder, filter);
}

QString DialogPrompts::chooseSaveFile(const QString &title, const QString &filter, const QString &startFolder)
{
    // The caller asks before replacing a file.
    return QFileDialog::getSaveFileName(
        m_parent, title, startFolder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace brx
