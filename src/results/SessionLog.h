#pragma once

#include "config/TextFile.h"
#include "results/ResultNodeRec.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>

#include <vector>

namespace brx {

class IClock;
class IPlatformServices;
class IPrompts;
class TApplicationOption;

// The file the log is exported to, in DataFolder, when the user views it.
inline constexpr char LogExportFileName[] = "BRXLog.txt";
inline constexpr char CannotCreateTemporaryFileText[] = "Cannot create temporary file";

// A move that "Undo Move" can take back: where the file came from and went,
// and the file it moved, so that undo moves back only that very file.
struct TMoveRecord
{
    QString Origin;
    QString Destination;
    qint64 Size = 0;
    TRowIdentity Identity; // of the moved file, in its destination
    QString Line; // the log line that tells of it; empty when none was written
    bool operator==(const TMoveRecord &) const = default;
};

// The session log: what the file actions did to files in this session, one
// text line per action, oldest first, with the records of the moves that
// "Undo Move" can take back. The log reads logEnabled, the stamp
// switches and logLimitNumber from the settings at every Add; the callers
// test the logOn... switches themselves.
//
// It is also the item model of the log window (one column, "Record"), so a
// view follows every change; lives on the user-interface thread.
class TSessionLog : public QAbstractListModel
{
    Q_OBJECT
public:
    TSessionLog(const TApplicationOption &options, const IClock &clock, QObject *parent = nullptr);

    // The locale whose short date and long time formats the stamp uses;
    // the default locale unless set.
    void setLocale(const QLocale &locale)
    {
        m_locale = locale;
        m_stampKey = {};
    }

    // Appends the stamp and message; nothing when logEnabled is off. With a
    // limit (logLimitNumber not 0) reached, the oldest line goes first: one
    // line per call, so a log longer than a newly lowered limit stays longer.
    // Returns the line appended, or an empty text.
    QString Add(const QString &message);
    // Appends a line exactly as given (a line read from a session file).
    void AppendStored(const QString &line);
    void Clear();
    // Removes one line (the undo pass); false when index is out of range.
    bool DeleteLine(int index);
    // Removes the first line equal to line; false when there is none.
    bool DeleteLine(const QString &line);
    // Removes the lines at these indices (ascending; others ignored) as one
    // change of the model; the count removed.
    int DeleteLines(const std::vector<int> &ascendingIndices);

    const QStringList &Lines() const { return m_lines; }
    int Count() const { return int(m_lines.size()); }

    // "[" + date + " " + time, trimmed, + "] ", by the stamp switches; empty
    // when both are off.
    QString Stamp() const;

    // The moves undo can take back, oldest first, whatever the log's
    // switches were when they were made. Cleared with the log.
    void AddMoveRecord(TMoveRecord record);
    const std::vector<TMoveRecord> &MoveRecords() const { return m_moves; }
    void SetMoveRecords(std::vector<TMoveRecord> records) { m_moves = std::move(records); }
    // Forgets the record of an undone move; false when there is none.
    bool RemoveMoveRecord(const QString &origin, const QString &destination);
    // Whether a move can be undone: "Undo Move" is enabled exactly then.
    bool IsAnyMovedFile() const;

    // Writes the log as UTF-16 little-endian with a byte-order mark, every
    // line ended by CR LF, replacing the file only when all of it was written.
    TTextWriteStatus ExportToTxt(const QString &path) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void removeFirst();
    void append(const QString &line);

    const TApplicationOption &m_options;
    const IClock &m_clock;
    QLocale m_locale;
    // The last stamp made, for the second and switches it was made for: a
    // pass over many files logs many lines in one second.
    mutable QString m_stampKey;
    mutable QString m_stampText;
    QStringList m_lines;
    std::vector<TMoveRecord> m_moves;
};

// "This Session Log...": exports the log to LogExportFileName in dataFolder
// and opens that file with the desktop. When the file cannot be created the
// error box "Cannot create temporary file" is shown, when writing fails
// "Error in writing data". True when the file was written.
bool ViewSessionLog(
    const TSessionLog &log, const QString &dataFolder, IPlatformServices &platform, IPrompts &prompts);

} // namespace brx
