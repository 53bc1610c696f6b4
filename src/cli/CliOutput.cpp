#include "cli/CliOutput.h"

#include <unistd.h>

namespace brx::cli {

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}

Writer::Writer(FILE *stream) : m_stream(stream)
{
    m_buffer.reserve(kFlushAt + 4096);
}

Writer::~Writer()
{
    flush();
}

Writer &Writer::operator<<(const QString &text)
{
    m_buffer += text.toUtf8();
    if (m_buffer.size() >= kFlushAt)
        flush();
    return *this;
}

Writer &Writer::operator<<(const char *text)
{
    m_buffer += text;
    if (m_buffer.size() >= kFlushAt)
        flush();
    return *this;
}

Writer &Writer::operator<<(qint64 value)
{
    m_buffer += QByteArray::number(value);
    return *this;
}

Writer &Writer::operator<<(char c)
{
    m_buffer += c;
    return *this;
}

void Writer::flush()
{
    if (m_buffer.isEmpty())
        return;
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
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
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
    const uint32_t date = dos >> 16;
    const uint32_t time = dos & 0xFFFF;
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", (date >> 9) + 1980, (date >> 5) & 0x0F,
                  date & 0x1F, time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
    return QString::fromLatin1(text);
}

ProgressLine::ProgressLine(bool force)
    : m_terminal(isatty(STDERR_FILENO) == 1)
{
    m_enabled = force || m_terminal;
}

void ProgressLine::show(const QString &text)
{
    if (!m_enabled)
        return;
    const QByteArray line = text.toUtf8();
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
