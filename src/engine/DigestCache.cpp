/*
 * Keeps 64-bit XXH3 digests of the head, tail and body of files in an SQLite table keyed by device
 * and inode, so that a later search can rule files out without reading them. open() asks the
 * kernel to read the file ahead and opens a writable connection. checkFile then checks the schema
 * or creates it, and startSearch begins an immediate transaction, raises the search counter and
 * prepares three persistent statements. find reads and verifies a row; record buffers new rows,
 * which flushLocked writes in sorted batches; commit flushes, prunes stale or surplus rows and
 * commits. Any SQLite error goes to failed, which closes the connection and, unless the file was
 * merely busy, locked, full or out of memory, deletes the file and makes it anew. One mutex
 * serializes the calls that touch the connection and the buffers.
 */
#include "engine/DigestCache.h"

#include <QFile>

#include <sqlite3.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace brx {

namespace {

// createSchema stamps this value into the file, and checkFile compares it to tell a cache file
// from any other SQLite file.
constexpr int kApplicationId = 0x42524443; // "BRDC"
// This is stored as user_version; a file holding any other value is removed and made anew.
constexpr int kSchemaVersion = 1;
// This is the seed of the per-row check value.
constexpr uint64_t kCheckSeed = 0x6272786469676573ull;
// A row used again is marked so at most once in this many searches.
constexpr int64_t kMarkUsedEvery = 10;

// checkFile compares the stored CREATE text with this string exactly, so any change to it makes
// every existing cache count as foreign and be made anew.
constexpr char kDigestTable[] = "CREATE TABLE digest("
                                "device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL, "
                                "mtime_ns INTEGER NOT NULL, ctime_ns INTEGER NOT NULL, "
                                "head_length INTEGER NOT NULL, head INTEGER NOT NULL, "
                                "tail_length INTEGER NOT NULL, tail INTEGER NOT NULL, "
                                "has_body INTEGER NOT NULL, body INTEGER NOT NULL, "
                                "last_used INTEGER NOT NULL, checksum INTEGER NOT NULL, "
                                "PRIMARY KEY(device, inode)) WITHOUT ROWID";
// A single row holding the number of the last search.
constexpr char kStateTable[] = "CREATE TABLE state(search INTEGER NOT NULL)";

// A statement finalized on every path.
class Statement
{
public:
    // When the prepare fails, m_stmt stays null and ok() reports false; finalizing a null
    // statement does nothing.
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    int64_t column(int i) const { return sqlite3_column_int64(m_stmt, i); }
    int step() { return sqlite3_step(m_stmt); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

int exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The fields of a row in their stored order, without the check value.
std::array<int64_t, 12> rowFields(const TDigestKey &k, const TFileDigests &d, int64_t lastUsed)
{
    // The order matches the digest table's first twelve columns, so flushLocked binds fields[f] to
    // parameter f+1. Unsigned values are stored as their bit patterns in int64.
    return { int64_t(k.Device), int64_t(k.Inode), k.Size, k.ModifyNs, k.ChangeNs, d.HeadLength,
        int64_t(d.Head), d.TailLength, int64_t(d.Tail), int64_t(d.HasBody), int64_t(d.Body), lastUsed };
}

// Guards the digests of a row against damage that SQLite cannot see; the
// row's last use is left out, so marking a row used keeps its check value.
int64_t checkValue(const TDigestKey &k, const TFileDigests &d)
{
    // The hash covers the raw bytes of all twelve fields, 96 bytes, with the last-used field fixed
    // at 0.
    std::array<int64_t, 12> fields = rowFields(k, d, 0);
    return int64_t(XXH3_64bits_withSeed(fields.data(), sizeof(fields), kCheckSeed));
}

int64_t scalar(sqlite3 *db, const char *sql, bool *ok = nullptr)
{
    Statement s(db, sql);
    // ok tells a real 0 apart from a failed prepare or a query that returned no row.
    const bool row = s.ok() && s.step() == SQLITE_ROW;
    if (ok)
        *ok = row;
    return row ? s.column(0) : 0;
}

QString schemaText(sqlite3 *db, const char *name)
{
    Statement s(db, "SELECT sql FROM sqlite_master WHERE name = ?1");
    if (!s.ok())
        return {};
    sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
    if (s.step() != SQLITE_ROW)
        return {};
    // A missing table yields an empty string, which never equals the expected CREATE text.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)));
}

} // namespace

void TFileDigests::completeFrom(const TFileDigests &other)
{
    // A part is taken from other only where this one has none; parts already known are kept.
    if (HeadLength == 0) {
        HeadLength = other.HeadLength;
        Head = other.Head;
    }
    if (TailLength == 0) {
        TailLength = other.TailLength;
        Tail = other.Tail;
    }
    // The body covers [HeadLength, size), so it is borrowed only when the head lengths agree after
    // the head merge. With 4096 on both sides it is taken; with 4096 here and 8192 in other it is
    // not.
    if (!HasBody && other.HasBody && other.HeadLength == HeadLength) {
        HasBody = true;
        Body = other.Body;
    }
}

bool DigestsDiffer(const TFileDigests &a, const TFileDigests &b)
{
    // A part counts only when both sides cover the same number of bytes; different lengths prove
    // nothing.
    if (a.HeadLength > 0 && a.HeadLength == b.HeadLength && a.Head != b.Head)
        return true;
    if (a.TailLength > 0 && a.TailLength == b.TailLength && a.Tail != b.Tail)
        return true;
    return a.HasBody && b.HasBody && a.HeadLength == b.HeadLength && a.Body != b.Body;
}

struct TDigestCache::Row
{
    TFileDigests digests;
    int64_t lastUsed = 0;
};

TDigestCache::TDigestCache(sqlite3 *db, const QString &path, int64_t scanStartNs)
    : m_db(db)
    , m_path(path)
    , m_scanStartNs(scanStartNs)
{
}

TDigestCache::~TDigestCache()
{
    closeDatabase(); // without commit() nothing of this search is kept
}

void TDigestCache::closeDatabase()
{
    // The statements are finalized before the close, so sqlite3_close_v2 can release the
    // connection at once.
    for (sqlite3_stmt **s : { &m_select, &m_insert, &m_markUsed }) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    // The rollback drops every row written during this search and the raised search counter.
    if (m_inTransaction)
        exec(m_db, "ROLLBACK");
    m_inTransaction = false;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3 *TDigestCache::openDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    // NOFOLLOW refuses a symbolic link at path. NOMUTEX leaves the serializing to m_mutex.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    // A connection that could only be opened read-only is refused as well, since the cache has to
    // write.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK
        || sqlite3_db_readonly(db, "main") != 0) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Another search of another instance may be writing: wait a little, then go without.
    sqlite3_busy_timeout(db, 500);
    exec(db, "PRAGMA synchronous = NORMAL");
    return db;
}

std::unique_ptr<TDigestCache> TDigestCache::open(const QString &path, int64_t scanStartNs)
{
    // Its pages are looked up in no particular order: on a cold disk one
    // read of the whole file ahead, in the background, costs far less.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        // Offset 0 with length 0 covers the whole file. A missing file simply skips the hint.
        posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
        ::close(fd);
    }
    sqlite3 *db = openDatabase(path);
    if (!db)
        return nullptr;
    std::unique_ptr<TDigestCache> cache(new TDigestCache(db, path, scanStartNs));
    // On failure the unique_ptr destroys the cache, which closes the connection.
    if (!cache->checkFile() || !cache->startSearch())
        return nullptr;
    return cache;
}

bool TDigestCache::checkFile()
{
    // Twice at most: a file that is not ours, or damaged, is removed and made anew.
    for (int attempt = 0; attempt < 2 && m_db; ++attempt) {
        bool ok = false;
        const int64_t app = scalar(m_db, "PRAGMA application_id", &ok);
        if (!ok) {
            failed(sqlite3_errcode(m_db));
            continue;
        }
        const int64_t version = scalar(m_db, "PRAGMA user_version");
        const int64_t tables = scalar(m_db, "SELECT count(*) FROM sqlite_master");
        // All three at zero means an empty file, such as the one sqlite3_open_v2 just created.
        if (app == 0 && version == 0 && tables == 0) {
            if (!createSchema())
                return false;
        } else if (app != kApplicationId || version != kSchemaVersion
            || schemaText(m_db, "digest") != QLatin1String(kDigestTable)
            || schemaText(m_db, "state") != QLatin1String(kStateTable)) {
            failed(SQLITE_NOTADB);
            continue;
        }
        bool hasState = false;
        const int64_t last = scalar(m_db, "SELECT search FROM state", &hasState);
        // A state table that returns no row is treated as damage, unless the read failed because
        // the file was busy or locked.
        if (!hasState) {
            const int err = sqlite3_errcode(m_db) & 0xff;
            failed(err == SQLITE_BUSY || err == SQLITE_LOCKED ? err : SQLITE_NOTADB);
            continue;
        }
        // A file whose last search was 41 makes this search 42.
        m_search = last + 1;
        return true;
    }
    return false;
}

bool TDigestCache::createSchema()
{
    // In one step, so a file is either empty or complete.
    const QByteArray marks = "PRAGMA application_id = " + QByteArray::number(kApplicationId)
        + "; PRAGMA user_version = " + QByteArray::number(kSchemaVersion);
    // BEGIN IMMEDIATE takes the write lock before anything is created, and any failed step rolls
    // the whole creation back.
    const bool made = exec(m_db, "BEGIN IMMEDIATE") == SQLITE_OK && exec(m_db, kDigestTable) == SQLITE_OK
        && exec(m_db, kStateTable) == SQLITE_OK && exec(m_db, "INSERT INTO state VALUES(0)") == SQLITE_OK
        && exec(m_db, marks.constData()) == SQLITE_OK && exec(m_db, "COMMIT") == SQLITE_OK;
    if (!made)
        exec(m_db, "ROLLBACK");
    return made;
}

bool TDigestCache::startSearch()
{
    const auto prepare = [&](const char *sql, sqlite3_stmt **s) {
        // The statements are persistent because each is reused for every lookup or insert of the
        // search.
        return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) == SQLITE_OK;
    };
    const QByteArray state = "UPDATE state SET search = " + QByteArray::number(m_search);
    // The search's own transaction: a concurrent search finds the file
    // locked after the busy timeout and goes without.
    int rc = exec(m_db, "BEGIN IMMEDIATE");
    // This is set right after BEGIN, so that closeDatabase rolls back if a later step fails.
    m_inTransaction = rc == SQLITE_OK;
    if (rc == SQLITE_OK)
        rc = exec(m_db, state.constData());
    const bool ok = rc == SQLITE_OK
        && prepare("SELECT size, mtime_ns, ctime_ns, head_length, head, tail_length, tail, has_body, body, "
                   "last_used, checksum FROM digest WHERE device = ?1 AND inode = ?2",
            &m_select)
        && prepare(
            "INSERT OR REPLACE INTO digest VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
            &m_insert)
        && prepare("UPDATE digest SET last_used = ?3 WHERE device = ?1 AND inode = ?2", &m_markUsed);
    if (!ok)
        failed(rc != SQLITE_OK ? rc : sqlite3_errcode(m_db));
    return ok;
}

void TDigestCache::failed(int code)
{
    // A busy or locked file is someone else's turn, not damage: go without.
    // Anything else means the file cannot serve: it is made anew, for the
    // next search.
    const int primary = code & 0xff;
    closeDatabase();
    // The buffers belong to the transaction that closeDatabase just rolled back.
    m_complete.clear();
    m_recorded.clear();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL
        || primary == SQLITE_NOMEM)
        return;
    // The journal, WAL and shared-memory files go too, so the new file cannot pick up a stale
    // journal.
    for (const char *suffix : { "", "-journal", "-wal", "-shm" })
        QFile::remove(m_path + QLatin1String(suffix));
    // When the file could not be removed, the search goes on without a cache.
    if (QFile::exists(m_path))
        return;
    m_db = openDatabase(m_path);
    if (m_db && !createSchema())
        closeDatabase();
    // Once per search, the search goes on with the new file.
    if (m_db && m_search > 0 && !m_rebuilt) {
        m_rebuilt = true;
        m_search = 1;
        startSearch();
    }
}

std::optional<TDigestCache::Row> TDigestCache::readRow(const TDigestKey &key)
{
    // The statement is null once failed() has closed the connection.
    if (!m_select)
        return std::nullopt;
    sqlite3_bind_int64(m_select, 1, int64_t(key.Device));
    sqlite3_bind_int64(m_select, 2, int64_t(key.Inode));
    const int rc = sqlite3_step(m_select);
    std::optional<Row> row;
    if (rc == SQLITE_ROW) {
        const auto column = [&](int i) { return sqlite3_column_int64(m_select, i); };
        // The stored key is rebuilt from the row and compared whole, so a different size or time
        // makes the row count as absent.
        const TDigestKey stored { key.Device, key.Inode, column(0), column(1), column(2) };
        TFileDigests d;
        d.HeadLength = column(3);
        d.Head = uint64_t(column(4));
        d.TailLength = column(5);
        d.Tail = uint64_t(column(6));
        d.HasBody = column(7) != 0;
        d.Body = uint64_t(column(8));
        // The check value catches damage that SQLite cannot see, and the lengths must lie within
        // the file's size.
        const bool sound = checkValue(stored, d) == column(10) && d.HeadLength >= 0 && d.TailLength >= 0
            && d.HeadLength <= key.Size && d.TailLength <= key.Size;
        if (sound && stored == key)
            row = Row { d, column(9) };
    }
    // The statement is reset before failed() can run, because failed() finalizes it.
    sqlite3_reset(m_select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failed(rc);
    return row;
}

std::optional<TFileDigests> TDigestCache::find(const TDigestKey &key)
{
    // This check is done outside the lock because it reads only key.
    if (!key.known())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const std::optional<Row> row = readRow(key);
    if (!row)
        return std::nullopt;
    // A row used again is marked so once in kMarkUsedEvery searches, not each time.
    if (row->lastUsed <= m_search - kMarkUsedEvery && m_markUsed) {
        sqlite3_bind_int64(m_markUsed, 1, int64_t(key.Device));
        sqlite3_bind_int64(m_markUsed, 2, int64_t(key.Inode));
        sqlite3_bind_int64(m_markUsed, 3, m_search);
        const int rc = sqlite3_step(m_markUsed);
        sqlite3_reset(m_markUsed);
        if (rc != SQLITE_DONE) {
            failed(rc);
            return std::nullopt;
        }
    }
    return row->digests;
}

bool TDigestCache::trustsDevice(uint64_t device, const char *path)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[known, trusted] : m_devices)
        if (known == device)
            return trusted;
    struct statfs fs;
    // A device whose statfs call fails is not trusted. Each verdict is kept, so every device is
    // asked only once.
    bool trusted = statfs(path, &fs) == 0;
    if (trusted) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x4d44: // FAT: inode numbers are handed out anew at each mount
        case 0x2011BAB0: // exFAT: the same
        case 0x65735546: // FUSE: up to the file system
        case 0x6969: // NFS: times of the server's clock
        case 0x517B: // SMB
        case 0xFF534D42: // CIFS
        case 0xFE534D42: // SMB2
        case 0x01021997: // 9P
        case 0x00C36400: // Ceph
        case 0x5346414F: // AFS
        case 0x786F4256: // VirtualBox shared folders
            trusted = false;
            break;
        default:
            break;
        }
    }
    m_devices.emplace_back(device, trusted);
    return trusted;
}

void TDigestCache::completeLater(const TDigestKey &key)
{
    std::lock_guard lock(m_mutex);
    m_complete.emplace_back(key.Device, key.Inode);
    // The list is sorted lazily, in flushLocked, before any binary search.
    m_completeSorted = false;
}

void TDigestCache::record(const TDigestKey &key, const TFileDigests &digests)
{
    // These checks need no lock. With the scan starting at 100 s, a file modified at 98 s lies
    // within kRacyNs and is skipped, while one modified at 96 s is recorded.
    if (digests.empty() || !key.known() || key.ModifyNs >= m_scanStartNs - kRacyNs
        || key.ChangeNs >= m_scanStartNs - kRacyNs)
        return;
    std::lock_guard lock(m_mutex);
    // Once failed() or commit() has ended the transaction, further records are dropped.
    if (!m_inTransaction)
        return;
    m_recorded.emplace_back(key, digests);
    // Rows are written every 4096 entries, so the buffer stays small.
    constexpr size_t kBatch = 4096;
    if (m_recorded.size() >= kBatch)
        flushLocked();
}

bool TDigestCache::flushLocked()
{
    if (!m_inTransaction)
        return false;
    // The list is sorted once and stays sorted until completeLater adds another entry.
    if (!m_completeSorted) {
        std::sort(m_complete.begin(), m_complete.end());
        m_completeSorted = true;
    }
    // In the order of the table, so neighbouring rows land on the same pages.
    std::sort(m_recorded.begin(), m_recorded.end(), [](const auto &a, const auto &b) {
        return std::pair(int64_t(a.first.Device), int64_t(a.first.Inode))
            < std::pair(int64_t(b.first.Device), int64_t(b.first.Inode));
    });
    for (auto &[key, digests] : m_recorded) {
        if (std::binary_search(m_complete.begin(), m_complete.end(), FileId { key.Device, key.Inode })) {
            if (const std::optional<Row> old = readRow(key))
                digests.completeFrom(old->digests);
            // readRow can end the transaction through failed(), which also clears m_recorded, so
            // the loop must stop at once.
            if (!m_inTransaction)
                return false;
        }
        // The row's last use becomes this search.
        const std::array<int64_t, 12> fields = rowFields(key, digests, m_search);
        for (size_t f = 0; f < fields.size(); ++f)
            sqlite3_bind_int64(m_insert, int(f + 1), fields[f]);
        // Parameter 13 is the checksum column, computed without the last-use field.
        sqlite3_bind_int64(m_insert, 13, checkValue(key, digests));
        const int rc = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (rc != SQLITE_DONE) {
            failed(rc);
            return false;
        }
    }
    m_recorded.clear();
    return true;
}

bool TDigestCache::commit()
{
    std::lock_guard lock(m_mutex);
    if (!flushLocked())
        return false;
    // With m_search at 42, rows last used before search 12 are deleted.
    bool ok
        = exec(m_db,
              ("DELETE FROM digest WHERE last_used < " + QByteArray::number(m_search - kMaxSearchesUnused))
                  .constData())
        == SQLITE_OK;
    int64_t rows = 0;
    if (ok)
        rows = scalar(m_db, "SELECT count(*) FROM digest", &ok);
    // The least recently used rows go first: with 1,000,250 rows, 250 are deleted.
    if (ok && rows > kMaxRows) {
        const QByteArray oldest
            = "DELETE FROM digest WHERE (device, inode) IN (SELECT device, inode FROM digest "
              "ORDER BY last_used LIMIT "
            + QByteArray::number(rows - kMaxRows) + ")";
        ok = exec(m_db, oldest.constData()) == SQLITE_OK;
    }
    // The flush, the pruning and the counter update all commit together in the search's one
    // transaction.
    if (ok)
        ok = exec(m_db, "COMMIT") == SQLITE_OK;
    if (!ok) {
        failed(sqlite3_errcode(m_db));
        return false;
    }
    // After this, record() and flushLocked do nothing, since no transaction is open.
    m_inTransaction = false;
    return true;
}

int64_t TDigestCache::rowCount()
{
    std::lock_guard lock(m_mutex);
    // The count is 0 once failed() has closed the connection.
    return m_db ? scalar(m_db, "SELECT count(*) FROM digest") : 0;
}

} // namespace brx
