#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace brx {

// A file-type pattern text: tokens separated by ";", each trimmed, empty ones
// dropped. A file matches when the list holds "*." plus its extension in
// upper case ("*.." for a file without one), compared without regard to case.
// Tokens are not wildcards: one with "?" or "*" after its "*." matches
// nothing, even a file whose extension holds those characters.
class TFilePattern
{
public:
    TFilePattern() = default;
    explicit TFilePattern(const QString &text);

    bool matches(QStringView fileName) const;
    bool isEmpty() const { return m_tokens.empty(); }
    const std::vector<QString> &tokens() const { return m_tokens; }

    // "*." plus the extension in upper case, "*.." without an extension;
    // a folder part before the last "/" is ignored.
    static QString typeToken(QStringView fileName);

private:
    std::vector<QString> m_tokens; // upper case
};

} // namespace brx
