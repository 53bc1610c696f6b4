#pragma once

#include <QImage>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace brx {

// The temporary thumbnail cache of one result window: an SQLite file holding
// the table "thumbnail" ("imageid" INTEGER PRIMARY KEY AUTOINCREMENT, "bitmap"
// BLOB, the bitmap a 24-bit BMP). Closed until the first Reset. Every member
// is safe to call from any thread (one mutex guards the connection); errors
// are swallowed: a failed write gives -1, a damaged record a null image. The
// file is deleted when the store is destroyed.
class TThumbnailStore
{
public:
    // Records above this count make the owner reset the store.
    static constexpr int MaxRecords = 1000;
    // A record larger than this is no thumbnail of ours and is not decoded.
    static constexpr int MaxBitmapBytes = 256 * 1024;

    // path: the store file, usually from DrawCachePath.
    explicit TThumbnailStore(const QString &path);
    ~TThumbnailStore();
    TThumbnailStore(const TThumbnailStore &) = delete;
    TThumbnailStore &operator=(const TThumbnailStore &) = delete;

    // "<n>.bxc" in folder with n a random number below 1000000, drawn again
    // while a file of that name exists; empty when no free name was found.
    static QString DrawCachePath(const QString &folder, const std::function<quint32()> &random = {});

    // Drawn again by Reset when another program took the name meanwhile.
    QString path() const;
    bool isOpen() const;

    // Replaces the file by an empty store and opens it; false (and closed)
    // when that fails. A file this store did not make is never removed: when
    // its name is taken, another name is drawn.
    bool Reset();
    void Close();

    // Appends a record and returns its "imageid"; -1 on any failure.
    qint64 Append(const QImage &bitmap);
    // The bitmap of a record ready to draw (32-bit); null when there is none
    // or it cannot be read.
    QImage Load(qint64 imageId);
    // The form Load gives, for a bitmap as appended.
    static QImage Drawable(const QImage &bitmap);
    // The records appended since the last Reset.
    int Count() const;

private:
    void closeLocked();
    bool removeFiles() const;

    QString m_path;
    bool m_created = false; // the file at m_path is this store's
    mutable QMutex m_mutex;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_select = nullptr;
    // Read without the lock: the user interface asks for it after every
    // delivery and must not wait for a write in progress.
    std::atomic<int> m_count { 0 };
};

} // namespace brx
