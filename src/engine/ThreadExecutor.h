#pragma once

#include "engine/SearchContext.h"
#include "engine/TrueDuplicatePhases.h"

#include <QThread>

#include <functional>

namespace brx {

// Starts thread; false when the system could not create it (out of memory or
// of threads), in which case it never runs.
bool startThread(QThread &thread);

// The error of a search whose thread could not be created.
QString threadStartErrorText();

class TThreadExecutor;

// One phase of a search on a short-lived thread of its own. A phase that
// fails with an error ends like one that finished: the pipeline's closing
// messages follow in every case.
class TThreadProcessor final : public QThread, public IPhaseHost
{
public:
    using Phase = std::function<void(TSearchContext &, IPhaseHost &)>;
    TThreadProcessor(Phase phase, TSearchContext &ctx, TThreadExecutor &executor);

    void postProgress(int64_t total, int64_t done) override;

protected:
    void run() override;

private:
    Phase m_phase;
    TSearchContext &m_ctx;
    TThreadExecutor &m_executor;
};

// The pipeline thread of a search: the folder scan, then the phases of the
// mode one at a time. It shows nothing itself; it tells the user-interface
// thread what to show by its signals, named after the window messages of the
// search. Connect the "sent" ones blocking-queued (the pipeline waits until
// they are handled) and the "posted" ones queued; connectSearchMessages does.
class TThreadExecutor final : public QThread
{
    Q_OBJECT
public:
    // startPhase 0: a whole search; 1: the picture comparison only.
    TThreadExecutor(TSearchContext &ctx, int startPhase, QObject *parent = nullptr);

    // Connects every message to the slot of the same name on receiver, which
    // lives on the user-interface thread.
    static void connectSearchMessages(TThreadExecutor *executor, QObject *receiver);

signals:
    void updateProgressMsg(qint64 total, qint64 done); // posted
    void WMCHECKCONTENT(); // posted
    void WMRETRIEVEPICDATA(); // posted
    void WMBEGINFILESEARCH(); // sent
    void WMENDSEARCH(); // sent
    void WMSHOWPROCESSFORM(bool restartElapsed, const QString &caption); // sent
    void WMCLOSEPROCESSFORM(); // sent
    void WMVSTCLEAR(); // sent
    void WMCONTENTVSTBEGINUPDATE(); // sent
    void WMCONTENTVSTENDUPDATE(); // sent
    void WMFILEUPDATEPROGRESS(int filesFound, const QString &folder); // sent by the scanner

protected:
    void run() override;

private:
    // Ends the search with the error of a thread that could not be started.
    void failToStart();
    friend class TThreadProcessor;
    void scan();
    // Runs a phase under its caption and waits for it.
    void runPhase(const QString &caption, bool restartElapsed, const TThreadProcessor::Phase &phase);
    void runTrueDuplicates();
    void runAttributeComparison();

    TSearchContext &m_ctx;
    const int m_startPhase;
};

} // namespace brx
