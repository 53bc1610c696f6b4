#pragma once

#include "config/SearchCriteria.h"
#include "results/ActionJournal.h"
#include "results/Info.h"
#include "results/ResultNodeRec.h"
#include "results/SessionLog.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brx {

class TResultList;

// One session as a plain value: what the session file holds and the report
// shows. The desktop program fills it from its controls and the live lists,
// the command line from its options and its search.
struct TSessionData
{
    // The search mode of the session is Criteria.searchMode; it decides the
    // row tails that are written and read.
    TSearchCriteria Criteria;
    // The checked folders of the search, in the folder tree's order.
    QStringList Folders;
    // The text of the file-type box and the "All Supported Types" box.
    QString FileType;
    bool IsSearchAllFile = false;
    QStringList ProtectedFolders;
    TInfo Info;
    // In list order. A row is marked when its rsChecked state is set; other
    // states are not part of a session.
    std::vector<TResultNodeRec> Rows;
    // The session log, oldest line first.
    QStringList Log;
    // The moves that undo can take back, oldest first.
    std::vector<TMoveRecord> Moves;

    // Whether a move can be undone.
    bool HasMoveInLog() const { return !Moves.empty(); }

    // Moves the rows into list, which is cleared and given the layout of
    // the session's mode; then groups left with one row are dropped when
    // deleteIfNoPair is set, and the groups are coloured. Rows is empty
    // afterwards.
    void MoveRowsInto(TResultList &list, bool deleteIfNoPair);
};

// Applies what a journal tells to a session read from the file the run
// started from: rows of files deleted, moved or not found leave the list,
// the log lines are appended, moves become undoable, undone moves are
// forgotten, and the statistics count the deletions and moves.
void FoldJournal(const std::vector<TJournalEntry> &entries, TSessionData &session);

} // namespace brx
