/*
 * Implements the copy, assignment, equality and tail access of a result row, plus two
 * path-splitting helpers. The copy constructor clones the tail, so copies never share one. tail()
 * const hands rows without a tail a shared default holding the "unknown" values, and the non-const
 * tail() creates a tail on first use.
 */
#include "results/ResultNodeRec.h"

namespace brx {

// A true-duplicate search can list a million rows: keep the record compact.
static_assert(sizeof(TResultNodeRec) <= 96);

TResultNodeRec::TResultNodeRec(const TResultNodeRec &other)
    : Path(other.Path)
    , Size(other.Size)
    , ThumbId(other.ThumbId)
    , FileDate(other.FileDate)
    , GroupId(other.GroupId)
    , IconIndex(other.IconIndex)
    , Band(other.Band)
    , States(other.States)
    , Tail(other.Tail ? std::make_unique<TResultTail>(*other.Tail) : nullptr)
    , Identity(other.Identity)
{
}

TResultNodeRec &TResultNodeRec::operator=(const TResultNodeRec &other)
{
    if (this != &other)
        *this = TResultNodeRec(other);
    return *this;
}

const TResultTail &TResultNodeRec::tail() const
{
    static const TResultTail none;
    return Tail ? *Tail : none;
}

TResultTail &TResultNodeRec::tail()
{
    if (!Tail)
        Tail = std::make_unique<TResultTail>();
    return *Tail;
}

bool TResultNodeRec::operator==(const TResultNodeRec &other) const
{
    // Tails are compared through tail(), so a row without a tail equals one whose tail holds only
    // default values.
    return Path == other.Path && Size == other.Size && ThumbId == other.ThumbId && FileDate == other.FileDate
        && GroupId == other.GroupId && IconIndex == other.IconIndex && Band == other.Band
        && States == other.States && tail() == other.tail() && Identity == other.Identity;
}

QStringView fileNamePart(const QString &path)
{
    // With no '/', lastIndexOf gives -1, so mid(0) returns the whole path; "a/b.txt" gives index
    // 1, then mid(2) is "b.txt".
    return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringView folderPart(const QString &path)
{
    return QStringView(path).left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace brx
