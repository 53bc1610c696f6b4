/*
 * Parses whole numbers from text. parseInt64 strips blanks, a sign and a hexadecimal prefix
 * itself, then hands the remaining digits to QString's unsigned conversion and applies the sign
 * within qint64's range. parseInt32 narrows that result and refuses anything outside qint32.
 */
#include "config/IntegerText.h"

#include <QString>

#include <limits>

namespace brx {

std::optional<qint64> parseInt64(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    }
    // toULongLong would accept its own sign and blanks; only digits may remain here.
    if (t.isEmpty() || t.front() == u'-' || t.front() == u'+' || t.front().isSpace())
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr qulonglong maxPositive = std::numeric_limits<qint64>::max();
    if (!negative) {
        if (magnitude > maxPositive)
            return std::nullopt;
        return static_cast<qint64>(magnitude);
    }
    // A negative value may reach one past the largest positive. For "-9223372036854775808" the
    // magnitude is 2^63, which negating a qint64 cannot hold, so it maps straight to the minimum.
    if (magnitude > maxPositive + 1)
        return std::nullopt;
    return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min()
                                        : -static_cast<qint64>(magnitude);
}

std::optional<qint32> parseInt32(QStringView text)
{
    const std::optional<qint64> value = parseInt64(text);
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

} // namespace brx
