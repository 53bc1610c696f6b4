// Marking and filtering in a result of many rows, then the file actions over
// a real temporary tree of many small files: deletion to the trash,
// permanent deletion and a move to another folder. The time of each rule and
// pass, and the peak memory of the process. The trash is one of the tree's
// own (XDG_DATA_HOME points into it), never the user's.
//
//   bench_file_actions [rows=1000000] [files=30000] [budget=1000]
//
// rows: the result for the marking rules (paths only, nothing on disk);
// files: the files written for each action; budget: the files a step of a
// pass handles, as a window's timer would run it (the command line runs 4096).

#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/LinuxPlatformServices.h"
#include "config/Prompts.h"
#include "results/FileActions.h"
#include "results/FileProbe.h"
#include "results/HeldPath.h"
#include "results/Info.h"
#include "results/Marking.h"
#include "results/MarkingConditions.h"
#include "results/MovePass.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace brx;

namespace {

long peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

constexpr quint32 BaseDate = 0x56AB7410;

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

// Groups of three photos under 400 folders, as a big collection leaves them
// (paths only: the marking rules never look at the disk).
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

// files small files in groups of three under 100 folders of root, in the
// list as the search recorded them; all but the first of each group marked.
bool writeTree(TResultList &list, const QString &root, int files)
{
    list.Clear();
    std::vector<TResultNodeRec> batch;
    batch.reserve(size_t(files));
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/d%1").arg(i % 100);
        if (i < 100 && !QDir().mkpath(folder))
            return false;
        TResultNodeRec r;
        r.Path = folder + QStringLiteral("/f%1.txt").arg(i);
        QFile f(r.Path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(64, char('a' + i / 3 % 26))) != 64)
            return false;
        f.close();
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(r.Path).constData(), &st) != 0)
            return false;
        r.Size = st.st_size;
        r.FileDate = quint32(TDiskFileProbe::instance().status(r.Path, false).fileDate);
        r.Identity = IdentityOf(st);
        r.GroupId = i / 3 + 1;
        r.setState(rsChecked, i % 3 != 0);
        batch.push_back(std::move(r));
    }
    list.appendBatch(std::move(batch));
    return true;
}

// Runs a pass step by step and prints what it did.
void runPass(TFileActionPass &pass, const TResultList &list, const char *what, int budget, const TInfo &info,
    QElapsedTimer &timer)
{
    const int marked = markedCount(list);
    int steps = 1;
    while (!pass.Step(budget))
        ++steps;
    std::printf("%-26s %d marked files  %.3f s  %d steps, %d deleted, %d moved, %d errors, %d rows left\n",
        what, marked, seconds(timer), steps, info.DeletedFile, info.MovedFile, int(pass.Errors().size()),
        list.count());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 30000;
    const int budget = argc > 3 ? std::atoi(argv[3]) : 1000;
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

    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString tree = work.path() + QStringLiteral("/tree");
    const QString moved = work.path() + QStringLiteral("/moved");
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.path() + QStringLiteral("/data")));
    if (!QDir().mkpath(tree) || !QDir().mkpath(moved)
        || !QDir().mkpath(work.path() + QStringLiteral("/data"))) {
        std::fprintf(stderr, "cannot make the folders under %s\n", qPrintable(work.path()));
        return 1;
    }

    TApplicationOption options;
    options.logEnabled = qEnvironmentVariableIsEmpty("BENCH_NO_LOG");
    SystemClock clock;
    TSessionLog log(options, clock);
    LinuxPlatformServices platform;
    YesPrompts prompts;
    const TActionScope scope({ tree }, {});
    const auto envFor = [&](TInfo &info) {
        TFileActionEnv env;
        env.list = &list;
        env.options = &options;
        env.prompts = &prompts;
        env.platform = &platform;
        env.log = &log;
        env.info = &info;
        env.aborted = &aborted;
        env.scope = &scope;
        env.sameContentGroups = true;
        return env;
    };

    for (const quint8 method : { quint8(0), quint8(1) }) {
        if (!writeTree(list, tree, files)) {
            std::fprintf(stderr, "cannot write the files under %s\n", qPrintable(tree));
            return 1;
        }
        std::printf("%d files written               %.3f s\n", files, seconds(timer));
        options.deleteMethod = method;
        TInfo info;
        TDeletePass pass(envFor(info));
        runPass(pass, list, method == 0 ? "delete to the trash" : "delete permanently", budget, info, timer);
        QDir(tree).removeRecursively();
        QDir(work.path() + QStringLiteral("/data")).removeRecursively();
        seconds(timer);
    }
    if (!writeTree(list, tree, files)) {
        std::fprintf(stderr, "cannot write the files under %s\n", qPrintable(tree));
        return 1;
    }
    std::printf("%d files written               %.3f s\n", files, seconds(timer));
    TInfo info;
    TMovePass move(envFor(info), moved, mcAutoResolve);
    runPass(move, list, "move to another folder", budget, info, timer);
    std::printf("session log lines %d\n", log.Count());
    std::printf("peak memory %ld MiB\n", peakRssMiB());
    return 0;
}
