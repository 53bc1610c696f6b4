#pragma once

#include "engine/SearchContext.h"
#include "engine/TrueDuplicatePhases.h"

#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace brx {

// Starts thread; false when the system could not create it (out of memory or
// of threads), in which case it never runs. Any thread.
bool startThread(QThread &thread);

// The error of a search whose thread could not be created.
QString threadStartErrorText();

// The handlers of the window messages of a search's pipeline. They run on the
// thread of the window object the pipeline was given (the user-interface
// thread), never on a worker.
class ISearchWindow
{
public:
    virtual ~ISearchWindow() = default;

    virtual void updateProgressMsg(qint64 total, qint64 done) = 0; // posted
    virtual void WMCHECKCONTENT() = 0; // posted
    virtual void WMRETRIEVEPICDATA() = 0; // posted
    virtual void WMBEGINFILESEARCH() = 0; // sent
    // error: why the search ended early (it then ends aborted), or empty.
    virtual void WMENDSEARCH(const QString &error) = 0; // sent
    virtual void WMSHOWPROCESSFORM(bool restartElapsed, const QString &caption) = 0; // sent
    virtual void WMCLOSEPROCESSFORM() = 0; // sent
    virtual void WMVSTCLEAR() = 0; // sent
    virtual void WMCONTENTVSTBEGINUPDATE() = 0; // sent
    virtual void WMCONTENTVSTENDUPDATE() = 0; // sent
    virtual void WMFILEUPDATEPROGRESS(int filesFound, const QString &folder) = 0; // sent by the scanner
};

// How the worker threads of a search reach the window's thread. A posted
// message is queued and the worker goes on. A sent message is queued and the
// worker waits until the window's thread has handled it, or until the window
// lets go of every send (release), whichever comes first; a send after the
// release returns at once and its handler never runs. The window's thread thus
// never waits for a worker that waits for it: it releases first, then joins.
class TWindowMessages
{
public:
    // window: the object whose thread runs the handlers; handlers: the
    // handlers, alive as long as window. Made on the window's thread. The
    // window releases, and waits for the threads that post or send, before
    // it is deleted.
    TWindowMessages(QObject &window, ISearchWindow &handlers);

    // Any thread but the window's: queues message for the window's thread;
    // nothing after the release. A message still queued when the window
    // object is deleted is dropped.
    void post(std::function<void(ISearchWindow &)> message);
    // Any thread but the window's: runs message on the window's thread and
    // waits for it. True when it ran, false when released first.
    bool send(std::function<void(ISearchWindow &)> message);
    // The window's thread: every pending and every later send returns
    // without its message running. Cannot be undone.
    void release();

private:
    // Shared with the queued messages, which may outlive this object.
    struct Channel
    {
        std::mutex lock;
        std::condition_variable answered;
        bool released = false;
    };

    QObject *m_window;
    ISearchWindow &m_handlers;
    std::shared_ptr<Channel> m_channel = std::make_shared<Channel>();
};

class TThreadExecutor;

// One phase of a search on a short-lived thread of its own. A phase that
// fails with an error ends like one that finished: the pipeline's closing
// messages follow in every case. Made, started and waited for by the
// pipeline thread; run() and postProgress on the phase's own thread.
class TThreadProcessor final : public QThread, public IPhaseHost
{
public:
    using Phase = std::function<void(TSearchContext &, IPhaseHost &)>;
    TThreadProcessor(Phase phase, TSearchContext &ctx, TThreadExecutor &executor);

    void postProgress(int64_t total, int64_t done) override;
    // Why the phase failed, or empty; read once the thread has ended.
    QString error() const { return m_error; }

protected:
    void run() override;

private:
    Phase m_phase;
    QString m_error;
    TSearchContext &m_ctx;
    TThreadExecutor &m_executor;
};

// The pipeline thread of a search: the folder scan, then the phases of the
// mode one at a time. It shows nothing itself; it tells the user-interface
// thread what to show by the window messages of the search, sent or posted
// as ISearchWindow says.
//
// Made, started, released and waited for on the window's thread. Whoever
// waits for it there must call releaseWindow first (a sent message would
// otherwise wait for the waiting thread); after the release the pipeline
// still runs to its end, its messages going nowhere, so set SearchAborted
// too to make that end come soon.
class TThreadExecutor final : public QThread
{
public:
    // startPhase 0: a whole search; 1: the picture comparison only. window and
    // handlers as for TWindowMessages; ctx outlives the thread.
    TThreadExecutor(TSearchContext &ctx, int startPhase, QObject &window, ISearchWindow &handlers);
    ~TThreadExecutor() override; // releases the window and waits for the thread

    // The window's thread: lets every message the pipeline sends, now or
    // later, return unhandled.
    void releaseWindow() { m_messages.release(); }

protected:
    void run() override;

private:
    friend class TThreadProcessor;
    // The pipeline's threads: sends or posts the message of handler with a
    // copy of its arguments.
    template <typename... Params, typename... Args>
    void send(void (ISearchWindow::*handler)(Params...), Args... args)
    {
        m_messages.send([handler, args...](ISearchWindow &w) { (w.*handler)(args...); });
    }
    template <typename... Params, typename... Args>
    void post(void (ISearchWindow::*handler)(Params...), Args... args)
    {
        m_messages.post([handler, args...](ISearchWindow &w) { (w.*handler)(args...); });
    }
    // Ends the search with error: sets the abort flag; WMENDSEARCH carries it.
    void fail(const QString &error);
    void scan();
    // Runs a phase under its caption and waits for it.
    void runPhase(const QString &caption, bool restartElapsed, const TThreadProcessor::Phase &phase);
    // Starts processor and waits for it.
    void runProcessor(TThreadProcessor &processor);
    void runTrueDuplicates();
    void runAttributeComparison();
    void endSearch();

    TSearchContext &m_ctx;
    const int m_startPhase;
    TWindowMessages m_messages;
    QString m_error; // the pipeline thread's
};

} // namespace brx
