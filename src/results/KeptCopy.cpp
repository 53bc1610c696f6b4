/*
 * Holds the kept rows of one group and decides, for each file about to go, whether one of them is
 * still a true copy of it. Reset loads a new group's rows and sets the first row to be asked
 * first. Find asks the candidates through check, beginning with the last one that passed, and
 * drops those that changed or vanished. check reaches a candidate from the action scope, turns
 * away the removed file itself and compares the recorded identity, falling back to comparing bytes
 * when the group allows it.
 */
#include "results/KeptCopy.h"

#include "config/PathText.h"

#include <fcntl.h>

namespace brx {

namespace {

// Opens read-only, relative to the folder the file was reached from, and without following a final
// link, so a name that was swapped for a link fails to open.
TFd openForReading(const THeldFile &file)
{
    return TFd(
        ::openat(file.Folder.get(), file.Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

} // namespace

void TKeptCopies::Reset(std::vector<TKeptCandidate> candidates)
{
    m_candidates = std::move(candidates);
    m_lastGood = 0;
}

TKeptCopies::Verdict TKeptCopies::check(const TKeptCandidate &candidate, const THeldFile &removed,
    bool removedRecorded, const TKeptRules &rules) const
{
    // Without a scope no candidate can be reached, so none can serve.
    if (!rules.scope)
        return Verdict::Gone;
    THeldFile kept;
    if (ReachFile(*rules.scope, TextToPath(candidate.Path), kept) != TReach::Reached || !kept.isRegular())
        return Verdict::Gone;
    // Same device and inode means the candidate is the removed file under another name. That
    // proves nothing, but the candidate may still serve a later file.
    if (kept.Status.st_dev == removed.Status.st_dev && kept.Status.st_ino == removed.Status.st_ino)
        return Verdict::SameFile;
    const TIdentityCheck identity
        = CheckIdentity(kept.Status, candidate.Size, candidate.FileDate, candidate.Identity);
    if (identity != TIdentityCheck::Same && identity != TIdentityCheck::Unknown)
        return Verdict::Gone;
    if (identity == TIdentityCheck::Same && removedRecorded)
        return Verdict::Kept;
    // One of the two is not proven by the search's record: only equal bytes prove it now.
    if (!rules.compareContent)
        return Verdict::Gone;
    // Both files are opened again here. If either cannot be opened, the candidate counts as gone.
    const TFd a = openForReading(removed);
    const TFd b = openForReading(kept);
    if (!a.isValid() || !b.isValid())
        return Verdict::Gone;
    return SameContent(a.get(), b.get()) ? Verdict::Kept : Verdict::Gone;
}

bool TKeptCopies::Find(const THeldFile &removed, bool removedRecorded, const TKeptRules &rules)
{
    const size_t n = m_candidates.size();
    if (n == 0 || !removed.isRegular())
        return false;
    // The list may have shrunk since m_lastGood was set; in that case the search starts from the
    // front.
    if (m_lastGood >= n)
        m_lastGood = 0;
    std::vector<bool> gone(n, false);
    bool anyGone = false;
    bool found = false;
    // The last good one first, then the others in list order.
    for (size_t k = 0; k <= n && !found; ++k) {
        // Order traced for n = 3 and m_lastGood = 1: k=0 asks 1, k=1 asks 0, k=2 maps to 1 and is
        // skipped, k=3 asks 2. That is why k runs up to n inclusive.
        const size_t i = k == 0 ? m_lastGood : k - 1;
        if (k > 0 && i == m_lastGood)
            continue;
        switch (check(m_candidates[i], removed, removedRecorded, rules)) {
        case Verdict::Kept:
            m_lastGood = i;
            found = true;
            break;
        case Verdict::SameFile:
            break;
        case Verdict::Gone:
            // A copy whose bytes differ from this file may still match none
            // other; only a changed or missing copy is given up for good.
            if (!removedRecorded)
                break;
            gone[i] = true;
            anyGone = true;
            break;
        }
    }
    // Gone candidates are dropped and the order is kept. The found candidate is recognised by its
    // address before it is moved, and m_lastGood takes its new index.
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
