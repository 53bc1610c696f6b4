/*
 * Runs the save dialog through IPrompts and adds the default extension to a name that has none. It
 * asks before replacing an existing file.
 */
#include "config/SaveFileName.h"

#include "config/Prompts.h"

#include <QFileInfo>

namespace brx {

QString AskSaveFileName(
    IPrompts &prompts, const QString &filter, const QString &defaultExtension, const QString &startFolder)
{
    QString name = prompts.chooseSaveFile(QStringLiteral("Save As"), filter, startFolder);
    if (name.isEmpty())
        return QString();
    // "report" has no suffix and becomes "report.TXT"; "report.old" keeps its name.
    if (QFileInfo(name).suffix().isEmpty())
        name += defaultExtension;
    if (QFileInfo::exists(name)) {
        const QString question = name + QLatin1String(" already exists.\nDo you want to replace it ?");
        // Any answer but Yes gives the empty result, just as a cancelled dialog does.
        if (prompts.ask(
                question, QStringLiteral("Confirm Save As"), PromptButtons::YesNo, PromptIcon::Warning)
            != PromptButton::Yes)
            return QString();
    }
    return name;
}

} // namespace brx
