#include "results/ThumbnailerThread.h"

#include "results/ShellImageExtract.h"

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
