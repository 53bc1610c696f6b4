#pragma once

#include "results/HeldPath.h"

#include <QString>

#include <vector>

namespace brx {

// A row of a group that a file action leaves in place: the copy the user
// keeps of the files of its group that go.
struct TKeptCandidate
{
    QString Path;
    qint64 Size = 0;
    quint32 FileDate = 0;
    TRowIdentity Identity;
};

// How a kept copy is proven.
struct TKeptRules
{
    const TActionScope *scope = nullptr;
    // The group's files hold the same bytes (true duplicates): a file the
    // search did not record may still be proven by comparing its bytes.
    bool compareContent = false;
};

// The kept rows of the group a pass is in, checked again before each file of
// the group goes. A kept copy is a regular file of its row's size, reached
// from its searched folder without following links, another physical file
// than the one that goes, and the very file the search recorded; where the
// search recorded one of the two files not (a session of an older program),
// its bytes must equal the other's now, and only groups of equal files can
// prove that. A candidate that fails because it changed or vanished is not
// asked again in this group; one that fails only because it is the same file
// as the one being removed stays for the next file. The last candidate that
// passed is asked first, so a group costs one look per removed file.
class TKeptCopies
{
public:
    void Reset(std::vector<TKeptCandidate> candidates);
    bool isEmpty() const { return m_candidates.empty(); }
    // True when a kept copy of removed (reached and examined by the caller)
    // still exists. removedRecorded: the search recorded the removed file and
    // the caller found it unchanged.
    bool Find(const THeldFile &removed, bool removedRecorded, const TKeptRules &rules);

private:
    enum class Verdict { Kept, SameFile, Gone };
    Verdict check(const TKeptCandidate &candidate, const THeldFile &removed, bool removedRecorded,
        const TKeptRules &rules) const;

    std::vector<TKeptCandidate> m_candidates;
    size_t m_lastGood = 0;
};

} // namespace brx
