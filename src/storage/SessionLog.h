#pragma once

#include "storage/TextFile.h"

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

// The session log: what the file actions did to files in this session, one
// text line per action, oldest first. It is also the only undo history: a
// stamped move line can be undone. The log reads logEnabled, the stamp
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
    void Add(const QString &message);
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

    // A move that "Undo Move" can reverse: a stamped line whose message
    // starts with "move " (any case). Returns the text after the stamp's
    // "] move " (source + " to " + target), or a null string.
    static QString UndoableMoveText(const QString &line);
    static bool IsUndoableMove(const QString &line) { return !UndoableMoveText(line).isNull(); }
    // Whether any line is an undoable move: "Undo Move" is enabled exactly then.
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
};

// "This Session Log...": exports the log to LogExportFileName in dataFolder
// and opens that file with the desktop. When the file cannot be created the
// error box "Cannot create temporary file" is shown, when writing fails
// "Error in writing data". True when the file was written.
bool ViewSessionLog(
    const TSessionLog &log, const QString &dataFolder, IPlatformServices &platform, IPrompts &prompts);

} // namespace brx
