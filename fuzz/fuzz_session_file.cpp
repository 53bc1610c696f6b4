// libFuzzer target: any bytes as a session file are read without a crash or
// an allocation the file cannot back; what reads saves and reads again to the
// same session, and a second save gives the same bytes.
#include "storage/saveLoadDoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool sameRows(const brx::TSessionData &a, const brx::TSessionData &b)
{
    if (a.Rows.size() != b.Rows.size())
        return false;
    for (size_t i = 0; i < a.Rows.size(); ++i) {
        const brx::TResultNodeRec &x = a.Rows[i], &y = b.Rows[i];
        if (x.Path != y.Path || x.Size != y.Size || x.FileDate != y.FileDate || x.GroupId != y.GroupId
            || x.States != y.States || !(x.tail() == y.tail()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("fuzz.brx"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const QLocale locale = QLocale::c();
    brx::TSessionData session;
    if (!brx::ReadSessionFile(path, session, nullptr, locale))
        return 0;

    const QString again = dir.filePath(QStringLiteral("again.brx"));
    if (!brx::WriteSessionFile(again, session, nullptr, locale))
        std::abort();
    brx::TSessionData reread;
    if (!brx::ReadSessionFile(again, reread, nullptr, locale))
        std::abort();
    // Reals may lose digits beyond the 15 the file keeps, so the criteria are
    // compared through the second save below; texts, integers and rows
    // come back exactly.
    if (reread.Folders != session.Folders || reread.FileType != session.FileType
        || reread.IsSearchAllFile != session.IsSearchAllFile
        || reread.ProtectedFolders != session.ProtectedFolders || reread.Log != session.Log
        || reread.Info.SrcResWastedSpace != session.Info.SrcResWastedSpace
        || reread.Criteria.searchMode != session.Criteria.searchMode || !sameRows(reread, session))
        std::abort();
    const QByteArray first = readAll(again);
    if (!brx::WriteSessionFile(again, reread, nullptr, locale) || readAll(again) != first)
        std::abort();
    return 0;
}
