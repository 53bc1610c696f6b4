#include "storage/SessionData.h"

#include <algorithm>

#include "results/ResultList.h"

namespace brx {

namespace {

void removeRowsOf(std::vector<TResultNodeRec> &rows, const QString &path)
{
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&path](const TResultNodeRec &r) { return r.Path == path; }),
        rows.end());
}

} // namespace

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

void FoldJournal(const std::vector<TJournalEntry> &entries, TSessionData &session)
{
    // These actions were counted in the lifetime counters when they were done.
    auto *counters = session.Info.LifetimeCounters;
    session.Info.LifetimeCounters = nullptr;
    for (const TJournalEntry &e : entries) {
        switch (e.What) {
        case TJournalEntry::Deleted:
            removeRowsOf(session.Rows, e.Path);
            session.Info.AddDeleted(1, e.Size);
            break;
        case TJournalEntry::Moved:
            removeRowsOf(session.Rows, e.Path);
            session.Info.AddMoved(1, e.Size);
            session.Moves.push_back({ e.Path, e.Target, e.Size, e.Identity, e.Line });
            break;
        case TJournalEntry::NotFound:
        case TJournalEntry::Linked:
            removeRowsOf(session.Rows, e.Path);
            break;
        case TJournalEntry::Undone: {
            auto &moves = session.Moves;
            const auto it = std::find_if(moves.begin(), moves.end(),
                [&e](const TMoveRecord &m) { return m.Origin == e.Path && m.Destination == e.Target; });
            if (it != moves.end()) {
                const QString line = it->Line;
                moves.erase(it);
                if (!line.isEmpty())
                    session.Log.removeOne(line);
            }
            continue; // an undo writes no line of its own
        }
        }
        if (!e.Line.isEmpty())
            session.Log += e.Line;
    }
    session.Info.LifetimeCounters = counters;
}

} // namespace brx
