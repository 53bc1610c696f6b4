#pragma once

#include "results/FileActions.h"
#include "results/HeldPath.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <set>
#include <utility>

namespace brx {

// "If file already exist in destination folder".
enum TMoveConflict : int {
    mcAutoResolve = 0, // "Auto resolve new name": a(1).txt, a(2).txt, ...
    mcOverwrite = 1, // "Overwrite": replaced in one step
    mcSkip = 2, // "Dont copy / move"
};

// "Can't move " + source + CR + " to " + target
QString MoveErrorText(const QString &source, const QString &target);

inline constexpr char MoveToCaption[] = "Move To";
inline constexpr char SelectFolderFirstText[] = "Please select folder first";
// The "Move To" dialog's check of its folder: "Please select folder first"
// for an empty one, "Folder " + folder + " does not exist" for one that does
// not exist, folder + " is not a folder" for another kind of file; empty when
// the folder will do.
QString CheckMoveDestination(const QString &folder);
// The folder a typed destination names: a leading "~" is the home folder,
// and a relative one is taken against the working folder now, so that it
// cannot change meaning later.
QString ResolveMoveDestination(const QString &typed);

// The first free name for target: the name without its extension, then
// "(" + n + ")" and the extension, for the smallest n from 1 for which taken
// says no. A leading dot starts no extension (".profile" gives
// ".profile(1)"). Empty when no n up to a million is free.
QString AutoResolvedName(const QString &target, const std::function<bool(const QString &)> &taken);

// Removes the copy a move across file systems is making, if one is being
// made; safe to call from a signal handler (the second Ctrl+C).
void RemoveUnfinishedCopy();

// Moves a held regular file to name in the open folder (whose path is
// folderText, ending in "/"): a rename on one file system; across file
// systems a copy under a temporary name, checked byte for byte and put in
// place only once the source is gone. Never replaces a name unless replace.
// Should the name be taken while the copy was made, the file takes the next
// free name. Returns 0 or the errno; name is the name the file has now.
int MoveHeldFile(IPlatformServices &platform, const THeldFile &source, int folder, const QString &folderText,
    QByteArray &name, bool replace);

// Move To: moves the marked visible rows' files into one folder, in list
// order. A file already in the destination folder stays; a missing source is
// logged (path + " not found") and its row removed; a moved file's row is
// removed. A move never replaces an existing file unless the choice is
// mcOverwrite, and then in one step, and even then never a file this pass
// moved in, a file of the result list, a file in a protected folder or
// anything but a regular file. Across file systems the file is copied under
// a temporary name, checked, and put in place only once the source is gone.
// Files of a group with other rows left in place go only while one of those
// files is still a separate copy.
class TMovePass final : public TFileActionPass
{
public:
    // destination: an existing folder (a trailing "/" is added). With
    // moveWholeGroups false, groups whose every visible row is marked are
    // passed over (the command line's default).
    TMovePass(const TFileActionEnv &env, const QString &destination, TMoveConflict conflict,
        bool moveWholeGroups = true);

    const QString &Destination() const { return m_destination; }

protected:
    // Passes over a group marked whole unless whole groups are moved.
    TGroupEntry enterGroup(int row) override;
    TRowOutcome handleRow(int row) override;

private:
    bool taken(const QString &path) const;
    // Why an existing target must not be replaced, or empty.
    QString replaceRefusal(const QByteArray &name) const;
    QString targetText(const QByteArray &name) const;

    QString m_destination;
    TMoveConflict m_conflict;
    bool m_moveWholeGroups;
    TFd m_destinationFolder;
    struct stat m_destinationStatus = {};
    bool m_destinationProtected = false;
    QSet<QByteArray> m_movedIn; // names this pass put into the destination
    std::set<std::pair<quint64, quint64>> m_resultFiles; // (device, inode) of every row
    QSet<QString> m_resultPaths;
    QSet<QString> m_plannedTargets; // a dry run's targets, taken as if moved
    bool m_groupWhole = false;
    TKeptCopies m_kept;
};

} // namespace brx
