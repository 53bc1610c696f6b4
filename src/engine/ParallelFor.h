#pragma once

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <functional>
#include <thread>

namespace brx {

// Runs work(i) for i in [0, count) on every core, items taken in order by the
// next free worker. The calling thread waits and calls tick() about every
// 100 ms, so a phase can report progress from its own thread. Workers stop
// taking items once stop() is true. An exception thrown by work() stops the
// workers and is thrown again on the calling thread once they have ended.
inline void parallelFor(int count, const std::function<void(int)> &work, const std::function<bool()> &stop,
                        const std::function<void()> &tick = {})
{
    if (count <= 0)
        return;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const int workers = std::max(1, std::min(count, QThread::idealThreadCount()));
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    for (int w = 0; w < workers; ++w) {
        pool.start([&] {
            try {
                for (int i = next++; i < count && !failed && !stop(); i = next++)
                    work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        });
    }
    while (!pool.waitForDone(100)) {
        if (tick)
            tick();
    }
    if (tick)
        tick();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace brx
