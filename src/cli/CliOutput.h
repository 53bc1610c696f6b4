#pragma once

#include "config/ProgressText.h"

#include <QByteArray>
#include <QElapsedTimer>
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

// Where a long run stands, on stderr: on a terminal one line redrawn at most
// ten times a second and erased at the end; elsewhere nothing, or with
// --progress a line a second; nothing at all with --quiet.
class ProgressLine
{
public:
    explicit ProgressLine(bool force = false, bool quiet = false);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    bool enabled() const { return m_enabled; }
    // A new phase; its rate and time left count from now. `items` names what
    // is counted, empty when the figures are a percentage. The phase shows at
    // once, or only once it has lasted `showAfterMs` (short runs stay silent).
    void begin(
        const QString &caption, const QString &items = QStringLiteral("files"), qint64 showAfterMs = 0);
    // done of total (-1: not known yet), and the path being read now (as the
    // program holds it: made readable only when drawn).
    void update(qint64 done, qint64 total, const QString &detail = {});
    // Erases the line (on a terminal).
    void clear();

private:
    void draw(bool now);

    bool m_enabled;
    bool m_terminal;
    bool m_shown = false;
    TProgressFigures m_figures;
    QString m_detail;
    qint64 m_showAfterMs = 0;
    QElapsedTimer m_phase;
    QElapsedTimer m_drawn;
};

} // namespace brx::cli
