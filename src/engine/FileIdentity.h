#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

struct stat;

namespace brx {

// What a file was when the search recorded it: the physical file (device and
// inode) with its size and modification date at that time.
struct TFileIdentity
{
    uint64_t Device = 0;
    uint64_t Inode = 0; // Device and Inode both 0: not known (a row read from a session)
    int64_t Size = -1; // -1: not compared
    uint32_t FileDate = 0; // DOS date-time, local time; 0: not compared

    bool knowsFile() const { return Device != 0 || Inode != 0; }
    bool sameFile(const TFileIdentity &other) const { return Device == other.Device && Inode == other.Inode; }
};

// The identity of what a stat call returned.
TFileIdentity identityOf(const struct stat &st);

enum class TFileCheck {
    Same, // still the recorded file, unchanged
    Missing, // nothing of that name, or its folder cannot be reached
    NotRegular, // a folder, link, device, FIFO or socket stands there now
    OtherFile, // another physical file stands there now
    Changed, // the recorded file, but its size or date changed
};

// Compares what stands at path now with what was recorded. The last
// component of the path is never followed, so a link put in place of the file
// is no longer the file. Works for paths of any length.
TFileCheck CheckFileIdentity(QByteArrayView path, const TFileIdentity &recorded);
// The same for a file already open.
TFileCheck CheckOpenFile(int fd, const TFileIdentity &recorded);
// True when path still is the recorded, unchanged file.
inline bool IsRecordedFile(QByteArrayView path, const TFileIdentity &recorded)
{
    return CheckFileIdentity(path, recorded) == TFileCheck::Same;
}
// True when both paths name one physical file now (a hard link, a bind mount,
// or a folder reached twice); false when either cannot be examined.
bool SamePhysicalFile(QByteArrayView a, QByteArrayView b);

// Raises the soft limit of open file descriptors to the hard limit, as other
// file tools do: a search holds many files open at once. Returns the soft
// limit then in force, or -1 when there is none.
long RaiseFileDescriptorLimit();

// open(2) relative to dirFd (AT_FDCWD for the working folder) for paths of
// any length: a path longer than the system's limit is opened one piece after
// the other, each piece below the limit. Returns the descriptor or -1 with errno.
int openAnyLength(int dirFd, QByteArrayView path, int flags);
// fstatat(2) with AT_SYMLINK_NOFOLLOW for paths of any length.
int lstatAnyLength(QByteArrayView path, struct stat &st);

} // namespace brx
