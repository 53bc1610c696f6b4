#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace brx {

// The file the file manager's "search for duplicates" entry writes before it
// starts the program with "-shell", in DataFolder.
inline constexpr char ShellHandOverFileName[] = "shellOpen.bxo";
// Larger files are no hand-over file.
inline constexpr qint64 ShellHandOverMaxBytes = 1024 * 1024;

// What a hand-over file asks for: a search mode (when its first line is one
// of the four mode numbers) and the folders to check.
struct TShellHandOver
{
    std::optional<quint8> mode;
    QStringList folders;
};

// Text lines, with a byte-order mark telling the encoding and UTF-8 without
// one. A first line that is a whole number is the mode: 0 to 3 select a mode,
// any other number is dropped; a first line that is no number is a folder
// like the others. Empty lines and lines holding a NUL are skipped. Nothing
// on bytes that are not text in that encoding.
std::optional<TShellHandOver> ParseShellHandOver(const QByteArray &bytes, QString *error = nullptr);

// Reads and parses the file; nothing, with the reason in error, when it is
// missing, unreadable, larger than ShellHandOverMaxBytes or not text.
std::optional<TShellHandOver> ReadShellHandOver(const QString &path, QString *error = nullptr);

} // namespace brx
