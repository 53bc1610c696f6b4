#include "results/KeptCopy.h"

namespace brx {

namespace {

enum class Verdict { Kept, SameFile, Gone };

Verdict check(const TKeptCandidate &candidate, const TFileStatus &removed, const IFileProbe &probe)
{
    const TFileStatus kept = probe.status(candidate.Path, true);
    if (!kept.isRegular() || kept.size != candidate.Size || quint32(kept.fileDate) != candidate.FileDate)
        return Verdict::Gone;
    if (kept.sameObject(removed))
        return Verdict::SameFile;
    // A path that could not be identified is no proof of another file.
    if (removed.kind == TFileStatus::Unknown)
        return Verdict::SameFile;
    return Verdict::Kept;
}

} // namespace

bool IsKeptCopy(const TKeptCandidate &candidate, const TFileStatus &removed, const IFileProbe &probe)
{
    return check(candidate, removed, probe) == Verdict::Kept;
}

void TKeptCopies::Reset(std::vector<TKeptCandidate> candidates)
{
    m_candidates = std::move(candidates);
    m_lastGood = 0;
}

bool TKeptCopies::Find(const TFileStatus &removed, const IFileProbe &probe)
{
    const size_t n = m_candidates.size();
    if (n == 0)
        return false;
    if (m_lastGood >= n)
        m_lastGood = 0;
    std::vector<bool> gone(n, false);
    bool anyGone = false;
    bool found = false;
    // The last good one first, then the others in list order.
    for (size_t k = 0; k <= n && !found; ++k) {
        const size_t i = k == 0 ? m_lastGood : k - 1;
        if (k > 0 && i == m_lastGood)
            continue;
        switch (check(m_candidates[i], removed, probe)) {
        case Verdict::Kept:
            m_lastGood = i;
            found = true;
            break;
        case Verdict::SameFile:
            break;
        case Verdict::Gone:
            gone[i] = true;
            anyGone = true;
            break;
        }
    }
    if (anyGone) {
        const TKeptCandidate *good = found ? &m_candidates[m_lastGood] : nullptr;
        std::vector<TKeptCandidate> left;
        left.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            if (gone[i])
                continue;
            if (&m_candidates[i] == good)
                m_lastGood = left.size();
            left.push_back(std::move(m_candidates[i]));
        }
        m_candidates = std::move(left);
        if (!found)
            m_lastGood = 0;
    }
    return found;
}

} // namespace brx
