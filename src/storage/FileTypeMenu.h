#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brx {

// Kinds of menu entries, as the menu files write them.
enum TMenuKind : int {
    mkGroup = 1, // a sub-menu
    mkItem = 2, // a file type: "Title (*.A;*.B)"
    mkAll = 255, // adds the patterns of every entry beside it
};

// The deepest level a menu file holds; deeper lines are skipped.
inline constexpr int MaxMenuLevel = 10;

// One entry of a file-type menu. Any kind that is not a group or "All"
// behaves as an item.
struct TMenuEntry
{
    QString Caption;
    int Kind = mkGroup;
    std::vector<TMenuEntry> Entries;
};

// One line of a menu file: caption, blank, level, blank, kind.
struct TMenuLine
{
    QString Caption;
    int Level = 1;
    int Kind = mkItem;
};

// Reads a line: trimmed; the kind is the last blank-separated field, the
// level the one before, the caption everything before the blank that
// precedes the level (so it may hold blanks). Empty for an empty line, a
// level or kind that is no whole number, or a level outside 1 to 10.
std::optional<TMenuLine> ParseMenuLine(const QString &line);
// The line as the builder writes it. A line break in the caption would cut
// the line in two, so it is written as a blank.
QString FormatMenuLine(const QString &caption, int level, int kind);

// The patterns of an item caption: the text between the first "(" and the
// first ")", read pattern by pattern up to each ";" (trimmed) while at least
// three characters remain and the rest begins with "*" or has "." as its
// second character.
QStringList CaptionPatterns(const QString &caption);
// What choosing entries appends to the file-types box: each pattern
// followed by ";".
QString PatternsText(const QStringList &patterns);
// The patterns of every item among entries, in order, recursing into groups
// and skipping "All" entries.
QStringList AllPatterns(const std::vector<TMenuEntry> &entries);

enum class TMenuLoadStatus {
    Loaded,
    Missing, // no such file: the menu is empty
    NotAFile, // a folder or a special file
    TooLarge, // over TFileTypeMenu::MaxFileSize
    Unreadable, // could not be opened or read
};

struct TMenuLoadResult
{
    TMenuLoadStatus Status = TMenuLoadStatus::Missing;
    int SkippedLines = 0; // non-empty lines that did not convert or had no parent
};

// What the user should hear before editing a menu that was loaded this way
// from path (saving it writes only what was read); empty when the file was
// read whole or does not exist.
QString MenuLoadProblem(const TMenuLoadResult &result, const QString &path);

// A file-type menu: the "Add" button's drop-down, built from a menu file.
// An entry is addressed by its path of indices from the top.
class TFileTypeMenu
{
public:
    // Menu files are a few KiB; anything larger is not ours.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    // Replaces the menu with the file's. A missing file gives an empty menu
    // (not even "All"); one that exists but cannot be read gives only "All"
    // when withAll is set. With withAll, the menu starts with an "All" entry
    // and each group with one.
    TMenuLoadResult Load(const QString &path, bool withAll = true);
    // The same from lines already read; returns the number of lines skipped.
    int LoadLines(const QStringList &lines, bool withAll = true);
    void Clear() { m_root.Entries.clear(); }

    bool IsEmpty() const { return m_root.Entries.empty(); }
    const std::vector<TMenuEntry> &Entries() const { return m_root.Entries; }
    // Null for a path that leads nowhere; the empty path is the whole menu.
    const TMenuEntry *Entry(const QList<int> &path) const;

    // What a click on the entry appends to the file-types box: nothing for a
    // group, the patterns of every item beside it for "All" (the whole menu
    // for the top-level one), the item's own patterns otherwise.
    QString ClickText(const QList<int> &path) const;

private:
    TMenuEntry m_root; // a group holding the top-level entries
};

// The main window's three menus: the general one (from the user's copy in
// DataFolder, edited by the builder) and the picture and music ones (from
// ProgramFolder).
struct TFileTypeMenus
{
    TFileTypeMenu General;
    TMenuLoadResult GeneralLoad; // how the general menu's file was read
    TFileTypeMenu Picture;
    TFileTypeMenu Music;

    // Loads all three, with "All" entries; both folders end in "/". What
    // failed to load stays empty.
    void Load(const QString &dataFolder, const QString &programFolder);
    // The menu "Add" opens in a search mode: picture, music, or the general one.
    const TFileTypeMenu &ForMode(quint8 searchMode) const;
};

} // namespace brx
