#include "storage/ItemProperties.h"

#include "config/FilePattern.h"
#include "config/Prompts.h"
#include "storage/FileTypeMenu.h"

#include <QFileInfo>

#include <algorithm>

namespace brx {

TItemProperties::TItemProperties(const QString &caption)
{
    const qsizetype open = caption.indexOf(u'(');
    // The title is the text before the first "(": a caption without one has none.
    Title = open < 0 ? QString() : caption.left(open).trimmed();
    for (const QString &pattern : CaptionPatterns(caption))
        AddPattern(pattern.toUpper());
}

bool TItemProperties::AddPattern(const QString &pattern)
{
    // ";" separates a caption's patterns and ")" ends them: such a pattern
    // would come back from the menu file cut or split, with the patterns
    // after it lost.
    if (pattern.isEmpty() || pattern.contains(u';') || pattern.contains(u')'))
        return false;
    if (m_patterns.contains(pattern, Qt::CaseInsensitive))
        return false;
    m_patterns.append(pattern);
    return true;
}

void TItemProperties::AddEntry(const QString &entry)
{
    const QString text = entry.trimmed().toUpper();
    if (text.isEmpty())
        return;
    const QString prefix = QStringLiteral("*.");
    if (text.size() > 2 && text.startsWith(prefix)) {
        // A list: every part up to the first empty one, as typed.
        for (const QString &rawPart : text.split(u';')) {
            const QString part = rawPart.trimmed();
            if (part.isEmpty())
                break;
            AddPattern(part);
        }
        return;
    }
    AddPattern(text.startsWith(prefix) ? text : prefix + text);
}

void TItemProperties::AddDroppedFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            continue;
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0 || dot + 1 >= name.size())
            continue; // no extension
        AddPattern(TFilePattern::typeToken(name));
    }
}

bool TItemProperties::DeleteSelected(const QList<int> &rows, IPrompts &prompts)
{
    if (rows.isEmpty()) {
        prompts.information(QLatin1String(PleaseSelectAnItemText));
        return false;
    }
    RemoveRows(rows);
    return true;
}

void TItemProperties::RemoveRows(const QList<int> &rows)
{
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const int row : sorted)
        if (row >= 0 && row < m_patterns.size())
            m_patterns.removeAt(row);
}

bool TItemProperties::CanAccept() const
{
    return !Title.trimmed().isEmpty() && !m_patterns.isEmpty();
}

QString TItemProperties::ComposeCaption() const
{
    return Title.trimmed() + QLatin1String(" (") + m_patterns.join(u';') + QLatin1Char(')');
}

} // namespace brx
