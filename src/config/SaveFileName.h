#pragma once

#include <QString>

namespace brx {

class IPrompts;

// The save dialog every "Save ..." command goes through. Shows the save
// dialog with filter (Qt's form, "Text File(*.TXT)") and no file name. A name
// without an extension gets defaultExtension (".TXT", with its dot). When a
// file of that name exists, asks "<name> already exists." and "Do you want to
// replace it ?" on the next line, with Yes and No. Returns the chosen name, or
// an empty string when the user cancelled or answered No.
QString AskSaveFileName(IPrompts &prompts, const QString &filter, const QString &defaultExtension,
    const QString &startFolder = QString());

} // namespace brx
