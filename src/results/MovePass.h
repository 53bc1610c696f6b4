#pragma once

#include "results/FileActions.h"

#include <QHash>
#include <QSet>

#include <functional>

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
// for an empty one, "Folder " + folder + " does not exist" for one that is
// not an existing folder; empty when the folder will do.
QString CheckMoveDestination(const QString &folder);

// The first free name for target: the name without its extension, then
// "(" + n + ")" and the extension, for the smallest n from 1 for which taken
// says no. A leading dot starts no extension (".profile" gives
// ".profile(1)"). Empty when no n up to a million is free.
QString AutoResolvedName(const QString &target, const std::function<bool(const QString &)> &taken);

// Move To: moves the marked visible rows' files into one folder, in list
// order. A file already in the destination folder stays; a missing source is
// logged (path + " not found") and its row removed; a moved file's row is
// removed. A move never replaces an existing file unless the choice is
// mcOverwrite, and then in one step. Files of a group with other rows left
// in place go only while one of those files is still a separate copy.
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
    bool walk(int &budget) override;

private:
    void handleRow(int row);
    bool inDestination(const QString &source);
    bool taken(const QString &path) const;

    QString m_destination;
    TMoveConflict m_conflict;
    bool m_moveWholeGroups;
    TFileStatus m_destinationStatus;
    QHash<QString, bool> m_folderIsDestination;
    QSet<QString> m_plannedTargets; // a dry run's targets, taken as if moved
    qint32 m_previousGroup = 0;
    bool m_first = true;
    bool m_groupWhole = false;
    TKeptCopies m_kept;
};

} // namespace brx
