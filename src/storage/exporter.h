#pragma once

#include "config/Colors.h"
#include "results/ResultColumns.h"
#include "storage/SessionData.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace brx {

// What the "Export Session" dialog chooses; all three blocks by default.
struct TExportChoice
{
    bool Search = true;
    bool Result = true;
    bool Log = true;

    bool IsValid() const { return Search || Result || Log; }
};

// The dialog's answer to "OK" with nothing chosen.
QString NothingToExportText();

// Everything the report needs besides the session.
struct TReportOptions
{
    TExportChoice Choice;
    // The settings groupColor1 and groupColor2.
    TColor GroupColor1 = 16777215;
    TColor GroupColor2 = 16446961;
    // Resolves a system colour to a plain one; the desktop program passes its
    // palette. Without it a system colour is written as white.
    std::function<TColor(TColor)> ResolveSystemColor;
    // The result list's shown columns in display order; by default those of
    // the session's mode.
    std::optional<std::array<bool, ResultColumnCount>> ShownColumns;
    QLocale Locale;
};

// "#rrggbb" in lower-case hexadecimal, red first.
QString ColorToHtml(TColor color, const std::function<TColor(TColor)> &resolveSystemColor = {});

// Text from the session made safe inside HTML text and quoted attributes:
// & < > and " become entities.
QString HtmlEscape(const QString &text);

// A list as a table of the report.
class THtmlTableSource
{
public:
    virtual ~THtmlTableSource() = default;
    // The shown columns in the order they are defined.
    virtual QStringList Captions() const = 0;
    virtual int RowCount() const = 0;
    virtual QString CellText(int row, int column) const = 0;
    // The colour band of a row's group, 0 or 1.
    virtual quint8 Band(int row) const { return 0; }
    // Whether a row is shown (not hidden by the group filter).
    virtual bool IsRowVisible(int row) const { return true; }
};

// The result rows with the cell texts of the list.
class TResultTableSource final : public THtmlTableSource
{
public:
    TResultTableSource(const std::vector<TResultNodeRec> &rows, quint8 mode,
        const std::array<bool, ResultColumnCount> &shown, const QLocale &locale = QLocale());

    QStringList Captions() const override;
    int RowCount() const override { return int(m_rows.size()); }
    QString CellText(int row, int column) const override;
    quint8 Band(int row) const override { return m_rows[size_t(row)].Band; }
    bool IsRowVisible(int row) const override { return m_rows[size_t(row)].isVisible(); }

private:
    const std::vector<TResultNodeRec> &m_rows;
    quint8 m_mode;
    std::vector<int> m_tags; // of the shown columns
    QLocale m_locale;
};

// The session log: one column "Record".
class TLogTableSource final : public THtmlTableSource
{
public:
    explicit TLogTableSource(const QStringList &lines)
        : m_lines(lines)
    {
    }

    QStringList Captions() const override { return { QStringLiteral("Record") }; }
    int RowCount() const override { return int(m_lines.size()); }
    QString CellText(int row, int) const override { return m_lines.at(row); }

private:
    const QStringList &m_lines;
};

// The report file: UTF-16 little-endian after a byte-order mark, written as
// it is formed through a small buffer.
class THtmlWriter
{
public:
    THtmlWriter() = default;
    THtmlWriter(const THtmlWriter &) = delete;
    THtmlWriter &operator=(const THtmlWriter &) = delete;
    ~THtmlWriter();

    // Starts the file anew, through a temporary file, and writes the
    // byte-order mark. False when path names something that is not a
    // regular file or a link to one (see SaveTargetOf), with the reason in
    // errorText, or when the file cannot be created.
    bool Open(const QString &path, QString *errorText = nullptr);
    void Write(const QString &text);
    // Writes what is buffered and puts the file in place of any old one;
    // false when any write failed, and the old file is then left as it was.
    bool Close();

private:
    void flushBuffer();

    QSaveFile m_file;
    QByteArray m_buffer;
    bool m_ok = true;
};

enum THtmlRows : int { hrAllRows = 0, hrVisibleRows = 1 };

// Writes list as a framed table: a header row of the captions, then one row
// per list row, coloured by its group band (groupColour1 for band 1,
// groupColour2 for band 0) or "white". Every cell text is escaped.
void WriteHtmlTable(THtmlWriter &file, const THtmlTableSource &list, bool useGroupColours, THtmlRows which,
    const QString &groupColour1 = {}, const QString &groupColour2 = {});

// Writes the session report to path: the title, then the blocks chosen in
// options (search parameters and statistics, result rows, log), with rows as
// the result list. On failure returns false with "Cannot create " and the path
// or "Error in writing data" in errorText.
bool WriteSessionReport(const QString &path, const TSessionData &session,
    const std::vector<TResultNodeRec> &rows, const TReportOptions &options = {},
    QString *errorText = nullptr);
// The same with session.Rows as the result list (their bands as they are:
// TSessionData::MoveRowsInto colours the groups of a session just read).
bool WriteSessionReport(const QString &path, const TSessionData &session, const TReportOptions &options = {},
    QString *errorText = nullptr);

} // namespace brx
