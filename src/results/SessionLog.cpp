/*
 * Keeps the session log as a one-column list model. Every change to the lines goes through the
 * model's begin/end notifications, so attached views follow it. Add checks the settings, trims the
 * oldest line when the limit is reached, and prefixes a stamp that Stamp caches per second and
 * switch pair. Move records for undo live in a separate vector and are dropped by Clear.
 * ViewSessionLog exports the lines as UTF-16 and opens the file with the desktop.
 */
#include "results/SessionLog.h"

#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/PlatformServices.h"
#include "config/Prompts.h"

namespace brx {

namespace {

// The locale's long time format without its time-zone field ("t", "tttt"):
// the stamp tells the time of day, as the file list does.
QString longTimeFormat(const QLocale &locale)
{
    // Quote characters toggle quoting and are kept. A 't' outside quotes is dropped, so "HH:mm:ss
    // t" becomes "HH:mm:ss", which is then trimmed.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

TSessionLog::TSessionLog(const TApplicationOption &options, const IClock &clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_options(options)
    , m_clock(clock)
{
}

QString TSessionLog::Stamp() const
{
    if (!m_options.logWriteDate && !m_options.logWriteTime)
        return {};
    const QDateTime now = m_clock.now();
    // The key is the whole seconds count followed by two flag letters, "d" or "-" and "t" or "-".
    // setLocale clears it, so a new locale rebuilds the text.
    const QString key = QString::number(now.toSecsSinceEpoch())
        + QLatin1Char(m_options.logWriteDate ? 'd' : '-') + QLatin1Char(m_options.logWriteTime ? 't' : '-');
    if (key == m_stampKey)
        return m_stampText;
    QString text;
    if (m_options.logWriteDate)
        text = m_locale.toString(now.date(), QLocale::ShortFormat);
    // The space is always added; trimmed() removes it when only one part is on, so a time-only
    // stamp reads "[12:00:00] ".
    text += QLatin1Char(' ');
    if (m_options.logWriteTime)
        text += m_locale.toString(now.time(), longTimeFormat(m_locale));
    m_stampText = QLatin1Char('[') + text.trimmed() + QLatin1String("] ");
    m_stampKey = key;
    return m_stampText;
}

QString TSessionLog::Add(const QString &message)
{
    if (!m_options.logEnabled)
        return {};
    // Any limit but 0 applies as it stands, a negative one too; an empty log
    // has nothing to give up.
    const qint32 limit = m_options.logLimitNumber;
    // At most one line is dropped per call.
    if (limit != 0 && m_lines.size() >= limit && !m_lines.isEmpty())
        removeFirst();
    QString line = Stamp() + message;
    append(line);
    return line;
}

void TSessionLog::AddMoveRecord(TMoveRecord record)
{
    // Records are appended as given; duplicates are kept.
    m_moves.push_back(std::move(record));
}

bool TSessionLog::RemoveMoveRecord(const QString &origin, const QString &destination)
{
    for (auto it = m_moves.begin(); it != m_moves.end(); ++it) {
        // Only the first matching record is removed.
        if (it->Origin == origin && it->Destination == destination) {
            m_moves.erase(it);
            return true;
        }
    }
    return false;
}

void TSessionLog::AppendStored(const QString &line)
{
    append(line);
}

void TSessionLog::Clear()
{
    // Move records go even when there are no lines. An empty log sends no model reset.
    m_moves.clear();
    if (m_lines.isEmpty())
        return;
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

bool TSessionLog::DeleteLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return false;
    beginRemoveRows({}, index, index);
    m_lines.removeAt(index);
    endRemoveRows();
    return true;
}

bool TSessionLog::DeleteLine(const QString &line)
{
    // indexOf gives -1 for a missing line, which DeleteLine rejects with false.
    return DeleteLine(int(m_lines.indexOf(line)));
}

int TSessionLog::DeleteLines(const std::vector<int> &ascendingIndices)
{
    // Each valid index is flagged once; duplicates and out-of-range indices are skipped, so count
    // is the number of distinct lines removed.
    std::vector<bool> drop(size_t(m_lines.size()), false);
    int count = 0;
    for (int index : ascendingIndices) {
        if (index >= 0 && index < m_lines.size() && !drop[size_t(index)]) {
            drop[size_t(index)] = true;
            ++count;
        }
    }
    if (count == 0)
        return 0;
    // A single line is removed as one row removal rather than a model reset.
    if (count == 1) {
        for (size_t i = 0; i < drop.size(); ++i)
            if (drop[i])
                return DeleteLine(int(i)) ? 1 : 0;
    }
    // Several lines are removed by one reset that rebuilds the list from the unflagged lines.
    beginResetModel();
    QStringList kept;
    kept.reserve(m_lines.size() - count);
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (!drop[size_t(i)])
            kept.append(m_lines.at(i));
    m_lines = std::move(kept);
    endResetModel();
    return count;
}

void TSessionLog::removeFirst()
{
    DeleteLine(0);
}

void TSessionLog::append(const QString &line)
{
    // The new row's index is the current size.
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

bool TSessionLog::IsAnyMovedFile() const
{
    return !m_moves.empty();
}

TTextWriteStatus TSessionLog::ExportToTxt(const QString &path) const
{
    return writeUtf16LeLines(path, m_lines);
}

int TSessionLog::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TSessionLog::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The tooltip shows the full line.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_lines.at(index.row());
    return {};
}

QVariant TSessionLog::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Record");
    return {};
}

bool ViewSessionLog(
    const TSessionLog &log, const QString &dataFolder, IPlatformServices &platform, IPrompts &prompts)
{
    // The file name is appended directly, so dataFolder must end with a separator.
    const QString path = dataFolder + QLatin1String(LogExportFileName);
    switch (log.ExportToTxt(path)) {
    case TTextWriteStatus::CannotCreate:
        prompts.error(QLatin1String(CannotCreateTemporaryFileText));
        return false;
    case TTextWriteStatus::WriteFailed:
        prompts.error(QLatin1String(ErrorInWritingDataText));
        return false;
    case TTextWriteStatus::Written:
        break;
    }
    // The file is opened only after a complete write; the result of the open is not checked.
    platform.openWithShell(path);
    return true;
}

} // namespace brx
