/*
 * Runs the folder walk of TSearchThread on a QThread owned by TmFileScanW. Start copies the
 * settings into the thread's closure, so setters called later affect only the next scan. A
 * finished earlier thread is joined before being replaced, and the destructor waits as well.
 * Exceptions from the walk become the error text, and Ready is emitted after the walk whether it
 * ended normally or by an exception.
 */
#include "engine/mFileScanW.h"

#include "engine/SearchAborted.h"
#include "engine/SearchThread.h"
#include "engine/ThreadExecutor.h"

#include <QThread>

namespace brx {

TmFileScanW::TmFileScanW(QObject *parent)
    : QObject(parent)
{
}

TmFileScanW::~TmFileScanW()
{
    WaitFor();
}

bool TmFileScanW::isScanning() const
{
    return m_thread && m_thread->isRunning();
}

void TmFileScanW::Start()
{
    if (isScanning())
        return;
    WaitFor();

    TSearchThread::Settings settings;
    settings.paths = m_paths; // later calls of setPaths do not reach this scan
    settings.subDirs = m_subDirs;
    settings.updateInterval = m_updateInterval;
    settings.criteria = m_criteria;
    settings.pattern = m_pattern;
    settings.exclusions = m_exclusions;
    settings.unreadableFolders = m_unreadableFolders;
    m_error.clear();

    TScannedList *output = m_output ? m_output : &m_ownOutput;
    TInfo *info = m_info;
    // Without an abort flag of its own the walk polls the shared SearchAborted flag.
    const std::atomic<bool> *abort = m_abort ? m_abort : &SearchAborted;
    auto progress = [this](int found, const QString &folder) {
        emit WMFILEUPDATEPROGRESS(found, folder);
        if (m_onUpdateProgress)
            m_onUpdateProgress(found, folder);
    };

    // The closure holds the target pointers and the progress handler; m_error is written on the
    // walking thread and should be read only after WaitFor.
    m_thread.reset(QThread::create([=, this, settings = std::move(settings)]() mutable {
        TScannedList &out = *output;
        try {
            TSearchThread walk(std::move(settings), out, info, *abort, progress);
            walk.run();
        } catch (const std::bad_alloc &) {
            m_error = QStringLiteral("Out of memory");
        } catch (const std::exception &e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
        emit Ready();
    }));
    m_thread->setObjectName(QStringLiteral("TSearchThread"));
    if (!startThread(*m_thread))
        m_error = threadStartErrorText();
}

void TmFileScanW::WaitFor()
{
    if (m_thread)
        m_thread->wait();
}

TNodeDataSearchList BuildSystemExclusions(const TSearchCriteria &criteria, const QStringList &systemFolders)
{
    TNodeDataSearchList list;
    // The folders are trimmed, and each entry excludes the whole tree below its folder.
    if (!criteria.isExcludeSysFolder)
        return list;
    for (const QString &folder : systemFolders) {
        TNodeDataSearch e;
        e.folder = folder.trimmed();
        e.recurse = true;
        e.issearchallfile = true;
        list.push_back(e);
    }
    return list;
}

} // namespace brx

#include "moc_mFileScanW.cpp"
