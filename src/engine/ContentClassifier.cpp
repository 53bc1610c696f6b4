#include "engine/ContentClassifier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace brx {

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
        case ENOENT:  // gone since the scan
        case ENOTDIR: // a folder on the way is no longer one
        case ELOOP:   // a link stands there now
        case ENXIO:   // a socket or a FIFO without writer stands there now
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
    Classifier(const std::vector<TContentFile> &files, int64_t size, IContentReader &reader, const TClassifyOptions &o)
        : m_files(files)
        , m_size(size)
        , m_reader(reader)
        , m_options(o)
        , m_handles(files.size(), kClosed)
        , m_hold(files.size() <= o.heldHandles)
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
    int openMember(int member);
    bool closeHeld();
    // The files that take part: one per recorded physical file.
    std::vector<int> distinctFiles();
    // Splits every group by the bytes [offset, offset + length).
    void split(int64_t offset, int64_t length, bool updateCrc);
    void splitGroup(const Group &group, int64_t offset, int64_t length, bool updateCrc, std::vector<Group> &out);
    void finish(TClassifyResult &result) const;

    const std::vector<TContentFile> &m_files;
    const int64_t m_size;
    IContentReader &m_reader;
    const TClassifyOptions &m_options;
    std::vector<int> m_handles;
    bool m_hold;
    std::vector<int> m_unreadable;
    std::vector<Group> m_groups;
    TContentPart m_part = TContentPart::Head; // of the reads of the current split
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
    return closed;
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

bool Classifier::readPart(int member, int64_t offset, int64_t length, char *buffer)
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
    const int64_t got = m_reader.readAt(h, offset, buffer, length);
    const bool ok = got == length;
    if (got < 0)
        m_unreadable.push_back(member);
    if (!ok || !m_hold || offset + length >= m_size) {
        m_reader.close(h);
        h = ok ? kClosed : kFailed;
    }
    return ok;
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

void Classifier::splitGroup(const Group &group, int64_t offset, int64_t length, bool updateCrc,
                            std::vector<Group> &out)
{
    const size_t n = group.members.size();
    char *buffer = scratchBuffer(size_t(length) * n);
    std::vector<int> readable;
    std::vector<const char *> data;
    readable.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char *at = buffer + size_t(length) * readable.size();
        if (readPart(group.members[i], offset, length, at)) {
            if (m_options.partRead && length > 0)
                m_options.partRead(group.members[i], m_part, offset, at, length);
            readable.push_back(group.members[i]);
            data.push_back(at);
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
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hashes[a] < hashes[b]; });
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
                return std::memcmp(data[g.first], data[i], size_t(length)) == 0;
            });
            if (same == bucket.end())
                bucket.push_back({i, Group{{readable[i]}, group.crc}});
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

void Classifier::split(int64_t offset, int64_t length, bool updateCrc)
{
    std::vector<Group> next;
    for (const Group &g : m_groups) {
        if (aborted())
            return;
        splitGroup(g, offset, length, updateCrc, next);
    }
    m_groups = std::move(next);
}

void Classifier::finish(TClassifyResult &result) const
{
    result.unreadable = m_unreadable;
    std::sort(result.unreadable.begin(), result.unreadable.end());
    result.unreadable.erase(std::unique(result.unreadable.begin(), result.unreadable.end()), result.unreadable.end());
    for (const Group &g : m_groups)
        result.classes.push_back({g.members, uint32_t(g.crc)});
    std::sort(result.classes.begin(), result.classes.end(),
              [](const TContentClass &a, const TContentClass &b) { return a.members.front() < b.members.front(); });
}

TClassifyResult Classifier::run()
{
    TClassifyResult result;
    Group all{distinctFiles(), crc32(0L, Z_NULL, 0)};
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
        const int64_t perFile = std::max<int64_t>(65536, m_options.memoryBudget / int64_t(held));
        const int64_t length = std::min({m_options.roundBytes, perFile, m_size - offset});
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
