#pragma once

#include <QColor>
#include <QPalette>

namespace brx {

// A colour value as the settings store it: the low three bytes are red,
// green and blue from the least significant byte up; a top byte of 0xFF names
// a system colour by its low byte (the Windows COLOR_* index).
using TColor = qint32;

inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F); // -16777201
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);

constexpr bool isSystemColor(TColor value)
{
    return (static_cast<quint32>(value) >> 24) == 0xFF;
}
// System colours come from the palette's matching role; an unknown system
// index is black, as the system answers for it.
QColor ColorToQColor(TColor value, const QPalette &palette);
// Plain colours only; alpha is dropped.
TColor QColorToColor(const QColor &color);

} // namespace brx
