/*
 * Turns byte counts and date-times into the text the lists and reports show, checks packed DOS
 * date-times and divides with rounding of halves to even. FormatFileSize picks the unit by
 * threshold and hands MB and GB values to unitText; FormatDateTimeText removes the time-zone field
 * from the locale's time format before using it.
 */
#include "results/FileSizeText.h"

#include "config/SizeText.h"

#include <cmath>

namespace brx {

namespace {

QString unitText(qint64 bytes, qint64 unit, const char *suffix, const QLocale &locale)
{
    const double value = double(bytes) / double(unit);
    // Whole multiples show no decimals: exactly 2 MB gives "2 MB", while 1572864 bytes gives "1.50
    // MB".
    const int decimals = bytes % unit != 0 ? 2 : 0;
    return locale.toString(value, 'f', decimals) + QLatin1String(suffix);
}

// The locale's long time format without its time-zone field ("t", "tt", ...),
// which the list has no room for and a file date does not carry.
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        // Text between single quotes is literal, so a quoted "t" is kept.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

QString FormatFileSize(qint64 bytes, const QLocale &locale)
{
    if (bytes < KB)
        return QString::number(bytes) + QLatin1String(" Byte");
    if (bytes < MB)
        return QString::number((bytes + KB - 1) / KB) + QLatin1String(" KB");
    if (bytes < GB)
        return unitText(bytes, MB, " MB", locale);
    return unitText(bytes, GB, " GB", locale);
}

QString FormatDateTimeText(const QDateTime &local, const QLocale &locale)
{
    if (!local.isValid())
        return {};
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(local.time(), longTimeFormat(locale));
    return text;
}

bool isValidDosDateTime(quint32 dos)
{
    // The high 16 bits hold the date (years since 1980, month, day) and the low 16 bits the time
    // (hours, minutes, seconds halved).
    const quint32 date = dos >> 16;
    const quint32 time = dos & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 0x0F), int(date & 0x1F));
    return d.isValid() && QTime::isValid(int(time >> 11), int((time >> 5) & 0x3F), int((time & 0x1F) * 2));
}

qint64 divRoundHalfEven(qint64 numerator, qint64 divisor)
{
    if (divisor <= 0)
        return 0;
    qint64 quotient = numerator / divisor;
    qint64 rest = numerator % divisor;
    if (rest < 0) { // floor division, so the rest is never negative
        --quotient;
        rest += divisor;
    }
    const quint64 twice = quint64(rest) * 2; // rest < divisor < 2^63: no overflow
    // A remainder of exactly half goes to the even quotient: 7 / 2 gives 4, and -7 / 2 floors to
    // -4 with rest 1 and stays -4.
    if (twice > quint64(divisor) || (twice == quint64(divisor) && (quotient & 1)))
        ++quotient;
    return quotient;
}

} // namespace brx
