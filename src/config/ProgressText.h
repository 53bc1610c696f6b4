#pragma once

#include <QLocale>
#include <QString>

namespace brx {

// Where a long run stands, as a terminal line shows it.
struct TProgressFigures
{
    QString caption; // the phase: "Searching for files", "(2/4) Calculating checksum", ...
    qint64 done = 0; // items of the phase done
    qint64 total = -1; // items of the phase in all; -1 while not known (the file search)
    QString items; // what is counted ("files"); empty: the count is a percentage
    double seconds = 0; // since the phase began
    QString detail; // what is being read now (a folder, a file); shown last
};

// One progress line of at most `width` characters: the caption, a bar and the
// percentage when the total is known, the count, the rate and the time left
// (both once the phase has run for a second), then the detail elided in the
// middle. What does not fit gives way from the least useful: the detail, bar
// cells down to ten, the rate, the time left, the bar; then the line is cut.
QString FormatProgressLine(const TProgressFigures &figures, int width, const QLocale &locale = QLocale());

// "0:07", "12:30", "1:02:03".
QString FormatDuration(qint64 seconds);

} // namespace brx
