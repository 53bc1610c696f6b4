/*
 * Builds the session report as HTML and writes it as UTF-16LE through THtmlWriter.
 * WriteSessionReport opens the writer and writes a title, then the optional Search section
 * (folder, parameter and statistics blocks), Result section and Log section, and then closes the
 * writer. The Result and Log tables come from THtmlTableSource implementations that map row and
 * column indices to text, and WriteHtmlTable renders them. THtmlWriter encodes text into a buffer
 * and passes it in 64 KiB chunks to a QSaveFile, so a report that fails or is abandoned leaves any
 * existing file untouched. Text taken from the session passes through HtmlEscape.
 */
#include "storage/exporter.h"

#include "config/SaveTarget.h"

#include "config/DateTime.h"
#include "results/FileSizeText.h"
#include "results/SearchInfo.h"

#include <QtEndian>

#include <cmath>

namespace brx {

namespace {

// The elapsed time as "hh:nn:ss" of its day part: 25 hours show as 01:00:00.
QString elapsedTimeOfDayText(TDateTime start, TDateTime finish)
{
    const QString full = elapsedTimeText(start, finish);
    const qsizetype colon = full.indexOf(QLatin1Char(':'));
    // The hours are the text before the first colon, reduced modulo 24 and padded to two digits;
    // the rest is kept unchanged, so "49:05:07" becomes "01:05:07".
    const qint64 hours = full.left(colon).toLongLong() % 24;
    return QStringLiteral("%1").arg(hours, 2, 10, QLatin1Char('0')) + full.mid(colon);
}

// Separates lines of the HTML source only; browsers ignore it.
const QString CR = QStringLiteral("\r");
const QString FramedTableStart
    = QStringLiteral("<table cellspacing=\"1\" style=\"border:1px solid black;\" width=\"100%\">");

// Indexed by searchMode behind the <= smSimilarName check, so the entries must stay in enumerator
// order.
const char *const SearchModeNames[] = {
    "True Duplicate File",
    "Duplicate MP3",
    "Similiar Picture",
    "File with similar name",
};

// threshold × 100, halves to the even neighbour.
QString percentText(double threshold)
{
    // For example, a threshold of 0.125 gives exactly 12.5, which rounds to 12 rather than 13.
    return QString::number(qint64(std::nearbyint(threshold * 100.0)));
}

QString boundSizeText(qint64 bytes, const QLocale &locale)
{
    // Zero means no bound: a minimum of 0 shows as "~" before the formatted maximum.
    return bytes == 0 ? QStringLiteral("~") : FormatFileSize(bytes, locale);
}

QString boundDateText(TDateTime date, const QLocale &locale)
{
    // Not above 0 is no bound, as the search takes it.
    return date <= 0 ? QStringLiteral("~") : locale.toString(fromDateTime(date).date(), QLocale::ShortFormat);
}

void writeFolderBlock(THtmlWriter &out, const TSessionData &session)
{
    QString t;
    t += FramedTableStart + CR + QLatin1String("<tr>") + CR;
    t += QLatin1String("<td bgcolor=\"#FFD800\"><b>Folder</b></td>") + CR;
    t += QLatin1String("<td bgcolor=\"#FFD800\"><b>File Type</b></td>") + CR;
    t += QLatin1String("</tr>") + CR;
    t += QLatin1String("<tr>") + CR + QLatin1String("<td width=\"50%\" valign=\"top\">") + CR;
    for (const QString &folder : session.Folders)
        t += HtmlEscape(folder) + QLatin1String("<br>");
    t += QLatin1String("</td>") + CR + QLatin1String("<td valign=\"top\">");
    if (session.IsSearchAllFile) {
        t += QLatin1String("*.*");
    } else {
        // Writing stops at the first empty piece, so "*.jpg;*.png;" gives "*.jpg; *.png; " and
        // "a;;b" gives only "a; ".
        for (const QString &piece : session.FileType.split(QLatin1Char(';'))) {
            if (piece.isEmpty())
                break;
            t += HtmlEscape(piece) + QLatin1String("; ");
        }
    }
    t += QLatin1String("</td></tr></table><br><br>") + CR;
    out.Write(t);
}

void writeParameterBlock(THtmlWriter &out, const TSessionData &session, const QLocale &locale)
{
    const TSearchCriteria &c = session.Criteria;
    QString t;
    t += FramedTableStart
        + QLatin1String(
            "<tr bgcolor=\"#FFEEAA\"><td width=\"30%\" align=\"center\"><b>Search For</b></td><td>");
    // A mode beyond the table leaves the cell empty.
    if (c.searchMode <= smSimilarName)
        t += QLatin1String(SearchModeNames[c.searchMode]);
    t += QLatin1String("</td></tr>") + CR;

    t += QLatin1String("<tr bgcolor=\"#FFEEAA\"><td align=\"center\"><b>Parameter</b></td><td "
                       "width=\"70%\">Scope =><br><UL>");
    if (c.issearchreadonly)
        t += QLatin1String("<li>Search read-only file");
    if (c.issearchhidden)
        t += QLatin1String("<li>Search hidden file");
    if (c.isSearchSystem)
        t += QLatin1String("<li>Search system file");
    if (c.isExcludeSysFolder)
        t += QLatin1String("<li>Exclude Windows and program folder");
    if (c.isSkipZeroFile)
        t += QLatin1String("<li>Skip zero file");
    // The line says "All" only when both bounds are zero; a single zero bound shows as "~".
    if (c.minfilesize == 0 && c.maxfilesize == 0)
        t += QLatin1String("<li>File size : All");
    else
        t += QLatin1String("<li>File size : ") + boundSizeText(c.minfilesize, locale) + QLatin1String(" - ")
            + boundSizeText(c.maxfilesize, locale);
    // Uses <= 0 to match boundDateText's idea of no bound.
    if (c.minfiledate <= 0 && c.maxfiledate <= 0)
        t += QLatin1String("<li>File date : All");
    else
        t += QLatin1String("<li>File date : ") + boundDateText(c.minfiledate, locale) + QLatin1String(" - ")
            + boundDateText(c.maxfiledate, locale);
    t += QLatin1String("</UL>") + CR;

    t += QLatin1String("Criteria =><br><UL>");
    if (c.isCompareFileDate)
        t += QLatin1String("<li>Same file date");
    // The file type line appears only under file name comparison.
    if (c.isCompareFilename) {
        if (c.searchMode == smSimilarName)
            t += QLatin1String("<li>File name similarity : ") + percentText(c.fnSim) + QLatin1String("%");
        else
            t += QLatin1String("<li>Same file name");
        if (c.isCompareFileExt)
            t += QLatin1String("<li>Same file type");
    }
    // Only the criteria of the session's mode follow; an unknown mode adds none.
    switch (c.searchMode) {
    case smTrueDuplicate:
        if (c.isCompareFileContent)
            t += QLatin1String("<li>Same file content");
        if (c.isCompareFileSize)
            t += QLatin1String("<li>Same file size");
        break;
    case smMp3:
        if (c.isCompareArtist)
            t += QLatin1String("<li>Artist similarity : ") + percentText(c.artistSim) + QLatin1String("%");
        if (c.isCompareTitle)
            t += QLatin1String("<li>Title similarity : ") + percentText(c.titleSim) + QLatin1String("%");
        if (c.isCompareAlbum)
            t += QLatin1String("<li>Album similarity : ") + percentText(c.albumSim) + QLatin1String("%");
        break;
    case smPicture:
        if (c.isComparePicDim)
            t += QLatin1String("<li>Same dimension");
        if (c.isComparePic)
            t += QLatin1String("<li>Visual similarity : ") + QString::number(c.picSim) + QLatin1String("%");
        break;
    case smSimilarName:
        if (c.isCompareFileSize)
            t += QLatin1String("<li>Same file size");
        break;
    default:
        break;
    }
    t += QLatin1String("</UL>") + CR + QLatin1String("</td></tr></table><br>") + CR;
    out.Write(t);
}

void writeStatisticsBlock(THtmlWriter &out, const TInfo &info, const QLocale &locale)
{
    const auto dateTime = [&](TDateTime v) { return FormatDateTimeText(fromDateTime(v), locale); };
    const auto size = [&](qint64 v) { return FormatFileSize(v, locale); };
    // The rows of the statistics table in display order. Values are escaped when written.
    const std::pair<const char *, QString> rows[] = {
        { "Start Scan", dateTime(info.SrcStartTime) },
        { "Finish Scan", dateTime(info.SrcFinishTime) },
        { "Elapsed Time", elapsedTimeOfDayText(info.SrcStartTime, info.SrcFinishTime) },
        { "Scanned File",
            QString::number(info.SrcTotalFile) + QLatin1String(" (") + size(info.SrcTotalSpace)
                + QLatin1String(")") },
        { "Result File",
            QString::number(info.SrcResTotalFile) + QLatin1String(" (") + size(info.SrcResTotalSpace)
                + QLatin1String(") in ") + QString::number(info.SrcTotalGroup) + QLatin1String(" groups") },
        { "Smallest Duplicate File", size(info.SrcResSmallesFileSize) },
        { "Biggest Duplicate File", size(info.SrcResBiggestFileSize) },
        { "Deleted File",
            QString::number(info.DeletedFile) + QLatin1String(" (") + size(info.DeletedSpace)
                + QLatin1String(")") },
        { "Moved File",
            QString::number(info.MovedFile) + QLatin1String(" (") + size(info.MovedSpace)
                + QLatin1String(")") },
    };
    QString t = FramedTableStart;
    bool first = true;
    for (const auto &[label, value] : rows) {
        // Only the first row sets the 30/70 column widths, and the later rows follow them.
        if (first)
            t += QLatin1String("<tr bgcolor=\"#FFEEAA\"><td width=\"30%\" align=\"center\"><b>")
                + QLatin1String(label) + QLatin1String("</b></td><td width=\"70%\">");
        else
            t += QLatin1String("<tr bgcolor=\"#FFEEAA\"><td align=\"center\"><b>") + QLatin1String(label)
                + QLatin1String("</b></td><td>");
        t += HtmlEscape(value);
        t += QLatin1String("</td></tr>");
        first = false;
    }
    t += QLatin1String("</table><br>");
    out.Write(t);
}

} // namespace

QString NothingToExportText()
{
    return QStringLiteral("Please select exported item");
}

QString ColorToHtml(TColor color, const std::function<TColor(TColor)> &resolveSystemColor)
{
    // A system colour goes through the callback when one is given, otherwise it becomes white.
    if (isSystemColor(color))
        color = resolveSystemColor ? resolveSystemColor(color) : TColor(0xFFFFFF);
    const quint32 v = quint32(color);
    // Red sits in the low byte and blue in the high byte, so 0x0080FF gives "#ff8000".
    return QString::asprintf("#%.2x%.2x%.2x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QString HtmlEscape(const QString &text)
{
    qsizetype i = 0;
    // Scans for the first character that needs escaping. Text without any is returned as it is,
    // with no new string built.
    while (i < text.size() && text[i] != u'&' && text[i] != u'<' && text[i] != u'>' && text[i] != u'"')
        ++i;
    if (i == text.size())
        return text;
    // Copies the clean prefix, then continues from the first special character.
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (c == u'"')
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}

// m_rows is a reference, so the rows vector must outlive this source.
TResultTableSource::TResultTableSource(const std::vector<TResultNodeRec> &rows, quint8 mode,
    const std::array<bool, ResultColumnCount> &shown, const QLocale &locale)
    : m_rows(rows)
    , m_mode(mode)
    , m_locale(locale)
{
    // Keeps only the tags of the shown columns, in definition order. With shown {true, false,
    // true}, column 1 of CellText is column 2 of the full set.
    for (int i = 0; i < ResultColumnCount; ++i)
        if (shown[size_t(i)])
            m_tags.push_back(resultColumns()[size_t(i)].tag);
}

QStringList TResultTableSource::Captions() const
{
    QStringList captions;
    for (const int tag : m_tags)
        captions += QLatin1String(resultColumns()[size_t(columnOfTag(tag))].caption);
    return captions;
}

QString TResultTableSource::CellText(int row, int column) const
{
    // row must be below RowCount and column below the number of captions.
    return ColumnText(m_rows[size_t(row)], m_tags[size_t(column)], m_mode, m_locale);
}

THtmlWriter::~THtmlWriter()
{
    // Never closed: the writing did not come to its end, the old file stays.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool THtmlWriter::Open(const QString &path, QString *errorText)
{
    // Resets the failure flag and the buffer, so a writer can be opened again.
    m_ok = true;
    m_buffer.clear();
    const QString target = SaveTargetOf(path, errorText);
    // An empty target means SaveTargetOf refused the path, and errorText holds its reason.
    if (target.isEmpty())
        return false;
    m_file.setFileName(target);
    if (!m_file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = QStringLiteral("Cannot create ") + path;
        return false;
    }
    m_buffer.append("\xFF\xFE", 2);
    return true;
}

void THtmlWriter::Write(const QString &text)
{
    const qsizetype at = m_buffer.size();
    // Each UTF-16 code unit becomes two little-endian bytes, so "<a>" adds 6 bytes. Surrogate
    // pairs pass through as two units.
    m_buffer.resize(at + text.size() * 2);
    char *out = m_buffer.data() + at;
    for (const QChar c : text) {
        qToLittleEndian(c.unicode(), out);
        out += 2;
    }
    // Flushes once 64 KiB or more is buffered; a single long text can take the buffer well past
    // that.
    if (m_buffer.size() >= 64 * 1024)
        flushBuffer();
}

void THtmlWriter::flushBuffer()
{
    // After the first failed write, later data is dropped and m_ok stays false. The buffer is
    // cleared either way, so memory does not grow.
    if (m_ok && !m_buffer.isEmpty())
        m_ok = m_file.write(m_buffer) == m_buffer.size();
    m_buffer.clear();
}

bool THtmlWriter::Close()
{
    flushBuffer();
    // Qt 6.4's commit() may report success after a short write: check first.
    if (m_ok)
        m_ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
    // Only a fully successful write replaces the target; otherwise the temporary file is dropped
    // and the old file stays.
    if (m_ok)
        m_ok = m_file.commit();
    else
        m_file.cancelWriting();
    return m_ok;
}

void WriteHtmlTable(THtmlWriter &file, const THtmlTableSource &list, bool useGroupColours, THtmlRows which,
    const QString &groupColour1, const QString &groupColour2)
{
    // Captions are fetched once, and their count sets the number of cells in every row.
    const QStringList captions = list.Captions();
    QString t = FramedTableStart + CR + QLatin1String("<tr>") + CR;
    for (const QString &caption : captions)
        t += QLatin1String("<td bgcolor=\"#FFD800\"><b>") + HtmlEscape(caption) + QLatin1String("</b></td>")
            + CR;
    t += QLatin1String("</tr>") + CR;
    file.Write(t);

    const QString white = QStringLiteral("white");
    const int rowCount = list.RowCount();
    for (int row = 0; row < rowCount; ++row) {
        // hrVisibleRows skips rows the source reports as hidden; hrAllRows writes every row.
        if (which == hrVisibleRows && !list.IsRowVisible(row))
            continue;
        // Band 1 takes groupColour1 and any other band takes groupColour2.
        const QString &colour = !useGroupColours ? white : list.Band(row) == 1 ? groupColour1 : groupColour2;
        t = QLatin1String("<tr>") + CR;
        for (int column = 0; column < captions.size(); ++column)
            t += QLatin1String("<td bgcolor=\"") + colour + QLatin1String("\">")
                + HtmlEscape(list.CellText(row, column)) + QLatin1String("</td>") + CR;
        t += QLatin1String("</tr>") + CR;
        file.Write(t);
    }
    file.Write(QLatin1String("</table>"));
}

bool WriteSessionReport(const QString &path, const TSessionData &session,
    const std::vector<TResultNodeRec> &rows, const TReportOptions &options, QString *errorText)
{
    // An early return leaves the writer unclosed, and its destructor then cancels the file.
    THtmlWriter out;
    if (!out.Open(path, errorText))
        return false;
    out.Write(
        QLatin1String("<html><body><center><h2><u>Brennox Duplicate Finder Session</u></h2></center>") + CR);

    if (options.Choice.Search) {
        out.Write(QLatin1String("<br><h2>Search</h2>") + CR);
        // For an unfinished search the section is only its heading.
        if (session.Criteria.isSearchFinish) {
            writeFolderBlock(out, session);
            writeParameterBlock(out, session, options.Locale);
            writeStatisticsBlock(out, session.Info, options.Locale);
        }
    }
    if (options.Choice.Result) {
        out.Write(QLatin1String("<br><br><h2>Result<h2>"));
        if (!rows.empty()) {
            const quint8 mode = session.Criteria.searchMode;
            const TResultTableSource table(
                rows, mode, options.ShownColumns.value_or(AutoHideColumns(mode)), options.Locale);
            WriteHtmlTable(out, table, true, hrAllRows,
                ColorToHtml(options.GroupColor1, options.ResolveSystemColor),
                ColorToHtml(options.GroupColor2, options.ResolveSystemColor));
        }
    }
    if (options.Choice.Log) {
        out.Write(QLatin1String("<br><br><h2>Logs<h2>"));
        if (!session.Log.isEmpty())
            WriteHtmlTable(out, TLogTableSource(session.Log), false, hrAllRows);
    }
    out.Write(QLatin1String("</body></html>"));
    // A failure here reports the generic message; errors from Open keep their own text.
    if (!out.Close()) {
        if (errorText)
            *errorText = QStringLiteral("Error in writing data");
        return false;
    }
    return true;
}

bool WriteSessionReport(
    const QString &path, const TSessionData &session, const TReportOptions &options, QString *errorText)
{
    // Passes session.Rows itself; TResultTableSource keeps a reference to it while the report is
    // written.
    return WriteSessionReport(path, session, session.Rows, options, errorText);
}

} // namespace brx
