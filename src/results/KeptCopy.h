#pragma once

#include "results/FileProbe.h"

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
};

// Whether candidate still holds the data its row recorded and is another
// file than the one about to be removed: a regular file (links followed, so
// a link to the removed file is seen through) with the recorded size and DOS
// date, on another (device, inode) than removed. removed is the status of
// the path that will be unlinked or renamed, links not followed.
bool IsKeptCopy(const TKeptCandidate &candidate, const TFileStatus &removed, const IFileProbe &probe);

// The kept rows of the group a pass is in, checked again before each file of
// the group goes. A candidate that fails because it changed or vanished is
// not asked again in this group; one that fails only because it is the same
// file as the one being removed stays for the next file. The last candidate
// that passed is asked first, so a group costs one look per removed file.
class TKeptCopies
{
public:
    void Reset(std::vector<TKeptCandidate> candidates);
    bool isEmpty() const { return m_candidates.empty(); }
    // True when a kept copy of the file with this status still exists.
    bool Find(const TFileStatus &removed, const IFileProbe &probe);

private:
    std::vector<TKeptCandidate> m_candidates;
    size_t m_lastGood = 0;
};

} // namespace brx
