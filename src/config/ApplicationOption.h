#pragma once

#include "config/Colors.h"
#include "config/FontSpec.h"

#include <QDate>
#include <QString>

namespace brx {

class IClock;

// The name of the settings file in DataFolder.
inline constexpr char SettingsFileName[] = "pair2Gon 1.0.ini";

// The program's settings: one process-wide object, each field named after its
// INI key. Created, loaded, edited and saved on the user-interface thread; the
// content comparison's worker only reads minFileSizeToMultithreading.
class TApplicationOption
{
public:
    // Every field holds its default, the values the options dialog's
    // "Default" button restores. Several differ from what loading uses for a
    // missing key (forceShutdown, delbxcdate).
    TApplicationOption() = default;

    // Reads every key; a missing file, section or key, or a value that is no
    // number where a number belongs, gives that key's fallback. Never writes.
    // A date that is missing or unreadable becomes clock's today.
    void LoadFromIni(const QString &path, const IClock &clock);
    void LoadFromIni(const QString &path);

    // Writes every key into the file, keeping the file's other sections and
    // keys. The file is replaced in one step, so a failed write leaves the old
    // file as it was. On failure errorText gets "Unable to write to <path>".
    [[nodiscard]] bool SaveToIni(const QString &path, QString *errorText = nullptr) const;

    // Copies the fields the options dialog edits and "Default" restores; the
    // view mode, the guide and autosave flags, the log settings, delbxcdate
    // and useDigestCache stay.
    void CopyFrom(const TApplicationOption &other);

    // The date delbxcdate holds when it was never set (day 0 of the date count).
    static QDate notSetDate() { return QDate(1899, 12, 30); }
    // The short date format of the current locale with a four-digit year.
    static QString dateFormat();
    // The date in that format; where the locale's digits cannot be read
    // back, in ISO 8601.
    static QString dateToText(const QDate &date);
    // Reads a date written by dateToText, or in the locale's own short
    // format, or as ISO 8601; an invalid date when none fits.
    static QDate dateFromText(const QString &text, const QDate &today);

    quint8 deleteMethod = 0; // 0 recycle bin, 1 permanently, other values delete nothing
    qint64 minFileSizeToSkip = 104857600;
    bool allowSkip = true;
    qint32 CthreadCount = 100;
    bool deleteIfNoPair = true;
    TColor groupColor1 = 16777215;
    TColor groupColor2 = 16446961;
    TColor selColor = 14647357;
    TColor splitterColor = clBtnFace;
    TFontSpec VTFont;
    bool forceShutdown = false;
    qint64 minFileSizeToMultithreading = 5242880;
    bool isConfDelFile = true;
    bool isConfDelFileModified = true;
    bool isConfDelFileAll = true;
    bool isConfRemItem = true;
    bool isConfSaveHistory = true;
    bool isConfDelNetwork = true;
    bool isShowGrid = true;
    bool isSaveSessionWarning = true;
    bool isMinToTray = false;
    bool isShowGuide = true;
    bool isLastSessionAutoSavenShutdown = false;
    bool logOnDeleteFile = true;
    bool logOnMoveFile = true;
    bool logOnRemoveItem = false;
    bool logWriteDate = true;
    bool logWriteTime = true;
    qint32 logLimitNumber = 0; // saved as 0 always: a limit set in the log window lasts for the run
    bool logEnabled = true;
    QString soundFile; // empty: "tada.wav" in ProgramFolder
    bool isPlaySoundAfterSearch = true;
    QDate delbxcdate = notSetDate(); // last purge of the thumbnail caches
    quint8 viewMode = 2; // 0 text only, 1 icon, 2 thumbnail
    // Keep digests of file contents in DataFolder across searches, so that a
    // repeated search does not read files that they already set apart.
    bool useDigestCache = true;
    // After a delete or move: remove the folders below the searched folders
    // that the files taken left empty.
    bool removeEmptyFolders = false;
};

} // namespace brx
