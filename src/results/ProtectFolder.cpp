/*
 * Disables result rows whose folder falls under one of the protected folders, compared lower-cased
 * by prefix, within one list update.
 */
#include "results/ProtectFolder.h"

#include "results/ResultList.h"

namespace brx {

int ProtectFolder(TResultList &list, const QStringList &protectedFolders)
{
    if (protectedFolders.isEmpty())
        return 0;
    QStringList prefixes;
    for (const QString &folder : protectedFolders) {
        if (folder.isEmpty())
            continue;
        // A trailing "/" is added before lower-casing, so "/a/b" becomes "/a/b/", which never
        // matches a folder of "/a/bc"; empty entries are skipped.
        prefixes << (folder.endsWith(u'/') ? folder : folder + u'/').toLower();
    }
    int disabled = 0;
    list.BeginListUpdate();
    for (int i = 0; i < list.count(); ++i) {
        const TResultNodeRec &row = list.row(i);
        // Rows that are already disabled are not counted again, so the result counts only the
        // newly disabled ones.
        if (row.isDisabled())
            continue;
        const QString folder = folderPart(row.Path).toString().toLower();
        for (const QString &prefix : std::as_const(prefixes)) {
            if (folder.startsWith(prefix)) {
                list.SetDisabled(i, true);
                ++disabled;
                // One matching prefix is enough.
                break;
            }
        }
    }
    list.EndListUpdate();
    return disabled;
}

} // namespace brx
