/*
 * Builds the about box's rich text from the program's name, version and licence constants and the
 * Qt versions the caller passes in.
 */
#include "config/ProgramInfo.h"

namespace brx {

QString AboutText(const QString &qtRuntimeVersion, const QString &qtBuildVersion)
{
    // Both versions are escaped because they go into HTML. The build version appears only when it
    // differs, so runtime A built against B reads "A (built with B)".
    QString qt = qtRuntimeVersion.toHtmlEscaped();
    if (qtBuildVersion != qtRuntimeVersion)
        qt += QStringLiteral(" (built with %1)").arg(qtBuildVersion.toHtmlEscaped());
    return QStringLiteral("<h3>%1</h3>"
                          "<p>Version %2</p>"
                          "<p>Finds duplicate files, duplicate MP3 files, look-alike pictures and files "
                          "with similar names, and helps you remove them.</p>"
                          "<p>This program is free software: you can redistribute it and/or modify it "
                          "under the terms of the GNU General Public License as published by the Free "
                          "Software Foundation, either version 3 of the License, or (at your option) "
                          "any later version (%3). It comes with ABSOLUTELY NO WARRANTY.</p>"
                          "<p>Uses Qt %4.</p>")
        .arg(QLatin1String(ProgramName), QLatin1String(ProgramVersion), QLatin1String(ProgramLicence), qt);
}

} // namespace brx
