#include "config/FontSpec.h"

#include "config/IntegerText.h"

namespace brx {

QString EncodeFont(const TFontSpec &font)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringList { font.name, QString::number(font.size), QString::number(font.color), flag(font.bold),
        flag(font.italic), flag(font.underline), flag(font.strikeOut) }
        .join(QLatin1Char(','));
}

void DecodeFont(const QString &text, TFontSpec &font)
{
    if (text.isEmpty())
        return;
    // Field n runs from the (n-1)-th to the n-th comma; the seventh runs to the
    // end of the text, commas and all; missing fields are empty.
    QList<QStringView> fields;
    QStringView rest(text);
    for (int i = 0; i < 6; ++i) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            break;
        fields.append(rest.left(comma));
        rest = rest.mid(comma + 1);
    }
    fields.append(rest);
    while (fields.size() < 7)
        fields.append(QStringView());

    font.name = fields[0].toString();
    if (const auto size = parseInt32(fields[1]))
        font.size = *size;
    if (const auto color = parseInt32(fields[2]))
        font.color = *color;
    const auto flag = [&](int i) {
        const auto value = parseInt32(fields[i]);
        return value && *value != 0;
    };
    font.bold = flag(3);
    font.italic = flag(4);
    font.underline = flag(5);
    font.strikeOut = flag(6);
}

} // namespace brx
