#include "results/MovePass.h"

#include "config/ApplicationOption.h"
#include "config/PlatformServices.h"
#include "results/Info.h"
#include "results/ResultList.h"
#include "storage/SessionLog.h"

namespace brx {

namespace {

constexpr int MaxNameTries = 1000000;
// A name taken between the look and the move is tried again with the next free name this often.
constexpr int MoveRetries = 16;

} // namespace

QString MoveErrorText(const QString &source, const QString &target)
{
    return QLatin1String("Can't move ") + source + QLatin1Char('\r') + QLatin1String(" to ") + target;
}

QString CheckMoveDestination(const QString &folder)
{
    if (folder.isEmpty())
        return QLatin1String(SelectFolderFirstText);
    if (TDiskFileProbe::instance().status(folder, true).kind == TFileStatus::Folder)
        return {};
    return QLatin1String("Folder ") + folder + QLatin1String(" does not exist");
}

QString AutoResolvedName(const QString &target, const std::function<bool(const QString &)> &taken)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? target.left(dot) : target;
    const QString extension = hasExtension ? target.mid(dot) : QString();
    for (int n = 1; n <= MaxNameTries; ++n) {
        const QString candidate = stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension;
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

TMovePass::TMovePass(
    const TFileActionEnv &env, const QString &destination, TMoveConflict conflict, bool moveWholeGroups)
    : TFileActionPass(env)
    , m_destination(destination.endsWith(QLatin1Char('/')) ? destination : destination + QLatin1Char('/'))
    , m_conflict(conflict)
    , m_moveWholeGroups(moveWholeGroups)
{
    m_destinationStatus = probe().status(m_destination, true);
    for (const TResultNodeRec &rec : env.list->rows())
        m_progress.total += IsActionable(rec) ? 1 : 0;
}

bool TMovePass::taken(const QString &path) const
{
    return !probe().status(path, false).isMissing() || m_plannedTargets.contains(path);
}

bool TMovePass::inDestination(const QString &source)
{
    const QString folder = folderPart(source).toString();
    if (folder == m_destination)
        return true;
    // The same folder by another path (a link to it, a bind mount).
    const auto known = m_folderIsDestination.constFind(folder);
    if (known != m_folderIsDestination.constEnd())
        return *known;
    const bool same = probe().status(folder, true).sameObject(m_destinationStatus)
        && m_destinationStatus.kind == TFileStatus::Folder;
    if (m_folderIsDestination.size() > 4096)
        m_folderIsDestination.clear();
    m_folderIsDestination.insert(folder, same);
    return same;
}

bool TMovePass::walk(int &budget)
{
    TResultList &list = *m_env.list;
    while (m_next < list.count()) {
        const TResultNodeRec &rec = list.row(m_next);
        if (!rec.isVisible()) {
            ++m_next;
            continue;
        }
        if (IsActionable(rec) && budget <= 0)
            return false;
        if (m_first || rec.GroupId != m_previousGroup) {
            m_first = false;
            m_previousGroup = rec.GroupId;
            TGroupRun run = ScanGroupRun(list, m_next);
            m_groupWhole = run.whole();
            m_kept.Reset(std::move(run.kept));
            if (m_groupWhole && !m_moveWholeGroups) {
                addSkipped(QStringLiteral("group %1: every file of the group is marked").arg(rec.GroupId));
                m_progress.done += run.actionable;
                reportProgress(list.row(run.end - 1).Path);
                m_next = run.end;
                continue;
            }
        }
        const TResultNodeRec &current = list.row(m_next);
        if (!current.isMarked()) {
            ++m_next;
            continue;
        }
        if (current.isDisabled()) {
            addSkipped(current.Path + QLatin1String(": in a protected folder"));
            ++m_next;
            continue;
        }
        if (aborted()) {
            stop();
            return true;
        }
        --budget;
        handleRow(m_next);
        ++m_next;
    }
    return true;
}

void TMovePass::handleRow(int row)
{
    const TResultNodeRec &rec = m_env.list->row(row);
    const QString source = rec.Path;
    const qint64 size = rec.Size;
    const TFileStatus status = probe().status(source, false);

    if (status.isMissing() || status.kind == TFileStatus::Folder) {
        if (isDryRun()) {
            addAction(source + QLatin1String(" not found"));
        } else {
            addAction(source + QLatin1String(" not found"));
            m_env.log->Add(source + QLatin1String(" not found"));
            removeRowLater(row);
            markSessionModified();
        }
        fileHandled(source);
        return;
    }
    if (inDestination(source)) {
        addSkipped(source + QLatin1String(": already in the destination folder"));
        fileHandled(source);
        return;
    }
    QString target = m_destination + fileNamePart(source).toString();
    if (!status.isRegular()) {
        // A link, device or unreadable entry took the file's name.
        addError(MoveErrorText(source, target));
        fileHandled(source);
        return;
    }
    const auto isTaken = [this](const QString &path) { return taken(path); };
    if (isTaken(target)) {
        if (m_conflict == mcSkip) {
            addSkipped(source + QLatin1String(": ") + target + QLatin1String(" already exists"));
            fileHandled(source);
            return;
        }
        if (m_conflict == mcAutoResolve) {
            const QString resolved = AutoResolvedName(target, isTaken);
            if (resolved.isEmpty()) {
                addError(MoveErrorText(source, target));
                fileHandled(source);
                return;
            }
            target = resolved;
        }
    }
    if (!m_groupWhole && !m_kept.Find(status, probe())) {
        addError(QLatin1String("Can't move ") + source + QLatin1String(NoKeptCopySuffix));
        fileHandled(source);
        return;
    }
    if (isDryRun()) {
        addAction(QLatin1String("Move ") + source + QLatin1String(" to ") + target);
        m_plannedTargets.insert(target);
        fileHandled(source);
        return;
    }

    MoveResult result = m_env.platform->moveFile(source, target, m_conflict == mcOverwrite);
    for (int retry = 0; result == MoveResult::TargetExists && retry < MoveRetries; ++retry) {
        // Someone took the name after we looked.
        if (m_conflict != mcAutoResolve)
            break;
        const QString resolved = AutoResolvedName(target, isTaken);
        if (resolved.isEmpty())
            break;
        target = resolved;
        result = m_env.platform->moveFile(source, target, false);
    }
    if (result == MoveResult::TargetExists && m_conflict == mcSkip) {
        addSkipped(source + QLatin1String(": ") + target + QLatin1String(" already exists"));
        fileHandled(source);
        return;
    }
    // A rename between two names of one file succeeds and changes nothing:
    // only a source that is gone was moved.
    if (result != MoveResult::Moved || !probe().status(source, false).isMissing()) {
        addError(MoveErrorText(source, target));
        fileHandled(source);
        return;
    }
    markSessionModified();
    addAction(QLatin1String("Move ") + source + QLatin1String(" to ") + target);
    if (m_env.options->logOnMoveFile) {
        m_env.info->AddMoved(1, size);
        m_env.log->Add(QLatin1String("Move ") + source + QLatin1String(" to ") + target);
    }
    removeRowLater(row);
    fileHandled(source);
}

} // namespace brx
