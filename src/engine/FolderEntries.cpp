/*
 * Builds one search entry per folder, each a copy of a single template that always recurses. In
 * the MP3 and picture modes, all supported types become that mode's fixed pattern with
 * issearchallfile cleared, so the pattern is used; in other modes they leave filetype empty and
 * scan every file.
 */
#include "engine/FolderEntries.h"

#include "config/SearchCriteria.h"

namespace brx {

TNodeDataSearchList BuildFolderEntries(
    const QStringList &folders, quint8 mode, bool allSupportedTypes, const QString &patternText)
{
    TNodeDataSearch entry;
    entry.issearchallfile = allSupportedTypes;
    entry.filetype = allSupportedTypes ? QString() : patternText;
    if (allSupportedTypes && mode == smMp3) {
        entry.filetype = Mp3FilePattern;
        entry.issearchallfile = false;
    } else if (allSupportedTypes && mode == smPicture) {
        entry.filetype = PictureFilePattern;
        entry.issearchallfile = false;
    }
    entry.recurse = true;
    entry.anyFolder = false;

    TNodeDataSearchList entries;
    entries.reserve(folders.size());
    for (const QString &folder : folders) {
        entry.folder = folder;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace brx
