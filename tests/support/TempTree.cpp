#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempTree::TempTree() = default;

QString TempTree::root() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempTree::path(const QString &relative) const
{
    return root() + relative;
}

QString TempTree::folder(const QString &relative)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    return full.endsWith(QLatin1Char('/')) ? full : full + QLatin1Char('/');
}

QString TempTree::file(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(content);
    return full;
}

QString TempTree::file(const QString &relative, const QByteArray &content, const QDateTime &modified)
{
    const QString full = file(relative, content);
    if (!full.isEmpty())
        setModified(full, modified);
    return full;
}

bool TempTree::setModified(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(modified, QFileDevice::FileModificationTime);
}
