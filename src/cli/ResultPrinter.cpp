/*
 * Prints a result list to a Writer in the format that printResult picks. Each run of consecutive
 * rows sharing one GroupId is one group: forEachGroup hands each run's index range to the text,
 * fdupes and JSON printers, while CSV goes row by row with the group as a column. The header
 * supplies the mode columns, the marks, the log, the totals and the report. The fdupes printer
 * ignores the header, and CSV takes only the mode and the marks from it.
 */
#include "cli/ResultPrinter.h"

#include "config/PathText.h"
#include "config/SearchCriteria.h"
#include "results/FileSizeText.h"
#include "results/Info.h"
#include "results/ResultColumns.h"
#include "results/ResultList.h"

#include <algorithm>

namespace brx::cli {

namespace {

// A CSV field, quoted when it holds a separator, a quote or a line break.
QString csvField(const QString &text)
{
    // Plain text is returned as it is. Otherwise each inner quote is doubled and the whole is
    // quoted, so a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The mode's own columns of a row, as the list shows them.
QString modeColumns(const TResultNodeRec &row, quint8 mode)
{
    // MP3 rows read "artist - title - album, bitrate, length" and picture rows their dimension.
    // Other modes give empty text, so printText adds no bracket.
    if (mode == smMp3) {
        return ColumnText(row, ctArtist, mode) + QLatin1String(" - ") + ColumnText(row, ctTitle, mode)
            + QLatin1String(" - ") + ColumnText(row, ctAlbum, mode) + QLatin1String(", ")
            + ColumnText(row, ctBitrate, mode) + QLatin1String(", ") + ColumnText(row, ctTrackLength, mode);
    }
    if (mode == smPicture)
        return ColumnText(row, ctDimension, mode);
    return {};
}

// A number, or null when it is unknown (-1).
QString jsonNumber(qint64 value)
{
    return value < 0 ? QStringLiteral("null") : QString::number(value);
}

// Calls fn(from, to) for each run of equal GroupId, with to exclusive: ids 1,1,2,3,3 give (0,2),
// (2,3) and (3,5). An empty list gives no call.
template <typename Fn> void forEachGroup(const TResultList &list, Fn fn)
{
    const auto &rows = list.rows();
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end].GroupId == rows[i].GroupId)
            ++end;
        fn(i, end);
        i = end;
    }
}

// The text output runs in this order: summary, groups, the aborted note, totals, then the log when
// marks are shown and the report when there is one.
void printText(const TResultList &list, const ResultHeader &header, Writer &out)
{
    const auto &rows = list.rows();
    if (!header.summary.isEmpty())
        out << header.summary << '\n';
    forEachGroup(list, [&](size_t from, size_t to) {
        // The size comes from the group's first row and is printed as the size of each of its
        // files.
        out << "Group " << qint64(rows[from].GroupId) << " (" << qint64(to - from) << " files, "
            << FormatFileSize(rows[from].Size) << " each)\n";
        for (size_t k = from; k < to; ++k) {
            out << (header.withMarks ? (rows[k].isMarked() ? "  [x] " : "  [ ] ") : "  ")
                << QByteArrayView(TextToPath(rows[k].Path));
            const QString extra = modeColumns(rows[k], header.searchMode);
            if (!extra.isEmpty())
                out << "  [" << extra << ']';
            out << '\n';
        }
        out << '\n';
    });
    if (header.aborted)
        out << "The search was aborted; the list holds what was found until then.\n";
    QString totals = header.totalsText;
    // CRLF line ends in the totals become single line feeds.
    totals.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out << totals << '\n';
    if (header.withMarks) {
        out << "\nLog:\n";
        for (const QString &line : header.log)
            out << "  " << line << '\n';
    }
    if (!header.report.isEmpty()) {
        QString report = header.report;
        report.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out << '\n' << report << '\n';
    }
}

// Prints one path per line, with a blank line between groups and none before the first group or
// after the last.
void printFdupes(const TResultList &list, Writer &out)
{
    const auto &rows = list.rows();
    bool first = true;
    forEachGroup(list, [&](size_t from, size_t to) {
        if (!first)
            out << '\n';
        first = false;
        for (size_t k = from; k < to; ++k)
            out << QByteArrayView(TextToPath(rows[k].Path)) << '\n';
    });
}

// Writes one JSON object: mode, aborted, stats taken from the TInfo, the groups with their files,
// then the log and the report when present. The first group and the first file of each group get
// no leading comma.
void printJson(const TResultList &list, const TInfo &info, const ResultHeader &header, Writer &out)
{
    out << "{\"mode\":" << jsonString(header.mode) << ",\"aborted\":" << (header.aborted ? "true" : "false")
        << ",\"stats\":{\"scanned_files\":" << qint64(info.SrcTotalFile)
        << ",\"scanned_bytes\":" << info.SrcTotalSpace << ",\"groups\":" << qint64(info.SrcTotalGroup)
        << ",\"files\":" << qint64(info.SrcResTotalFile) << ",\"bytes\":" << info.SrcResTotalSpace
        << ",\"wasted_bytes\":" << info.SrcResWastedSpace << "},\"groups\":[";
    const auto &rows = list.rows();
    bool firstGroup = true;
    forEachGroup(list, [&](size_t from, size_t to) {
        out << (firstGroup ? "\n" : ",\n") << "{\"id\":" << qint64(rows[from].GroupId) << ",\"files\":[";
        firstGroup = false;
        for (size_t k = from; k < to; ++k) {
            const TResultNodeRec &row = rows[k];
            out << (k == from ? "" : ",") << '{' << jsonPathFields(row.Path)
                << ",\"size\":" << qint64(row.Size) << ",\"modified\":\"" << IsoDate { row.FileDate } << '"';
            const TResultTail &tail = row.tail();
            // Mode fields are added per file. An unknown bitrate or length, held as a negative
            // number, comes out as null.
            if (header.searchMode == smMp3) {
                out << ",\"artist\":" << jsonString(tail.Artist) << ",\"title\":" << jsonString(tail.Title)
                    << ",\"album\":" << jsonString(tail.Album) << ",\"bitrate\":" << jsonNumber(tail.Bitrate)
                    << ",\"length\":" << jsonNumber(tail.TrackLength);
            } else if (header.searchMode == smPicture) {
                out << ",\"width\":" << qint64(tail.PicWidth) << ",\"height\":" << qint64(tail.PicHeight);
            }
            if (header.withMarks)
                out << ",\"marked\":" << (row.isMarked() ? "true" : "false");
            out << '}';
        }
        out << "]}";
    });
    out << "]";
    if (header.withMarks) {
        out << ",\"log\":[";
        for (int i = 0; i < header.log.size(); ++i)
            out << (i ? "," : "") << jsonString(header.log[i]);
        out << "]";
    }
    if (!header.report.isEmpty())
        out << ",\"report\":" << jsonString(header.report);
    out << "}\n";
}

// The header line names the columns. Marks, mode columns and path_bytes are added in the same
// order on each row, so every line has the same number of fields.
void printCsv(const TResultList &list, quint8 mode, bool withMarks, Writer &out)
{
    // A last column with the bytes of names that are not UTF-8, when there are any.
    const bool rawNames = std::any_of(list.rows().begin(), list.rows().end(),
        [](const TResultNodeRec &row) { return HasRawBytes(row.Path); });
    out << "group,path,size,modified";
    if (withMarks)
        out << ",marked";
    if (mode == smMp3)
        out << ",artist,title,album,bitrate,length";
    else if (mode == smPicture)
        out << ",width,height";
    if (rawNames)
        out << ",path_bytes";
    out << '\n';
    for (const TResultNodeRec &row : list.rows()) {
        out << qint64(row.GroupId) << ',' << csvField(DisplayText(row.Path)) << ',' << qint64(row.Size) << ','
            << IsoDate { row.FileDate };
        if (withMarks)
            out << (row.isMarked() ? ",1" : ",0");
        const TResultTail &tail = row.tail();
        if (mode == smMp3) {
            out << ',' << csvField(tail.Artist) << ',' << csvField(tail.Title) << ',' << csvField(tail.Album)
                << ',' << (tail.Bitrate < 0 ? QString() : QString::number(tail.Bitrate)) << ','
                << (tail.TrackLength < 0 ? QString() : QString::number(tail.TrackLength));
        } else if (mode == smPicture) {
            out << ',' << qint64(tail.PicWidth) << ',' << qint64(tail.PicHeight);
        }
        if (rawNames)
            out << ',' << csvPathBytes(row.Path);
        out << '\n';
    }
}

} // namespace

// For an unknown text, format is left as it was and false is returned.
bool parseResultFormat(const QString &text, ResultFormat &format)
{
    if (text == QLatin1String("text"))
        format = ResultFormat::Text;
    else if (text == QLatin1String("fdupes"))
        format = ResultFormat::Fdupes;
    else if (text == QLatin1String("json"))
        format = ResultFormat::Json;
    else if (text == QLatin1String("csv"))
        format = ResultFormat::Csv;
    else
        return false;
    return true;
}

// Dispatches on format, and the switch has a case for each of the four values.
void printResult(
    const TResultList &list, const TInfo &info, const ResultHeader &header, ResultFormat format, Writer &out)
{
    switch (format) {
    case ResultFormat::Text:
        printText(list, header, out);
        break;
    case ResultFormat::Fdupes:
        printFdupes(list, out);
        break;
    case ResultFormat::Json:
        printJson(list, info, header, out);
        break;
    case ResultFormat::Csv:
        printCsv(list, header.searchMode, header.withMarks, out);
        break;
    }
}

} // namespace brx::cli
