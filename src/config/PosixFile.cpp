/*
 * Wraps POSIX file descriptors and copies bytes between them. TFd owns one descriptor and closes
 * it on reset or destruction. WriteAll loops until a buffer is fully written. CopyContent reads a
 * source by offset in fixed chunks and passes each chunk to WriteAll.
 */
#include "config/PosixFile.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace brx {

namespace {
// One mebibyte per read, allocated once for each CopyContent call.
constexpr size_t CopyBufferSize = 1 << 20;
} // namespace

void TFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool TFd::close()
{
    const int fd = release();
    // Releasing first leaves the holder empty even when the close fails; a holder that held
    // nothing reports success.
    return fd < 0 || ::close(fd) == 0;
}

bool WriteAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than asked, so the rest goes in the next round.
        data += written;
        length -= size_t(written);
    }
    return true;
}

bool CopyContent(int in, int out)
{
    std::vector<char> buffer(CopyBufferSize);
    for (off_t offset = 0;;) {
        // pread reads at an explicit offset, so the source's own file position is never moved and
        // the copy always starts at byte 0.
        const ssize_t got = ::pread(in, buffer.data(), buffer.size(), offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!WriteAll(out, buffer.data(), size_t(got)))
            return false;
        offset += got;
    }
}

} // namespace brx
