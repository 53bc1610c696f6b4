/*
 * Holds the result list's fixed column table and derives from it each column's position, whether
 * it shows in a search mode, and a row's cell text. Display position and tag are independent:
 * columnOfTag searches the table, and ColumnText switches on the tag alone.
 */
#include "results/ResultColumns.h"

#include "config/DateTime.h"
#include "config/SearchCriteria.h"
#include "results/FileSizeText.h"

#include <algorithm>
#include <initializer_list>

namespace brx {

namespace {

constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// The order differs from the tag numbers: Artist (tag 5) sits at position 4, and Group ID (tag 4)
// sits at position 10.
const std::array<TResultColumn, ResultColumnCount> columns { {
    { "Name", ctName, left },
    { "Folder", ctFolder, left },
    { "Size", ctSize, right },
    { "Date Modified", ctDateModified, left },
    { "Artist", ctArtist, left },
    { "Title", ctTitle, left },
    { "Album", ctAlbum, left },
    { "Bitrate", ctBitrate, left },
    { "Track Length", ctTrackLength, left },
    { "Dimension", ctDimension, left },
    { "Group ID", ctGroupId, right },
} };

const QString notAvailable = QStringLiteral("n/a");

} // namespace

const std::array<TResultColumn, ResultColumnCount> &resultColumns()
{
    return columns;
}

int columnOfTag(int tag)
{
    // A linear search: columnOfTag(ctGroupId) gives 10, and an unknown tag gives -1.
    for (int i = 0; i < ResultColumnCount; ++i)
        if (columns[i].tag == tag)
            return i;
    return -1;
}

bool isColumnShownInMode(const QString &caption, quint8 mode)
{
    // The match is by caption text, lower-cased, so a caption changed in the table must also
    // change in these lists, or its column is hidden.
    static const std::initializer_list<const char *> base { "name", "folder", "size", "date modified",
        "group id" };
    static const std::initializer_list<const char *> picture { "dimension" };
    static const std::initializer_list<const char *> mp3 { "artist", "album", "title", "bitrate",
        "track length" };
    const QString lower = caption.toLower();
    const auto inList = [&lower](const std::initializer_list<const char *> &list) {
        return std::any_of(
            list.begin(), list.end(), [&lower](const char *c) { return lower == QLatin1String(c); });
    };
    // Base columns show in every mode; the picture and MP3 columns show only in their own modes;
    // any other caption gives false.
    if (inList(base))
        return true;
    if (mode == smPicture)
        return inList(picture);
    if (mode == smMp3)
        return inList(mp3);
    return false;
}

std::array<bool, ResultColumnCount> AutoHideColumns(quint8 mode)
{
    std::array<bool, ResultColumnCount> shown {};
    for (int i = 0; i < ResultColumnCount; ++i)
        shown[i] = isColumnShownInMode(QLatin1String(columns[i].caption), mode);
    return shown;
}

QString ColumnText(const TResultNodeRec &row, int tag, quint8 mode, const QLocale &locale)
{
    const TResultTail &tail = row.tail();
    switch (tag) {
    case ctName:
        return fileNamePart(row.Path).toString();
    case ctFolder:
        return folderPart(row.Path).toString();
    case ctSize:
        // A negative size shows as an empty cell, and an invalid DOS date does the same.
        return row.Size < 0 ? QString() : FormatFileSize(row.Size, locale);
    case ctDateModified:
        return isValidDosDateTime(row.FileDate) ? FormatDateTimeText(dosDateTimeToLocal(row.FileDate), locale)
                                                : QString();
    case ctGroupId:
        return QString::number(row.GroupId);
    case ctArtist:
        // Outside their own mode, or when the value is missing (a negative bitrate or length, or a
        // zero width or height), these columns show "n/a"; a picture of 640 by 480 shows
        // "640x480".
        return mode == smMp3 ? tail.Artist : notAvailable;
    case ctTitle:
        return mode == smMp3 ? tail.Title : notAvailable;
    case ctAlbum:
        return mode == smMp3 ? tail.Album : notAvailable;
    case ctBitrate:
        return mode == smMp3 && tail.Bitrate >= 0 ? QString::number(tail.Bitrate) + QLatin1String(" kbit")
                                                  : notAvailable;
    case ctTrackLength:
        return mode == smMp3 && tail.TrackLength >= 0
            ? QString::number(tail.TrackLength) + QLatin1String(" s")
            : notAvailable;
    case ctDimension:
        return mode == smPicture && tail.PicWidth > 0 && tail.PicHeight > 0
            ? QString::number(tail.PicWidth) + QLatin1Char('x') + QString::number(tail.PicHeight)
            : notAvailable;
    default:
        return {};
    }
}

} // namespace brx
