#include "config/FilePattern.h"

#include <QList>
#include <algorithm>

namespace brx {

TFilePattern::TFilePattern(const QString &text)
{
    const auto parts = QStringView(text).split(u';');
    for (QStringView part : parts) {
        const QString token = part.trimmed().toString().toUpper();
        if (!token.isEmpty() && std::find(m_tokens.begin(), m_tokens.end(), token) == m_tokens.end())
            m_tokens.push_back(token);
    }
}

QString TFilePattern::typeToken(QStringView fileName)
{
    // Only the name counts: a dot in a folder name is no extension.
    fileName = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return QStringLiteral("*..");
    return QStringLiteral("*.") + fileName.mid(dot + 1).toString().toUpper();
}

bool TFilePattern::matches(QStringView fileName) const
{
    if (m_tokens.empty())
        return false;
    const QString token = typeToken(fileName);
    // "?" and "*" are legal in Linux file names, but a token holding them
    // reads as a wildcard, and tokens are not wildcards: such a file never
    // matches.
    if (token.indexOf(u'?') >= 0 || token.indexOf(u'*', 1) >= 0)
        return false;
    return std::find(m_tokens.begin(), m_tokens.end(), token) != m_tokens.end();
}

} // namespace brx
