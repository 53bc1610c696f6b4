/*
 * Builds the command line's output: a Writer collects bytes in one buffer and sends them in
 * blocks, either to a stdio stream or appended to a caller's byte array. The JSON and CSV helpers
 * escape paths and add the base64 of a name's bytes when they are not UTF-8. ProgressLine draws a
 * status line on stderr. begin() starts a phase and its timer, update() stores the figures and
 * redraws at a limited rate, and clear() or the destructor erases the line on a terminal.
 */
#include "cli/CliOutput.h"

#include "config/PathText.h"

#include <QStringEncoder>

#include <charconv>
#include <sys/ioctl.h>
#include <unistd.h>

namespace brx::cli {

namespace {
// Buffer size at which a string piece triggers a flush (65536 bytes); the constructor reserves
// 4096 more so a last piece past the mark seldom reallocates.
constexpr qsizetype kFlushAt = 1 << 16;
}

QString jsonPathFields(const QString &path)
{
    QString fields = QStringLiteral("\"path\":") + jsonString(DisplayText(path));
    if (HasRawBytes(path))
        fields += QStringLiteral(",\"path_bytes\":\"") + QString::fromLatin1(TextToPath(path).toBase64())
            + QLatin1Char('"');
    return fields;
}

void writeJsonPathFields(Writer &out, QByteArrayView path)
{
    // A name that is not UTF-8 goes through text conversion so that it also gets its "path_bytes"
    // field.
    if (!path.isValidUtf8()) {
        out << jsonPathFields(PathToText(path));
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out << "\"path\":\"";
    const char *data = path.data();
    // Bytes that need no escape are not copied one by one: the pending run from plain up to i is
    // written just before each escape, and the last run after the loop. For a"b this writes a,
    // then \", then b.
    qsizetype plain = 0; // the first byte not written yet
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // Bytes of 0x80 and above pass through unchanged, because valid UTF-8 may appear as is
        // inside a JSON string.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out << QByteArrayView(data + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        case '\b':
            out << "\\b";
            break;
        case '\f':
            out << "\\f";
            break;
        default: {
            const char escaped[] = { '\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF], 0 };
            out << escaped;
        }
        }
    }
    out << QByteArrayView(data + plain, path.size() - plain) << '"';
}

QString csvPathBytes(const QString &path)
{
    return HasRawBytes(path) ? QString::fromLatin1(TextToPath(path).toBase64()) : QString();
}

Writer::Writer(FILE *stream, QByteArray *sink)
    : m_stream(stream)
    , m_sink(sink)
{
    m_buffer.reserve(kFlushAt + 4096);
}

Writer::~Writer()
{
    flush();
}

Writer &Writer::operator<<(const QString &text)
{
    // Encode straight into the buffer: no temporary per piece.
    const qsizetype at = m_buffer.size();
    // Three bytes per UTF-16 unit is the most UTF-8 needs (a surrogate pair is two units and four
    // bytes), so the space is enough; the buffer is then cut back to what was written.
    m_buffer.resize(at + text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8);
    char *end = encoder.appendToBuffer(m_buffer.data() + at, text);
    m_buffer.truncate(end - m_buffer.constData());
    if (m_buffer.size() >= kFlushAt)
        flush();
    return *this;
}

Writer &Writer::operator<<(const char *text)
{
    m_buffer.append(text);
    if (m_buffer.size() >= kFlushAt)
        flush();
    return *this;
}

Writer &Writer::operator<<(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    if (m_buffer.size() >= kFlushAt)
        flush();
    return *this;
}

Writer &Writer::operator<<(qint64 value)
{
    char digits[24];
    // 24 chars hold any qint64 (at most 20 with the sign). Numbers and single chars do not check
    // the flush mark; the next string piece or flush() sends them.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, result.ptr - digits);
    return *this;
}

Writer &Writer::operator<<(char c)
{
    m_buffer.append(c);
    return *this;
}

Writer &Writer::operator<<(const IsoDate &date)
{
    // High 16 bits are the date (years since 1980 in bits 9–15, month in 5–8, day in 0–4), low 16
    // the time (hours 11–15, minutes 5–10, seconds halved 0–4). A date of (44<<9)|(3<<5)|15 gives
    // 2024-03-15.
    const uint32_t d = date.dos >> 16;
    const uint32_t t = date.dos & 0xFFFF;
    const unsigned fields[6]
        = { (d >> 9) + 1980, (d >> 5) & 0x0F, d & 0x1F, t >> 11, (t >> 5) & 0x3F, (t & 0x1F) * 2 };
    char text[19]
        = { '0', '0', '0', '0', '-', '0', '0', '-', '0', '0', 'T', '0', '0', ':', '0', '0', ':', '0', '0' };
    const int at[6] = { 0, 5, 8, 11, 14, 17 };
    const int width[6] = { 4, 2, 2, 2, 2, 2 };
    for (int i = 0; i < 6; ++i) {
        unsigned v = fields[i];
        // Digits fill each field from the right, so short values keep their leading zeros; the
        // year stays within 1980–2107 and fits four digits.
        for (int k = width[i] - 1; k >= 0; --k, v /= 10)
            text[at[i] + k] = char('0' + v % 10);
    }
    m_buffer.append(text, sizeof text);
    return *this;
}

void Writer::flush()
{
    if (m_buffer.isEmpty())
        return;
    // With a sink nothing touches the stream, and m_ok stays as it is.
    if (m_sink) {
        m_sink->append(m_buffer);
        m_buffer.clear();
        return;
    }
    // A short write or a failed fflush leaves m_ok false for good; the buffer is emptied either
    // way.
    if (std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_stream) != size_t(m_buffer.size()))
        m_ok = false;
    if (std::fflush(m_stream) != 0)
        m_ok = false;
    m_buffer.clear();
}

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString isoFromDosDateTime(uint32_t dos)
{
    QByteArray text;
    {
        // The inner scope makes the Writer's destructor flush into text before it is read.
        Writer w(nullptr, &text);
        w << IsoDate { dos };
    }
    return QString::fromLatin1(text);
}

namespace {

// The terminal's width, less one column so that a full line never wraps.
int terminalWidth()
{
    winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1;
    // Used when stderr is not a terminal or reports a width of 0 or 1.
    return 79;
}

} // namespace

ProgressLine::ProgressLine(bool force, bool quiet)
    : m_terminal(isatty(STDERR_FILENO) == 1)
{
    // Off with quiet; otherwise on for a terminal, and elsewhere only when forced.
    m_enabled = !quiet && (force || m_terminal);
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::begin(const QString &caption, const QString &items, qint64 showAfterMs)
{
    // done and total start at -1 (not known) until update() is called.
    m_figures = TProgressFigures { caption, -1, -1, items, 0, {} };
    m_detail.clear();
    m_showAfterMs = showAfterMs;
    m_phase.start();
    // now skips only the rate limit; a phase with showAfterMs still draws nothing until that time
    // has passed.
    draw(true);
}

void ProgressLine::update(qint64 done, qint64 total, const QString &detail)
{
    m_figures.done = done;
    m_figures.total = total;
    m_detail = detail;
    draw(false);
}

void ProgressLine::draw(bool now)
{
    if (!m_enabled || m_phase.elapsed() < m_showAfterMs)
        return;
    // At most ten draws a second on a terminal, one a second elsewhere.
    const qint64 interval = m_terminal ? 100 : 1000;
    if (!now && m_drawn.isValid() && m_drawn.elapsed() < interval)
        return;
    m_drawn.start();
    m_figures.seconds = m_phase.isValid() ? double(m_phase.elapsed()) / 1000.0 : 0.0;
    m_figures.detail = DisplayText(m_detail); // only for what is drawn
    const QByteArray line = FormatProgressLine(m_figures, m_terminal ? terminalWidth() : 1000).toUtf8();
    // \r goes back to the first column and ESC[K erases the rest, so a shorter line leaves no old
    // text; elsewhere each draw is a line of its own.
    if (m_terminal)
        std::fprintf(stderr, "\r\033[K%s", line.constData());
    else
        std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    m_shown = true;
}

void ProgressLine::clear()
{
    if (m_enabled && m_shown && m_terminal) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    m_shown = false;
}

} // namespace brx::cli
