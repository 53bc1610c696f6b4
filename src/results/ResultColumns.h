#pragma once

#include "results/ResultNodeRec.h"

#include <QLocale>
#include <QString>

#include <array>

namespace brx {

// A column's tag decides its content, whatever its position or caption.
enum TResultColumnTag : int {
    ctName = 0,
    ctFolder = 1,
    ctSize = 2,
    ctDateModified = 3,
    ctGroupId = 4,
    ctArtist = 5,
    ctAlbum = 6,
    ctTitle = 7,
    ctBitrate = 8,
    ctTrackLength = 9,
    ctDimension = 10,
};

struct TResultColumn
{
    const char *caption;
    int tag;
    Qt::Alignment alignment;
};

inline constexpr int ResultColumnCount = 11;

// The columns in display order.
const std::array<TResultColumn, ResultColumnCount> &resultColumns();
// The display position of a tag; -1 for no column.
int columnOfTag(int tag);

// Whether a column of that caption is shown in the mode: its caption,
// lower-cased, is in the mode's list.
bool isColumnShownInMode(const QString &caption, quint8 mode);
// The shown state of every column, in display order.
std::array<bool, ResultColumnCount> AutoHideColumns(quint8 mode);

// The cell text of a row for a column tag. mode is the search mode of the
// current criteria: it decides the MP3 and picture columns, not the row's tail.
QString ColumnText(const TResultNodeRec &row, int tag, quint8 mode, const QLocale &locale = QLocale());

} // namespace brx
