/*
 * Builds the "Undo Move" list from the session log's move records and runs the undo as a pass
 * paced by a step budget. walk takes the entries in order and hands each to undo. undo asks check
 * why the entry cannot be undone: check anchors the destination folder with an O_PATH descriptor,
 * confirms the moved file's identity, and reaches the origin through ReachFile within the
 * session's scope. When check finds nothing, undo moves the file back, journals the undo, records
 * the action and forgets the log line and move record. A failure on one entry becomes an error and
 * the pass goes on; only a failed journal write ends walk early.
 */
#include "results/UndoMoves.h"

#include "config/PathText.h"
#include "config/PlatformServices.h"
#include "results/ActionJournal.h"
#include "results/MovePass.h"
#include "results/SessionLog.h"

#include <cerrno>
#include <fcntl.h>

namespace brx {

namespace {

QString undoErrorText(const TUndoEntry &entry)
{
    // The error prefix; undo adds ": " and the reason after it.
    return QLatin1String("Can't move ") + entry.Destination + QLatin1String(" to ") + entry.Origin;
}

// The folder part and name of an absolute path; false for anything else.
bool splitAbsolute(const QString &path, QByteArray &folder, QByteArray &name)
{
    const QByteArray bytes = TextToPath(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    // For example, "/a/b" gives folder "/a" and name "b", "/b" gives folder "/" and name "b",
    // while "/a/" (a trailing slash) and "a/b" (not absolute) are refused. The names "." and ".."
    // are refused as well.
    if (!bytes.startsWith('/') || slash == bytes.size() - 1)
        return false;
    folder = slash == 0 ? QByteArrayLiteral("/") : bytes.left(slash);
    name = bytes.mid(slash + 1);
    return name != "." && name != "..";
}

} // namespace

std::vector<TUndoEntry> UndoEntriesFromLog(const TSessionLog &log)
{
    std::vector<TUndoEntry> entries;
    for (const TMoveRecord &move : log.MoveRecords()) {
        TUndoEntry entry;
        entry.Origin = move.Origin;
        entry.Destination = move.Destination;
        // Without a logged line, the move's own words stand in. undo then finds no log line with
        // that text, so no line is deleted for it.
        entry.Line = move.Line.isEmpty()
            ? QLatin1String("Move ") + move.Origin + QLatin1String(" to ") + move.Destination
            : move.Line;
        entry.Size = move.Size;
        entry.Identity = move.Identity;
        entries.push_back(std::move(entry));
    }
    return entries;
}

TUndoPass::TUndoPass(const TFileActionEnv &env, std::vector<TUndoEntry> selected)
    : TFileActionPass(env)
    , m_entries(std::move(selected))
{
    // Progress counts the selected entries.
    m_progress.total = int(m_entries.size());
}

QString TUndoPass::check(const TUndoEntry &entry, THeldFile &moved, THeldFile &origin)
{
    // Where the file went: its folder as the move named it, the file itself
    // exactly the one the move left there.
    QByteArray folder;
    if (!splitAbsolute(entry.Destination, folder, moved.Name))
        return QStringLiteral("not an absolute path");
    moved.Path = TextToPath(entry.Destination);
    // O_PATH opens the folder only as an anchor. Restat then checks the file relative to it, so a
    // folder renamed meanwhile is still the one that was opened.
    moved.Folder.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!moved.Folder.isValid() || !moved.Restat())
        return ErrorReason(moved.Error ? moved.Error : errno);
    if (!moved.isRegular()
        || CheckIdentity(moved.Status, entry.Size, 0, entry.Identity) != TIdentityCheck::Same
        || !entry.Identity.isKnown())
        return QStringLiteral("it is no longer the file that was moved");
    static const TActionScope nothing;
    // Without a scope, an empty scope is used, so nothing counts as protected.
    const TActionScope &scope = m_env.scope ? *m_env.scope : nothing;
    if (scope.isProtectedPath(folder))
        return QStringLiteral("it is in a protected folder");
    // Where it came from: reached as the search reached it.
    switch (ReachFile(scope, TextToPath(entry.Origin), origin)) {
    case TReach::Reached:
        break;
    case TReach::Outside:
        return QStringLiteral("its first place is not inside a searched folder");
    case TReach::LinkInWay:
        return QStringLiteral("a folder on the way to its first place is now a link or no folder");
    case TReach::FolderMissing:
    case TReach::Error:
        return ErrorReason(origin.Error);
    }
    if (origin.Protected)
        return QStringLiteral("its first place is in a protected folder");
    // The file is never moved over one that is now at its origin.
    if (origin.Exists)
        return entry.Origin + QLatin1String(" exists");
    return {};
}

bool TUndoPass::walk(TStepBudget &budget)
{
    // m_entry persists between calls, so a walk stopped by the budget resumes at the next entry.
    // It is advanced before undo runs, so a failed entry is not retried.
    while (m_entry < m_entries.size()) {
        if (budget.spent())
            return false;
        if (aborted()) {
            stop();
            return true;
        }
        budget.use();
        const TUndoEntry &entry = m_entries[m_entry++];
        if (!undo(entry))
            return true;
        fileHandled(entry.Destination);
    }
    return true;
}

bool TUndoPass::undo(const TUndoEntry &entry)
{
    const QString text = QLatin1String("Move ") + entry.Destination + QLatin1String(" to ") + entry.Origin;
    THeldFile moved;
    THeldFile origin;
    if (const QString why = check(entry, moved, origin); !why.isEmpty()) {
        addError(undoErrorText(entry) + QLatin1String(": ") + why);
        // A refused entry is reported as an error and the pass continues.
        return true;
    }
    if (isDryRun()) {
        addAction(text);
        return true;
    }
    QByteArray name = origin.Name;
    // The origin's folder with its trailing slash: for example, "/a/b/c.txt" gives "/a/b/".
    const QString folderText = entry.Origin.left(entry.Origin.lastIndexOf(QLatin1Char('/')) + 1);
    // MoveHeldFile may change name when the origin's name was taken meanwhile, which is what
    // placed is compared against below.
    const int error = MoveHeldFile(*m_env.platform, moved, origin.Folder.get(), folderText, name, false);
    struct stat back;
    // Even after a move reported as successful, the file must be found at name in the origin
    // folder, without following a link.
    if (error != 0 || ::fstatat(origin.Folder.get(), name.constData(), &back, AT_SYMLINK_NOFOLLOW) != 0) {
        addError(undoErrorText(entry) + (error != 0 ? QLatin1String(": ") + ErrorReason(error) : QString()));
        return true;
    }
    const QString placed = folderText + PathToText(name);
    // The journal is written before the log is changed; if it fails, nothing is forgotten and the
    // pass stops.
    if (!journal({ TJournalEntry::Undone, entry.Origin, entry.Destination, entry.Line, entry.Size,
            entry.Identity }))
        return false;
    addAction(QLatin1String("Move ") + entry.Destination + QLatin1String(" to ") + placed);
    const QStringList &lines = m_env.log->Lines();
    // Only the first line with the entry's text is deleted, and it is counted only when DeleteLine
    // succeeds.
    if (const int found = int(lines.indexOf(entry.Line)); found >= 0 && m_env.log->DeleteLine(found))
        ++m_linesDeleted;
    m_env.log->RemoveMoveRecord(entry.Origin, entry.Destination);
    // A file that came back under another name is both recorded as done and reported as an error.
    if (placed != entry.Origin)
        addError(undoErrorText(entry) + QLatin1String(": the name was taken meanwhile; the file is back as ")
            + placed);
    return true;
}

} // namespace brx
