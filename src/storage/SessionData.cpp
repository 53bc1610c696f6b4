#include "storage/SessionData.h"

#include "storage/SessionLog.h"

#include <algorithm>

#include "results/ResultList.h"

namespace brx {

bool TSessionData::HasMoveInLog() const
{
    return std::any_of(Log.cbegin(), Log.cend(), [](const QString &line) { return TSessionLog::IsUndoableMove(line); });
}

void TSessionData::MoveRowsInto(TResultList &list, bool deleteIfNoPair)
{
    // One update: a view of the list sees one reset for the whole session.
    list.BeginListUpdate();
    list.Clear();
    list.ClearSort(); // the rows come in the order they were saved in
    list.SetLayout(Criteria.searchMode);
    list.appendBatch(std::move(Rows));
    Rows.clear();
    list.CompactGroups(deleteIfNoPair);
    list.EndListUpdate();
}

} // namespace brx
