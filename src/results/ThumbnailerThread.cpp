#include "results/ThumbnailerThread.h"

#include "results/ShellImageExtract.h"

#include <sys/resource.h>
#include <unistd.h>

namespace brx {

TThumbnailerThread::TThumbnailerThread(TThumbnailQueue &queue, IThumbnailSource &source, Deliver deliver)
    : m_queue(queue)
    , m_source(source)
    , m_deliver(std::move(deliver))
{
}

TThumbnailerThread::~TThumbnailerThread()
{
    Stop();
}

void TThumbnailerThread::Start()
{
    if (m_thread.joinable())
        return;
    m_queue.Restart();
    m_thread = std::thread([this] { run(); });
}

void TThumbnailerThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_queue.Stop();
    m_thread.join();
}

void TThumbnailerThread::run()
{
    // Background work: on Linux a thread has a nice value of its own. Without
    // it a request that wakes the worker can take the user-interface thread's
    // core on a busy machine, and painting waits.
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
    while (const std::optional<TThumbnailRequest> request = m_queue.WaitForNext()) {
        QImage picture;
        try {
            picture = m_source.MakeThumbnail(request->Path);
        } catch (...) {
            // The row asks again the next time it is painted.
        }
        try {
            m_deliver(*request, picture);
        } catch (...) {
        }
    }
}

} // namespace brx
