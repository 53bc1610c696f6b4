#pragma once

#include <QString>

namespace brx {

inline constexpr char ActionBusyText[] = "Another file action is running (in this program or on the command "
                                         "line). Try again when it has finished.";

// One file action at a time for a user: the desktop program and every run of
// the command line take this lock around a delete, move or undo, so that
// two actions never check and act on the same files at once. It is a lock
// on a file in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder
// of the user's own under /tmp); the system drops it when the process ends,
// however it ends.
class TActionLock
{
public:
    TActionLock() = default;
    ~TActionLock();
    TActionLock(const TActionLock &) = delete;
    TActionLock &operator=(const TActionLock &) = delete;

    static QString DefaultPath();

    // Takes the lock when it is free; false with the reason otherwise.
    bool TryAcquire(QString *errorText = nullptr, const QString &path = DefaultPath());
    // Waits for the lock; false when a signal broke the wait or the lock
    // file cannot be made.
    bool Acquire(QString *errorText = nullptr, const QString &path = DefaultPath());
    void Release();
    bool isHeld() const { return m_fd >= 0; }

private:
    bool take(bool wait, QString *errorText, const QString &path);
    int m_fd = -1;
};

} // namespace brx
