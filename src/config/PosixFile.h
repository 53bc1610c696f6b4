#pragma once

#include <cstddef>

namespace brx {

// An open file descriptor, closed when its holder goes.
class TFd
{
public:
    TFd() = default;
    explicit TFd(int fd)
        : m_fd(fd)
    {
    }
    ~TFd() { reset(); }
    TFd(TFd &&other) noexcept
        : m_fd(other.release())
    {
    }
    TFd &operator=(TFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);
    // Closes now and tells whether the close succeeded (a write error can surface here).
    bool close();

private:
    int m_fd = -1;
};

// Writes all of data, again after an interruption; false with errno set.
bool WriteAll(int fd, const char *data, size_t length);
// Copies the whole of in (read from its start) to the end of out; false with errno set.
bool CopyContent(int in, int out);

} // namespace brx
