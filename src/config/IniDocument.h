#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace brx {

// An INI file in memory that keeps its sections and keys in file order
// (SimpleIni underneath). Section and key names ignore case. Reads take a
// fallback that a missing key, or a value that is no number where a number
// belongs, gives back. Numbers are read as whole numbers; booleans are
// numbers, any non-zero value being true.
class TIniDocument
{
public:
    // Larger files are not settings files of ours and read as empty.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    TIniDocument();
    ~TIniDocument();
    TIniDocument(const TIniDocument &) = delete;
    TIniDocument &operator=(const TIniDocument &) = delete;

    // Replaces the content with the file's. False, and the document empty,
    // when the file is missing, unreadable or larger than MaxFileSize.
    bool load(const QString &path);
    // Replaces the content with data (UTF-8, an optional byte-order mark).
    void loadData(const QByteArray &data);

    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    qint32 readInteger(const QString &section, const QString &key, qint32 fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    // A new key goes to the end of its section, a new section to the end of
    // the file; an existing key keeps its place. Each value is one line: a
    // line break in a text is written as a blank; any other text reads back
    // as written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" or "0"

    // UTF-8 without a byte-order mark, "key=value" lines.
    QByteArray toData() const;
    // Replaces the file in one step (a temporary file, then a rename), so a
    // failure leaves any old file intact. On failure errorText gets
    // "Unable to write to <path>".
    [[nodiscard]] bool save(const QString &path, QString *errorText = nullptr) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace brx
