/*
 * Keeps one result window's thumbnails in a temporary SQLite file. Reset makes the file
 * exclusively, drawing a new name when the old one is taken, then opens it with journaling and
 * syncing off, creates the table and prepares the insert and select statements. Append and Load
 * reuse those two statements under the mutex until closeLocked finalizes them. Append encodes to a
 * 24-bit BMP outside the lock, and Load checks the BMP header's size before decoding and hands
 * back the 32-bit form. Only a file this store created is deleted, by Reset or by the destructor.
 * Until Reset succeeds, Append gives -1 and Load gives a null image.
 */
#include "results/ThumbnailStore.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>

#include <sqlite3.h>

namespace brx {

namespace {

// How many names DrawCachePath tries before it gives up and returns an empty path.
constexpr int MaxNameDraws = 1000;

// Keeps the connection from following a symbolic link placed at the file's name.
constexpr int OpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;

// Only SQLITE_OK counts as success; no error message is asked for, so none has to be freed.
bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QByteArray encodeBitmap(const QImage &bitmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converting to RGB888 first makes the BMP 24-bit. A failed save gives an empty array, which
    // Append treats as failure.
    if (!bitmap.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return {};
    return bytes;
}

} // namespace

TThumbnailStore::TThumbnailStore(const QString &path)
    : m_path(path)
{
}

TThumbnailStore::~TThumbnailStore()
{
    QMutexLocker lock(&m_mutex);
    // The connection is closed before the file is deleted, so the file is not removed while SQLite
    // still holds it open.
    closeLocked();
    if (m_created)
        removeFiles();
}

QString TThumbnailStore::DrawCachePath(const QString &folder, const std::function<quint32()> &random)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    for (int i = 0; i < MaxNameDraws; ++i) {
        // A supplied random function is reduced modulo 1000000: for example, 4000123 gives 123 and
        // the name "123.bxc".
        const quint32 n = random ? random() % 1000000 : QRandomGenerator::global()->bounded(1000000u);
        QString path = base + QString::number(n) + QStringLiteral(".bxc");
        // exists() follows links, so a dangling link reports no file. The isSymLink test keeps
        // such a link's name from being drawn as well.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
    return {};
}

QString TThumbnailStore::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

bool TThumbnailStore::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_db != nullptr;
}

void TThumbnailStore::closeLocked()
{
    // sqlite3_finalize and sqlite3_close_v2 accept null, so calling this on a store that is
    // already closed only zeroes the count again.
    sqlite3_finalize(m_insert);
    sqlite3_finalize(m_select);
    m_insert = m_select = nullptr;
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_count = 0;
}

bool TThumbnailStore::removeFiles() const
{
    if (m_path.isEmpty())
        return false;
    // The journal's removal result is ignored. The call succeeds when the file was removed or when
    // nothing, not even a dangling link, is left at the name.
    QFile::remove(m_path + QStringLiteral("-journal"));
    return QFile::remove(m_path) || (!QFileInfo(m_path).isSymLink() && !QFileInfo::exists(m_path));
}

void TThumbnailStore::Close()
{
    QMutexLocker lock(&m_mutex);
    closeLocked();
}

bool TThumbnailStore::Reset()
{
    QMutexLocker lock(&m_mutex);
    closeLocked();
    // Only a file this store made is ever removed.
    if (m_created) {
        if (!removeFiles())
            return false;
        m_created = false;
    }
    // At most three creation attempts. The loop fails at once when creation failed for a reason
    // other than the name being taken, and after the third attempt otherwise. Each taken name
    // leads to a fresh draw in the same folder.
    for (int attempt = 0; !m_created; ++attempt) {
        // Made exclusively, so the store never opens a file someone else put at its name.
        QFile file(m_path);
        // NewOnly makes the open fail when anything exists at the name. The empty file is closed
        // when the QFile leaves scope, and SQLite then opens it as an empty database.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_created = true;
            break;
        }
        const bool taken = QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink();
        if (!taken || attempt == 2)
            return false;
        // Taken since the name was drawn: draw another in the same folder.
        m_path = DrawCachePath(QFileInfo(m_path).path());
    }
    if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, OpenFlags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, so closeLocked releases
        // that too.
        closeLocked();
        return false;
    }
    // A cache rebuilt at every start needs no journal and no flush to disk.
    const bool ready = exec(m_db, "PRAGMA journal_mode=OFF") && exec(m_db, "PRAGMA synchronous=OFF")
        && exec(m_db, "CREATE TABLE thumbnail (imageid INTEGER PRIMARY KEY AUTOINCREMENT, bitmap BLOB)")
        && sqlite3_prepare_v2(m_db, "INSERT INTO thumbnail (bitmap) VALUES (?1)", -1, &m_insert, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(m_db, "SELECT bitmap FROM thumbnail WHERE imageid = ?1", -1, &m_select, nullptr)
            == SQLITE_OK;
    if (!ready) {
        closeLocked();
        return false;
    }
    return true;
}

qint64 TThumbnailStore::Append(const QImage &bitmap)
{
    if (bitmap.isNull())
        return -1;
    // Encoding needs no lock: only the insert waits for other users of the store.
    const QByteArray bytes = encodeBitmap(bitmap);
    if (bytes.isEmpty() || bytes.size() > MaxBitmapBytes)
        return -1;
    QMutexLocker lock(&m_mutex);
    if (!m_db)
        return -1;
    // The statement is reset before binding so a previous step's state is cleared.
    sqlite3_reset(m_insert);
    sqlite3_bind_blob(m_insert, 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
    const int step = sqlite3_step(m_insert);
    // The blob was bound with SQLITE_STATIC, which points into bytes and dies when Append returns,
    // so the binding is cleared right after the step.
    sqlite3_clear_bindings(m_insert);
    sqlite3_reset(m_insert);
    if (step != SQLITE_DONE)
        return -1;
    // Only successful inserts are counted. Count reads this without the lock.
    ++m_count;
    return sqlite3_last_insert_rowid(m_db);
}

QImage TThumbnailStore::Load(qint64 imageId)
{
    // AUTOINCREMENT ids start at 1, so zero and negative ids cannot name a record.
    if (imageId <= 0)
        return {};
    QMutexLocker lock(&m_mutex);
    if (!m_db)
        return {};
    sqlite3_reset(m_select);
    sqlite3_bind_int64(m_select, 1, imageId);
    QByteArray bytes;
    // Only a blob column of a plausible size is accepted. It is copied before the reset because
    // the pointer from sqlite3_column_blob is no longer valid after it.
    if (sqlite3_step(m_select) == SQLITE_ROW && sqlite3_column_type(m_select, 0) == SQLITE_BLOB) {
        const int size = sqlite3_column_bytes(m_select, 0);
        if (size > 0 && size <= MaxBitmapBytes)
            bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(m_select, 0)), size);
    }
    sqlite3_reset(m_select);
    if (bytes.isEmpty())
        return {};
    // The header is checked before anything is allocated for the pixels.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    const QSize size = reader.size();
    // reader.size() reads only the header. Pictures wider or taller than 1024 pixels are refused
    // before any pixels are allocated.
    if (!size.isValid() || size.isEmpty() || size.width() > 1024 || size.height() > 1024)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The same conversion that Drawable applies, so a loaded picture matches one made ready
    // straight after Append.
    return Drawable(image);
}

QImage TThumbnailStore::Drawable(const QImage &bitmap)
{
    return bitmap.convertToFormat(QImage::Format_RGB32);
}

int TThumbnailStore::Count() const
{
    return m_count.load();
}

} // namespace brx
