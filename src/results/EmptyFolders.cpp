/*
 * Records the files an action took away, grouped by folder, then removes the folders those
 * removals left empty, working upwards. RemoveEmpty handles folders deepest first. Each removed
 * folder counts as a gone name in its parent, which is queued in turn. A dry run deletes nothing:
 * a folder counts as removable when each of its entries is a taken file or a folder already
 * counted.
 */
#include "results/EmptyFolders.h"

#include "config/PathText.h"
#include "results/HeldPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace brx {

namespace {

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A path with no slash, or with only a leading one, has the root as its parent: "/a" gives
    // "/".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Whether every entry of the held folder is a name in `gone`.
bool onlyHolds(const THeldFile &folder, const std::set<QByteArray> &gone)
{
    const int fd = ::openat(
        folder.Folder.get(), folder.Name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool only = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!gone.count(name)) {
            only = false;
            break;
        }
    }
    ::closedir(dir);
    return only;
}

} // namespace

void TEmptiedFolders::Took(const QString &filePath)
{
    const QByteArray path = TextToPath(filePath);
    m_taken[parentOf(path)].insert(nameOf(path));
}

TEmptiedFolders::TOutcome TEmptiedFolders::RemoveEmpty(const TActionScope &scope, bool dryRun) const
{
    TOutcome outcome;
    // Deepest first, so that a folder is looked at after the folders in it.
    std::map<QByteArray, std::set<QByteArray>> gone = m_taken;
    // Orders by slash count, more slashes first, then by bytes, so "/a/b/c" comes before "/a/b"
    // and folders of equal depth stay distinct in the set.
    const auto deepest = [](const QByteArray &a, const QByteArray &b) {
        const qsizetype da = a.count('/'), db = b.count('/');
        return da != db ? da > db : a < b;
    };
    std::set<QByteArray, decltype(deepest)> waiting(deepest);
    for (const auto &[folder, names] : gone)
        waiting.insert(folder);

    while (!waiting.empty()) {
        const QByteArray folder = *waiting.begin();
        waiting.erase(waiting.begin());
        const TActionScope::TRoot *root = scope.rootOf(folder);
        // Folders outside every searched root, and the roots themselves, are never removed.
        if (!root || root->Path == folder)
            continue; // a searched folder always stays
        THeldFile held;
        if (ReachFile(scope, folder, held) != TReach::Reached || !held.Exists || !S_ISDIR(held.Status.st_mode)
            || held.Protected || scope.isProtected(held.Status))
            continue;
        if (dryRun) {
            if (!onlyHolds(held, gone[folder]))
                continue;
        } else if (::unlinkat(held.Folder.get(), held.Name.constData(), AT_REMOVEDIR) != 0) {
            const int error = errno;
            if (error != ENOTEMPTY && error != EEXIST && error != ENOENT)
                outcome.Errors << QStringLiteral("Can't remove folder %1: %2")
                                      .arg(PathToText(folder), ErrorReason(error));
            continue;
        }
        outcome.Removed << PathToText(folder);
        const QByteArray parent = parentOf(folder);
        // The parent is shallower, so it is looked at after every deeper folder, with this folder
        // now among its gone names.
        gone[parent].insert(nameOf(folder));
        waiting.insert(parent);
    }
    return outcome;
}

} // namespace brx
