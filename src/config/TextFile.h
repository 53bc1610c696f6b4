#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brx {

// The error shown when writing a file fails after it was created.
inline constexpr char ErrorInWritingDataText[] = "Error in writing data";

// How writing a text file ended.
enum class TTextWriteStatus {
    Written,
    CannotCreate, // the file could not be opened for writing
    WriteFailed, // a write, the flush or the final rename failed; any old file is intact
};

// The bytes of the text files the program writes (log export, menu files):
// the byte-order mark FF FE, then every line followed by CR LF, in UTF-16
// little-endian.
QByteArray utf16LeLines(const QStringList &lines);

// Writes utf16LeLines(lines) to path through a temporary file that replaces
// the old one only when every byte reached the disk.
TTextWriteStatus writeUtf16LeLines(const QString &path, const QStringList &lines);

// Writes the lines in the system's own text form (UTF-8, each line ended by
// LF), the same way as writeUtf16LeLines.
TTextWriteStatus writeUtf8Lines(const QString &path, const QStringList &lines);

// Decodes a text file by its byte-order mark: UTF-16 little- or big-endian,
// UTF-8; without a mark, UTF-8. Bytes that do not decode become U+FFFD.
QString decodeText(const QByteArray &data);

// The lines of a text, split at CR LF, LF or a lone CR. A final line break
// does not start one more line.
QStringList splitLines(const QString &text);

} // namespace brx
