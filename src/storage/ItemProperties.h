#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brx {

class IPrompts;

inline constexpr char PleaseSelectAnItemText[] = "Please select an item";

// What the "Item Properties" dialog edits: a title and a list of patterns
// ("*.JPG"), each listed once (compared without regard to case).
class TItemProperties
{
public:
    TItemProperties() = default;
    // Filled from an item caption: the title is the text before the first
    // "(" (empty when there is none), trimmed; the patterns are those of the
    // caption, upper-cased.
    explicit TItemProperties(const QString &caption);

    QString Title;
    const QStringList &Patterns() const { return m_patterns; }

    // Adds a pattern unless it is listed already. A pattern holding ";" or
    // ")" is not added either: the caption's own separators, they would cut
    // it when the menu file is read back.
    bool AddPattern(const QString &pattern);
    // What was typed into the entry box (upper-cased, as the box does):
    // "*.A;*.B" adds each part as typed up to the first empty one, "mp3"
    // adds "*.MP3".
    void AddEntry(const QString &entry);
    // Files dropped on the dialog: "*." plus the extension in upper case for
    // each file with one; folders add nothing.
    void AddDroppedFiles(const QStringList &paths);
    // "Delete": removes the patterns at rows; with none, shows "Please select
    // an item". False when nothing was removed.
    bool DeleteSelected(const QList<int> &rows, IPrompts &prompts);
    // The Del key in the list: removes the patterns at rows, silently.
    void RemoveRows(const QList<int> &rows);
    void Clear() { m_patterns.clear(); }

    // "Ok" is enabled: a title (not only blanks) and at least one pattern.
    bool CanAccept() const;
    // The trimmed title, " (", the patterns joined by ";", ")".
    QString ComposeCaption() const;

private:
    QStringList m_patterns;
};

} // namespace brx
