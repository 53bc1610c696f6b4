/*
 * Writes and reads line-based text files. The writers encode lines as UTF-16LE with a byte-order
 * mark and CRLF, or as UTF-8 with LF. writeWhole then saves the bytes through SaveTargetOf and
 * QSaveFile, so a failed save leaves the old file in place. decodeText picks the encoding from a
 * byte-order mark, and splitLines breaks the text at any line ending.
 */
#include "config/TextFile.h"

#include "config/SaveTarget.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace brx {

QByteArray utf16LeLines(const QStringList &lines)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // FF FE is the UTF-16 little-endian byte-order mark, which decodeText recognises on reading.
    QByteArray data("\xFF\xFE", 2);
    for (const QString &line : lines) {
        data += encoder.encode(line);
        data += encoder.encode(QStringLiteral("\r\n"));
    }
    return data;
}

namespace {

TTextWriteStatus writeWhole(const QString &path, const QByteArray &data)
{
    // Going through SaveTargetOf writes to a link's target instead of replacing the link.
    const QString target = SaveTargetOf(path);
    if (target.isEmpty())
        return TTextWriteStatus::CannotCreate;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return TTextWriteStatus::CannotCreate;
    // QSaveFile::commit() in Qt 6.4 can report success after a short write
    // (disk full, file size limit): the write, the flush and the error state
    // are all checked before the rename.
    bool ok = file.write(data) == data.size();
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    if (!ok) {
        // Discards the temporary file, so the existing file stays untouched.
        file.cancelWriting();
        return TTextWriteStatus::WriteFailed;
    }
    return file.commit() ? TTextWriteStatus::Written : TTextWriteStatus::WriteFailed;
}

} // namespace

TTextWriteStatus writeUtf16LeLines(const QString &path, const QStringList &lines)
{
    return writeWhole(path, utf16LeLines(lines));
}

TTextWriteStatus writeUtf8Lines(const QString &path, const QStringList &lines)
{
    QByteArray data;
    for (const QString &line : lines) {
        data += line.toUtf8();
        // Every line ends with '\n', the last one included.
        data += '\n';
    }
    return writeWhole(path, data);
}

QString decodeText(const QByteArray &data)
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype skip = 0;
    if (data.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (data.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        // A UTF-8 mark only needs skipping; text without any mark is read as UTF-8.
        skip = 3;
    }
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(data).sliced(skip));
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR followed by LF ends one line, not two, while a lone CR or LF also ends a line.
        // Example: "a\r\n\r\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line ending adds no empty line, and empty text gives an empty list.
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

} // namespace brx
