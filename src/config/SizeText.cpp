/*
 * Converts between byte counts and the text of size edits and command-line size arguments.
 * sizeToEditText picks a unit and formats two decimals. sizeFromEditText and parseSizeArgument
 * read text back into bytes; both scale by sizeUnitBytes and end in roundedBytes, which refuses
 * results beyond a signed 64-bit size. Failures come back as a TSizeValue with 0 bytes and an
 * error text.
 */
#include "config/SizeText.h"

#include <QRegularExpression>
#include <cmath>

namespace brx {

namespace {

// 2^63: the first double that no longer fits in a signed 64-bit size.
constexpr double sizeLimit = 9223372036854775808.0;

QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' is not a valid number").arg(text);
}

// Rounds a non-negative byte count, halves to the even neighbour.
TSizeValue roundedBytes(double bytes, const QString &text)
{
    // nearbyint follows the current rounding mode, which by default rounds halves to even.
    const double rounded = std::nearbyint(bytes);
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(rounded < sizeLimit))
        return { 0, QStringLiteral("'%1' is too large for a file size").arg(text) };
    return { static_cast<qint64>(rounded), {} };
}

} // namespace

qint64 sizeUnitBytes(int unit)
{
    switch (unit) {
    case suKB:
        return KB;
    case suMB:
        return MB;
    case suGB:
        return GB;
    }
    return 0;
}

QString sizeUnitCaption(int unit)
{
    switch (unit) {
    case suKB:
        return QStringLiteral("KB");
    case suMB:
        return QStringLiteral("MB");
    case suGB:
        return QStringLiteral("GB");
    }
    return {};
}

TSizeEditText sizeToEditText(qint64 bytes, const QLocale &locale)
{
    const double value = static_cast<double>(bytes);
    int unit = suKB;
    // Example: 1536 bytes is below 1 MB and shows as "1.50" KB; 500 bytes shows as "0.49" KB, and
    // 0 as "0.00" KB.
    if (value / GB >= 1)
        unit = suGB;
    else if (value / MB >= 1)
        unit = suMB;
    QLocale format = locale;
    format.setNumberOptions(QLocale::OmitGroupSeparator);
    return { format.toString(value / sizeUnitBytes(unit), 'f', 2), unit };
}

TSizeValue sizeFromEditText(const QString &text, int unit, const QLocale &locale)
{
    const qint64 unitBytes = sizeUnitBytes(unit);
    if (unitBytes == 0)
        return { 0, QStringLiteral("Unknown size unit %1").arg(unit) };
    const QString trimmed = text.trimmed();
    // Blank text returns the default value: 0 bytes and no error.
    if (trimmed.isEmpty())
        return {};
    // Group separators are refused: in German "1.5" would otherwise read as 15.
    QLocale parse = locale;
    parse.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = parse.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return { 0, notANumber(text) };
    if (number < 0)
        return { 0, QStringLiteral("'%1' is not a valid size: a size cannot be negative").arg(text) };
    // Example: "1,5" in a German locale with MB gives 1.5 × 1048576 = 1572864 bytes.
    return roundedBytes(number * static_cast<double>(unitBytes), text);
}

TSizeValue parseSizeArgument(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?\\s*([KMG]B)?$"), QRegularExpression::CaseInsensitiveOption);
    const QString usage
        = QStringLiteral("'%1' is not a valid size (bytes, or a number followed by KB, MB or GB)");
    const QRegularExpressionMatch m = form.match(text.trimmed());
    // Both digit groups empty means text such as "", "." or "KB", which is refused.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return { 0, usage.arg(text) };
    const QString whole = m.captured(1).isEmpty() ? QStringLiteral("0") : m.captured(1);
    const QString fraction = m.captured(2);
    const QString unitText = m.captured(3).toUpper();
    if (unitText.isEmpty()) {
        // Without a unit, a fraction may only be zeros: "1500.00" is 1500 bytes, and "1500.5" is
        // refused.
        if (fraction.count(u'0') != fraction.size())
            return { 0, QStringLiteral("'%1' is not a whole number of bytes").arg(text) };
        bool ok = false;
        const qint64 bytes = whole.toLongLong(&ok);
        // toLongLong fails when the digits exceed 64 bits, hence the "too large" text.
        if (!ok)
            return { 0, QStringLiteral("'%1' is too large for a file size").arg(text) };
        return { bytes, {} };
    }
    // The regular expression admits only KB, MB or GB, so anything not KB or MB here is GB.
    const int unit = unitText == u"KB" ? suKB : unitText == u"MB" ? suMB : suGB;
    bool ok = false;
    // Rebuilt with '.' and read in the C locale, so the user's locale never changes the meaning:
    // ".5kb" becomes "0.5" and 512 bytes.
    const QString number = whole + u'.' + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        return { 0, usage.arg(text) };
    return roundedBytes(value * static_cast<double>(sizeUnitBytes(unit)), text);
}

} // namespace brx
