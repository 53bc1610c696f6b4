#pragma once

#include "results/FileActions.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brx {

inline constexpr char UndoMoveCaption[] = "Undo Move";
// "Undo" with no entry selected.
inline constexpr char SelectItemText[] = "You need to select item";

// One move that "Undo Move" can take back: a stamped "Move ... to ..." line.
struct TUndoEntry
{
    QString Origin; // where the file was
    QString Destination; // where it went
    QString Line; // the log line it came from
    int LineIndex = -1; // its place in the log when the list was built
};

// Splits the text after "] move " into origin and destination: the separator
// is the last " to " that starts before the last "/" of the text (so a
// folder named "go to" stays whole). False when there is no such separator.
bool SplitMoveText(const QString &text, QString &origin, QString &destination);

// The undo list, in log order: one entry per undoable move line that splits.
std::vector<TUndoEntry> UndoEntriesFromLog(const QStringList &lines);

// After an undo, a session that has a file name and no unsaved changes is
// written at once, so the shortened log is stored.
inline bool UndoRewritesSession(const QString &sessionFileName, bool unsavedChanges)
{
    return !sessionFileName.isEmpty() && !unsavedChanges;
}

// "Undo Move": moves each selected entry's file from Destination back to
// Origin, never replacing a file at Origin, and deletes the entry's log line
// when it worked ("Can't move " + Destination + " to " + Origin when not).
// The result list and the statistics are left as they are; env.list may be
// null.
class TUndoPass final : public TFileActionPass
{
public:
    TUndoPass(const TFileActionEnv &env, std::vector<TUndoEntry> selected);

    // Log lines deleted so far.
    int LinesDeleted() const { return m_linesDeleted; }

protected:
    bool walk(int &budget) override;
    void stepEnded() override;

private:
    std::vector<TUndoEntry> m_entries;
    size_t m_entry = 0;
    std::vector<int> m_doneLines; // log indices to delete at the end of the step
    int m_linesDeleted = 0;
};

} // namespace brx
