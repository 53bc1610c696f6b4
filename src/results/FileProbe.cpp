/*
 * Reports what a path names on disk by calling lstat, or stat when links are followed, and turns
 * the answer into a TFileStatus; one shared instance serves callers that pass no probe of their
 * own.
 */
#include "results/FileProbe.h"

#include "config/PathText.h"

#include "config/DateTime.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace brx {

TFileStatus TDiskFileProbe::status(const QString &path, bool followLinks) const
{
    TFileStatus result;
    const QByteArray name = TextToPath(path); // names that are not UTF-8 keep their bytes
    struct stat st;
    const int rc = followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0) {
        // Only ENOENT and ENOTDIR mean the path is gone; every other errno gives Unknown.
        result.kind = (errno == ENOENT || errno == ENOTDIR) ? TFileStatus::Missing : TFileStatus::Unknown;
        return result;
    }
    result.device = quint64(st.st_dev);
    result.inode = quint64(st.st_ino);
    result.fileDate = qint32(dosDateTimeFromUnix(int64_t(st.st_mtim.tv_sec)));
    if (S_ISREG(st.st_mode)) {
        result.kind = TFileStatus::Regular;
        result.size = qint64(st.st_size);
    } else {
        result.kind = S_ISDIR(st.st_mode) ? TFileStatus::Folder : TFileStatus::Other;
    }
    return result;
}

const TDiskFileProbe &TDiskFileProbe::instance()
{
    static const TDiskFileProbe probe;
    return probe;
}

} // namespace brx
