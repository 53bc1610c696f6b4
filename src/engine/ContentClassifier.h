#pragma once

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
    // A handle, or -1 when the file cannot be opened or no longer is a
    // regular file of expectedSize bytes.
    virtual int open(const QByteArray &path, int64_t expectedSize) = 0;
    // Bytes read, or -1.
    virtual int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) = 0;
    virtual void close(int handle) = 0;
};

// Reads with pread; never blocks on a file that turned into a FIFO, never
// follows a link, and refuses anything but a regular file of the expected size.
class PosixContentReader final : public IContentReader
{
public:
    int open(const QByteArray &path, int64_t expectedSize) override;
    int64_t readAt(int handle, int64_t offset, char *buffer, int64_t length) override;
    void close(int handle) override;
};

// A set of files, given by their positions in the input, whose contents are
// identical byte for byte.
struct TContentClass
{
    std::vector<int> members; // ascending
    uint32_t crc = 0;         // CRC-32 of the content, when asked for
};

struct TClassifyOptions
{
    int64_t headBytes = 4096;    // compared first
    int64_t tailBytes = 4096;    // compared next, for files above tailFrom
    int64_t tailFrom = 65536;
    int64_t roundBytes = 4 << 20; // body bytes read per file and round
    int64_t memoryBudget = 256 << 20; // bytes held per round, all files together
    bool computeCrc = false;
    const std::atomic<bool> *abort = nullptr;
    // Polled between body rounds: the files still in question are then taken
    // as different, or as identical when assumeSame is set.
    std::atomic<bool> *skip = nullptr;
    const std::atomic<bool> *assumeSame = nullptr;
    // Bytes of the body compared so far and in all (per file).
    std::function<void(int64_t done, int64_t total)> progress;
};

struct TClassifyResult
{
    std::vector<TContentClass> classes; // two or more members each, by first member
    bool aborted = false;
    bool skipped = false;
    int bodyRounds = 0;
};

// Splits files of one size into classes of identical content. The head of
// every file is compared first, then the tail of large ones, then the rest in
// rounds, so files that differ early are never read whole; every file of a
// returned class has been compared with the others byte for byte, and no byte
// is read twice except a large file's tail. Files that cannot be read belong
// to no class.
// Paths are in the file system's encoding.
TClassifyResult ClassifyContent(const std::vector<QByteArray> &paths, int64_t size, IContentReader &reader,
                                const TClassifyOptions &options);

} // namespace brx
