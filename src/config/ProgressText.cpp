/*
 * Lays out one terminal progress line from TProgressFigures. FormatProgressLine fills a TParts
 * with the caption, bar, percentage, count, rate and time left, with the bar at its widest. The
 * detail then gets whatever room remains, elided in the middle. Parts are then narrowed or dropped
 * one by one until the joined line fits the width. FormatDuration gives the time-left text.
 */
#include "config/ProgressText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brx {

namespace {

constexpr int widestBar = 30;
constexpr int narrowestBar = 10;
constexpr int narrowestDetail = 12;

QString bar(qint64 done, qint64 total, int cells)
{
    // total is positive at every call, so the share is defined; clamping turns a done above total
    // into a full bar. Example: 50 of 200 in 30 cells gives 0.25 × 30 = 7.5, floored to 7 '#' and
    // 23 '-'.
    const double share = std::clamp(double(done) / double(total), 0.0, 1.0);
    const int filled = int(std::floor(share * cells));
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(cells - filled, QLatin1Char('-'))
        + QLatin1Char(']');
}

QString percent(qint64 done, qint64 total)
{
    const double share = std::clamp(double(done) / double(total), 0.0, 1.0);
    // Floored, so 100% shows only once done reaches total.
    return QString::number(int(std::floor(share * 100))) + QLatin1Char('%');
}

// The middle of a long path gives way first: its start and its name say most.
QString elided(const QString &text, int width)
{
    if (text.size() <= width)
        return text;
    if (width < 3)
        return {};
    // Example: 20 characters in width 10 give tail 3 and head 4, "abcd...rst"; an odd spare cell
    // goes to the head.
    const int tail = (width - 3) / 2;
    const int head = width - 3 - tail;
    return text.left(head) + QStringLiteral("...") + text.right(tail);
}

// A file name may hold control characters; on a terminal they would move the
// cursor or change colours, so each shows as '?'.
QString printable(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text;
}

struct TParts
{
    QString caption, bar, percent, count, rate, left, detail;

    QString joined() const
    {
        QStringList parts;
        // Empty parts are skipped, so an unset part leaves no doubled separator.
        for (const QString *part : { &caption, &bar, &percent, &count, &rate, &left, &detail })
            if (!part->isEmpty())
                parts << *part;
        return parts.join(QStringLiteral("  "));
    }
};

} // namespace

QString FormatDuration(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    // Example: 3723 seconds give "1:02:03" and 450 give "7:30"; minutes are zero-padded only when
    // hours come first.
    const QString secs = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
    return QStringLiteral("%1:%2").arg(minutes).arg(secs);
}

QString FormatProgressLine(const TProgressFigures &f, int width, const QLocale &locale)
{
    const bool counted = f.done >= 0;
    const bool known = counted && f.total > 0;
    const bool running = f.seconds >= 1.0;
    TParts parts;
    parts.caption = printable(f.caption);
    if (known) {
        parts.bar = bar(f.done, f.total, widestBar);
        parts.percent = percent(f.done, f.total);
    }
    if (counted && !f.items.isEmpty()) {
        parts.count = known
            ? QStringLiteral("%1/%2 %3").arg(locale.toString(f.done), locale.toString(f.total), f.items)
            : QStringLiteral("%1 %2").arg(locale.toString(f.done), f.items);
        if (running)
            parts.rate = QStringLiteral("%1 %2/s").arg(locale.toString(qint64(f.done / f.seconds)), f.items);
    }
    if (known && running && f.done > 0 && f.done < f.total) {
        // Extrapolates the rate so far: 25 of 100 done after 10 s leaves 10 × 75 / 25 = 30 s,
        // shown as "0:30 left". Rounding up keeps it above 0:00 while work remains.
        const double left = f.seconds * double(f.total - f.done) / double(f.done);
        parts.left = FormatDuration(qint64(std::ceil(left))) + QStringLiteral(" left");
    }

    // The detail takes what is left once everything else fits.
    if (!f.detail.isEmpty()) {
        // The 2 is the separator joined() puts before the detail. Example: width 80 with 50
        // characters used leaves 28; below 12 the detail is dropped.
        const int room = width - int(parts.joined().size()) - 2;
        if (room >= narrowestDetail)
            parts.detail = elided(printable(f.detail), room);
    }
    // Recomputed at each step because every step changes the joined length.
    const auto over = [&parts, width] { return int(parts.joined().size()) - width; };
    if (over() > 0 && !parts.bar.isEmpty())
        parts.bar = bar(f.done, f.total, std::max(narrowestBar, widestBar - over()));
    if (over() > 0)
        parts.rate.clear();
    if (over() > 0)
        parts.left.clear();
    if (over() > 0)
        parts.bar.clear();
    // A line still too long after every drop, as with a long caption, is cut at the width; a
    // negative width gives an empty line.
    return parts.joined().left(std::max(width, 0));
}

} // namespace brx
