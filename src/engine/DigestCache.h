#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brx {

// The name of the digest cache in DataFolder.
inline constexpr char DigestCacheFileName[] = "digests.sqlite";

// What tells that a file is unchanged since its digests were taken: the
// physical file with its size and its modification and status-change times.
struct TDigestKey
{
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifyNs = 0;
    int64_t ChangeNs = 0;

    bool operator==(const TDigestKey &) const = default;
    // A key made without a scan (no physical file or no times) matches nothing.
    bool known() const { return (Device != 0 || Inode != 0) && ChangeNs != 0; }
};

// 64-bit XXH3 digests of parts of one file's content. Each part is known
// only when its length is not 0 (the body: when HasBody is set).
struct TFileDigests
{
    int64_t HeadLength = 0; // bytes [0, HeadLength)
    uint64_t Head = 0;
    int64_t TailLength = 0; // the last TailLength bytes
    uint64_t Tail = 0;
    bool HasBody = false; // bytes [HeadLength, size): with the head, the whole file
    uint64_t Body = 0;

    bool empty() const { return HeadLength == 0 && TailLength == 0 && !HasBody; }
    // Fills the parts this one lacks from other, which must describe the same content.
    void completeFrom(const TFileDigests &other);
};

// True when the digests of two files of one size prove that their contents
// differ: a part both know, over the same bytes, has different digests.
// Equal digests prove nothing.
bool DigestsDiffer(const TFileDigests &a, const TFileDigests &b);

// Digests of file contents kept across searches in an SQLite file, so that a
// repeated search need not read files whose digests already set them apart
// from every other file of their size. Entries only ever rule files out.
//
// A file that cannot be opened, is damaged, was written by another version or
// holds another schema is removed and made anew; where that fails too, there
// is no cache. An entry whose key no longer matches the file is not used, and
// a row whose check value does not match its content is ignored.
//
// Bounded: a row not used for kMaxSearchesUnused searches is dropped, and of
// more than kMaxRows rows the least recently used go.
//
// One search opens the cache once, which starts one write transaction; looks
// up its candidates; records what it reads (written in batches inside that
// transaction, so memory stays small); and commits at the end. A cache that is
// destroyed without commit() leaves the file as it was. Another search running
// at the same time goes without the cache.
class TDigestCache
{
public:
    static constexpr int kMaxSearchesUnused = 30;
    static constexpr int64_t kMaxRows = 1000000;
    // Files whose times lie this close to the start of the search, or after
    // it, are not recorded: a change in the same tick of the file system's
    // clock could leave their times as they were.
    static constexpr int64_t kRacyNs = 3'000'000'000;

    // The cache at path; nullptr when none can be used (a read-only or
    // missing folder, for instance). scanStartNs is the wall-clock time the
    // scan of this search started.
    static std::unique_ptr<TDigestCache> open(const QString &path, int64_t scanStartNs);
    ~TDigestCache();
    TDigestCache(const TDigestCache &) = delete;
    TDigestCache &operator=(const TDigestCache &) = delete;

    // The digests kept for key, when the entry matches key in every field;
    // the entry counts as used. Thread-safe.
    std::optional<TFileDigests> find(const TDigestKey &key);
    // The file of key, which find() knew, is read again: what record() gets
    // for it is completed by the parts the entry knows. Call before record().
    void completeLater(const TDigestKey &key);

    // Whether keys of files on this device can be trusted (path names one of
    // its files): not on FAT, exFAT, FUSE or network file systems, whose inode
    // numbers may be made up anew at each mount, or whose times come from
    // another computer's clock. Asks the file system once per device. Thread-safe.
    bool trustsDevice(uint64_t device, const char *path);

    // Keeps the digests read in this search. Thread-safe.
    void record(const TDigestKey &key, const TFileDigests &digests);

    // Writes what was recorded, marks the search and drops stale rows. False
    // when that failed; the file then stays as it was before the search (or,
    // when it turned out damaged, is removed).
    bool commit();

    // Rows in the file (for tests and the benchmark).
    int64_t rowCount();

private:
    struct Row;
    using FileId = std::pair<uint64_t, uint64_t>;

    TDigestCache(sqlite3 *db, const QString &path, int64_t scanStartNs);
    static sqlite3 *openDatabase(const QString &path);
    bool checkFile();
    bool createSchema();
    bool startSearch();
    void closeDatabase();
    void failed(int code);
    std::optional<Row> readRow(const TDigestKey &key);
    bool flushLocked();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_markUsed = nullptr;
    bool m_inTransaction = false;
    bool m_rebuilt = false; // the file was made anew during this search
    QString m_path;
    int64_t m_scanStartNs = 0;
    int64_t m_search = 0; // the number of this search
    std::mutex m_mutex; // guards everything below and the connection after open()
    std::vector<std::pair<uint64_t, bool>> m_devices; // verdicts of trustsDevice
    std::vector<FileId> m_complete;
    bool m_completeSorted = false;
    std::vector<std::pair<TDigestKey, TFileDigests>> m_recorded; // not yet written
};

} // namespace brx
