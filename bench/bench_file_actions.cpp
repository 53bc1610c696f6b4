// Marking, filtering and deleting in a result of many rows, with the disk
// replaced by a table in memory (nothing is touched): the time of each rule
// and pass over the list, and the peak memory of the process.
//
//   bench_file_actions [rows=1000000] [budget=1000]
//
// budget is the number of files a deletion step handles, as a window's timer
// would run it; the command line runs 4096 per step.

#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/LinuxPlatformServices.h"
#include "config/Prompts.h"
#include "results/FileActions.h"
#include "results/FileProbe.h"
#include "results/Info.h"
#include "results/Marking.h"
#include "results/MarkingConditions.h"
#include "results/MovePass.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace brx;

namespace {

long peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

constexpr quint32 BaseDate = 0x56AB7410;

// Every path exists as the row recorded it until the fake platform deletes
// it. The row's number, size and date are part of its path
// (".../<n>/s<size>_d<date>.jpg"), so looking costs no more than a real stat
// would in memory: no table of a million paths.
class MemoryDisk final : public IFileProbe, public LinuxPlatformServices
{
public:
    explicit MemoryDisk(int rows)
        : m_gone(size_t(rows), 0)
    {
    }

    TFileStatus status(const QString &path, bool) const override
    {
        TFileStatus st;
        const int n = number(path);
        if (n < 0 || m_gone[size_t(n)])
            return st;
        st.kind = TFileStatus::Regular;
        const qsizetype s = path.lastIndexOf(QLatin1String("/s"));
        const qsizetype d = path.indexOf(QLatin1String("_d"), s);
        st.size = QStringView(path).mid(s + 2, d - s - 2).toLongLong();
        st.fileDate = qint32(
            BaseDate + QStringView(path).mid(d + 2, path.indexOf(QLatin1Char('.'), d) - d - 2).toUInt());
        st.device = 1;
        st.inode = quint64(n);
        return st;
    }
    bool isNetworkFile(const QString &) const override { return false; }
    bool moveToTrash(const QString &path) override { return drop(path); }
    bool deleteFile(const QString &path) override { return drop(path); }

private:
    static int number(const QString &path)
    {
        const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
        const qsizetype before = last > 0 ? path.lastIndexOf(QLatin1Char('/'), last - 1) : -1;
        if (before < 0)
            return -1;
        bool ok = false;
        const int n = QStringView(path).mid(before + 1, last - before - 1).toInt(&ok);
        return ok ? n : -1;
    }
    bool drop(const QString &path)
    {
        const int n = number(path);
        if (n >= 0)
            m_gone[size_t(n)] = 1;
        return n >= 0;
    }

    std::vector<quint8> m_gone;
};

class YesPrompts final : public IPrompts
{
public:
    void information(const QString &, const QString &) override { }
    void warning(const QString &, const QString &) override { }
    void error(const QString &, const QString &) override { }
    PromptButton ask(const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        return PromptButton::Yes;
    }
    AlwaysAnswer askWithAlways(
        const QString &, const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        return { PromptButton::YesToAll, false };
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
};

// Groups of two to four photos under 400 folders, as a big collection leaves them.
void fill(TResultList &list, int rows)
{
    std::vector<TResultNodeRec> batch;
    batch.reserve(size_t(rows));
    int group = 0;
    for (int i = 0; i < rows; ++i) {
        if (i % 3 == 0)
            ++group;
        TResultNodeRec r;
        r.Size = 1000000 + (group % 5000) * 4096;
        const quint32 dateOffset = quint32(i % 3) * 7 + quint32(group % 1000);
        r.FileDate = BaseDate + dateOffset;
        r.GroupId = group;
        r.Path = QStringLiteral("/home/user/Pictures/holiday %1/s%2_d%3.jpg")
                     .arg(i % 400)
                     .arg(r.Size)
                     .arg(dateOffset);
        // Distinct names: the group number in the folder level below.
        r.Path.insert(r.Path.lastIndexOf(QLatin1Char('/')), QStringLiteral("/%1").arg(i));
        batch.push_back(std::move(r));
    }
    list.appendBatch(std::move(batch));
}

double seconds(QElapsedTimer &timer)
{
    const double s = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return s;
}

int markedCount(const TResultList &list)
{
    int n = 0;
    for (const TResultNodeRec &r : list.rows())
        n += r.isMarked();
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int budget = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::atomic<bool> aborted { false };

    TResultList list;
    QElapsedTimer timer;
    timer.start();
    fill(list, rows);
    std::printf("rows %d, built in %.2f s\n", list.count(), seconds(timer));

    AutoMark(list, amOlder);
    std::printf("mark Older (keep the newest)      %.3f s  %d marked\n", seconds(timer), markedCount(list));
    AutoMark(list, amInvert);
    std::printf("mark Invert                       %.3f s  %d marked\n", seconds(timer), markedCount(list));
    MarkSameFolder(
        list, { QStringLiteral("/home/user/pictures/holiday 7/") }, true, fmMarkMatchedUnmarkOthers, true);
    std::printf("mark same folder (subfolders)     %.3f s  %d marked\n", seconds(timer), markedCount(list));
    TMarkingConditions conditions;
    conditions.UseSize = true;
    conditions.MinSize = 1000000 + 2500 * 4096;
    conditions.UseExtension = true;
    conditions.Extensions = { QStringLiteral("jpg") };
    DoMarking(list, conditions, 0, true, aborted);
    std::printf("advanced marking (size, type)     %.3f s  %d marked\n", seconds(timer), markedCount(list));
    int protectedRows = ProtectFolder(list, { QStringLiteral("/home/user/pictures/holiday 9") });
    std::printf("protect a folder                  %.3f s  %d rows\n", seconds(timer), protectedRows);

    DoFiltering(list, conditions, 0, true, aborted);
    int visible = 0;
    for (const TResultNodeRec &r : list.rows())
        visible += r.isVisible();
    std::printf("filter shown groups               %.3f s  %d rows shown\n", seconds(timer), visible);
    ShowAllGroups(list, true, aborted);
    std::printf("show all groups                   %.3f s\n", seconds(timer));

    AutoMark(list, amOlder);
    seconds(timer);
    TApplicationOption options;
    options.logEnabled = qEnvironmentVariableIsEmpty("BENCH_NO_LOG");
    SystemClock clock;
    TSessionLog log(options, clock);
    TInfo info;
    MemoryDisk disk(rows);
    YesPrompts prompts;
    TFileActionEnv env;
    env.list = &list;
    env.options = &options;
    env.prompts = &prompts;
    env.platform = &disk;
    env.log = &log;
    env.info = &info;
    env.aborted = &aborted;
    env.probe = &disk;
    const int marked = markedCount(list);
    TDeletePass pass(env);
    int steps = 0;
    while (!pass.Step(budget))
        ++steps;
    std::printf("delete %d marked files  %.3f s  %d steps, %d deleted, %d skipped (protected), %d errors, "
                "%d rows left, %d log lines\n",
        marked, seconds(timer), steps + 1, info.DeletedFile, int(pass.Skipped().size()),
        int(pass.Errors().size()), list.count(), log.Count());
    std::printf("peak memory %ld MiB\n", peakRssMiB());
    return 0;
}
