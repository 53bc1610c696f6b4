#pragma once

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace brx {

// Runs work(i) for i in [0, count) on every core, items taken in order by the
// next free worker. The calling thread waits and calls tick() about every
// 100 ms, so a phase can report progress from its own thread. Workers stop
// taking items once stop() is true.
inline void parallelFor(int count, const std::function<void(int)> &work, const std::function<bool()> &stop,
                        const std::function<void()> &tick = {})
{
    if (count <= 0)
        return;
    std::atomic<int> next{0};
    const int workers = std::max(1, std::min(count, QThread::idealThreadCount()));
    QThreadPool pool;
    pool.setMaxThreadCount(workers);
    for (int w = 0; w < workers; ++w) {
        pool.start([&] {
            for (int i = next++; i < count && !stop(); i = next++)
                work(i);
        });
    }
    while (!pool.waitForDone(100)) {
        if (tick)
            tick();
    }
    if (tick)
        tick();
}

} // namespace brx
