#pragma once

#include <QStringView>

#include <optional>

namespace brx {

// Whole numbers as they appear in settings and font texts: surrounding blanks
// are ignored, an optional sign, decimal digits or a "0x"/"$" hexadecimal
// form. Anything else, or a value out of range, is no number.
std::optional<qint64> parseInt64(QStringView text);
std::optional<qint32> parseInt32(QStringView text);

} // namespace brx
