#pragma once

#include "config/FilePattern.h"
#include "config/SearchCriteria.h"
#include "engine/NodeDataSearch.h"
#include "engine/ScannedFile.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_set>

struct stat;

namespace brx {

struct TInfo;

// The walk of the folder scanner. Runs on whatever thread calls run(); the
// scanner component gives it a thread of its own. While it runs, it alone
// touches the output list, the folders it cannot read and the statistics'
// accepted count and scanned-size total: whoever reads them meanwhile does so
// only inside the progress callback, during which the walk waits (the search
// pipeline sends that message to the window's thread and waits for it).
// The progress callback is called on the walking thread; abort is polled.
class TSearchThread
{
public:
    struct Settings
    {
        QStringList paths;
        bool subDirs = true;
        int updateInterval = 500;
        TSearchCriteria criteria;
        TNodeDataSearch pattern;
        TNodeDataSearchList exclusions;
        std::vector<QByteArray> *unreadableFolders = nullptr; // receives the folders that cannot be read
    };
    using ProgressFn = std::function<void(int filesFound, const QString &folder)>;

    TSearchThread(Settings settings, TScannedList &output, TInfo *info, const std::atomic<bool> &abort,
        ProgressFn progress);

    void run();

private:
    struct DevIno
    {
        uint64_t dev;
        uint64_t ino;
        bool operator==(const DevIno &) const = default;
    };
    struct DevInoHash
    {
        size_t operator()(const DevIno &k) const noexcept { return k.ino * 0x9E3779B97F4A7C15ull ^ k.dev; }
    };
    struct ExclusionFit; // an exclusion entry whose folder fits the folder being read

    void walkRoot(const QString &path);
    // folder and folderText name the same folder, in bytes and as text.
    void walk(
        int dirFd, const QByteArray &folder, const QString &folderText, int depth, uint64_t parentDevice);
    // False when already walked or on a virtual file system.
    bool enterFolder(int dirFd, DevIno &id, uint64_t parentDevice);
    void considerFile(int dirFd, const char *name, const QByteArray &folder,
        const std::vector<const TNodeDataSearch *> &fits);
    bool excludedByType(const char *name, const std::vector<const TNodeDataSearch *> &fits) const;
    bool acceptStat(const struct stat &st, uint32_t dosDate) const;
    void appendRecord(const QByteArray &folder, const char *name, const struct stat &st, uint32_t dosDate);
    // Keeps one record per physical file, the first accepted, of those this walk added.
    void dropSecondNames();
    void reportProgress(const QString &folder, bool force);
    void unreadable(const QByteArray &folder);
    bool aborted() const { return m_abort.load(std::memory_order_relaxed); }

    Settings m_settings;
    TFilePattern m_filePattern;
    std::vector<QString> m_exclusionFolders; // ending in "/"
    TScannedList &m_output;
    TInfo *m_info;
    const std::atomic<bool> &m_abort;
    ProgressFn m_progress;

    QElapsedTimer m_sinceReport;
    int m_accepted = 0;
    double m_minDay = 0; // whole days, 0 = no bound
    double m_maxDay = 0;
    std::unordered_set<DevIno, DevInoHash> m_walkedFolders;
    int m_heldDepth = 48;
    QString m_rootText; // the chosen folder being walked, as given, ending in "/"
    QString m_rootMatch; // the same folder resolved, ending in "/"
    QString m_lastFolder;
    size_t m_firstOutput = 0; // the first record of this walk in m_output
};

} // namespace brx
