#pragma once

#include <QString>
#include <QtGlobal>

namespace brx {

// What a path names on the disk at the moment it is asked.
struct TFileStatus
{
    enum Kind : quint8 {
        Missing, // nothing of that name (or a folder on the way is gone)
        Regular, // a regular file
        Folder,
        Other, // a symbolic link (when not followed), device, FIFO or socket
        Unknown, // could not be looked at (no search permission, ...): treat as present
    };
    Kind kind = Missing;
    qint64 size = -1; // regular files only, else -1
    qint32 fileDate = -1; // DOS date-time of the modification time, local time; -1 when missing
    quint64 device = 0;
    quint64 inode = 0;

    bool isRegular() const { return kind == Regular; }
    bool isMissing() const { return kind == Missing; }
    // The same physical object (device and inode) as other; false unless both were found.
    bool sameObject(const TFileStatus &other) const
    {
        return kind != Missing && kind != Unknown && other.kind != Missing && other.kind != Unknown
            && device == other.device && inode == other.inode;
    }
};

// Looks at files for the file actions: before a deletion or move (has the
// file changed, is its kept copy still there) and afterwards (is it gone).
// Tests and benchmarks replace the disk with their own answers.
class IFileProbe
{
public:
    virtual ~IFileProbe() = default;
    // With followLinks false, a final symbolic link is reported as Other (the
    // object an unlink or rename of the path acts on); with true, the file it
    // leads to (the data the path gives when opened).
    virtual TFileStatus status(const QString &path, bool followLinks) const = 0;
};

// The real disk: lstat / stat.
class TDiskFileProbe final : public IFileProbe
{
public:
    TFileStatus status(const QString &path, bool followLinks) const override;
    // The one instance the passes use when given no probe.
    static const TDiskFileProbe &instance();
};

} // namespace brx
