#pragma once

#include "engine/ContentClassifier.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <functional>
#include <mutex>

// The real file reader, counting what is read of each file (by path): the
// opens, the read calls, the bytes, and the read-ahead hints given before the
// reads. Safe to call from several comparison workers; read the counts once
// the comparison is done. Like the interface's defaults it says one read in
// flight and nothing cached, so a comparison over it runs one
// classification at a time.
class CountingReader final : public brx::IContentReader
{
public:
    int open(const QByteArray &path, const brx::TFileIdentity &expected) override;
    int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) override;
    void close(int handle) override;
    void willNeed(int handle, int64_t offset, int64_t length) override;
    bool stillNamed(int handle, const QByteArray &path, const brx::TFileIdentity &opened) override;

    // The read calls on the files of this name, whatever their folder.
    int readsOfName(const QByteArray &name) const;

    QHash<QByteArray, int> opens;
    QHash<QByteArray, int> reads; // calls
    QHash<QByteArray, qint64> bytes;
    QHash<QByteArray, QList<QPair<qint64, qint64>>> hints; // [from, to)
    int unannounced = 0; // reads of bytes not announced before
    std::function<void()> beforeCheck; // runs once, before the next check after a last read

private:
    mutable std::mutex m_lock;
    brx::PosixContentReader m_real;
    QHash<int, QByteArray> m_paths;
};
