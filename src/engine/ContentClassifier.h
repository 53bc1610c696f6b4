#pragma once

#include "engine/FileIdentity.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace brx {

// Reads parts of files for the content comparison. The real one reads the
// file system; tests pass their own to count what is read.
class IContentReader
{
public:
    virtual ~IContentReader() = default;
    static constexpr int kUnreadable = -1; // the file cannot be opened
    static constexpr int kReplaced = -3; // no longer the recorded file, or no longer of its size
    static constexpr int kNoDescriptors = -4; // out of file descriptors: try again once some are closed
    // A handle, or one of the codes above. The file opened must be a regular
    // file of expected.Size bytes and, when expected knows it, the same
    // physical file.
    virtual int open(const QByteArray &path, const TFileIdentity &expected) = 0;
    // Bytes read, or -1.
    virtual int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) = 0;
    virtual void close(int handle) = 0;
    // Reads what of these bytes can be had at once, without waiting for the
    // storage (from the page cache): the bytes read from the start, 0 when
    // none or when the reader cannot tell.
    virtual int64_t readCachedAt(int handle, int64_t offset, char *buffer, int64_t length)
    {
        (void)handle;
        (void)offset;
        (void)buffer;
        (void)length;
        return 0;
    }
    // Tells the reader that these bytes will be read soon, so it can start
    // fetching them while earlier parts are read: a hint, nothing more.
    virtual void willNeed(int handle, int64_t offset, int64_t length)
    {
        (void)handle;
        (void)offset;
        (void)length;
    }
    // Whether path still names the file open as handle, which is the file
    // opened (known when opened.knowsFile()): a file held open from its head
    // to its body is checked once more after its last read.
    virtual bool stillNamed(int handle, const QByteArray &path, const TFileIdentity &opened)
    {
        (void)handle;
        (void)path;
        (void)opened;
        return true;
    }
    // How many reads the storage serves best at once: the comparison runs that
    // many classifications side by side, whatever the number of cores.
    virtual int readsInFlight() const { return 1; }
};

// Reads with pread; never blocks on a file that turned into a FIFO, never
// follows a link, opens paths of any length, and refuses anything but the
// recorded regular file of the expected size.
class PosixContentReader final : public IContentReader
{
public:
    // Disks of every kind but spinning ones answer many requests at once
    // faster than a few; the kernel's queue orders them.
    static constexpr int kDefaultReadsInFlight = 16;
    explicit PosixContentReader(int readsInFlight = kDefaultReadsInFlight);
    int open(const QByteArray &path, const TFileIdentity &expected) override;
    int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) override;
    void close(int handle) override;
    // preadv2(RWF_NOWAIT).
    int64_t readCachedAt(int handle, int64_t offset, char *buffer, int64_t length) override;
    // posix_fadvise(WILLNEED): the kernel starts reading and returns at once.
    void willNeed(int handle, int64_t offset, int64_t length) override;
    bool stillNamed(int handle, const QByteArray &path, const TFileIdentity &opened) override;
    int readsInFlight() const override { return m_readsInFlight; }

private:
    int m_readsInFlight;
};

// One file to classify: its path in the file system's encoding and what the
// scan recorded of it.
struct TContentFile
{
    QByteArray path;
    TFileIdentity identity;
};

// How many files one classification keeps open between its reads, given the
// process's descriptor limit and the number of classifications running at once.
size_t heldHandleCount(int workers);

// One classification's part of a memory budget shared by this many at once.
int64_t memoryShare(int64_t budget, int workers);

// A set of files, given by their positions in the input, whose contents are
// identical byte for byte.
struct TContentClass
{
    std::vector<int> members; // ascending
    uint32_t crc = 0; // CRC-32 of the content, when asked for
};

// The parts of a file the classification reads.
enum class TContentPart : uint8_t {
    Head, // [0, headBytes)
    Tail, // the last tailBytes of a file above tailFrom
    Body, // from the end of the head on, in rounds, in order
};

struct TClassifyOptions
{
    int64_t headBytes = 4096; // compared first
    int64_t tailBytes = 4096; // compared next, for files above tailFrom
    int64_t tailFrom = 65536;
    int64_t roundBytes = 4 << 20; // body bytes read per file and round
    // Bytes held at once for the parts being compared, all files together.
    // Larger classes are read in smaller rounds, and a class whose parts
    // still do not fit is read in batches: the classes found stay the same.
    int64_t memoryBudget = 8 << 20;
    bool computeCrc = false;
    size_t heldHandles = 256; // files kept open between reads; more files are opened for each read
    const std::atomic<bool> *abort = nullptr;
    // Polled between body rounds: the files still in question are then taken
    // as different, or as identical when assumeSame is set.
    std::atomic<bool> *skip = nullptr;
    const std::atomic<bool> *assumeSame = nullptr;
    // Bytes of the body compared so far and in all (per file).
    std::function<void(int64_t done, int64_t total)> progress;
    // Called with each part of a file that was read in full, before it is
    // compared: the file's position in the input, the part, where it starts
    // and its bytes. Lets a caller keep digests of what is read anyway. May be
    // called from several threads at once, though never twice at once for one file.
    std::function<void(int member, TContentPart part, int64_t offset, const char *bytes, int64_t length)>
        partRead;
};

struct TClassifyResult
{
    std::vector<TContentClass> classes; // two or more members each, by first member
    std::vector<int> unreadable; // files that could not be opened or read, ascending
    bool aborted = false;
    bool skipped = false;
    int bodyRounds = 0;
    int batchedSplits = 0; // parts compared in batches, as they did not fit the memory budget
};

// Splits files of one size into classes of identical content. The head of
// every file is compared first, then the tail of large ones, then the rest in
// rounds, so files that differ early are never read whole; every file of a
// returned class has been compared with the others byte for byte, and no byte
// is read twice except a large file's tail and, in a class too large for the
// memory budget, the parts of files that look alike. Each file is opened once
// from head to body while the class is small enough to hold its files open,
// and its name checked once more after its last read; what of a part is not in
// memory is announced to the reader before any of it is waited for. The
// classes found do not depend on the memory budget or on timing. Files that
// cannot be read belong to no class and are listed; a file that is no longer the recorded one
// belongs to no class; and of files with one recorded identity only the first
// takes part, so no class ever holds one physical file twice.
TClassifyResult ClassifyContent(const std::vector<TContentFile> &files, int64_t size, IContentReader &reader,
    const TClassifyOptions &options);

} // namespace brx
