#include "config/OptionsText.h"

#include <cmath>

namespace brx {

TSkipSizeText SkipSizeToText(qint64 bytes, const QLocale &locale)
{
    const bool inMegabytes = bytes <= GB;
    const double number = double(bytes) / double(inMegabytes ? MB : GB);
    const bool whole = std::fmod(number, 1.0) == 0.0;
    QString text = locale.toString(number, 'f', whole ? 0 : 2);
    // No group separators: the text must read back as it is shown.
    text.remove(locale.groupSeparator());
    return { text, inMegabytes ? suMB : suGB };
}

TSizeValue SkipSizeFromText(const QString &text, int unit, const QLocale &locale)
{
    const qint64 unitBytes = sizeUnitBytes(unit);
    QLocale parse = locale;
    parse.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = parse.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number) || unitBytes == 0)
        return { 0, QLatin1String(InvalidSkipSizeText) };
    const double bytes = std::nearbyint(number * double(unitBytes)); // halves to even
    if (bytes < double(MB))
        return { 0, QLatin1String(MinimumSkipSizeText) };
    // Far beyond any disk, but a 64-bit size must hold it.
    if (bytes >= 9.2e18)
        return { 0, QLatin1String(InvalidSkipSizeText) };
    return { qint64(bytes), {} };
}

QString FontText(const TFontSpec &font)
{
    const QString colour = QString::number(quint32(font.color), 16).toUpper().rightJustified(6, u'0');
    return font.name + u',' + QString::number(font.size) + u',' + colour;
}

} // namespace brx
