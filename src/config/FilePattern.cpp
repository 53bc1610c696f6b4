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
    return std::find(m_tokens.begin(), m_tokens.end(), token) != m_tokens.end();
}

} // namespace brx
