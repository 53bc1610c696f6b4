/*
 * Moves the marked files of a result list into one destination folder and records each move.
 * TMovePass opens the destination once as a directory descriptor. Its enterGroup passes over
 * wholly marked groups unless whole groups may move, and its handleRow runs each file through
 * identity, name-conflict, kept-copy and same-file checks before calling MoveHeldFile.
 * MoveHeldFile renames, and only for a rename across file systems does it copy a regular file
 * under a temporary name, verify it, delete the source and rename the copy. CopyGuard fills the
 * shared unfinishedCopy slot during that copy so that RemoveUnfinishedCopy can delete it.
 */
#include "results/MovePass.h"

#include "config/ApplicationOption.h"
#include "config/PathText.h"
#include "config/PlatformServices.h"
#include "results/ActionJournal.h"
#include "results/FileProbe.h"
#include "results/Info.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace brx {

namespace {

// The largest n of the name(n) candidates that AutoResolvedName tries before giving up with an
// empty name.
constexpr int MaxNameTries = 1000000;
// A name taken between the look and the move is tried again with the next free name this often.
constexpr int MoveRetries = 16;

// The copy a move across file systems is making, for RemoveUnfinishedCopy.
// Plain memory a signal handler may read: set before the copy is created,
// cleared before the source is removed (from then on the copy is the file).
struct UnfinishedCopy
{
    // -1 while no copy is in progress; otherwise a directory descriptor for the folder that holds
    // name.
    std::atomic<int> folder { -1 };
    // A temporary name is 10 prefix characters plus at most 16 hex digits, so it fits. The last
    // byte is never written and stays the terminator.
    char name[64] = {};
};
UnfinishedCopy unfinishedCopy;

class CopyGuard
{
public:
    CopyGuard(int folder, const QByteArray &name)
    {
        // The name is written before the folder is published, so a reader that sees a folder of 0
        // or more also finds its name.
        std::strncpy(unfinishedCopy.name, name.constData(), sizeof(unfinishedCopy.name) - 1);
        unfinishedCopy.folder.store(folder);
    }
    // Any return from the copying scope clears the slot, so only a copy in progress is ever named
    // there.
    ~CopyGuard() { release(); }
    CopyGuard(const CopyGuard &) = delete;
    CopyGuard &operator=(const CopyGuard &) = delete;
    void release() { unfinishedCopy.folder.store(-1); }
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    // Device and inode identify one file whatever names it has.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray temporaryName()
{
    // A random 64-bit hex suffix keeps temporary names apart, and O_EXCL at creation still refuses
    // a name that exists.
    return QByteArrayLiteral(".brx-move-") + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

void RemoveUnfinishedCopy()
{
    // The exchange clears the slot as it reads it, so repeated calls unlink at most once. The
    // function uses only an atomic and unlinkat, and allocates nothing.
    const int folder = unfinishedCopy.folder.exchange(-1);
    if (folder >= 0)
        ::unlinkat(folder, unfinishedCopy.name, 0);
}

QString MoveErrorText(const QString &source, const QString &target)
{
    return QLatin1String("Can't move ") + source + QLatin1Char('\r') + QLatin1String(" to ") + target;
}

QString CheckMoveDestination(const QString &folder)
{
    // Checked in this order: empty, a folder (no message), present but not a folder, and missing.
    if (folder.isEmpty())
        return QLatin1String(SelectFolderFirstText);
    const TFileStatus status = TDiskFileProbe::instance().status(folder, true);
    if (status.kind == TFileStatus::Folder)
        return {};
    if (!status.isMissing())
        return folder + QLatin1String(" is not a folder");
    return QLatin1String("Folder ") + folder + QLatin1String(" does not exist");
}

QString ResolveMoveDestination(const QString &typed)
{
    QString folder = typed.trimmed();
    if (folder.isEmpty())
        return folder;
    // Only "~" and "~/..." are expanded: "~/out" becomes the home path plus "/out". A form such as
    // "~other" is left as it is and then taken as a relative name.
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    // A relative name is joined to the current folder: "out" with current folder "/tmp" gives
    // "/tmp/out".
    return QDir::isAbsolutePath(folder) ? folder : QDir::current().absoluteFilePath(folder);
}

QString AutoResolvedName(const QString &target, const std::function<bool(const QString &)> &taken)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    // A dot counts only inside the file name and not as its first character. "/d/photo.jpg" tries
    // "/d/photo(1).jpg", then "/d/photo(2).jpg", while "/d/.profile" and "/d.x/file" get "(n)" at
    // the end.
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? target.left(dot) : target;
    const QString extension = hasExtension ? target.mid(dot) : QString();
    for (int n = 1; n <= MaxNameTries; ++n) {
        QString candidate = stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension;
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

TMovePass::TMovePass(
    const TFileActionEnv &env, const QString &destination, TMoveConflict conflict, bool moveWholeGroups)
    : TFileActionPass(env, { .actOnProtected = false, .abortAt = TAbortAt::ActedRow })
    , m_destination(destination.endsWith(QLatin1Char('/')) ? destination : destination + QLatin1Char('/'))
    , m_conflict(conflict)
    , m_moveWholeGroups(moveWholeGroups)
{
    // The destination is held for the whole pass: every file goes into this folder.
    const QByteArray folder = TextToPath(m_destination);
    // O_PATH opens the folder only as an anchor for the *at calls, so every later look and rename
    // in the destination goes through this descriptor and not through the path.
    m_destinationFolder.reset(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // If the folder cannot be opened or examined, the descriptor is dropped and handleRow fails
    // every row with that reason.
    if (!m_destinationFolder.isValid() || ::fstat(m_destinationFolder.get(), &m_destinationStatus) != 0)
        m_destinationFolder.reset();
    m_destinationProtected = env.scope && env.scope->isProtectedPath(folder);
    // Every row is taken here, marked or not, because the identities and paths of all result files
    // are what replaceRefusal keeps from being replaced. total counts only the rows IsActionable
    // accepts.
    for (const TResultNodeRec &rec : env.list->rows()) {
        m_progress.total += IsActionable(rec) ? 1 : 0;
        if (rec.Identity.isKnown())
            m_resultFiles.insert({ rec.Identity.Device, rec.Identity.Inode });
        m_resultPaths.insert(rec.Path);
    }
}

QString TMovePass::targetText(const QByteArray &name) const
{
    return m_destination + PathToText(name);
}

bool TMovePass::taken(const QString &path) const
{
    // Targets planned in a dry run count as taken, so later rows of the dry run are shown other
    // names. Any lookup error other than ENOENT also counts as taken, so a name that cannot be
    // checked is never chosen.
    if (m_plannedTargets.contains(path))
        return true;
    struct stat st;
    const QByteArray name = TextToPath(fileNamePart(path));
    return ::fstatat(m_destinationFolder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        || errno != ENOENT;
}

QString TMovePass::replaceRefusal(const QByteArray &name) const
{
    struct stat st;
    // Empty when the name is free or may be replaced. Refusals are tested in order: not a regular
    // file (links included, as the look does not follow them), a protected destination, a file
    // this pass moved in, then a file of the result list by identity or path.
    if (::fstatat(m_destinationFolder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    if (m_destinationProtected)
        return QStringLiteral("it is in a protected folder");
    if (m_movedIn.contains(name))
        return QStringLiteral("this move put it there");
    if (m_resultFiles.count({ quint64(st.st_dev), quint64(st.st_ino) })
        || m_resultPaths.contains(targetText(name)))
        return QStringLiteral("it is a file of the result list");
    return {};
}

TFileActionPass::TGroupEntry TMovePass::enterGroup(int row)
{
    const TResultList &list = *m_env.list;
    // The kept rows of the group run are stored for the kept-copy check in handleRow.
    TGroupRun run = ScanGroupRun(list, row);
    m_groupWhole = run.whole();
    m_kept.Reset(std::move(run.kept));
    // A wholly marked group is passed over unless whole groups may move. Its actionable rows count
    // as done and m_next jumps past the run, so no row of it reaches handleRow.
    if (m_groupWhole && !m_moveWholeGroups) {
        addSkipped(QStringLiteral("group %1: every file of the group is marked").arg(list.row(row).GroupId));
        m_progress.done += run.actionable;
        reportProgress(list.row(run.end - 1).Path);
        m_next = run.end;
        return TGroupEntry::PassOver;
    }
    return TGroupEntry::Enter;
}

TFileActionPass::TRowOutcome TMovePass::handleRow(int row)
{
    // The recorded size, date and identity are copied so they can be compared with the file as it
    // is now.
    const TResultNodeRec &rec = m_env.list->row(row);
    const QString source = rec.Path;
    const qint64 recordedSize = rec.Size;
    const quint32 recordedDate = rec.FileDate;
    const TRowIdentity identity = rec.Identity;
    // failed reports an error, counts the file as handled and moves on; only a journal failure
    // stops the pass.
    const auto failed = [this, &source](const QString &target, const QString &why) {
        addError(MoveErrorText(source, target) + (why.isEmpty() ? QString() : QLatin1String(": ") + why));
        fileHandled(source);
        return TRowOutcome::Next;
    };

    if (!m_destinationFolder.isValid())
        return failed(m_destination, QStringLiteral("the destination folder cannot be opened"));
    THeldFile file;
    if (!reach(source, "move", file)) {
        fileHandled(source);
        return TRowOutcome::Next;
    }
    // A file gone from disk is reported. Outside a dry run it is also logged and journaled and its
    // row is queued for removal, and if the journal cannot be written the pass stops.
    if (!file.Exists) {
        const QString line = source + QLatin1String(" not found");
        addAction(line);
        if (!isDryRun()) {
            const QString logged = m_env.log->Add(line);
            if (!journal({ TJournalEntry::NotFound, source, {}, logged, 0, {} }))
                return TRowOutcome::Stop;
            removeRowLater(row);
            markSessionModified();
        }
        fileHandled(source);
        return TRowOutcome::Next;
    }
    if (file.Protected) {
        addSkipped(source + QLatin1String(ProtectedSuffix));
        fileHandled(source);
        return TRowOutcome::Next;
    }
    struct stat folder;
    // The folders are compared by device and inode, so a destination reached through another path
    // still counts as the same folder. If fstat fails, this check is passed over.
    if (::fstat(file.Folder.get(), &folder) == 0 && sameFile(folder, m_destinationStatus)) {
        addSkipped(source + QLatin1String(": already in the destination folder"));
        fileHandled(source);
        return TRowOutcome::Next;
    }
    QByteArray name = file.Name;
    if (!file.isRegular())
        return failed(targetText(name), QStringLiteral("no longer a regular file"));
    if (CheckIdentity(file.Status, recordedSize, recordedDate, identity) == TIdentityCheck::OtherFile)
        return failed(targetText(name), QLatin1String(OtherFileSuffix).mid(2));

    const auto isTaken = [this](const QString &path) { return taken(path); };
    // On a name conflict, mcSkip skips the row and mcAutoResolve switches to a name(n) form.
    // Overwrite goes ahead only when replaceRefusal finds nothing against replacing.
    if (isTaken(targetText(name))) {
        if (m_conflict == mcSkip) {
            addSkipped(source + QLatin1String(": ") + targetText(name) + QLatin1String(" already exists"));
            fileHandled(source);
            return TRowOutcome::Next;
        }
        if (m_conflict == mcAutoResolve) {
            const QString resolved = AutoResolvedName(targetText(name), isTaken);
            if (resolved.isEmpty())
                return failed(targetText(name), QStringLiteral("no free name"));
            name = TextToPath(fileNamePart(resolved));
        } else if (const QString why = replaceRefusal(name); !why.isEmpty()) {
            return failed(targetText(name), targetText(name) + QLatin1String(" is not replaced: ") + why);
        }
    }
    // A kept copy must be found unless the whole group is being moved and the file's identity is
    // known. A file without a recorded identity always needs one.
    if (!m_groupWhole || !identity.isKnown()) {
        if (!m_kept.Find(file, identity.isKnown(), keptRules())) {
            addError(QLatin1String("Can't move ") + source
                + QLatin1String(identity.isKnown() ? NoKeptCopySuffix : NotRecordedSuffix));
            fileHandled(source);
            return TRowOutcome::Next;
        }
    }
    // A dry run changes no file, but it records the target so that later rows see it as taken.
    if (isDryRun()) {
        addAction(QLatin1String("Move ") + source + QLatin1String(" to ") + targetText(name));
        m_plannedTargets.insert(targetText(name));
        tookFile(source);
        fileHandled(source);
        return TRowOutcome::Next;
    }

    // The last look: the name in the held folder still holds the file examined.
    const struct stat examined = file.Status;
    if (!file.Restat() || !sameFile(file.Status, examined))
        return failed(targetText(name), QLatin1String(OtherFileSuffix).mid(2));
    // Only overwrite mode lets the rename replace an existing name, and the retries below always
    // ask for no replacement.
    const bool replace = m_conflict == mcOverwrite;
    int error = MoveHeldFile(*m_env.platform, file, m_destinationFolder.get(), m_destination, name, replace);
    // Each retry resolves from the name just tried, so if "photo(1).jpg" is taken the next name is
    // "photo(1)(1).jpg"; there are at most 16 retries.
    for (int retry = 0; error == EEXIST && m_conflict == mcAutoResolve && retry < MoveRetries; ++retry) {
        // Someone took the name after we looked.
        const QString resolved = AutoResolvedName(targetText(name), isTaken);
        if (resolved.isEmpty())
            break;
        name = TextToPath(fileNamePart(resolved));
        error = MoveHeldFile(*m_env.platform, file, m_destinationFolder.get(), m_destination, name, false);
    }
    // MoveHeldFile reports EEXIST when it finds the name taken before copying; in skip mode that
    // counts as a skip, not an error.
    if (error == EEXIST && m_conflict == mcSkip) {
        addSkipped(source + QLatin1String(": ") + targetText(name) + QLatin1String(" already exists"));
        fileHandled(source);
        return TRowOutcome::Next;
    }
    // A rename between two names of one file succeeds and changes nothing:
    // only a source that is gone was moved.
    const bool gone = !file.Restat() ? file.Error == ENOENT : !sameFile(file.Status, examined);
    // gone is true when the source name no longer exists or now holds another file, and any other
    // Restat error counts as not gone. The target is looked up again for its size and identity,
    // and a failed rename, a source still present or a missing target all end as an error.
    struct stat moved;
    if (error != 0 || !gone
        || ::fstatat(m_destinationFolder.get(), name.constData(), &moved, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(targetText(name), error != 0 ? ErrorReason(error) : QString());

    const QString target = targetText(name);
    const QString text = QLatin1String("Move ") + source + QLatin1String(" to ") + target;
    const QString logged = m_env.options->logOnMoveFile ? m_env.log->Add(text) : QString();
    const TRowIdentity movedIdentity = IdentityOf(moved);
    // The journal entry is written before the log record, the counters and the row removal, and if
    // it cannot be written the pass stops.
    if (!journal({ TJournalEntry::Moved, source, target, logged, qint64(moved.st_size), movedIdentity }))
        return TRowOutcome::Stop;
    tookFile(source);
    m_env.log->AddMoveRecord({ source, target, qint64(moved.st_size), movedIdentity, logged });
    m_env.info->AddMoved(1, qint64(moved.st_size));
    // Remembered so that replaceRefusal will not let a later row replace this file.
    m_movedIn.insert(name);
    markSessionModified();
    addAction(text);
    removeRowLater(row);
    fileHandled(source);
    return TRowOutcome::Next;
}

int MoveHeldFile(IPlatformServices &platform, const THeldFile &source, int folder, const QString &folderText,
    QByteArray &name, bool replace)
{
    const auto textOf = [&folderText](const QByteArray &n) { return folderText + PathToText(n); };
    // The source is named by its held folder and name, so the rename does not resolve the path
    // again.
    const THeldName from { source.Folder.get(), source.Name, PathToText(source.Path) };
    // A plain rename is tried first, and only EXDEV, a rename across file systems, leads to
    // copying.
    const int renamed = platform.renameName(from, { folder, name, textOf(name) }, replace);
    // Links and special files are moved only by rename, never copied.
    if (renamed != EXDEV || !S_ISREG(source.Status.st_mode))
        return renamed;

    // O_NOFOLLOW refuses a link put in place of the file, and O_NONBLOCK keeps the open from
    // waiting on a special file. The fstat below checks that the opened file is the one held, and
    // returns ESTALE otherwise.
    TFd in(::openat(
        source.Folder.get(), source.Name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.isValid())
        return errno;
    if (::fstat(in.get(), &st) != 0 || !sameFile(st, source.Status))
        return ESTALE;
    struct stat existing;
    // Without replace, an existing target is reported as EEXIST before any copying, so the caller
    // can skip the row or choose another name.
    if (!replace && ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;

    const QByteArray temporary = temporaryName();
    CopyGuard guard(folder, temporary);
    // Mode 0600 keeps the copy private until the source's owner and mode are applied, and O_EXCL
    // refuses a name that already exists.
    TFd out(
        ::openat(folder, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isValid())
        return errno;
    // giveUp closes and deletes the copy, clears the guard and returns the error. It is used only
    // while the source has not been removed.
    const auto giveUp = [&](int error) {
        out.reset();
        ::unlinkat(folder, temporary.constData(), 0);
        guard.release();
        return error;
    };
    // If errno is left at 0, EIO is returned instead, so the failure is not read as success.
    if (!CopyContent(in.get(), out.get()) || ::fsync(out.get()) != 0)
        return giveUp(errno ? errno : EIO);
    // Read the copy back from the disk, not from what was just written to the cache.
    ::posix_fadvise(out.get(), 0, 0, POSIX_FADV_DONTNEED);
    // Any difference between the source and the copy read back fails the move with EIO.
    if (!SameContent(in.get(), out.get()))
        return giveUp(EIO);
    if (::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
        // Only root can give a file away; the moved file then belongs to us.
    }
    ::fchmod(out.get(), st.st_mode & 07777);
    // Access and modification times come from the source. The change time cannot be set, so it
    // becomes the time of this copy.
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    ::futimens(out.get(), times);
    // close can report deferred write errors, so it is checked before the source is touched.
    if (::close(out.release()) != 0)
        return giveUp(errno);

    // The source goes first: if it cannot, the target is left as it was.
    struct stat now;
    // The source name must still hold the copied file; otherwise the copy is dropped with ESTALE.
    if (::fstatat(source.Folder.get(), source.Name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
        || !sameFile(now, st))
        return giveUp(ESTALE);
    if (const int deleted = platform.deleteName(from); deleted != 0)
        return giveUp(deleted);
    // If the deletion reports success but the name still holds the same file, the copy is dropped
    // and EPERM is returned, so no second file stays behind.
    if (::fstatat(source.Folder.get(), source.Name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(now, st))
        return giveUp(EPERM);
    // From here the copy is the file: it is never removed again.
    guard.release();
    const THeldName copy { folder, temporary, textOf(temporary) };
    // From here a rename error keeps the copy, because the source is already deleted.
    int result = platform.renameName(copy, { folder, name, textOf(name) }, replace);
    const auto isTaken = [folder](const QString &path) {
        struct stat taken;
        const QByteArray n = TextToPath(fileNamePart(path));
        return ::fstatat(folder, n.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    };
    // Unlike the retries in handleRow, these run in every conflict mode, because the source is
    // gone and the file must end up under some name.
    for (int retry = 0; result == EEXIST && retry < MoveRetries; ++retry) {
        // The name was taken while copying: the file keeps a free one.
        const QString resolved = AutoResolvedName(textOf(name), isTaken);
        if (resolved.isEmpty())
            break;
        name = TextToPath(fileNamePart(resolved));
        result = platform.renameName(copy, { folder, name, textOf(name) }, false);
    }
    if (result != 0)
        name = temporary; // the file stays under its temporary name, and the error says where
    return result;
}

} // namespace brx
