/*
 * Keeps four lifetime totals (files and bytes deleted, files and bytes moved) that are read from
 * and written to an INI document under section "General" and shown as "count [size]" text. Load
 * overwrites a counter only with a value that parses as a 64-bit integer. Save first reads the
 * existing file so that its other keys survive, then writes the four totals over it. The adders
 * clamp at the qint64 limits rather than wrapping, so a total that reaches the maximum stays
 * there.
 */
#include "storage/LifetimeCounter.h"

#include "config/IniDocument.h"
#include "config/IntegerText.h"
#include "results/FileSizeText.h"

#include <QFileInfo>

#include <limits>

namespace brx {

namespace {

const QString Section = QStringLiteral("General");
const QString DeletedKey = QStringLiteral("AllSessionDeleted");
const QString MovedKey = QStringLiteral("AllSessionMoved");
const QString DeletedBytesKey = QStringLiteral("AllSessionDeletedFz");
const QString MovedBytesKey = QStringLiteral("AllSessionMovedFz");

// A missing key yields the default "0", which parses and sets the counter to 0; text that does not
// parse leaves the counter untouched.
void readCounter(const TIniDocument &ini, const QString &key, qint64 &counter)
{
    if (const std::optional<qint64> value = parseInt64(ini.readString(Section, key, QStringLiteral("0"))))
        counter = *value;
}

// A counter read from a hand-edited file may sit next to the limit.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow is only possible when a and b share a sign, so the sign of b picks the limit: with
    // a = max - 1 and b = 5 the result is max.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QString countText(qint64 files, qint64 bytes, const QLocale &locale)
{
    // The byte count goes through FormatFileSize with the given locale, so the bracketed part
    // follows that locale's number format.
    return QString::number(files) + QLatin1String(" [") + FormatFileSize(bytes, locale) + QLatin1Char(']');
}

} // namespace

void TLifetimeCounter::Load(const QString &path)
{
    TIniDocument ini;
    ini.load(path); // a missing or unreadable file reads as empty: every key gives "0"
    readCounter(ini, DeletedKey, m_deletedFiles);
    readCounter(ini, MovedKey, m_movedFiles);
    readCounter(ini, DeletedBytesKey, m_deletedBytes);
    readCounter(ini, MovedBytesKey, m_movedBytes);
}

bool TLifetimeCounter::Save(const QString &path) const
{
    TIniDocument ini;
    // The other keys of the file stay; a file we cannot read is kept whole.
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling link, so isSymLink() is checked too;
    // either way the file must load before it is rewritten.
    if ((info.exists() || info.isSymLink()) && !ini.load(path))
        return false;
    ini.writeInteger(Section, DeletedKey, m_deletedFiles);
    ini.writeInteger(Section, MovedKey, m_movedFiles);
    ini.writeInteger(Section, DeletedBytesKey, m_deletedBytes);
    ini.writeInteger(Section, MovedBytesKey, m_movedBytes);
    return ini.save(path);
}

void TLifetimeCounter::AddDeleted(qint32 files, qint64 bytes)
{
    // The qint32 file count widens to qint64 before the saturating add.
    m_deletedFiles = saturatingAdd(m_deletedFiles, files);
    m_deletedBytes = saturatingAdd(m_deletedBytes, bytes);
}

void TLifetimeCounter::AddMoved(qint32 files, qint64 bytes)
{
    m_movedFiles = saturatingAdd(m_movedFiles, files);
    m_movedBytes = saturatingAdd(m_movedBytes, bytes);
}

QString TLifetimeCounter::DeletedText(const QLocale &locale) const
{
    return countText(m_deletedFiles, m_deletedBytes, locale);
}

QString TLifetimeCounter::MovedText(const QLocale &locale) const
{
    return countText(m_movedFiles, m_movedBytes, locale);
}

} // namespace brx
