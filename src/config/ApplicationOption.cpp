/*
 * Loads and saves the program's settings as an INI file through TIniDocument, with keys grouped
 * under six section names. LoadFromIni gives each field a fixed default whenever its key is
 * missing or unreadable. SaveToIni first loads the existing file and overwrites only the keys it
 * knows, so unknown keys and the order of existing keys survive. The date helpers form a round
 * trip for the purge date: dateToText writes with a four-digit year and checks that dateFromText
 * reads the text back, falling back to ISO text. CopyFrom copies only part of the fields from
 * another object.
 */
#include "config/ApplicationOption.h"

#include "config/Clock.h"
#include "config/IniDocument.h"
#include "config/IntegerText.h"

#include <QLocale>

namespace brx {

namespace {

const QString General = QStringLiteral("General");
const QString CheckContent = QStringLiteral("Check Content");
const QString Advanced = QStringLiteral("Advanced");
const QString Preferences = QStringLiteral("Preferences");
const QString Confirmation = QStringLiteral("Confirmation");
const QString Log = QStringLiteral("Log");

constexpr qint64 defaultMinFileSizeToSkip = 104857600;
constexpr qint64 defaultMinFileSizeToMultithreading = 5242880;

// A 64-bit size is stored as decimal text; text that is no number gives fallback.
qint64 readSize(const TIniDocument &ini, const QString &section, const QString &key, qint64 fallback)
{
    // The fallback is passed in as text too, so a missing key parses back to the fallback.
    // value_or covers text that is no number, for example "abc" gives the fallback.
    return parseInt64(ini.readString(section, key, QString::number(fallback))).value_or(fallback);
}

// A two-digit year read with "yy" lands in the 1900s; move it to the century
// that puts it nearest to today.
QDate nearestCentury(QDate date, const QDate &today)
{
    // With today in 2024 the cutoff year is 1974: a parsed 1925 becomes 2025, while 1980 stays. An
    // invalid date is returned unchanged.
    while (date.isValid() && date.year() < today.year() - 50)
        date = date.addYears(100);
    return date;
}

} // namespace

QString TApplicationOption::dateFormat()
{
    // Only a format without "yyyy" is widened; for example "M/d/yy" becomes "M/d/yyyy". The result
    // is what dateToText writes and what dateFromText tries first.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString TApplicationOption::dateToText(const QDate &date)
{
    // The round-trip check passes the date itself as "today". An invalid date gives empty text,
    // which reads back as an invalid date; two invalid QDates compare equal, so the empty text is
    // kept.
    QString text = QLocale().toString(date, dateFormat());
    // A few locales write digits that Qt cannot read back; the file then
    // gets the ISO form, which reading also accepts.
    if (dateFromText(text, date) != date)
        return date.toString(Qt::ISODate);
    return text;
}

QDate TApplicationOption::dateFromText(const QString &text, const QDate &today)
{
    // Empty or all-blank text gives an invalid QDate, which LoadFromIni replaces with today.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale locale;
    // A four-digit field also takes one or two digits; such a year is not
    // what this program writes, so it is left to the locale's own format.
    QDate date = locale.toDate(t, dateFormat());
    // The year check rejects a short year read through the four-digit format. For example "5/3/24"
    // can come back as year 24 and is then retried with the locale's own short format.
    if (date.isValid() && date.year() >= 1000)
        return date;
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    date = locale.toDate(t, shortFormat);
    // A date from a two-digit format is moved to the nearest century. With today in 2024, "5/3/30"
    // first reads as 1930 and becomes 2030.
    if (date.isValid())
        return shortFormat.contains(QLatin1String("yyyy")) ? date : nearestCentury(date, today);
    // Last resort: ISO text, the form dateToText falls back to, so a file it wrote always reads
    // back.
    return QDate::fromString(t, Qt::ISODate);
}

void TApplicationOption::LoadFromIni(const QString &path)
{
    // Uses the real clock. The overload below takes an IClock, so "today" can be fixed from
    // outside.
    const SystemClock clock;
    LoadFromIni(path, clock);
}

void TApplicationOption::LoadFromIni(const QString &path, const IClock &clock)
{
    TIniDocument ini;
    ini.load(path); // a missing or unreadable file reads as empty: every key takes its fallback

    deleteMethod = static_cast<quint8>(ini.readInteger(General, QStringLiteral("deleteMethod"), 0));
    forceShutdown = ini.readBool(General, QStringLiteral("forceShutdown"), true);
    isSaveSessionWarning = ini.readBool(General, QStringLiteral("isSaveSessionWarning"), true);
    removeEmptyFolders = ini.readBool(General, QStringLiteral("removeEmptyFolders"), false);

    allowSkip = ini.readBool(CheckContent, QStringLiteral("allowSkip"), true);
    minFileSizeToSkip
        = readSize(ini, CheckContent, QStringLiteral("minFileSizeToSkip"), defaultMinFileSizeToSkip);
    deleteIfNoPair = ini.readBool(CheckContent, QStringLiteral("deleteIfNoPair"), true);
    useDigestCache = ini.readBool(CheckContent, QStringLiteral("useDigestCache"), true);

    // Integer keys without a readSize call go through readInteger, while the two 64-bit sizes use
    // readSize.
    CthreadCount = ini.readInteger(Advanced, QStringLiteral("CthreadCount"), 100);

    groupColor1 = ini.readInteger(Preferences, QStringLiteral("groupColor1"), 16777215);
    groupColor2 = ini.readInteger(Preferences, QStringLiteral("groupColor2"), 16446961);
    isPlaySoundAfterSearch = ini.readBool(Preferences, QStringLiteral("isPlaySoundAfterSearch"), true);
    isMinToTray = ini.readBool(Preferences, QStringLiteral("isMinToTray"), false);
    soundFile = ini.readString(Preferences, QStringLiteral("soundFile"), QString());
    selColor = ini.readInteger(Preferences, QStringLiteral("selColor"), 14647357);
    splitterColor = ini.readInteger(Preferences, QStringLiteral("splitterColor"), clBtnFace);
    DecodeFont(ini.readString(Preferences, QStringLiteral("VTFont"), QString()), VTFont);
    isShowGrid = ini.readBool(Preferences, QStringLiteral("isShowGrid"), true);
    isShowGuide = ini.readBool(Preferences, QStringLiteral("isShowGuide"), true);
    viewMode = static_cast<quint8>(ini.readInteger(Preferences, QStringLiteral("viewMode"), 2));
    isLastSessionAutoSavenShutdown
        = ini.readBool(Preferences, QStringLiteral("isLastSessionAutoSavenShutdown"), false);

    minFileSizeToMultithreading = readSize(
        ini, CheckContent, QStringLiteral("minFileSizeToMultithreading"), defaultMinFileSizeToMultithreading);

    isConfDelFile = ini.readBool(Confirmation, QStringLiteral("isConfDelFile"), true);
    isConfDelFileModified = ini.readBool(Confirmation, QStringLiteral("isConfDelFileModified"), true);
    isConfDelFileAll = ini.readBool(Confirmation, QStringLiteral("isConfDelFileAll"), true);
    isConfRemItem = ini.readBool(Confirmation, QStringLiteral("isConfRemItem"), true);
    isConfSaveHistory = ini.readBool(Confirmation, QStringLiteral("isConfSaveHistory"), true);
    isConfDelNetwork = ini.readBool(Confirmation, QStringLiteral("isConfDelNetwork"), true);

    // A missing or unreadable purge date becomes today, so delbxcdate is always a valid date after
    // loading.
    const QDate today = clock.today();
    const QDate purged
        = dateFromText(ini.readString(General, QStringLiteral("delbxcdate"), QString()), today);
    delbxcdate = purged.isValid() ? purged : today;

    logOnDeleteFile = ini.readBool(Log, QStringLiteral("logOnDeleteFile"), true);
    logOnMoveFile = ini.readBool(Log, QStringLiteral("logOnMoveFile"), true);
    logOnRemoveItem = ini.readBool(Log, QStringLiteral("logOnRemoveItem"), false);
    logWriteDate = ini.readBool(Log, QStringLiteral("logWriteDate"), true);
    logWriteTime = ini.readBool(Log, QStringLiteral("logWriteTime"), true);
    logEnabled = ini.readBool(Log, QStringLiteral("logEnabled"), true);
    logLimitNumber = ini.readInteger(Log, QStringLiteral("logLimitNumber"), 0);
}

// Returns what ini.save returns, and errorText is left to ini.save. A file that cannot be loaded
// first is simply written from empty.
bool TApplicationOption::SaveToIni(const QString &path, QString *errorText) const
{
    // Start from the file as it is, so keys of other versions survive and
    // existing keys keep their places.
    TIniDocument ini;
    ini.load(path);

    ini.writeInteger(General, QStringLiteral("deleteMethod"), deleteMethod);
    ini.writeBool(General, QStringLiteral("forceShutdown"), forceShutdown);
    ini.writeBool(General, QStringLiteral("isSaveSessionWarning"), isSaveSessionWarning);

    ini.writeBool(CheckContent, QStringLiteral("allowSkip"), allowSkip);
    ini.writeInteger(CheckContent, QStringLiteral("minFileSizeToSkip"), minFileSizeToSkip);
    ini.writeBool(CheckContent, QStringLiteral("deleteIfNoPair"), deleteIfNoPair);

    ini.writeInteger(Advanced, QStringLiteral("CthreadCount"), CthreadCount);

    ini.writeInteger(Preferences, QStringLiteral("groupColor1"), groupColor1);
    ini.writeInteger(Preferences, QStringLiteral("groupColor2"), groupColor2);
    ini.writeBool(Preferences, QStringLiteral("isPlaySoundAfterSearch"), isPlaySoundAfterSearch);
    ini.writeBool(Preferences, QStringLiteral("isMinToTray"), isMinToTray);
    ini.writeString(Preferences, QStringLiteral("soundFile"), soundFile);
    ini.writeInteger(Preferences, QStringLiteral("selColor"), selColor);
    ini.writeInteger(Preferences, QStringLiteral("splitterColor"), splitterColor);
    ini.writeString(Preferences, QStringLiteral("VTFont"), EncodeFont(VTFont));
    ini.writeBool(Preferences, QStringLiteral("isShowGrid"), isShowGrid);
    ini.writeBool(Preferences, QStringLiteral("isShowGuide"), isShowGuide);
    ini.writeInteger(Preferences, QStringLiteral("viewMode"), viewMode);
    // This flag is stored as the integer 1 or 0 through writeInteger, though LoadFromIni reads it
    // back with readBool.
    ini.writeInteger(Preferences, QStringLiteral("isLastSessionAutoSavenShutdown"),
        isLastSessionAutoSavenShutdown ? 1 : 0);

    ini.writeInteger(
        CheckContent, QStringLiteral("minFileSizeToMultithreading"), minFileSizeToMultithreading);

    ini.writeBool(Confirmation, QStringLiteral("isConfDelFile"), isConfDelFile);
    ini.writeBool(Confirmation, QStringLiteral("isConfDelFileModified"), isConfDelFileModified);
    ini.writeBool(Confirmation, QStringLiteral("isConfDelFileAll"), isConfDelFileAll);
    ini.writeBool(Confirmation, QStringLiteral("isConfRemItem"), isConfRemItem);
    ini.writeBool(Confirmation, QStringLiteral("isConfSaveHistory"), isConfSaveHistory);
    ini.writeBool(Confirmation, QStringLiteral("isConfDelNetwork"), isConfDelNetwork);

    // Written through dateToText, so the text is in the locale's four-digit-year format or ISO,
    // both of which dateFromText reads.
    ini.writeString(General, QStringLiteral("delbxcdate"), dateToText(delbxcdate));

    ini.writeBool(Log, QStringLiteral("logOnDeleteFile"), logOnDeleteFile);
    ini.writeBool(Log, QStringLiteral("logOnMoveFile"), logOnMoveFile);
    ini.writeBool(Log, QStringLiteral("logOnRemoveItem"), logOnRemoveItem);
    ini.writeBool(Log, QStringLiteral("logWriteDate"), logWriteDate);
    ini.writeBool(Log, QStringLiteral("logWriteTime"), logWriteTime);
    ini.writeBool(Log, QStringLiteral("logEnabled"), logEnabled);
    // The limit lasts for the run only; a limit put into the file by hand is
    // still read at the next start.
    ini.writeInteger(Log, QStringLiteral("logLimitNumber"), 0);

    // Keys added later come last, so the older keys keep their order.
    ini.writeBool(CheckContent, QStringLiteral("useDigestCache"), useDigestCache);
    ini.writeBool(General, QStringLiteral("removeEmptyFolders"), removeEmptyFolders);

    // Nothing reaches the disk before this call; all the writes above only change the in-memory
    // document.
    return ini.save(path, errorText);
}

// Fields not assigned here keep this object's values: the log settings, delbxcdate, viewMode,
// isShowGuide, isLastSessionAutoSavenShutdown, useDigestCache and removeEmptyFolders.
void TApplicationOption::CopyFrom(const TApplicationOption &other)
{
    deleteMethod = other.deleteMethod;
    minFileSizeToSkip = other.minFileSizeToSkip;
    CthreadCount = other.CthreadCount;
    allowSkip = other.allowSkip;
    deleteIfNoPair = other.deleteIfNoPair;
    groupColor1 = other.groupColor1;
    groupColor2 = other.groupColor2;
    selColor = other.selColor;
    VTFont = other.VTFont;
    isShowGrid = other.isShowGrid;
    forceShutdown = other.forceShutdown;
    minFileSizeToMultithreading = other.minFileSizeToMultithreading;
    isConfDelFile = other.isConfDelFile;
    isConfDelFileModified = other.isConfDelFileModified;
    isConfDelFileAll = other.isConfDelFileAll;
    isConfSaveHistory = other.isConfSaveHistory;
    isConfDelNetwork = other.isConfDelNetwork;
    splitterColor = other.splitterColor;
    isConfRemItem = other.isConfRemItem;
    isPlaySoundAfterSearch = other.isPlaySoundAfterSearch;
    soundFile = other.soundFile;
    isSaveSessionWarning = other.isSaveSessionWarning;
    isMinToTray = other.isMinToTray;
}

} // namespace brx
