// The desktop program under load, offscreen (QT_QPA_PLATFORM=offscreen):
//   bench_gui list [ROWS]    a result of ROWS rows (default 1,000,000) moved into
//                            the result window at the end of a search, shown,
//                            sorted by header clicks and scrolled
//   bench_gui search DIR     a true-duplicate search of DIR from the main window;
//                            the longest time the user-interface thread went
//                            without handling a timer event
//   bench_gui shots OUT DIR [MODE]  pictures of the main window before, during
//                            and after a search of DIR in MODE (0 to 3), to look at
#include "app/mainForm.h"
#include "config/Clock.h"
#include "config/FolderTreeModel.h"
#include "config/LinuxPlatformServices.h"
#include "config/Prompts.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"
#include "results/checkContentMainForm.h"

#include <cstdlib>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <random>

using namespace brx;

namespace {

// Answers every question silently and remembers nothing: a benchmark asks nobody.
class SilentPrompts final : public IPrompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &text, const QString &) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    PromptButton ask(const QString &, const QString &, PromptButtons, PromptIcon) override { return PromptButton::No; }
    AlwaysAnswer askWithAlways(const QString &, const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        return { PromptButton::No, false };
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
};

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Paints the view now, as the event loop would after a change.
void paintNow(QTreeView *view)
{
    view->viewport()->repaint();
    QCoreApplication::processEvents();
}

std::vector<TResultNodeRec> makeRows(int rows)
{
    std::mt19937 rng(7);
    std::vector<TResultNodeRec> batch;
    batch.reserve(size_t(rows));
    int group = 0;
    for (int i = 0; i < rows;) {
        ++group;
        const int members = 2 + int(rng() % 3);
        const qint64 size = 1 + qint64(rng() % 50'000'000);
        for (int m = 0; m < members && i < rows; ++m, ++i) {
            TResultNodeRec rec;
            rec.Path = QStringLiteral("/home/user/archive/folder%1/sub%2/file_%3_%4.dat")
                           .arg(rng() % 1000)
                           .arg(rng() % 100)
                           .arg(group)
                           .arg(m);
            rec.Size = size;
            rec.FileDate = 0x58000000u + quint32(rng() % 0x1000000);
            rec.GroupId = group;
            batch.push_back(std::move(rec));
        }
    }
    return batch;
}

int benchList(int rows)
{
    LinuxPlatformServices platform;
    SilentPrompts prompts;
    ResultListModel model;
    TInfo info;
    TformCheckContentMain form(model, platform, prompts);
    form.setInfo(&info);
    form.resize(1280, 800);
    form.AutoHideColumns(smTrueDuplicate);
    form.show();
    QTest::qWaitForWindowExposed(&form);
    QTreeView *view = form.list();

    QElapsedTimer t;
    t.start();
    std::vector<TResultNodeRec> batch = makeRows(rows);
    std::printf("generated %d rows in %.0f ms (not part of the figures)\n", rows, ms(t));

    // The end of a search: the batch moves in (one reset), single files are
    // dropped, the statistics are recounted and the list shows.
    t.restart();
    model.appendGroupingResult(std::move(batch));
    const double moved = ms(t);
    form.showPerformSearch(false);
    form.updateAllAction();
    const double counted = ms(t);
    paintNow(view);
    std::printf("end of search to list shown: %.0f ms (batch in %.0f ms, statistics %.0f ms, first paint %.0f ms)\n",
        ms(t), moved, counted - moved, ms(t) - counted);
    std::printf("rows: %d, %s\n", model.rowCount(), qPrintable(form.statisticsText()));

    QHeaderView *header = view->header();
    auto click = [&](int tag, const char *what) {
        const int column = columnOfTag(tag);
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QElapsedTimer c;
        c.start();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        paintNow(view);
        std::printf("header click %-22s %.0f ms\n", what, ms(c));
    };
    click(ctSize, "Size (ascending):");
    click(ctSize, "Size (descending):");
    click(ctName, "Name:");
    click(ctDateModified, "Date Modified:");
    click(ctGroupId, "Group ID (ascending):");
    click(ctGroupId, "Group ID (descending):");

    // Scrolling: page steps through the list and jumps to far places.
    QScrollBar *bar = view->verticalScrollBar();
    QElapsedTimer s;
    s.start();
    const int steps = 200;
    double worst = 0;
    std::mt19937 rng(3);
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer one;
        one.start();
        if (i % 2)
            bar->setValue(bar->value() + bar->pageStep());
        else
            bar->setValue(int(rng() % uint32_t(bar->maximum() + 1)));
        paintNow(view);
        worst = std::max(worst, ms(one));
    }
    std::printf("scrolling: %d repaints, %.2f ms each on average, %.1f ms the slowest (%.0f frames/s)\n", steps,
        ms(s) / steps, worst, steps * 1000.0 / ms(s));
    return 0;
}

int benchSearch(const QString &folder)
{
    QTemporaryDir data;
    QTemporaryDir program;
    LinuxPlatformServices platform;
    SilentPrompts prompts;
    SystemClock clock;
    TMainWindowEnv env;
    env.platform = &platform;
    env.prompts = &prompts;
    env.clock = &clock;
    env.dataFolder = data.path() + QLatin1Char('/');
    env.programFolder = program.path() + QLatin1Char('/');
    TformName window(env);
    window.options().isShowGuide = false;
    window.options().isPlaySoundAfterSearch = false;
    window.resize(1100, 760);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    window.folderTree().setChecked(folder, true);

    // A timer that should fire every 5 ms: the longest gap between two of
    // its ticks is the longest time the thread handled no events.
    QElapsedTimer since;
    QElapsedTimer total;
    total.start();
    qint64 longest = 0;
    qint64 longestAt = 0;
    qint64 ticks = 0;
    qint64 over100 = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = since.nsecsElapsed();
        if (gap > longest) {
            longest = gap;
            longestAt = total.nsecsElapsed();
        }
        if (gap > 100'000'000) {
            ++over100;
            if (std::getenv("BRX_BENCH_GAPS"))
                std::fprintf(stderr, "gap %.1f ms ending at %.2f s, during \"%s\" (%s)\n", double(gap) / 1e6,
                    double(total.nsecsElapsed()) / 1e9,
                    window.linkedForm() ? qPrintable(window.linkedForm()->windowTitle()) : "no progress window",
                    qPrintable(window.operationText()));
        }
        since.restart();
        ++ticks;
    });

    since.start();
    probe.start();
    if (!window.searchActExecute()) {
        std::fprintf(stderr, "the search did not start\n");
        return 1;
    }
    while (window.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    probe.stop();
    std::printf("search of %s: %.1f s, %d rows, %lld probe ticks, longest event-loop gap %.1f ms "
                "(ending %.2f s after the start), %lld gaps over 100 ms\n",
        qPrintable(folder), ms(total) / 1000.0, window.resultWindow()->model().rowCount(), ticks,
        double(longest) / 1e6, double(longestAt) / 1e9, over100);
    return 0;
}

int takeShots(const QString &out, const QString &folder, int mode)
{
    QTemporaryDir data;
    LinuxPlatformServices platform;
    SilentPrompts prompts;
    SystemClock clock;
    TMainWindowEnv env;
    env.platform = &platform;
    env.prompts = &prompts;
    env.clock = &clock;
    env.dataFolder = data.path() + QLatin1Char('/');
    env.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    TformName window(env);
    window.options().isShowGuide = false;
    window.options().isPlaySoundAfterSearch = false;
    window.resize(1100, 760);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    window.selectMode(quint8(mode));
    window.folderTree().setChecked(folder, true);
    QTest::qWait(300);
    const QString prefix = out + QStringLiteral("/mode%1-").arg(mode);
    window.grab().save(prefix + QStringLiteral("1-search.png"));
    bool shot = false;
    auto during = [&] {
        if (shot)
            return;
        shot = true;
        window.grab().save(prefix + QStringLiteral("2-progress.png"));
    };
    QObject::connect(&window.controller(), &TSearchController::phaseStarted, &window, during);
    if (!window.searchActExecute())
        return 1;
    while (window.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QTest::qWait(300);
    window.grab().save(prefix + QStringLiteral("3-result.png"));
    std::printf("mode %d: %d rows\n", mode, window.resultWindow()->model().rowCount());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("list"))
        return benchList(args.size() >= 3 ? args[2].toInt() : 1'000'000);
    if (args.size() >= 3 && args[1] == QLatin1String("search"))
        return benchSearch(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("shots"))
        return takeShots(args[2], args[3], args.size() >= 5 ? args[4].toInt() : 0);
    std::fprintf(stderr, "usage: bench_gui list [ROWS] | search DIR | shots OUT DIR [MODE]\n");
    return 2;
}
