#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>

namespace brx::cli {

// A DOS date-time written as "YYYY-MM-DDTHH:MM:SS".
struct IsoDate
{
    uint32_t dos;
};

// Buffered writing to a stdio stream; lines are built in memory and written in large blocks.
class Writer
{
public:
    // Writes to stream, or appends to sink when one is given.
    explicit Writer(FILE *stream, QByteArray *sink = nullptr);
    ~Writer();
    Writer &operator<<(const QString &text);
    Writer &operator<<(const char *text);
    Writer &operator<<(QByteArrayView bytes);
    Writer &operator<<(qint64 value);
    Writer &operator<<(char c);
    Writer &operator<<(const IsoDate &date);
    void flush();
    // False when a write failed (a full disk, a closed pipe).
    bool ok() const { return m_ok; }

private:
    FILE *m_stream;
    QByteArray *m_sink;
    QByteArray m_buffer;
    bool m_ok = true;
};

// A JSON string literal with its quotes.
QString jsonString(const QString &text);
// The JSON fields of a path: "path" as valid UTF-8 and, when the name holds
// bytes that are not UTF-8, "path_bytes" with its bytes in base64.
QString jsonPathFields(const QString &path);
// The same fields, written straight from the path's bytes: a valid UTF-8 name
// is escaped byte by byte with no text made of it.
void writeJsonPathFields(Writer &out, QByteArrayView path);
// The CSV field "path_bytes" of a path: its bytes in base64 when they are not
// UTF-8, else empty.
QString csvPathBytes(const QString &path);
// "YYYY-MM-DDTHH:MM:SS" of a DOS date-time (local time).
QString isoFromDosDateTime(uint32_t dos);

// Progress lines on stderr: shown when stderr is a terminal, or always when forced.
class ProgressLine
{
public:
    explicit ProgressLine(bool force = false);
    bool enabled() const { return m_enabled; }
    void show(const QString &text);
    void clear();

private:
    bool m_enabled;
    bool m_shown = false;
    bool m_terminal;
};

} // namespace brx::cli
