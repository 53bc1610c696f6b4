#include "storage/SessionData.h"

#include "results/ResultList.h"

namespace brx {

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
