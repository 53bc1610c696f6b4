#pragma once

#include "config/FontSpec.h"
#include "config/SizeText.h"

#include <QLocale>
#include <QString>

namespace brx {

inline constexpr char InvalidSkipSizeText[] = "Invalid value for minimum file size for skipping";
inline constexpr char MinimumSkipSizeText[] = "minimum value for minimum file size for skipping is 1 MB";

// The size for skipping as the options dialog shows it: up to 1 GB (and for
// any negative value) in "MB", above it in "GB"; two decimals when the
// number has a fraction, none otherwise.
struct TSkipSizeText
{
    QString number;
    int unit = suMB; // suMB or suGB
};
TSkipSizeText SkipSizeToText(qint64 bytes, const QLocale &locale = QLocale());

// The size for skipping typed into the dialog: the number (the locale's
// decimal separator) times the unit, halves rounded to even. A text that is
// no number gives InvalidSkipSizeText, a size below 1 MB MinimumSkipSizeText.
TSizeValue SkipSizeFromText(const QString &text, int unit, const QLocale &locale = QLocale());

// The font as the dialog's read-only box shows it: face, size in points and
// the colour value in upper-case hexadecimal of at least six digits
// ("Tahoma,8,FF000008").
QString FontText(const TFontSpec &font);

} // namespace brx
