#pragma once

#include "results/ThumbnailQueue.h"

#include <QImage>

#include <functional>
#include <thread>

namespace brx {

class IThumbnailSource;

// The one thumbnail worker: takes the newest request of a row on screen,
// has the source make its picture, and hands it over. It waits while the
// queue is empty and can be stopped between two pictures.
class TThumbnailerThread
{
public:
    // Called on the worker's thread for every picture made.
    using Deliver = std::function<void(const TThumbnailRequest &, const QImage &)>;

    TThumbnailerThread(TThumbnailQueue &queue, IThumbnailSource &source, Deliver deliver);
    ~TThumbnailerThread();
    TThumbnailerThread(const TThumbnailerThread &) = delete;
    TThumbnailerThread &operator=(const TThumbnailerThread &) = delete;

    // Starts the worker unless it runs.
    void Start();
    // Asks the worker to stop and waits until it has: at most the time one
    // picture takes. The queue keeps its requests.
    void Stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void run();

    TThumbnailQueue &m_queue;
    IThumbnailSource &m_source;
    Deliver m_deliver;
    std::thread m_thread;
};

} // namespace brx
