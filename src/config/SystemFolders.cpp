/*
 * Returns the fixed list of Linux system folders, as absolute paths, that a search excluding
 * system folders leaves out.
 */
#include "config/SystemFolders.h"

namespace brx {

QStringList SystemFolderList()
{
    return { QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/boot"), QStringLiteral("/opt"),
        QStringLiteral("/bin"), QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib32"),
        QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/var/lib"),
        QStringLiteral("/snap") };
}

} // namespace brx
