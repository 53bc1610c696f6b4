/*
 * Builds the main window's caption from the session state and runs the dialogs that save a session
 * before it is discarded. All the dialogs go through the IPrompts interface. ChooseSaveFile asks
 * for a path, appends the default extension and confirms before replacing an existing file.
 * ConfirmSave uses ChooseSaveFile for a session without a name, then calls the supplied writer and
 * folds each outcome into Yes, No or Cancel.
 */
#include "storage/SessionStatus.h"

#include "config/ApplicationOption.h"

#include <QFileInfo>

namespace brx {

QString SessionCaption(const TSessionState &state)
{
    QString caption
        = QStringLiteral("%1 %2").arg(QLatin1String(ApplicationTitle), QLatin1String(ApplicationVersion));
    // An empty name gives the unsaved label whatever the unsaved flag says.
    if (state.fileName.isEmpty())
        return caption + QStringLiteral(" <Unsaved Session>");
    // For example, fileName "a.brx" with unsaved set ends the caption in " <a.brx*>".
    return caption + QStringLiteral(" <") + state.fileName
        + (state.unsaved ? QStringLiteral("*>") : QStringLiteral(">"));
}

QString ChooseSaveFile(
    IPrompts &prompts, const QString &title, const QString &filter, const QString &defaultExtension)
{
    QString path = prompts.chooseSaveFile(title, filter, QString());
    if (path.isEmpty())
        return {};
    // "report" becomes "report.brx", while "report.txt" keeps its own suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += defaultExtension;
    // The check runs after the extension is appended, so the question names the file that would
    // really be replaced.
    if (QFileInfo::exists(path)) {
        const QString question
            = QFileInfo(path).fileName() + QStringLiteral(" already exists.\rDo you want to replace it ?");
        // Any answer but Yes returns empty, just as a cancelled dialog does.
        if (prompts.ask(question, QStringLiteral("Confirmation"), PromptButtons::YesNo, PromptIcon::Question)
            != PromptButton::Yes)
            return {};
    }
    return path;
}

QString ChooseSessionSaveFile(IPrompts &prompts)
{
    return ChooseSaveFile(prompts, QStringLiteral("Save session"), QLatin1String(SessionFileFilter),
        QLatin1String(SessionFileExtension));
}

PromptButton ConfirmSave(
    TSessionState &state, TApplicationOption &options, IPrompts &prompts, const TSessionWriter &write)
{
    if (!state.unsaved)
        return PromptButton::No;
    const PromptButton answer = ConfirmWithAlways(prompts, QLatin1String(SaveSessionChangesText),
        QStringLiteral("Confirmation"), QStringLiteral("Always answer No"), PromptButton::No,
        &options.isSaveSessionWarning, PromptButtons::YesNoCancel, PromptIcon::Question);
    // Any answer other than Yes or No becomes Cancel.
    if (answer != PromptButton::Yes)
        return answer == PromptButton::No ? PromptButton::No : PromptButton::Cancel;
    if (state.fileName.isEmpty()) {
        const QString path = ChooseSessionSaveFile(prompts);
        if (path.isEmpty())
            return PromptButton::Cancel;
        // The name is stored before writing, so the session keeps this path even when the write
        // then fails.
        state.fileName = path;
    }
    QString errorText;
    // An empty writer counts as a failed write, and a writer that gives no message gets the
    // generic one.
    if (!write || !write(state.fileName, &errorText)) {
        prompts.error(errorText.isEmpty() ? QStringLiteral("Error in writing data") : errorText);
        return PromptButton::Cancel;
    }
    return PromptButton::Yes;
}

} // namespace brx
