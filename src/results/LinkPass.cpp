/*
 * Replaces each marked file of a group of equal files by a hard link, a symbolic link or a clone
 * of the group's kept file. enterGroup picks the kept row, the first visible unmarked one, and
 * passes over the whole group when there is none or its files are not known to hold equal bytes.
 * handleRow checks the marked row against the search's record, reaches and checks the kept file
 * through reachKept, compares both files' bytes and calls replace. replace builds the replacement
 * under a temporary name and exchanges it with the marked name. Afterwards the journal, log,
 * counters and list are updated, and keptGainedName records the new change time that a hard link
 * gives the kept file.
 */
#include "results/LinkPass.h"

#include "config/ApplicationOption.h"
#include "config/PathText.h"
#include "results/ActionJournal.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brx {

namespace {

// Bound in bytes for one name without its folder; TemporaryNameFor keeps its result within it.
constexpr int NameMax = 255;

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// The file as it was examined: same inode, size and modification time (a
// rename changes the status-change time, so that one cannot be compared).
bool unchanged(const struct stat &now, const struct stat &examined)
{
    return sameInode(now, examined) && now.st_size == examined.st_size
        && now.st_mtim.tv_sec == examined.st_mtim.tv_sec && now.st_mtim.tv_nsec == examined.st_mtim.tv_nsec;
}

// These errors mean no clone can be made between these files at all, as opposed to a one-off
// failure. replace records the device so that later rows on it are not reported again.
bool cannotClone(int error)
{
    return error == EOPNOTSUPP || error == EXDEV || error == EINVAL || error == ENOTTY || error == ENOSYS;
}

QByteArray folderOf(const QByteArray &path)
{
    // A path with no slash after its first character maps to "/": "/x" and "x" both give "/",
    // while "/a/b/f" gives "/a/b".
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The path of `target` as seen from `folder`, both absolute and clean.
QByteArray relativePath(const QByteArray &folder, const QByteArray &target)
{
    const QList<QByteArray> from = folder.split('/');
    const QList<QByteArray> to = target.split('/');
    qsizetype common = 0;
    // The target's last element, the file name, never counts as common, so the result always ends
    // with it. Example: folder "/a/b" and target "/a/c/f" share "" and "a", giving "../c/f".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    QByteArray relative;
    // Empty elements add no "../". For folder "/" the split gives two empty strings, so a target
    // "/a/f" becomes "a/f".
    for (qsizetype i = common; i < from.size(); ++i)
        if (!from[i].isEmpty())
            relative += "../";
    for (qsizetype i = common; i < to.size(); ++i) {
        relative += to[i];
        if (i + 1 < to.size())
            relative += '/';
    }
    return relative;
}

TFd openExamined(const THeldFile &file)
{
    // The descriptor is kept only while the file behind the name is still the examined one (same
    // inode, size and modification time), so the bytes compared later are those of the checked
    // file.
    TFd fd(::openat(file.Folder.get(), file.Name.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (fd.isValid() && (::fstat(fd.get(), &st) != 0 || !unchanged(st, file.Status)))
        return TFd();
    return fd;
}

} // namespace

QByteArray TemporaryNameFor(const QByteArray &name)
{
    // The tail is a random value in base 36. A 64-bit value takes at most 13 digits, so the tail
    // has at most 18 characters. room is then at least 236, and the whole name stays within 255.
    const QByteArray tail = ".dfl-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const qsizetype room = NameMax - 1 - tail.size();
    return '.' + name.left(room) + tail;
}

TLinkPass::TLinkPass(const TFileActionEnv &env, TLinkKind kind, bool relativeSymlinks)
    : TFileActionPass(env)
    , m_kind(kind)
    , m_relative(relativeSymlinks)
{
}

TFileActionPass::TGroupEntry TLinkPass::enterGroup(int row)
{
    const TResultList &list = *m_env.list;
    const TGroupRun run = ScanGroupRun(list, row);
    // The kept copy is chosen afresh for each group; the first visible unmarked row serves.
    m_kept.reset();
    for (int r = row; r < run.end; ++r) {
        const TResultNodeRec &rec = list.row(r);
        if (rec.isVisible() && !rec.isMarked()) {
            m_kept = TKeptCandidate { rec.Path, rec.Size, rec.FileDate, rec.Identity };
            break;
        }
    }
    if (m_kept && m_env.sameContentGroups)
        return TGroupEntry::Enter;
    addSkipped(QStringLiteral("group %1: %2")
                   .arg(list.row(row).GroupId)
                   .arg(m_env.sameContentGroups ? QStringLiteral("no unmarked file to link to")
                                                : QStringLiteral("its files are not known to be equal")));
    // A passed-over group still counts its actionable rows as done, and the walk resumes after the
    // group's last row.
    m_progress.done += run.actionable;
    reportProgress(list.row(run.end - 1).Path);
    m_next = run.end;
    return TGroupEntry::PassOver;
}

QString TLinkPass::reachKept(THeldFile &kept) const
{
    // LinkInWay is told apart so that the message names a link on the way instead of a missing
    // file.
    const TReach reached = ReachFile(*m_env.scope, TextToPath(m_kept->Path), kept);
    if (reached == TReach::LinkInWay)
        return QStringLiteral("a folder on the way to the kept copy %1 is now a link").arg(m_kept->Path);
    if (reached != TReach::Reached || !kept.Exists)
        return QStringLiteral("the kept copy %1 is gone").arg(m_kept->Path);
    if (!kept.isRegular())
        return QStringLiteral("the kept copy %1 is no longer a regular file").arg(m_kept->Path);
    const TIdentityCheck check = CheckIdentity(kept.Status, m_kept->Size, m_kept->FileDate, m_kept->Identity);
    // Unknown is accepted like Same, so a row whose identity cannot be compared is not refused for
    // that alone.
    if (check != TIdentityCheck::Same && check != TIdentityCheck::Unknown)
        return QStringLiteral("the kept copy %1 changed since the search").arg(m_kept->Path);
    return {};
}

QByteArray TLinkPass::symlinkTarget(const QString &markedPath) const
{
    const QByteArray target = TextToPath(m_kept->Path);
    // A relative target is computed from the marked file's folder, where the link will live.
    return m_relative ? relativePath(folderOf(TextToPath(markedPath)), target) : target;
}

void TLinkPass::keptGainedName(int row, int keptFd)
{
    // A new name changes the kept file's status-change time; that change is
    // ours, so the kept row (and the next check of it) takes the new time.
    struct stat now;
    // Only a kept row with a known identity stores a change time; otherwise there is nothing to
    // update.
    if (!m_kept->Identity.isKnown() || ::fstat(keptFd, &now) != 0)
        return;
    // Seconds and nanoseconds are joined into nanoseconds: 2 s and 5 ns give 2000000005.
    m_kept->Identity.ChangeNs = qint64(now.st_ctim.tv_sec) * 1000000000 + now.st_ctim.tv_nsec;
    TResultList &list = *m_env.list;
    const qint32 group = list.row(row).GroupId;
    int first = row;
    // A group's rows are contiguous, so this steps back to the group's first row and then searches
    // forward for the kept row's path.
    while (first > 0 && list.row(first - 1).GroupId == group)
        --first;
    for (int r = first; r < list.count() && list.row(r).GroupId == group; ++r)
        if (list.row(r).Path == m_kept->Path) {
            const qint64 changed = m_kept->Identity.ChangeNs;
            list.UpdateRow(r, [changed](TResultNodeRec &rec) { rec.Identity.ChangeNs = changed; });
            markSessionModified();
            return;
        }
}

QString TLinkPass::actionLine(const QString &path) const
{
    switch (m_kind) {
    case TLinkKind::Hard:
        return QLatin1String("Link ") + path + QLatin1String(" to ") + m_kept->Path;
    case TLinkKind::Symbolic:
        return QLatin1String("Link ") + path + QLatin1String(" to ") + m_kept->Path
            + QLatin1String(" (symbolic)");
    case TLinkKind::Clone:
        break;
    }
    return QLatin1String("Clone ") + path + QLatin1String(" from ") + m_kept->Path;
}

QString TLinkPass::replace(const THeldFile &marked, const THeldFile &kept, int keptFd)
{
    const int folder = marked.Folder.get();
    QByteArray temporary;
    TFd clone;
    // error starts as EEXIST so the loop runs at least once. Each try takes a new random name, and
    // only a taken name leads to another try, up to 8 in all.
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        temporary = TemporaryNameFor(marked.Name);
        const char *name = temporary.constData();
        switch (m_kind) {
        case TLinkKind::Hard:
            error = ::linkat(kept.Folder.get(), kept.Name.constData(), folder, name, 0) == 0 ? 0 : errno;
            break;
        case TLinkKind::Symbolic:
            error = ::symlinkat(symlinkTarget(PathToText(marked.Path)).constData(), folder, name) == 0
                ? 0
                : errno;
            break;
        case TLinkKind::Clone:
            // O_EXCL makes a taken name fail with EEXIST, as linkat and symlinkat do, so all three
            // kinds retry alike. Mode 0600 keeps the empty clone private until its mode is set.
            clone = TFd(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            error = clone.isValid() ? 0 : errno;
            break;
        }
    }
    if (error != 0)
        return ErrorReason(error);
    // From here on every failure removes the temporary name, so no stray name is left behind.
    const auto fail = [folder, &temporary](const QString &why) {
        ::unlinkat(folder, temporary.constData(), 0);
        return why;
    };

    struct stat made;
    if (::fstatat(folder, temporary.constData(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(ErrorReason(errno));
    // The new name must lead to the kept file as it was examined; otherwise the kept file was
    // changed or replaced between the checks and this step.
    if (m_kind == TLinkKind::Hard && !unchanged(made, kept.Status))
        return fail(QStringLiteral("the kept copy changed meanwhile"));
    if (m_kind == TLinkKind::Clone) {
        if (::ioctl(clone.get(), FICLONE, keptFd) != 0) {
            const int cloneError = errno;
            if (cannotClone(cloneError))
                m_noCloneDevices.insert(quint64(marked.Status.st_dev));
            return fail(cannotClone(cloneError)
                    ? QStringLiteral("this file system cannot clone files (%1)").arg(ErrorReason(cloneError))
                    : ErrorReason(cloneError));
        }
        // The clone takes the marked file's owner, mode and times.
        const struct stat &own = marked.Status;
        const timespec times[2] = { own.st_atim, own.st_mtim };
        struct stat keptNow;
        // A failed fchown is tolerated when the new file already has the wanted owner and group.
        if ((::fchown(clone.get(), own.st_uid, own.st_gid) != 0
                && (made.st_uid != own.st_uid || made.st_gid != own.st_gid))
            || ::fchmod(clone.get(), own.st_mode & 07777) != 0 || ::futimens(clone.get(), times) != 0)
            return fail(QStringLiteral("its owner, mode or times cannot be given to the clone: ")
                + ErrorReason(errno));
        // The kept file is checked once more after cloning, because the clone took its extents
        // only now.
        if (::fstat(keptFd, &keptNow) != 0 || !unchanged(keptNow, kept.Status))
            return fail(QStringLiteral("the kept copy changed meanwhile"));
        // The clone's descriptor is closed before the exchange.
        clone = TFd();
    }

    if (OnBeforeExchange)
        OnBeforeExchange(PathToText(marked.Path));
    // One step: the marked name now holds the replacement, the temporary
    // name the old file.
    if (::renameat2(folder, temporary.constData(), folder, marked.Name.constData(), RENAME_EXCHANGE) != 0) {
        const int exchangeError = errno;
        // EINVAL or ENOSYS from the exchange means the file system does not offer a one-step
        // exchange of two names.
        return fail(exchangeError == EINVAL || exchangeError == ENOSYS
                ? QStringLiteral("this file system cannot exchange two names in one step")
                : ErrorReason(exchangeError));
    }
    struct stat old;
    // After the exchange the temporary name holds what the marked name held, and that must still
    // be the examined marked file.
    if (::fstatat(folder, temporary.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0
        || !unchanged(old, marked.Status)) {
        // Another file took the marked name, or the file was written to:
        // it goes back to its name, untouched.
        if (::renameat2(folder, temporary.constData(), folder, marked.Name.constData(), RENAME_EXCHANGE) != 0)
            return QStringLiteral("it changed meanwhile, and it is now %1/%2")
                .arg(PathToText(folderOf(marked.Path)), PathToText(temporary));
        // The second exchange succeeded, so the temporary name holds the replacement again, and
        // fail removes it.
        return fail(QLatin1String(OtherFileSuffix).mid(2));
    }
    // The replacement is already in place. Only the old file remains to be removed, so a failure
    // here still leaves the row replaced.
    if (::unlinkat(folder, temporary.constData(), 0) != 0)
        return QStringLiteral("replaced, but the old file stays as %1/%2: %3")
            .arg(PathToText(folderOf(marked.Path)), PathToText(temporary), ErrorReason(errno));
    return {};
}

TFileActionPass::TRowOutcome TLinkPass::handleRow(int row)
{
    const TResultList &list = *m_env.list;
    const QString path = list.row(row).Path;
    // The row is copied by value, so the recorded size, date and identity stay at hand while the
    // list changes.
    const TResultNodeRec recorded = list.row(row);
    const QString verb = m_kind == TLinkKind::Clone ? QStringLiteral("clone") : QStringLiteral("link");
    const auto handled = [this, &path] {
        ++m_progress.done;
        reportProgress(path);
    };
    const auto failed = [&](const QString &why) {
        addError(QStringLiteral("Can't %1 %2: %3").arg(verb, path, why));
        handled();
        return TRowOutcome::Next;
    };

    THeldFile file;
    // When reach fails, the row is only counted as handled here.
    if (!reach(path, m_kind == TLinkKind::Clone ? "clone" : "link", file)) {
        handled();
        return TRowOutcome::Next;
    }
    if (!file.Exists)
        return failed(QStringLiteral("not found"));
    if (file.Protected) {
        addSkipped(path + QLatin1String(ProtectedSuffix));
        handled();
        return TRowOutcome::Next;
    }
    if (!file.isRegular())
        return failed(QStringLiteral("no longer a regular file"));
    const TIdentityCheck check
        = CheckIdentity(file.Status, recorded.Size, recorded.FileDate, recorded.Identity);
    // OtherFile fails the row. Any other result besides Same and Unknown only skips it.
    if (check == TIdentityCheck::OtherFile)
        return failed(QLatin1String(OtherFileSuffix).mid(2));
    if (check != TIdentityCheck::Same && check != TIdentityCheck::Unknown) {
        addSkipped(path + QLatin1String(": changed since the search"));
        handled();
        return TRowOutcome::Next;
    }
    // The user can stop the pass here, before the kept file is touched.
    if (aborted())
        return TRowOutcome::Stop;

    THeldFile kept;
    if (const QString why = reachKept(kept); !why.isEmpty())
        return failed(why);
    // The marked name already leads to the kept file, so there is nothing to replace.
    if (sameInode(file.Status, kept.Status)) {
        addSkipped(path + QLatin1String(": already the same file as ") + m_kept->Path);
        handled();
        return TRowOutcome::Next;
    }
    const bool oneFileSystem = file.Status.st_dev == kept.Status.st_dev;
    // Symbolic links may cross file systems; hard links and clones may not.
    if (m_kind != TLinkKind::Symbolic && !oneFileSystem)
        return failed(QLatin1String("on another file system than ") + m_kept->Path);
    // After one refused clone on this device, later rows on it are counted without another
    // message.
    if (m_kind == TLinkKind::Clone && m_noCloneDevices.count(quint64(file.Status.st_dev))) {
        handled(); // said once already
        return TRowOutcome::Next;
    }
    const TFd markedFd = openExamined(file);
    const TFd keptFd = openExamined(kept);
    if (!markedFd.isValid() || !keptFd.isValid())
        return failed(QStringLiteral("it or its kept copy cannot be read: ") + ErrorReason(errno));
    // Bytes are compared just before replacing, through the descriptors opened above.
    if (!SameContent(markedFd.get(), keptFd.get()))
        return failed(QLatin1String("its bytes differ from ") + m_kept->Path + QLatin1String(" now"));

    const QString done = actionLine(path);
    // A dry run reports the action after all checks but changes nothing.
    if (isDryRun()) {
        addAction(done);
        handled();
        return TRowOutcome::Next;
    }
    if (const QString why = replace(file, kept, keptFd.get()); !why.isEmpty())
        return failed(why);
    // Only a hard link adds a name to the kept file, so only it changes the kept file's change
    // time.
    if (m_kind == TLinkKind::Hard)
        keptGainedName(row, keptFd.get());
    const QString logged = m_env.options->logOnDeleteFile ? m_env.log->Add(done) : QString();
    // A failed journal write stops the whole pass.
    if (!journal({ TJournalEntry::Linked, path, m_kept->Path, logged, qint64(file.Status.st_size), {} }))
        return TRowOutcome::Stop;
    ++m_replaced;
    m_freed += qint64(file.Status.st_size);
    markSessionModified();
    addAction(done);
    removeRowLater(row);
    handled();
    return TRowOutcome::Next;
}

} // namespace brx
