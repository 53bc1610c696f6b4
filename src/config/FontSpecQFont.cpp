#include "config/FontSpec.h"

// Kept apart from the settings text, so that reading the settings does not
// need Qt Gui.

namespace brx {

QFont TFontSpec::toQFont() const
{
    QFont font(name);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

void TFontSpec::assignFrom(const QFont &font)
{
    name = font.family();
    if (font.pointSize() > 0)
        size = font.pointSize();
    bold = font.bold();
    italic = font.italic();
    underline = font.underline();
    strikeOut = font.strikeOut();
}

} // namespace brx
