#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace brx {

// Runs work(i) for i in [0, count) on every core (or on the given number of
// workers, when work waits for the disk more than it computes), items taken
// in order by the next free worker. The calling thread waits and calls tick() about every
// 100 ms, so a phase can report progress from its own thread. Workers stop
// taking items once stop() is true. An exception thrown by work() stops the
// workers and is thrown again on the calling thread once they have ended.
// When the system cannot create a worker thread (out of memory or threads),
// fewer work; when it cannot create any, the calling thread does the work.
inline void parallelFor(int count, const std::function<void(int)> &work, const std::function<bool()> &stop,
    const std::function<void()> &tick = {}, int workerCount = 0)
{
    if (count <= 0)
        return;
    std::atomic<int> next { 0 };
    std::atomic<bool> failed { false };
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable ended;
    size_t endedWorkers = 0;
    const auto body = [&] {
        try {
            for (int i = next++; i < count && !failed && !stop(); i = next++)
                work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> guard(lock);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    const int wanted = workerCount > 0 ? workerCount : QThread::idealThreadCount();
    const int workers = std::max(1, std::min(count, wanted));
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    for (int w = 0; w < workers; ++w) {
        try {
            threads.emplace_back([&] {
                body();
                const std::lock_guard<std::mutex> guard(lock);
                ++endedWorkers;
                ended.notify_all();
            });
        } catch (const std::system_error &) {
            break;
        }
    }
    if (threads.empty()) {
        body();
    } else {
        std::unique_lock<std::mutex> guard(lock);
        while (!ended.wait_for(
            guard, std::chrono::milliseconds(100), [&] { return endedWorkers == threads.size(); })) {
            guard.unlock();
            if (tick)
                tick();
            guard.lock();
        }
    }
    for (std::thread &t : threads)
        t.join();
    if (tick)
        tick();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace brx
