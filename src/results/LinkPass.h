#pragma once

#include "results/FileActions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <set>

namespace brx {

enum class TLinkKind : quint8 {
    Hard, // the marked name becomes another name of the kept file
    Symbolic, // the marked name becomes a link to the kept file's path
    Clone, // the marked name becomes a copy sharing the kept file's extents
};

// Replace with link: each marked file of a group of equal files is replaced
// by a link to, or a clone of, the group's kept file (its first unmarked
// row), under the marked file's own name. Only for groups of true duplicates.
//
// As a deletion: both files are reached from their searched folders without
// following links and must be the files the search recorded; a protected row
// is never replaced. Their bytes are compared just before, as a link to a
// different file is worse than no action. The replacement is made under a
// temporary name beside the marked file and then exchanged with it in one
// step, so the name always holds the old file or the new one; a failure
// leaves the old file and no temporary name. Hard links and clones need both
// files on one file system; a file system that cannot clone says so once.
// A clone keeps the marked file's owner, mode and times; a hard link shares
// the kept file's. Rows replaced leave the list; Undo cannot take them back.
class TLinkPass final : public TFileActionPass
{
public:
    TLinkPass(const TFileActionEnv &env, TLinkKind kind, bool relativeSymlinks = false);

    int Replaced() const { return m_replaced; }
    qint64 FreedBytes() const { return m_freed; }

    // Runs after the replacement is made under its temporary name and before
    // it takes the marked name (tests put a fault there).
    std::function<void(const QString &markedPath)> OnBeforeExchange;

protected:
    TGroupEntry enterGroup(int row) override;
    TRowOutcome handleRow(int row) override;

private:
    // Reaches and checks the group's kept file; empty when it can serve, or
    // why not.
    QString reachKept(THeldFile &kept) const;
    // Puts the replacement of marked in place; empty, or why it failed.
    QString replace(const THeldFile &marked, const THeldFile &kept, int keptFd);
    QByteArray symlinkTarget(const QString &markedPath) const;
    void keptGainedName(int row, int keptFd);
    QString actionLine(const QString &path) const;

    TLinkKind m_kind;
    bool m_relative;
    std::optional<TKeptCandidate> m_kept; // of the group being walked
    std::set<quint64> m_noCloneDevices; // file systems that refused a clone
    int m_replaced = 0;
    qint64 m_freed = 0;
};

// Makes a temporary name for a file beside `name`: hidden, unlikely to be
// taken, and within the length a name may have.
QByteArray TemporaryNameFor(const QByteArray &name);

} // namespace brx
