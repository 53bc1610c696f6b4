#pragma once

#include "config/Colors.h"

#include <QFont>
#include <QString>

namespace brx {

// The font of the result list and the main window's lists, as the settings keep it.
struct TFontSpec
{
    QString name = QStringLiteral("Tahoma");
    int size = 8; // points
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // The colour is not part of a QFont; views take it from ColorToQColor.
    QFont toQFont() const;
    // Reads face, size and style from a QFont; the colour stays.
    void assignFrom(const QFont &font);

    bool operator==(const TFontSpec &) const = default;
};

// Seven comma-separated fields: face, size, colour (signed decimal), then
// bold, italic, underline and strike-out as "1" or "0".
QString EncodeFont(const TFontSpec &font);
// Applies a text made by EncodeFont onto font. An empty text changes nothing;
// a size or colour that is not a whole number keeps the old one; the style is
// rebuilt from the four flag fields, each non-zero number adding its style.
void DecodeFont(const QString &text, TFontSpec &font);

} // namespace brx
