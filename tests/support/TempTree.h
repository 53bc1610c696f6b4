#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that tests fill with real files of chosen contents and dates.
class TempTree
{
public:
    TempTree();
    ~TempTree();

    bool isValid() const { return m_dir.isValid(); }
    // The root, ending in "/".
    QString root() const;
    QString path(const QString &relative) const;

    // Writes a file (creating its folders) and returns its full path.
    QString file(const QString &relative, const QByteArray &content = {});
    QString file(const QString &relative, const QByteArray &content, const QDateTime &modified);
    QString folder(const QString &relative);
    // Makes levels nested folders of nameBytes-long names, relative to open
    // folders so the paths may pass the system's limit, with the files "a"
    // (before the subfolder in name order) and "z" of the given content in
    // each; returns the count of files made.
    int deepTree(int levels, int nameBytes, const QByteArray &content = "x");
    static bool setModified(const QString &path, const QDateTime &modified);
    // Waits until the system clock has passed path's status-change time, so
    // that the next change of the file gets a later one (file times come from
    // a clock that ticks every few milliseconds); false when path cannot be
    // read or the clock does not move within two seconds.
    static bool waitPastChangeTime(const QString &path);

private:
    QTemporaryDir m_dir;
    bool m_deep = false;
};
