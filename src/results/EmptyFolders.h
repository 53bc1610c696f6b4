#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace brx {

class TActionScope;

// The folders a delete or move pass took files from, and after the pass the
// removal of those it left empty ("Remove folders left empty").
//
// A folder goes only when nothing at all is left in it (hidden files count:
// the system refuses to remove a folder that is not empty, so a file that
// arrives meanwhile keeps it), and only when it lies below a searched folder,
// is reached from it without following a link, and is neither protected nor
// inside a protected folder. A searched folder itself always stays. A folder
// above one removed goes too when that left it empty, up to the searched
// folder; a folder the pass took nothing from, empty or not, stays.
class TEmptiedFolders
{
public:
    // A file the pass deleted or moved away (or in a dry run would).
    void Took(const QString &filePath);
    bool isEmpty() const { return m_taken.empty(); }

    struct TOutcome
    {
        QStringList Removed; // in the order removed, deepest first
        QStringList Errors; // "Can't remove folder PATH: reason"
    };
    // Removes the folders left empty. A dry run removes nothing and names the
    // folders that would be left empty by the files taken.
    TOutcome RemoveEmpty(const TActionScope &scope, bool dryRun) const;

private:
    // Folder path (bytes) -> names of the files taken from it.
    std::map<QByteArray, std::set<QByteArray>> m_taken;
};

} // namespace brx
