#pragma once

#include <QLocale>
#include <QString>

namespace brx {

// The unit boxes beside the size edits, by item index.
enum TSizeUnit : int {
    suKB = 0,
    suMB = 1,
    suGB = 2,
};

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1048576;
constexpr qint64 GB = 1073741824;

// Bytes per unit; 0 for an index that is not a unit.
qint64 sizeUnitBytes(int unit);
// "KB", "MB", "GB"; empty for an index that is not a unit.
QString sizeUnitCaption(int unit);

// A size as the size edit shows it: the largest unit in which the value is at
// least 1 (KB below 1 MB), two decimals, the locale's decimal separator and no
// group separators, so the text reads back with sizeFromEditText.
struct TSizeEditText
{
    QString text;
    int unit = suKB;
};
TSizeEditText sizeToEditText(qint64 bytes, const QLocale &locale = QLocale());

// A size read from text: bytes, or an error message naming the text.
struct TSizeValue
{
    qint64 bytes = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A size edit's text in the given unit: a decimal number in the locale's
// format (no group separators) times the unit, rounded to the nearest byte
// with halves to even. Blank text is 0 (no bound). Negative numbers, numbers
// that are not finite and sizes beyond 64 bits are errors.
TSizeValue sizeFromEditText(const QString &text, int unit, const QLocale &locale = QLocale());

// A size given on the command line: whole bytes ("1500"), or a number with
// '.' as decimal point and a unit "KB", "MB" or "GB" in any case, with an
// optional space before it ("1.5MB", "2 kb").
TSizeValue parseSizeArgument(const QString &text);

} // namespace brx
