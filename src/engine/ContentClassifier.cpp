#include "engine/ContentClassifier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

namespace brx {

PosixContentReader::PosixContentReader(int readsInFlight)
    : m_readsInFlight(std::max(1, readsInFlight))
{
}

int PosixContentReader::open(const QByteArray &name, const TFileIdentity &expected)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = openAnyLength(AT_FDCWD, name, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) // O_NOATIME is for the owner only
        fd = openAnyLength(AT_FDCWD, name, flags);
    if (fd < 0) {
        switch (errno) {
        case EMFILE:
        case ENFILE:
            return kNoDescriptors;
        case ENOENT: // gone since the scan
        case ENOTDIR: // a folder on the way is no longer one
        case ELOOP: // a link stands there now
        case ENXIO: // a socket or a FIFO without writer stands there now
            return kReplaced;
        default:
            return kUnreadable;
        }
    }
    TFileIdentity wanted = expected;
    wanted.FileDate = 0; // a file written since the scan is still that file; its content decides
    if (CheckOpenFile(fd, wanted) != TFileCheck::Same) {
        ::close(fd);
        return kReplaced;
    }
    return fd;
}

int64_t PosixContentReader::readAt(int handle, int64_t offset, char *buffer, int64_t length)
{
    int64_t done = 0;
    while (done < length) {
        const ssize_t n = pread(handle, buffer + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void PosixContentReader::close(int handle)
{
    ::close(handle);
}

int64_t PosixContentReader::readCachedAt(int handle, int64_t offset, char *buffer, int64_t length)
{
    int64_t done = 0;
    while (done < length) {
        struct iovec part = { buffer + done, size_t(length - done) };
        const ssize_t n = preadv2(handle, &part, 1, off_t(offset + done), RWF_NOWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // EAGAIN: not in memory; EOPNOTSUPP: the file system cannot tell
            break;
        done += n;
    }
    return done;
}

void PosixContentReader::willNeed(int handle, int64_t offset, int64_t length)
{
    if (length > 0)
        posix_fadvise(handle, off_t(offset), off_t(length), POSIX_FADV_WILLNEED);
}

bool PosixContentReader::stillNamed(int handle, const QByteArray &path, const TFileIdentity &opened)
{
    TFileIdentity held = opened;
    struct stat st;
    if (!held.knowsFile()) {
        if (fstat(handle, &st) != 0)
            return false;
        held = identityOf(st);
    }
    return lstatAnyLength(path, st) == 0 && held.sameFile(identityOf(st));
}

int64_t memoryShare(int64_t budget, int workers)
{
    return std::max<int64_t>(1, budget / std::max(1, workers));
}

size_t heldHandleCount(int workers)
{
    // Files of a class are held open across rounds unless there are very
    // many; what the other parts of the program hold is left in reserve.
    constexpr size_t kMost = 256;
    constexpr rlim_t kReserve = 64;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMost;
    const rlim_t free = limit.rlim_cur > kReserve ? limit.rlim_cur - kReserve : 0;
    const size_t each = size_t(free / rlim_t(std::max(1, workers)));
    return std::clamp<size_t>(each, 2, kMost);
}

namespace {

// The read buffer of the calling thread, kept for its next rounds: a fresh
// one for every round would cost its pages' faults and zeroing each time.
char *scratchBuffer(size_t bytes)
{
    thread_local std::unique_ptr<char[]> buffer;
    thread_local size_t capacity = 0;
    if (bytes > capacity) {
        buffer.reset(new char[bytes]);
        capacity = bytes;
    }
    return buffer.get();
}

struct Group
{
    std::vector<int> members;
    uLong crc;
};

class Classifier
{
public:
    Classifier(const std::vector<TContentFile> &files, int64_t size, IContentReader &reader,
        const TClassifyOptions &o)
        : m_files(files)
        , m_size(size)
        , m_reader(reader)
        , m_options(o)
        , m_handles(files.size(), kClosed)
        , m_hold(files.size() <= o.heldHandles)
        , m_openAhead(std::max<size_t>(1, o.heldHandles))
    {
    }

    ~Classifier()
    {
        for (int h : m_handles)
            if (h >= 0)
                m_reader.close(h);
    }

    TClassifyResult run();

private:
    static constexpr int kClosed = -2;
    static constexpr int kFailed = -1;

    bool aborted() const { return m_options.abort && m_options.abort->load(std::memory_order_relaxed); }
    bool readPart(int member, int64_t offset, int64_t length, char *buffer);
    // Reads the part of count members into buffer, one part after the other;
    // ok[i] tells whether member i was read. The files are opened ahead and
    // the reader told of their parts, so their reads can be in flight at once.
    void readParts(const int *members, size_t count, int64_t offset, int64_t length, char *buffer, char *ok);
    // The member's handle, opening it when needed; false when it cannot be read.
    bool acquire(int member);
    int openMember(int member);
    bool closeHeld();
    // Closes the files that no group holds any longer.
    void closeFinished();
    // Takes out of the groups every file held open whose name now stands for
    // another file: it was moved or replaced while it was read.
    void confirmNames();
    void splitInBatches(
        const Group &group, int64_t offset, int64_t length, bool updateCrc, std::vector<Group> &out);
    // The files that take part: one per recorded physical file.
    std::vector<int> distinctFiles();
    // Splits every group by the bytes [offset, offset + length).
    void split(int64_t offset, int64_t length, bool updateCrc);
    void splitGroup(
        const Group &group, int64_t offset, int64_t length, bool updateCrc, std::vector<Group> &out);
    void finish(TClassifyResult &result) const;

    const std::vector<TContentFile> &m_files;
    const int64_t m_size;
    IContentReader &m_reader;
    const TClassifyOptions &m_options;
    std::vector<int> m_handles;
    bool m_hold;
    size_t m_openAhead; // files opened ahead of their reads when not all are held
    int64_t m_readAhead = 0; // bytes after each part announced with it: the next body round
    std::vector<int> m_unreadable;
    std::vector<Group> m_groups;
    TContentPart m_part = TContentPart::Head; // of the reads of the current split
    int m_batchedSplits = 0;
};

bool Classifier::closeHeld()
{
    bool closed = false;
    for (int &h : m_handles) {
        if (h >= 0) {
            m_reader.close(h);
            h = kClosed;
            closed = true;
        }
    }
    m_hold = false; // from now on one file at a time
    m_openAhead = 1;
    return closed;
}

void Classifier::confirmNames()
{
    std::vector<Group> kept;
    for (Group &g : m_groups) {
        Group confirmed { {}, g.crc };
        for (int m : g.members) {
            const int h = m_handles[size_t(m)];
            if (h < 0 || m_reader.stillNamed(h, m_files[size_t(m)].path, m_files[size_t(m)].identity))
                confirmed.members.push_back(m);
        }
        if (confirmed.members.size() >= 2)
            kept.push_back(std::move(confirmed));
    }
    m_groups = std::move(kept);
}

void Classifier::closeFinished()
{
    std::vector<char> inGroup(m_files.size(), 0);
    for (const Group &g : m_groups)
        for (int m : g.members)
            inGroup[size_t(m)] = 1;
    for (size_t i = 0; i < m_handles.size(); ++i) {
        if (!inGroup[i] && m_handles[i] >= 0) {
            m_reader.close(m_handles[i]);
            m_handles[i] = kClosed;
        }
    }
}

int Classifier::openMember(int member)
{
    const TContentFile &file = m_files[size_t(member)];
    TFileIdentity expected = file.identity;
    expected.Size = m_size;
    // Out of descriptors: this classification lets go of the files it holds;
    // when it holds none, other workers are given time to close theirs.
    for (int attempt = 0;; ++attempt) {
        const int h = m_reader.open(file.path, expected);
        if (h != IContentReader::kNoDescriptors)
            return h;
        if (closeHeld())
            continue;
        if (attempt >= 200 || aborted())
            return IContentReader::kUnreadable;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Classifier::acquire(int member)
{
    int &h = m_handles[size_t(member)];
    if (h == kFailed)
        return false;
    if (h == kClosed) {
        const int opened = openMember(member);
        if (opened < 0) {
            if (opened == IContentReader::kUnreadable)
                m_unreadable.push_back(member);
            h = kFailed;
            return false;
        }
        h = opened;
    }
    return true;
}

bool Classifier::readPart(int member, int64_t offset, int64_t length, char *buffer)
{
    if (!acquire(member))
        return false;
    int &h = m_handles[size_t(member)];
    const int64_t got = m_reader.readAt(h, offset, buffer, length);
    const bool ok = got == length;
    if (got < 0)
        m_unreadable.push_back(member);
    // A held file stays open from its head to its last body round.
    if (!ok || !m_hold) {
        m_reader.close(h);
        h = ok ? kClosed : kFailed;
    }
    return ok;
}

void Classifier::readParts(
    const int *members, size_t count, int64_t offset, int64_t length, char *buffer, char *ok)
{
    std::vector<int64_t> cached(count, 0);
    for (size_t from = 0; from < count;) {
        size_t to = from;
        // Opened ahead: all of a held class, else a window of them. What is
        // in memory is taken at once; the rest is announced, so the reads of
        // the whole window are in flight while the first is waited for.
        while (to < count && (m_hold || to - from < m_openAhead)) {
            const bool held = m_hold;
            const size_t i = to++;
            const int member = members[i];
            if (!acquire(member))
                continue;
            int &h = m_handles[size_t(member)];
            if (held && !m_hold) {
                // Short of descriptors: from here on one file at a time.
                m_reader.close(h);
                h = kClosed;
                break;
            }
            cached[i]
                = std::max<int64_t>(0, m_reader.readCachedAt(h, offset, buffer + size_t(length) * i, length));
            if (cached[i] < length)
                m_reader.willNeed(h, offset + cached[i], length - cached[i]);
        }
        for (size_t i = from; i < to; ++i) {
            char *at = buffer + size_t(length) * i;
            ok[i] = readPart(members[i], offset + cached[i], length - cached[i], at + cached[i]) ? 1 : 0;
            // The next round loads while this one is compared.
            const int h = m_handles[size_t(members[i])];
            if (ok[i] && h >= 0 && m_readAhead > 0)
                m_reader.willNeed(h, offset + length, m_readAhead);
        }
        from = to;
    }
}

std::vector<int> Classifier::distinctFiles()
{
    std::vector<int> order(m_files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const auto key = [&](int i) {
        const TFileIdentity &id = m_files[size_t(i)].identity;
        return std::make_tuple(id.Device, id.Inode, i);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    for (size_t k = 1; k < order.size(); ++k) {
        const TFileIdentity &id = m_files[size_t(order[k])].identity;
        if (id.knowsFile() && id.sameFile(m_files[size_t(order[k - 1])].identity))
            m_handles[size_t(order[k])] = kFailed;
    }
    std::vector<int> members;
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_handles[i] != kFailed)
            members.push_back(int(i));
    return members;
}

void Classifier::splitGroup(
    const Group &group, int64_t offset, int64_t length, bool updateCrc, std::vector<Group> &out)
{
    const size_t n = group.members.size();
    if (length > 0 && int64_t(n) * length > m_options.memoryBudget) {
        splitInBatches(group, offset, length, updateCrc, out);
        return;
    }
    char *buffer = scratchBuffer(size_t(length) * n);
    std::vector<char> ok(n, 0);
    readParts(group.members.data(), n, offset, length, buffer, ok.data());
    std::vector<int> readable;
    std::vector<const char *> data;
    readable.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (ok[i]) {
            if (m_options.partRead && length > 0)
                m_options.partRead(group.members[i], m_part, offset, buffer + size_t(length) * i, length);
            readable.push_back(group.members[i]);
            data.push_back(buffer + size_t(length) * i);
        }
    }
    const auto view = [&](size_t i) { return std::string_view(data[i], size_t(length)); };

    // Each part joins the first earlier part equal to it; parts are bucketed
    // by a hash first so that a large group costs no quadratic comparison.
    std::vector<size_t> order(readable.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<size_t> hashes(readable.size());
    if (readable.size() > 3) {
        for (size_t i = 0; i < readable.size(); ++i)
            hashes[i] = std::hash<std::string_view>()(view(i));
        std::stable_sort(
            order.begin(), order.end(), [&](size_t a, size_t b) { return hashes[a] < hashes[b]; });
    }
    std::vector<std::pair<size_t, Group>> found; // first part position, group
    for (size_t k = 0; k < order.size();) {
        size_t end = k + 1;
        while (end < order.size() && hashes[order[end]] == hashes[order[k]])
            ++end;
        std::vector<std::pair<size_t, Group>> bucket;
        for (size_t j = k; j < end; ++j) {
            const size_t i = order[j];
            auto same = std::find_if(bucket.begin(), bucket.end(), [&](const auto &g) {
                // Parts of no length have no buffer (memcmp must not get a null pointer).
                return length == 0 || std::memcmp(data[g.first], data[i], size_t(length)) == 0;
            });
            if (same == bucket.end())
                bucket.emplace_back(i, Group { { readable[i] }, group.crc });
            else
                same->second.members.push_back(readable[i]);
        }
        for (auto &g : bucket)
            if (g.second.members.size() >= 2)
                found.push_back(std::move(g));
        k = end;
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[first, g] : found) {
        std::sort(g.members.begin(), g.members.end());
        if (updateCrc)
            g.crc = crc32(g.crc, reinterpret_cast<const Bytef *>(data[first]), uInt(length));
        out.push_back(std::move(g));
    }
}

// The parts of a group too large to hold at once: a hash of every part is
// taken batch by batch, then the files whose parts hash alike are read again,
// batch by batch, and compared byte for byte with the first part of each
// content. Gives the groups the one-piece split gives, in the same order.
void Classifier::splitInBatches(
    const Group &group, int64_t offset, int64_t length, bool updateCrc, std::vector<Group> &out)
{
    ++m_batchedSplits;
    const size_t n = group.members.size();
    const size_t batch = std::min(n, size_t(std::max<int64_t>(1, m_options.memoryBudget / length)));
    char *buffer = scratchBuffer(size_t(length) * batch);
    std::vector<char> ok(batch, 0);
    const auto view = [&](size_t i) { return std::string_view(buffer + size_t(length) * i, size_t(length)); };

    std::vector<std::pair<size_t, int>> hashed; // hash of the part, member
    hashed.reserve(n);
    for (size_t from = 0; from < n; from += batch) {
        if (aborted())
            return;
        const size_t count = std::min(batch, n - from);
        readParts(group.members.data() + from, count, offset, length, buffer, ok.data());
        for (size_t i = 0; i < count; ++i) {
            if (!ok[i])
                continue;
            if (m_options.partRead)
                m_options.partRead(
                    group.members[from + i], m_part, offset, buffer + size_t(length) * i, length);
            hashed.emplace_back(std::hash<std::string_view>()(view(i)), group.members[from + i]);
        }
    }
    std::stable_sort(
        hashed.begin(), hashed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<Group> found;
    std::vector<int> alike;
    for (size_t k = 0; k < hashed.size();) {
        size_t end = k + 1;
        while (end < hashed.size() && hashed[end].first == hashed[k].first)
            ++end;
        if (end - k >= 2) {
            alike.clear();
            for (size_t j = k; j < end; ++j)
                alike.push_back(hashed[j].second);
            std::sort(alike.begin(), alike.end());
            std::vector<std::pair<std::string, Group>> contents; // first part, its group
            for (size_t from = 0; from < alike.size(); from += batch) {
                if (aborted())
                    return;
                const size_t count = std::min(batch, alike.size() - from);
                readParts(alike.data() + from, count, offset, length, buffer, ok.data());
                for (size_t i = 0; i < count; ++i) {
                    if (!ok[i])
                        continue;
                    auto same = std::find_if(contents.begin(), contents.end(),
                        [&](const auto &c) { return std::string_view(c.first) == view(i); });
                    if (same == contents.end())
                        contents.emplace_back(std::string(view(i)), Group { { alike[from + i] }, group.crc });
                    else
                        same->second.members.push_back(alike[from + i]);
                }
            }
            for (auto &[part, g] : contents) {
                if (g.members.size() < 2)
                    continue;
                if (updateCrc)
                    g.crc = crc32(g.crc, reinterpret_cast<const Bytef *>(part.data()), uInt(length));
                found.push_back(std::move(g));
            }
        }
        k = end;
    }
    std::sort(found.begin(), found.end(),
        [](const Group &a, const Group &b) { return a.members.front() < b.members.front(); });
    for (Group &g : found)
        out.push_back(std::move(g));
}

void Classifier::split(int64_t offset, int64_t length, bool updateCrc)
{
    std::vector<Group> next;
    for (const Group &g : m_groups) {
        if (aborted())
            return;
        splitGroup(g, offset, length, updateCrc, next);
    }
    m_groups = std::move(next);
    closeFinished();
}

void Classifier::finish(TClassifyResult &result) const
{
    result.batchedSplits = m_batchedSplits;
    result.unreadable = m_unreadable;
    std::sort(result.unreadable.begin(), result.unreadable.end());
    result.unreadable.erase(
        std::unique(result.unreadable.begin(), result.unreadable.end()), result.unreadable.end());
    for (const Group &g : m_groups)
        result.classes.push_back({ g.members, uint32_t(g.crc) });
    std::sort(result.classes.begin(), result.classes.end(),
        [](const TContentClass &a, const TContentClass &b) { return a.members.front() < b.members.front(); });
}

TClassifyResult Classifier::run()
{
    TClassifyResult result;
    Group all { distinctFiles(), crc32(0L, Z_NULL, 0) };
    if (all.members.size() < 2)
        return result;
    m_groups.push_back(std::move(all));

    if (m_size == 0) { // nothing to read: every file is still checked to exist as a regular file
        split(0, 0, false);
        finish(result);
        return result;
    }

    const int64_t head = std::min(m_size, m_options.headBytes);
    split(0, head, m_options.computeCrc);
    if (m_size > m_options.tailFrom && m_options.tailBytes > 0 && !m_groups.empty() && !aborted()) {
        const int64_t tail = std::min(m_options.tailBytes, m_size - head);
        m_part = TContentPart::Tail;
        split(m_size - tail, tail, false);
    }

    const int64_t bodyTotal = m_size - head;
    m_part = TContentPart::Body;
    for (int64_t offset = head; offset < m_size && !m_groups.empty();) {
        if (aborted())
            break;
        if (m_options.skip && m_options.skip->exchange(false)) {
            result.skipped = true;
            if (!(m_options.assumeSame && m_options.assumeSame->load()))
                m_groups.clear();
            break;
        }
        if (m_options.progress)
            m_options.progress(offset - head, bodyTotal);
        size_t held = 0;
        for (const Group &g : m_groups)
            held = std::max(held, g.members.size());
        const int64_t perFile = std::max<int64_t>(16384, m_options.memoryBudget / int64_t(held));
        const int64_t length = std::min({ m_options.roundBytes, perFile, m_size - offset });
        m_readAhead = std::min(length, m_size - offset - length);
        split(offset, length, m_options.computeCrc);
        ++result.bodyRounds;
        offset += length;
    }
    if (aborted()) {
        result.aborted = true;
        finish(result);
        result.classes.clear();
        return result;
    }
    if (m_options.progress && !result.skipped)
        m_options.progress(bodyTotal, bodyTotal);
    if (m_size > head) // read in more than one piece: the name may have changed in between
        confirmNames();
    finish(result);
    return result;
}

} // namespace

TClassifyResult ClassifyContent(const std::vector<TContentFile> &files, int64_t size, IContentReader &reader,
    const TClassifyOptions &options)
{
    Classifier classifier(files, size, reader, options);
    return classifier.run();
}

} // namespace brx
