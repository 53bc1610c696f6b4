/*
 * Writes file-action entries to an append-only journal file and reads them back. Each record
 * starts with an 8-byte little-endian header: the payload length, then the payload's zlib CRC-32.
 * The payload follows: a kind byte, three texts, each a 32-bit count of UTF-16 units, and five
 * 64-bit numbers. Open writes the header line into a new file. Append writes a record and syncs
 * once 100 ms have passed since the last sync. Read stops at the first record that is short,
 * oversized, fails its checksum or does not decode.
 */
#include "results/ActionJournal.h"

#include "config/PathText.h"
#include "config/PosixFile.h"

#include <QFile>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brx {

namespace {

constexpr char Header[] = "duplicate-finder journal 1\n";
constexpr qsizetype HeaderSize = sizeof(Header) - 1;
// No entry is near this size; a larger one is damage.
constexpr quint32 MaxEntrySize = 1u << 20;

void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void putU64(QByteArray &out, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// The length is in UTF-16 units, each written low byte first; "ab" takes 4 + 4 = 8 bytes.
void putText(QByteArray &out, const QString &text)
{
    putU32(out, quint32(text.size()));
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
}

class Reader
{
public:
    explicit Reader(QByteArrayView data)
        : m_data(data)
    {
    }
    bool u8(quint8 &v)
    {
        if (m_at + 1 > m_data.size())
            return false;
        v = quint8(m_data[m_at++]);
        return true;
    }
    bool u32(quint32 &v)
    {
        quint64 w = 0;
        if (!bytes(4, w))
            return false;
        v = quint32(w);
        return true;
    }
    bool u64(quint64 &v) { return bytes(8, v); }
    bool text(QString &v)
    {
        quint32 length = 0;
        // The length is checked against the bytes left before resizing, so a damaged count cannot
        // make a huge string or read past the end.
        if (!u32(length) || qsizetype(length) * 2 > m_data.size() - m_at)
            return false;
        v.resize(qsizetype(length));
        for (quint32 i = 0; i < length; ++i) {
            v[qsizetype(i)] = QChar(char16_t(quint8(m_data[m_at]) | (quint8(m_data[m_at + 1]) << 8)));
            m_at += 2;
        }
        return true;
    }
    bool atEnd() const { return m_at == m_data.size(); }

private:
    bool bytes(int n, quint64 &v)
    {
        if (m_at + n > m_data.size())
            return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(quint8(m_data[m_at + i])) << (8 * i);
        m_at += n;
        return true;
    }
    QByteArrayView m_data;
    qsizetype m_at = 0;
};

QByteArray encode(const TJournalEntry &e)
{
    QByteArray payload;
    payload += char(e.What);
    putText(payload, e.Path);
    putText(payload, e.Target);
    putText(payload, e.Line);
    putU64(payload, quint64(e.Size));
    putU64(payload, e.Identity.Device);
    putU64(payload, e.Identity.Inode);
    putU64(payload, quint64(e.Identity.ModifyNs));
    putU64(payload, quint64(e.Identity.ChangeNs));
    QByteArray record;
    putU32(record, quint32(payload.size()));
    putU32(record,
        quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()))));
    return record + payload;
}

bool decode(QByteArrayView payload, TJournalEntry &e)
{
    Reader in(payload);
    quint8 what = 0;
    quint64 size = 0, modify = 0, change = 0;
    // A kind outside 1 to 5, a short field or bytes left over rejects the whole entry.
    if (!in.u8(what) || what < TJournalEntry::Deleted || what > TJournalEntry::Linked || !in.text(e.Path)
        || !in.text(e.Target) || !in.text(e.Line) || !in.u64(size) || !in.u64(e.Identity.Device)
        || !in.u64(e.Identity.Inode) || !in.u64(modify) || !in.u64(change) || !in.atEnd())
        return false;
    e.What = TJournalEntry::Kind(what);
    e.Size = qint64(size);
    e.Identity.ModifyNs = qint64(modify);
    e.Identity.ChangeNs = qint64(change);
    return true;
}

} // namespace

TActionJournal::~TActionJournal()
{
    Close();
}

QString TActionJournal::PathFor(const QString &sessionPath)
{
    return sessionPath + QStringLiteral(".journal");
}

bool TActionJournal::Open(const QString &path, QString *errorText)
{
    Close();
    const QByteArray name = TextToPath(path);
    // O_APPEND puts each record after what is already there; O_NOFOLLOW fails on a path whose last
    // part is a symbolic link.
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    bool ok = m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    // Only an empty file gets the header, so reopening an existing journal appends after its
    // entries.
    if (ok && st.st_size == 0)
        ok = WriteAll(m_fd, Header, size_t(HeaderSize)) && sync();
    if (!ok) {
        const int error = errno;
        if (errorText)
            *errorText = QStringLiteral("Cannot write the journal %1: %2")
                             .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        Close();
        return false;
    }
    m_path = path;
    return true;
}

bool TActionJournal::Append(const TJournalEntry &entry)
{
    if (m_fd < 0)
        return false;
    const QByteArray record = encode(entry);
    if (!WriteAll(m_fd, record.constData(), size_t(record.size())))
        return false;
    m_unsynced = true;
    // Syncs when no sync has happened yet, or when the last one was 100 ms or more ago; otherwise
    // the record waits for a later Append or for Close. With entries 30 ms apart, about every
    // fourth one syncs.
    return m_synced.isValid() && m_synced.elapsed() < 100 ? true : sync();
}

bool TActionJournal::sync()
{
    // The flag is cleared and the timer restarted even when fdatasync fails; only this call
    // reports the failure.
    m_unsynced = false;
    m_synced.start();
    return ::fdatasync(m_fd) == 0;
}

void TActionJournal::Close()
{
    if (m_fd >= 0) {
        if (m_unsynced)
            sync();
        ::close(m_fd);
    }
    m_fd = -1;
}

void TActionJournal::Discard()
{
    // With the flag cleared, Close skips the sync of a file that is about to be unlinked.
    m_unsynced = false; // removed at once: nothing to keep
    Close();
    if (!m_path.isEmpty())
        ::unlink(TextToPath(m_path).constData());
    m_path.clear();
}

bool TActionJournal::Read(const QString &path, std::vector<TJournalEntry> &entries)
{
    entries.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    file.close();
    // A file without the header is not a journal: the result is false, with entries left empty.
    if (!data.startsWith(QByteArrayView(Header, HeaderSize)))
        return false;
    qsizetype at = HeaderSize;
    // Fewer than 8 bytes left is a torn record header; it ends the read without an error.
    while (data.size() - at >= 8) {
        Reader head(QByteArrayView(data).sliced(at, 8));
        quint32 size = 0, sum = 0;
        head.u32(size);
        head.u32(sum);
        // A length over 1 MiB, or one that runs past the end of the data, stops reading but keeps
        // the entries already read.
        if (size > MaxEntrySize || qsizetype(size) > data.size() - at - 8)
            break; // torn at the end
        const QByteArrayView payload = QByteArrayView(data).sliced(at + 8, size);
        TJournalEntry entry;
        if (quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.data()), uInt(payload.size()))) != sum
            || !decode(payload, entry))
            break;
        entries.push_back(std::move(entry));
        at += 8 + qsizetype(size);
    }
    return true;
}

} // namespace brx
