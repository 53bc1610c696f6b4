#include "engine/ContentClassifier.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace brx {

int PosixContentReader::open(const QByteArray &name, int64_t expectedSize)
{
    int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOATIME);
    if (fd < 0 && errno == EPERM) // O_NOATIME is for the owner only
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || int64_t(st.st_size) != expectedSize) {
        ::close(fd);
        return -1;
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

namespace {

// Files of a class are held open across rounds unless there are very many.
constexpr size_t kHeldHandles = 256;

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
    Classifier(const std::vector<QByteArray> &paths, int64_t size, IContentReader &reader, const TClassifyOptions &o)
        : m_paths(paths)
        , m_size(size)
        , m_reader(reader)
        , m_options(o)
        , m_handles(paths.size(), kClosed)
        , m_hold(paths.size() <= kHeldHandles)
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
    // Splits every group by the bytes [offset, offset + length).
    void split(int64_t offset, int64_t length, bool updateCrc);
    void splitGroup(const Group &group, int64_t offset, int64_t length, bool updateCrc, std::vector<Group> &out);
    void finish(TClassifyResult &result) const;

    const std::vector<QByteArray> &m_paths;
    const int64_t m_size;
    IContentReader &m_reader;
    const TClassifyOptions &m_options;
    std::vector<int> m_handles;
    const bool m_hold;
    std::vector<Group> m_groups;
};

bool Classifier::readPart(int member, int64_t offset, int64_t length, char *buffer)
{
    int &h = m_handles[size_t(member)];
    if (h == kFailed)
        return false;
    if (h == kClosed) {
        h = m_reader.open(m_paths[size_t(member)], m_size);
        if (h < 0) {
            h = kFailed;
            return false;
        }
    }
    const bool ok = m_reader.readAt(h, offset, buffer, length) == length;
    if (!ok || !m_hold || offset + length >= m_size) {
        m_reader.close(h);
        h = ok ? kClosed : kFailed;
    }
    return ok;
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
    for (const Group &g : m_groups)
        result.classes.push_back({g.members, uint32_t(g.crc)});
    std::sort(result.classes.begin(), result.classes.end(),
              [](const TContentClass &a, const TContentClass &b) { return a.members.front() < b.members.front(); });
}

TClassifyResult Classifier::run()
{
    TClassifyResult result;
    if (m_paths.size() < 2)
        return result;
    Group all{{}, crc32(0L, Z_NULL, 0)};
    for (size_t i = 0; i < m_paths.size(); ++i)
        all.members.push_back(int(i));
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
        split(m_size - tail, tail, false);
    }

    const int64_t bodyTotal = m_size - head;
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
        return result;
    }
    if (m_options.progress && !result.skipped)
        m_options.progress(bodyTotal, bodyTotal);
    finish(result);
    return result;
}

} // namespace

TClassifyResult ClassifyContent(const std::vector<QByteArray> &paths, int64_t size, IContentReader &reader,
                                const TClassifyOptions &options)
{
    Classifier classifier(paths, size, reader, options);
    return classifier.run();
}

} // namespace brx
