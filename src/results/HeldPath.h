#pragma once

#include "config/PosixFile.h"
#include "results/ResultNodeRec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <vector>

namespace brx {

// A folder's place in the file system, whatever path leads to it.
struct TFolderKey
{
    quint64 Device = 0;
    quint64 Inode = 0;
    bool operator==(const TFolderKey &) const = default;
};
TFolderKey FolderKeyOf(const struct stat &st);

// The identity of what a stat call returned.
TRowIdentity IdentityOf(const struct stat &st);

// What a file action may reach and what it must leave alone: the folders
// the search looked in, and the protected folders, known by their (device,
// inode) so that no link, bind mount or spelling leads around them.
class TActionScope
{
public:
    struct TRoot
    {
        QByteArray Path; // absolute, no trailing "/" (but "/" itself)
        bool UnderProtected = false; // a protected folder holds it
    };

    TActionScope() = default;
    // searched: the folders of the search; protectedFolders: the protected
    // folders, resolved now with links followed. Folders that are not
    // absolute take no part.
    TActionScope(const QStringList &searched, const QStringList &protectedFolders);

    const std::vector<TRoot> &Roots() const { return m_roots; }
    bool isProtected(const struct stat &folder) const;
    bool hasProtected() const { return !m_protected.empty(); }
    // Adds a protected folder by its key (a destination's own folders).
    void addProtected(const TFolderKey &key) { m_protected.push_back(key); }
    // Whether the folder (links followed) or a folder above it is protected.
    bool isProtectedPath(QByteArrayView folder) const;
    // The searched folder path lies in, the longest one; null when none.
    const TRoot *rootOf(QByteArrayView path) const;

private:
    std::vector<TRoot> m_roots;
    std::vector<TFolderKey> m_protected;
};

// Why a row's path cannot be acted on, or empty when it can ("not ..."): it must be
// absolute, have no empty, "." or ".." parts, and lie inside one of the
// searched folders (compared byte for byte).
QString CheckRowPath(const QString &path, const QStringList &searchedFolders);

enum class TReach {
    Reached, // the folder is held; the name may or may not exist in it
    Outside, // the path is not inside a searched folder, or is malformed
    LinkInWay, // a folder on the way is a link or no folder any more
    FolderMissing, // a folder on the way is gone
    Error, // another failure; THeldFile::Error says which
};

// A file reached from its searched folder one folder at a time without
// following a link: its folder stays open, so whatever happens to the path
// text afterwards, an action on Name in Folder acts on this folder.
struct THeldFile
{
    TFd Folder;
    QByteArray Name;
    QByteArray Path;
    struct stat Status = {}; // of Name in Folder, links not followed
    bool Exists = false;
    bool Protected = false; // a protected folder is on the way
    int Error = 0; // errno of a failure

    // Looks at the name again; false when it is gone or cannot be examined.
    bool Restat();
    bool isRegular() const { return Exists && S_ISREG(Status.st_mode); }
};

TReach ReachFile(const TActionScope &scope, QByteArrayView path, THeldFile &out);

// How what stands at a name now compares with what a row recorded.
enum class TIdentityCheck {
    Same,
    Unknown, // the row does not record its file: only size and date compared
    OtherFile, // another physical file took the name
    SizeChanged,
    Modified, // the recorded file, written to or touched since
};
TIdentityCheck CheckIdentity(
    const struct stat &now, qint64 recordedSize, quint32 recordedDate, const TRowIdentity &recorded);

// Whether the file was written to or touched since the row was recorded:
// its modification or status-change time moved (only the DOS date is known
// of a row without identity).
bool TimesChanged(const struct stat &now, quint32 recordedDate, const TRowIdentity &recorded);

// Whether two open regular files hold the same bytes, read to the end now.
bool SameContent(int a, int b);

// The text of an errno value, as the system words it.
QString ErrorReason(int error);

} // namespace brx
