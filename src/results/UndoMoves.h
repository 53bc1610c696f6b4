#pragma once

#include "results/FileActions.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brx {

struct TMoveRecord;

inline constexpr char UndoMoveCaption[] = "Undo Move";
// "Undo" with no entry selected.
inline constexpr char SelectItemText[] = "You need to select item";

// One move that "Undo Move" can take back.
struct TUndoEntry
{
    QString Origin; // where the file was
    QString Destination; // where it went
    QString Line; // the log line that tells of it, or the move's own words when none was written
    qint64 Size = 0;
    TRowIdentity Identity; // of the moved file where it went
};

// The undo list, oldest first: one entry per move recorded in the log.
std::vector<TUndoEntry> UndoEntriesFromLog(const TSessionLog &log);

// After an undo, a session that has a file name and no unsaved changes is
// written at once, so the shortened log is stored.
inline bool UndoRewritesSession(const QString &sessionFileName, bool unsavedChanges)
{
    return !sessionFileName.isEmpty() && !unsavedChanges;
}

// "Undo Move": moves each selected entry's file from Destination back to
// Origin, and forgets the move (its log line too) when that worked ("Can't
// move " + Destination + " to " + Origin + why when not). Only the very file
// that was moved goes back (the identity it had after the move), never over
// a file at Origin, never out of or into a protected folder, and only into a
// folder reached from a searched folder without following links. A dry run
// makes the same checks. The result list and the statistics are left as
// they are; env.list may be null.
class TUndoPass final : public TFileActionPass
{
public:
    TUndoPass(const TFileActionEnv &env, std::vector<TUndoEntry> selected);

    // Log lines deleted so far.
    int LinesDeleted() const { return m_linesDeleted; }

protected:
    bool walk(TStepBudget &budget) override;

private:
    // Why the entry cannot be undone, or empty; holds what the move needs.
    QString check(const TUndoEntry &entry, THeldFile &moved, THeldFile &origin);
    bool undo(const TUndoEntry &entry);

    std::vector<TUndoEntry> m_entries;
    size_t m_entry = 0;
    int m_linesDeleted = 0;
};

} // namespace brx
