/*
 * Reads and queries the file-type menus behind the "Add" drop-down. A menu file is text with one
 * entry per line; Load reads it under a size limit, and LoadLines rebuilds the entry tree from its
 * lines with ParseMenuLine, hanging each line under the latest entry one level up. ClickText turns
 * an entry, addressed by its index path, into the pattern text for the file-types box, through
 * CaptionPatterns, AllPatterns and PatternsText. MenuLoadProblem turns a load result into a
 * warning, and TFileTypeMenus loads the three menus and picks one per search mode.
 */
#include "storage/FileTypeMenu.h"

#include "config/IntegerText.h"
#include "config/SearchCriteria.h"
#include "config/TextFile.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace brx {

std::optional<TMenuLine> ParseMenuLine(const QString &line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Fields are found from the right, so the caption may hold blanks. For "JPEG (*.jpg) 2 2" the
    // kind is 2, the level is 2 and the caption is "JPEG (*.jpg)". "3 1" gives level 3, kind 1 and
    // an empty caption, while "Pictures 1" fails because "Pictures" is read as the level.
    const qsizetype kindBlank = text.lastIndexOf(u' ');
    if (kindBlank < 0)
        return std::nullopt;
    const QStringView head = QStringView(text).left(kindBlank);
    // No blank before the level: the level is all that is left and the
    // caption is empty.
    const qsizetype levelBlank = head.lastIndexOf(u' ');
    const std::optional<qint32> kind = parseInt32(QStringView(text).mid(kindBlank + 1));
    const std::optional<qint32> level = parseInt32(head.mid(levelBlank + 1));
    if (!kind || !level || *level < 1 || *level > MaxMenuLevel)
        return std::nullopt;
    TMenuLine result;
    result.Caption = levelBlank < 0 ? QString() : head.left(levelBlank).toString();
    result.Level = *level;
    result.Kind = *kind;
    return result;
}

QString FormatMenuLine(const QString &caption, int level, int kind)
{
    QString text = caption;
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text + QLatin1Char(' ') + QString::number(level) + QLatin1Char(' ') + QString::number(kind);
}

QStringList CaptionPatterns(const QString &caption)
{
    QStringList patterns;
    const qsizetype open = caption.indexOf(u'(');
    const qsizetype close = caption.indexOf(u')');
    // Empty parentheses, or a ")" before the first "(", give no patterns.
    if (open < 0 || close < 0 || close <= open + 1)
        return patterns;
    QStringView rest = QStringView(caption).mid(open + 1, close - open - 1);
    // For "(*.jpg;*.png)" the loop takes "*.jpg", then "*.png". With no ";" left the rest becomes
    // empty, and the size test ends the loop.
    while (rest.size() >= 3 && (rest.at(0) == u'*' || rest.at(1) == u'.')) {
        const qsizetype semicolon = rest.indexOf(u';');
        const QStringView pattern = semicolon < 0 ? rest : rest.left(semicolon);
        patterns.append(pattern.trimmed().toString());
        rest = semicolon < 0 ? QStringView() : rest.mid(semicolon + 1);
    }
    return patterns;
}

QString PatternsText(const QStringList &patterns)
{
    QString text;
    for (const QString &pattern : patterns)
        text += pattern + QLatin1Char(';');
    return text;
}

QStringList AllPatterns(const std::vector<TMenuEntry> &entries)
{
    QStringList patterns;
    for (const TMenuEntry &entry : entries) {
        // An "All" entry adds nothing here; its patterns are those of its siblings, which are
        // already collected.
        if (entry.Kind == mkAll)
            continue;
        if (entry.Kind == mkGroup)
            patterns += AllPatterns(entry.Entries);
        else
            patterns += CaptionPatterns(entry.Caption);
    }
    return patterns;
}

TMenuLoadResult TFileTypeMenu::Load(const QString &path, bool withAll)
{
    // The menu is cleared before any check, so every failure below leaves it empty, or holding
    // only "All".
    Clear();
    TMenuLoadResult result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.Status = TMenuLoadStatus::Missing;
        return result;
    }
    // A file that exists gives the "All" entry first, whether it can be read or not.
    if (withAll)
        m_root.Entries.push_back({ QStringLiteral("All"), mkAll, {} });
    // Only regular files: a FIFO or a device could block or never end.
    if (!info.isFile()) {
        result.Status = TMenuLoadStatus::NotAFile;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Status = TMenuLoadStatus::Unreadable;
        return result;
    }
    // The size is checked before reading, and the read data again below, so a file that grows
    // after this test is still caught.
    if (file.size() > MaxFileSize) {
        result.Status = TMenuLoadStatus::TooLarge;
        return result;
    }
    // One byte past the limit at most: a file growing meanwhile cannot flood memory.
    const QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize) {
        result.Status = TMenuLoadStatus::TooLarge;
        return result;
    }
    if (file.error() != QFileDevice::NoError) {
        result.Status = TMenuLoadStatus::Unreadable;
        return result;
    }
    file.close();
    result.Status = TMenuLoadStatus::Loaded;
    // LoadLines clears the menu again and adds its own "All", so the entry added above is not
    // doubled.
    result.SkippedLines = LoadLines(splitLines(decodeText(data)), withAll);
    return result;
}

int TFileTypeMenu::LoadLines(const QStringList &lines, bool withAll)
{
    Clear();
    if (withAll)
        m_root.Entries.push_back({ QStringLiteral("All"), mkAll, {} });
    // The most recent entry of each level; recent[0] is unused. A pointer
    // stays valid while it is in a slot: entries are only added to the
    // newest entry of a level, and every slot below it is emptied first.
    std::array<TMenuEntry *, MaxMenuLevel + 1> recent {};
    int skipped = 0;
    for (const QString &text : lines) {
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<TMenuLine> line = ParseMenuLine(text);
        if (!line) {
            ++skipped;
            continue;
        }
        const int level = line->Level;
        // Slots deeper than this line are emptied. A later deeper line must then hang under this
        // entry, or be skipped when no entry is in the slot.
        for (int n = level + 1; n <= MaxMenuLevel; ++n)
            recent[n] = nullptr;
        // Trace "Pictures 1 1", "JPEG (*.jpg) 2 2", "Audio (*.mp3) 1 2". Pictures goes to the root
        // and fills slot 1. JPEG goes under Pictures, which gains "All" first and becomes a group.
        // Audio empties slots 2 and up and goes to the root.
        TMenuEntry *parent = level == 1 ? &m_root : recent[level - 1];
        if (!parent) {
            ++skipped; // no entry at the level above
            continue;
        }
        if (level > 1) {
            // "All" is added only before a group's first child, so it stays the first entry.
            if (parent->Entries.empty() && withAll)
                parent->Entries.push_back({ QStringLiteral("All"), mkAll, {} });
            // Having a child makes the parent a group, whatever kind its own line gave.
            parent->Kind = mkGroup;
        }
        parent->Entries.push_back({ line->Caption, line->Kind, {} });
        recent[level] = &parent->Entries.back();
    }
    return skipped;
}

const TMenuEntry *TFileTypeMenu::Entry(const QList<int> &path) const
{
    const TMenuEntry *entry = &m_root;
    for (const int index : path) {
        // A negative or past-the-end index returns null; an empty path returns the root.
        if (index < 0 || size_t(index) >= entry->Entries.size())
            return nullptr;
        entry = &entry->Entries[size_t(index)];
    }
    return entry;
}

QString TFileTypeMenu::ClickText(const QList<int> &path) const
{
    if (path.isEmpty())
        return {};
    const TMenuEntry *entry = Entry(path);
    if (!entry || entry->Kind == mkGroup)
        return {};
    if (entry->Kind == mkAll)
        return PatternsText(AllPatterns(Entry(path.mid(0, path.size() - 1))->Entries));
    return PatternsText(CaptionPatterns(entry->Caption));
}

QString MenuLoadProblem(const TMenuLoadResult &result, const QString &path)
{
    switch (result.Status) {
    case TMenuLoadStatus::Missing:
        return {};
    case TMenuLoadStatus::NotAFile:
        return QStringLiteral("%1 is not a file: the menu starts empty.").arg(path);
    case TMenuLoadStatus::TooLarge:
        return QStringLiteral("%1 is too large for a menu file and was not read: the menu starts empty.")
            .arg(path);
    case TMenuLoadStatus::Unreadable:
        return QStringLiteral("%1 could not be read: the menu starts empty.").arg(path);
    case TMenuLoadStatus::Loaded:
        break;
    }
    // A file that loaded with nothing skipped needs no warning.
    if (result.SkippedLines == 0)
        return {};
    // With 2 skipped lines this reads "2 lines of <path> could not be read and are not shown;
    // saving the menu leaves them out." The multi-argument arg fills %2 to %5 in one pass, so a
    // "%" in the path is not replaced.
    return QStringLiteral("%1 %2 of %3 could not be read and %4 not shown; saving the menu leaves %5 out.")
        .arg(result.SkippedLines)
        .arg(result.SkippedLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"), path,
            result.SkippedLines == 1 ? QStringLiteral("is") : QStringLiteral("are"),
            result.SkippedLines == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

void TFileTypeMenus::Load(const QString &dataFolder, const QString &programFolder)
{
    // Only the general menu's load result is kept; the picture and music results are dropped.
    GeneralLoad = General.Load(dataFolder + QLatin1String("extension.ext"));
    Picture.Load(programFolder + QLatin1String("picture.ext"));
    Music.Load(programFolder + QLatin1String("music.ext"));
}

const TFileTypeMenu &TFileTypeMenus::ForMode(quint8 searchMode) const
{
    if (searchMode == smPicture)
        return Picture;
    if (searchMode == smMp3)
        return Music;
    // Any search mode other than picture or music uses the general menu.
    return General;
}

} // namespace brx
