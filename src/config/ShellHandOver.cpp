/*
 * Reads the hand-over file. ReadShellHandOver checks existence and size, then passes the bytes to
 * ParseShellHandOver. The parser picks an encoding from a byte-order mark, decodes, and splits the
 * text into an optional mode line and folder lines. Errors go through setError, which writes only
 * when the caller gave a place for them.
 */
#include "config/ShellHandOver.h"

#include "config/SearchCriteria.h"

#include <QFile>
#include <QStringDecoder>

namespace brx {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

std::optional<TShellHandOver> ParseShellHandOver(const QByteArray &bytes, QString *error)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    // Without a mark the bytes are taken as UTF-8.
    const QStringConverter::Encoding encoding = bom.value_or(QStringConverter::Utf8);
    // A UTF-16 or UTF-32 text ends on a whole code unit.
    int unit = 1;
    if (encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE)
        unit = 2;
    else if (encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE)
        unit = 4;
    QStringDecoder decoder(encoding);
    const QString text = decoder.decode(bytes);
    // A decoding error or a trailing partial code unit rejects the whole file rather than reading
    // part of it.
    if (decoder.hasError() || bytes.size() % unit != 0) {
        setError(error, QStringLiteral("the hand-over file is not text"));
        return std::nullopt;
    }

    TShellHandOver result;
    bool first = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A mark at the start of a line is dropped, so a mark kept by the decoder never becomes
        // part of the first folder.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        if (line.isEmpty() || line.contains(QChar(0)))
            continue;
        // Only the first line that survives the skipping is tested as a mode. Example: "2" then
        // "/home/a" gives mode 2 and one folder; a first line "7" gives no mode and is not a
        // folder either.
        if (first) {
            first = false;
            bool isNumber = false;
            const int mode = line.trimmed().toInt(&isNumber);
            if (isNumber) {
                if (mode >= smTrueDuplicate && mode <= smSimilarName)
                    result.mode = quint8(mode);
                continue;
            }
        }
        // Folder lines are not trimmed, so spaces at their ends stay part of the path.
        result.folders << line.toString();
    }
    return result;
}

std::optional<TShellHandOver> ReadShellHandOver(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.exists()) {
        setError(error, QStringLiteral("%1 not found").arg(path));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return std::nullopt;
    }
    // Read one byte past the limit to tell a file of exactly the limit from a larger one.
    const QByteArray bytes = file.read(ShellHandOverMaxBytes + 1);
    file.close();
    if (bytes.size() > ShellHandOverMaxBytes) {
        setError(error, QStringLiteral("%1 is too large for a hand-over file").arg(path));
        return std::nullopt;
    }
    return ParseShellHandOver(bytes, error);
}

} // namespace brx
