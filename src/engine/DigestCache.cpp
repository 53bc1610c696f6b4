#include "engine/DigestCache.h"

#include <QFile>

#include <sqlite3.h>
#include <xxhash.h>

#include <array>
#include <cstring>

namespace brx {

namespace {

constexpr int kApplicationId = 0x42524443; // "BRDC"
constexpr int kSchemaVersion = 1;
constexpr uint64_t kCheckSeed = 0x6272786469676573ull;
// A row used again is marked so at most once in this many searches.
constexpr int64_t kMarkUsedEvery = 10;

constexpr char kDigestTable[] = "CREATE TABLE digest("
                                "device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL, "
                                "mtime_ns INTEGER NOT NULL, ctime_ns INTEGER NOT NULL, "
                                "head_length INTEGER NOT NULL, head INTEGER NOT NULL, "
                                "tail_length INTEGER NOT NULL, tail INTEGER NOT NULL, "
                                "has_body INTEGER NOT NULL, body INTEGER NOT NULL, "
                                "last_used INTEGER NOT NULL, checksum INTEGER NOT NULL, "
                                "PRIMARY KEY(device, inode)) WITHOUT ROWID";
constexpr char kStateTable[] = "CREATE TABLE state(search INTEGER NOT NULL)";

bool isDamage(int code)
{
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

// A statement finalized on every path.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        m_code = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    int prepareCode() const { return m_code; }
    sqlite3_stmt *get() const { return m_stmt; }
    void bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    int64_t column(int i) const { return sqlite3_column_int64(m_stmt, i); }
    int step() { return sqlite3_step(m_stmt); }
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_code = SQLITE_OK;
};

int exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The fields of a row in their stored order, without the check value.
std::array<int64_t, 12> rowFields(const TDigestKey &k, const TFileDigests &d, int64_t lastUsed)
{
    return {int64_t(k.Device), int64_t(k.Inode), k.Size,         k.ModifyNs,          k.ChangeNs,     d.HeadLength,
            int64_t(d.Head),   d.TailLength,     int64_t(d.Tail), int64_t(d.HasBody), int64_t(d.Body), lastUsed};
}

// Guards the digests of a row against damage that SQLite cannot see; the
// row's last use is left out, so marking a row used keeps its check value.
int64_t checkValue(const TDigestKey &k, const TFileDigests &d)
{
    std::array<int64_t, 12> fields = rowFields(k, d, 0);
    return int64_t(XXH3_64bits_withSeed(fields.data(), sizeof(fields), kCheckSeed));
}

int64_t scalar(sqlite3 *db, const char *sql, bool *ok = nullptr)
{
    Statement s(db, sql);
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
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)));
}

} // namespace

void TFileDigests::completeFrom(const TFileDigests &other)
{
    if (HeadLength == 0) {
        HeadLength = other.HeadLength;
        Head = other.Head;
    }
    if (TailLength == 0) {
        TailLength = other.TailLength;
        Tail = other.Tail;
    }
    if (!HasBody && other.HasBody && other.HeadLength == HeadLength) {
        HasBody = true;
        Body = other.Body;
    }
}

bool DigestsDiffer(const TFileDigests &a, const TFileDigests &b)
{
    if (a.HeadLength > 0 && a.HeadLength == b.HeadLength && a.Head != b.Head)
        return true;
    if (a.TailLength > 0 && a.TailLength == b.TailLength && a.Tail != b.Tail)
        return true;
    return a.HasBody && b.HasBody && a.HeadLength == b.HeadLength && a.Body != b.Body;
}

TDigestCache::TDigestCache(sqlite3 *db, const QString &path, int64_t scanStartNs)
    : m_db(db)
    , m_path(path)
    , m_scanStartNs(scanStartNs)
{
}

TDigestCache::~TDigestCache()
{
    sqlite3_close_v2(m_db);
}

sqlite3 *TDigestCache::openDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK
        || sqlite3_db_readonly(db, "main") != 0) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Another search of another instance may be writing: wait a little, then go without.
    sqlite3_busy_timeout(db, 2000);
    exec(db, "PRAGMA synchronous = NORMAL");
    return db;
}

std::unique_ptr<TDigestCache> TDigestCache::open(const QString &path, int64_t scanStartNs)
{
    sqlite3 *db = openDatabase(path);
    if (!db)
        return nullptr;
    std::unique_ptr<TDigestCache> cache(new TDigestCache(db, path, scanStartNs));
    if (!cache->prepareSearch())
        return nullptr;
    return cache;
}

bool TDigestCache::prepareSearch()
{
    // Twice at most: a file that is not ours, or damaged, is removed and made anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = false;
        const int64_t app = scalar(m_db, "PRAGMA application_id", &ok);
        const int code = sqlite3_errcode(m_db);
        if (!ok) {
            dropDamaged(code);
            if (!m_db)
                return false;
            continue;
        }
        const int64_t version = scalar(m_db, "PRAGMA user_version");
        const int64_t tables = scalar(m_db, "SELECT count(*) FROM sqlite_master");
        if (app == 0 && version == 0 && tables == 0) {
            if (!createSchema())
                return false;
        } else if (app != kApplicationId || version != kSchemaVersion
                   || schemaText(m_db, "digest") != QLatin1String(kDigestTable)
                   || schemaText(m_db, "state") != QLatin1String(kStateTable)) {
            dropDamaged(SQLITE_NOTADB);
            if (!m_db)
                return false;
            continue;
        }
        bool hasState = false;
        const int64_t last = scalar(m_db, "SELECT search FROM state", &hasState);
        if (!hasState) {
            const int err = sqlite3_errcode(m_db) & 0xff;
            dropDamaged(err == SQLITE_BUSY || err == SQLITE_LOCKED ? err : SQLITE_NOTADB);
            if (!m_db)
                return false;
            continue;
        }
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
    const bool made = exec(m_db, "BEGIN IMMEDIATE") == SQLITE_OK && exec(m_db, kDigestTable) == SQLITE_OK
        && exec(m_db, kStateTable) == SQLITE_OK && exec(m_db, "INSERT INTO state VALUES(0)") == SQLITE_OK
        && exec(m_db, marks.constData()) == SQLITE_OK && exec(m_db, "COMMIT") == SQLITE_OK;
    if (!made)
        exec(m_db, "ROLLBACK");
    return made;
}

void TDigestCache::dropDamaged(int code)
{
    // A busy or locked file is someone else's turn, not damage: go without.
    const int primary = code & 0xff;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_found.clear();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
    if (QFile::exists(m_path))
        return;
    m_db = openDatabase(m_path);
    if (m_db && !createSchema()) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

std::vector<std::optional<TFileDigests>> TDigestCache::lookup(const std::vector<TDigestKey> &keys)
{
    std::vector<std::optional<TFileDigests>> result(keys.size());
    if (!m_db)
        return result;
    Statement select(m_db, "SELECT size, mtime_ns, ctime_ns, head_length, head, tail_length, tail, has_body, body, "
                           "last_used, checksum FROM digest WHERE device = ?1 AND inode = ?2");
    if (!select.ok()) {
        if (isDamage(select.prepareCode()))
            dropDamaged(select.prepareCode());
        return result;
    }
    exec(m_db, "BEGIN"); // one read snapshot for all lookups
    int failure = SQLITE_OK;
    for (size_t i = 0; i < keys.size() && failure == SQLITE_OK; ++i) {
        const TDigestKey &k = keys[i];
        select.bind(1, int64_t(k.Device));
        select.bind(2, int64_t(k.Inode));
        const int rc = select.step();
        if (rc == SQLITE_ROW) {
            const TDigestKey stored{k.Device, k.Inode, select.column(0), select.column(1), select.column(2)};
            TFileDigests d;
            d.HeadLength = select.column(3);
            d.Head = uint64_t(select.column(4));
            d.TailLength = select.column(5);
            d.Tail = uint64_t(select.column(6));
            d.HasBody = select.column(7) != 0;
            d.Body = uint64_t(select.column(8));
            const bool sound = checkValue(stored, d) == select.column(10) && d.HeadLength >= 0 && d.TailLength >= 0
                && d.HeadLength <= k.Size && d.TailLength <= k.Size;
            if (sound && stored == k) {
                result[i] = d;
                m_found[{k.Device, k.Inode}] = {k, d, select.column(9)};
            }
        } else if (rc != SQLITE_DONE) {
            failure = rc;
        }
        select.reset();
    }
    exec(m_db, "COMMIT");
    if (failure != SQLITE_OK) {
        // What was read before a failure is not trusted either.
        result.assign(keys.size(), std::nullopt);
        m_found.clear();
        if (isDamage(failure))
            dropDamaged(failure);
    }
    return result;
}

std::optional<TFileDigests> TDigestCache::known(const TDigestKey &key) const
{
    const auto it = m_found.find({key.Device, key.Inode});
    if (it == m_found.end() || !(it->second.key == key))
        return std::nullopt;
    return it->second.digests;
}

void TDigestCache::record(const TDigestKey &key, const TFileDigests &digests)
{
    if (digests.empty() || key.ModifyNs >= m_scanStartNs - kRacyNs || key.ChangeNs >= m_scanStartNs - kRacyNs)
        return;
    TFileDigests merged = digests;
    if (const auto old = known(key))
        merged.completeFrom(*old);
    std::lock_guard lock(m_mutex);
    m_recorded.emplace_back(key, merged);
}

bool TDigestCache::commit()
{
    if (!m_db)
        return false;
    std::lock_guard lock(m_mutex);
    int rc = exec(m_db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        if (isDamage(rc))
            dropDamaged(rc);
        return false;
    }
    const auto failed = [&](int code) {
        exec(m_db, "ROLLBACK");
        if (isDamage(code))
            dropDamaged(code);
        return false;
    };
    {
        Statement state(m_db, "UPDATE state SET search = ?1");
        Statement insert(m_db, "INSERT OR REPLACE INTO digest VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                               "?12, ?13)");
        Statement used(m_db, "UPDATE digest SET last_used = ?3 WHERE device = ?1 AND inode = ?2");
        if (!state.ok() || !insert.ok() || !used.ok())
            return failed(sqlite3_errcode(m_db));
        state.bind(1, m_search);
        if ((rc = state.step()) != SQLITE_DONE)
            return failed(rc);

        std::unordered_map<FileId, bool, KeyHash> written;
        written.reserve(m_recorded.size());
        for (const auto &[key, digests] : m_recorded) {
            const std::array<int64_t, 12> fields = rowFields(key, digests, m_search);
            for (size_t f = 0; f < fields.size(); ++f)
                insert.bind(int(f + 1), fields[f]);
            insert.bind(13, checkValue(key, digests));
            if ((rc = insert.step()) != SQLITE_DONE)
                return failed(rc);
            insert.reset();
            written[{key.Device, key.Inode}] = true;
        }
        for (const auto &[id, found] : m_found) {
            if (found.lastUsed > m_search - kMarkUsedEvery || written.count(id))
                continue;
            used.bind(1, int64_t(id.first));
            used.bind(2, int64_t(id.second));
            used.bind(3, m_search);
            if ((rc = used.step()) != SQLITE_DONE)
                return failed(rc);
            used.reset();
        }
        Statement unused(m_db, "DELETE FROM digest WHERE last_used < ?1");
        if (!unused.ok())
            return failed(sqlite3_errcode(m_db));
        unused.bind(1, m_search - kMaxSearchesUnused);
        if ((rc = unused.step()) != SQLITE_DONE)
            return failed(rc);
        bool counted = false;
        const int64_t rows = scalar(m_db, "SELECT count(*) FROM digest", &counted);
        if (!counted)
            return failed(sqlite3_errcode(m_db));
        if (rows > kMaxRows) {
            Statement oldest(m_db, "DELETE FROM digest WHERE (device, inode) IN "
                                   "(SELECT device, inode FROM digest ORDER BY last_used LIMIT ?1)");
            if (!oldest.ok())
                return failed(sqlite3_errcode(m_db));
            oldest.bind(1, rows - kMaxRows);
            if ((rc = oldest.step()) != SQLITE_DONE)
                return failed(rc);
        }
    }
    if ((rc = exec(m_db, "COMMIT")) != SQLITE_OK)
        return failed(rc);
    m_recorded.clear();
    return true;
}

int64_t TDigestCache::rowCount()
{
    return m_db ? scalar(m_db, "SELECT count(*) FROM digest") : 0;
}

} // namespace brx
