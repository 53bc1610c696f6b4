#pragma once

#include "config/Prompts.h"
#include "storage/exporter.h"

#include <QString>

#include <functional>
#include <optional>

namespace brx {

inline constexpr char ReportFileFilter[] = "Web document (*.htm)";
inline constexpr char ReportFileExtension[] = ".htm";

// Asks which blocks go into the report; nothing when the user cancelled.
using TExportChooser = std::function<std::optional<TExportChoice>()>;
// Writes the report; false with the message to show.
using TReportWriter
    = std::function<bool(const QString &path, const TExportChoice &choice, QString *errorText)>;

// "Export session...": the save dialog (".htm" appended to a name without
// an extension, an existing file replaced only after the user agrees), then
// the choice of blocks, then the report. A failed write is shown as an error
// and leaves no report at the chosen path. True when a report was written.
bool ExportSession(IPrompts &prompts, const TExportChooser &chooseBlocks, const TReportWriter &write);

} // namespace brx
