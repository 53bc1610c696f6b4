#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace brx {

// The fields only MP3 and picture results carry. Rows of the other modes have
// no tail at all, which keeps a million-row true-duplicate result small.
struct TResultTail
{
    // MP3 tail
    QString Artist;
    QString Title;
    QString Album;
    qint32 Bitrate = -1; // kbit/s, -1 unknown
    qint32 TrackLength = -1; // seconds, -1 unknown
    // picture tail
    qint32 PicHeight = 0;
    qint32 PicWidth = 0;

    bool operator==(const TResultTail &) const = default;
};

// The physical file a row stands for, as the search found it: with the row's
// Size it tells whether the file at the row's path is still that file,
// unchanged. Device and Inode both 0: not known (a session written before
// identities were kept).
struct TRowIdentity
{
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 ModifyNs = 0; // modification time, nanoseconds since 1970
    qint64 ChangeNs = 0; // status-change time: no one can set it back

    bool isKnown() const { return Device != 0 || Inode != 0; }
    bool operator==(const TRowIdentity &) const = default;
};

// Row states of the result list, kept in the record so that marking,
// protection and the group filter work on plain data.
enum TRowState : quint8 {
    rsChecked = 0x01, // marked
    rsDisabled = 0x02, // protected: the mark cannot change
    rsHidden = 0x04, // hidden by the group filter
};

// One row of the result list: one duplicate file.
struct TResultNodeRec
{
    TResultNodeRec() = default;
    TResultNodeRec(const TResultNodeRec &other);
    TResultNodeRec &operator=(const TResultNodeRec &other);
    TResultNodeRec(TResultNodeRec &&) noexcept = default;
    TResultNodeRec &operator=(TResultNodeRec &&) noexcept = default;

    QString Path; // folder and name
    qint64 Size = 0; // bytes
    qint64 ThumbId = 0; // key in the thumbnail cache; -1 wanted but not made yet
    quint32 FileDate = 0; // DOS date-time, local time
    qint32 GroupId = 0; // from 1
    qint32 IconIndex = -1; // -1 not looked up yet
    quint8 Band = 0; // colour band of the group, 0 or 1
    quint8 States = 0; // TRowState bits
    std::unique_ptr<TResultTail> Tail; // smMp3 and smPicture rows only
    TRowIdentity Identity;

    bool isMarked() const { return States & rsChecked; }
    bool isDisabled() const { return States & rsDisabled; }
    bool isHidden() const { return States & rsHidden; }
    bool isVisible() const { return !(States & rsHidden); }
    void setState(TRowState state, bool on) { States = on ? (States | state) : (States & ~state); }

    // The tail, or one with the "unknown" values for rows without one.
    const TResultTail &tail() const;
    // The tail, made when the row has none yet.
    TResultTail &tail();

    bool operator==(const TResultNodeRec &other) const;
};

// The file-name part of a path: after the last "/".
QStringView fileNamePart(const QString &path);
// The folder part: up to and including the last "/"; empty without one.
QStringView folderPart(const QString &path);

} // namespace brx
