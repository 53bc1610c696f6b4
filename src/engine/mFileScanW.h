#pragma once

#include "config/SearchCriteria.h"
#include "engine/NodeDataSearch.h"
#include "engine/ScannedFile.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace brx {

struct TInfo;

// The folder scanner: walks the chosen folders on a thread of its own, applies
// the scope filters and the file-type pattern, and appends one record per
// accepted file to the output list.
//
// One physical file is one record: a folder or a hard-linked file met again
// through overlapping folders, a bind mount or a second link is not recorded
// again. Symbolic links are never followed, devices, FIFOs and sockets never
// accepted or opened, and /proc, /sys, /dev and /run never entered.
//
// Set up, started and waited for on one thread, its owner's; the walk and the
// progress handler run on the walking thread. What it writes (output list,
// statistics, unreadable folders) is the walk's alone until WaitFor returns.
// Without an abort flag of its own it polls SearchAborted.
class TmFileScanW : public QObject
{
    Q_OBJECT
public:
    using TOnUpdateProgress = std::function<void(int filesFound, const QString &folder)>;

    explicit TmFileScanW(QObject *parent = nullptr);
    ~TmFileScanW() override; // waits for a running scan

    void setPaths(const QStringList &paths) { m_paths = paths; }
    void setSubDirs(bool on) { m_subDirs = on; }
    void setUpdateInterval(int ms) { m_updateInterval = ms; }
    void setOnUpdateProgress(TOnUpdateProgress handler) { m_onUpdateProgress = std::move(handler); }

    // What the walk reads. The criteria, pattern and exclusions are copied by Start.
    void setCriteria(const TSearchCriteria &criteria) { m_criteria = criteria; }
    void setPattern(const TNodeDataSearch &entry) { m_pattern = entry; }
    void setExclusions(const TNodeDataSearchList &exclusions) { m_exclusions = exclusions; }
    void setOutput(TScannedList *output) { m_output = output; }
    void setStatistics(TInfo *info) { m_info = info; }
    void setAbortFlag(std::atomic<bool> *flag) { m_abort = flag; }
    // Receives the folders that could not be read (file system encoding).
    void setUnreadableFolders(std::vector<QByteArray> *folders) { m_unreadableFolders = folders; }
    // Why the last scan ended early (out of memory), or empty.
    QString errorText() const { return m_error; }

    // Starts the walking thread; does nothing while a scan runs.
    void Start();
    // Blocks until the walking thread has ended.
    void WaitFor();
    bool isScanning() const;

signals:
    // Emitted on the walking thread, at most once per UpdateInterval when a
    // folder is entered, and once more at the end. Connect it blocking-queued
    // to a window; the folder text is a copy and stays valid.
    void WMFILEUPDATEPROGRESS(int filesFound, const QString &folder);
    // Emitted on the walking thread when the walk has ended.
    void Ready();

private:
    QStringList m_paths;
    bool m_subDirs = true;
    int m_updateInterval = 500;
    TOnUpdateProgress m_onUpdateProgress;

    TSearchCriteria m_criteria;
    TNodeDataSearch m_pattern;
    TNodeDataSearchList m_exclusions;
    TScannedList *m_output = nullptr;
    TScannedList m_ownOutput; // when no output list is set
    TInfo *m_info = nullptr;
    std::atomic<bool> *m_abort = nullptr;
    std::vector<QByteArray> *m_unreadableFolders = nullptr;
    QString m_error;

    std::unique_ptr<QThread> m_thread;
};

// The entries of "Exclude program && system folder": empty unless
// isExcludeSysFolder is set, else one recursive all-files entry per system folder.
TNodeDataSearchList BuildSystemExclusions(const TSearchCriteria &criteria, const QStringList &systemFolders);

} // namespace brx
