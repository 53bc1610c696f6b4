/*
 * Runs the export command in three steps: the save path, then the choice of blocks, then the
 * writer. An empty path, a cancelled or invalid choice, or a failed write returns false; a failed
 * write also shows an error box.
 */
#include "storage/SessionExport.h"

#include "storage/SessionStatus.h"

namespace brx {

bool ExportSession(IPrompts &prompts, const TExportChooser &chooseBlocks, const TReportWriter &write)
{
    const QString path = ChooseSaveFile(prompts, QStringLiteral("Export session"),
        QLatin1String(ReportFileFilter), QLatin1String(ReportFileExtension));
    if (path.isEmpty())
        return false;
    const std::optional<TExportChoice> choice = chooseBlocks();
    if (!choice || !choice->IsValid())
        return false;
    QString errorText;
    if (!write(path, *choice, &errorText)) {
        prompts.error(errorText.isEmpty() ? QStringLiteral("Error in writing data") : errorText);
        return false;
    }
    return true;
}

} // namespace brx
