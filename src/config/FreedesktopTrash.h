#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

namespace brx {

// What a trash call did. error is an errno value (0 on success).
struct TTrashResult
{
    bool ok = false;
    int error = 0;
    QByteArray trashedAs; // the absolute path of the file inside the trash's files/ folder
};

// Moves the entry `name` (one path component, raw bytes, no '/') of the open folder
// `parentFd` into the trash of the file system it lives on, as freedesktop.org's Trash
// 1.0 lays it out. `absolutePath` is the entry's absolute path in raw bytes (used for
// `Path=` and the top folder's relative path), the caller's spelling of parentFd + name.
// `now` is the deletion time (local time). Never copies: the file is renamed, so it must
// be on the trash's file system.
//
// The entry is never followed (a link is trashed as the link); a folder is refused
// with EISDIR. A file on the file system of the data folder ($XDG_DATA_HOME, else
// $HOME/.local/share) goes to its Trash (it and the data folder made with mode 0700 where missing); any other
// file goes to $topdir/.Trash/$uid (a sticky, non-link .Trash) or $topdir/.Trash-$uid
// (a non-link folder of this user with mode 0700) of its own mount. Errors: EINVAL for
// a bad name or an absolutePath that does not end in it, ENOENT when there is no data
// folder at all (no usable HOME), EXDEV when the mount's trash folders fail their checks,
// else the errno of the failing call (ENOSPC, EACCES, EROFS...). A failed call leaves
// nothing behind in a top folder; a home Trash it made stays.
TTrashResult TrashAt(int parentFd, QByteArrayView name, QByteArrayView absolutePath, const QDateTime &now);

// The `Path=` value of a .trashinfo file: every byte except the unreserved characters
// (letters, digits and -_.!~*'()) and '/' written as %XX.
QByteArray TrashPathEncode(QByteArrayView absoluteOrRelativePath);

} // namespace brx
