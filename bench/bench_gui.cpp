// The desktop program under load, offscreen (QT_QPA_PLATFORM=offscreen):
//   bench_gui list [ROWS]    a result of ROWS rows (default 1,000,000) moved into
//                            the result window at the end of a search, shown,
//                            sorted by header clicks and scrolled
//   bench_gui search DIR     a true-duplicate search of DIR from the main window;
//                            the longest time the user-interface thread went
//                            without handling a timer event
//   bench_gui shots OUT DIR [MODE]  pictures of the main window before, during
//                            and after a search of DIR in MODE (0 to 3), to look at
//   bench_gui thumbs [ROWS] [PICTURES]  Thumbnail view over ROWS picture rows
//                            (default 100,000): PICTURES distinct JPEG files
//                            (default 400, 1600 x 1200) generated into a temporary
//                            folder, one hard link per row so that every row is a
//                            file of its own; scrolled frame by frame while the
//                            thumbnails arrive
#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/FolderTreeModel.h"
#include "config/LinuxPlatformServices.h"
#include "config/Prompts.h"
#include "gui/main/mainForm.h"
#include "gui/results/checkContentMainForm.h"
#include "results/Info.h"
#include "results/Previews.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <unistd.h>

using namespace brx;

namespace {

// Answers every question silently and remembers nothing: a benchmark asks nobody.
class SilentPrompts final : public IPrompts
{
public:
    void information(const QString &, const QString &) override { }
    void warning(const QString &, const QString &) override { }
    // Information and warnings vanish, but an error goes to stderr, so a failure during a run
    // still shows next to the printed figures.
    void error(const QString &text, const QString &) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    PromptButton ask(const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        // Every yes/no question is answered No, so any confirmation the program asks for under
        // load is declined rather than carried out.
        return PromptButton::No;
    }
    AlwaysAnswer askWithAlways(
        const QString &, const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        // The same for the question with an "always" choice: No, with the second member false so
        // nothing is remembered for later questions.
        return { PromptButton::No, false };
    }
    // Each chooser returns an empty string: no folder or file is picked.
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
};

double ms(const QElapsedTimer &t)
{
    // Reads t without restarting it, so callers take differences of successive readings:
    // statistics time is counted - moved, first paint is the last reading - counted.
    return double(t.nsecsElapsed()) / 1e6;
}

// Paints the view now, as the event loop would after a change.
void paintNow(QTreeView *view)
{
    // repaint() paints at once rather than queueing an update, so a timing around this call
    // includes the paint itself; processEvents then handles what the paint left queued.
    view->viewport()->repaint();
    QCoreApplication::processEvents();
}

std::vector<TResultNodeRec> makeRows(int rows)
{
    // Fixed seed 7: every run builds the same rows, so figures from different runs can be
    // compared.
    std::mt19937 rng(7);
    std::vector<TResultNodeRec> batch;
    batch.reserve(size_t(rows));
    int group = 0;
    for (int i = 0; i < rows;) {
        ++group;
        // Each group has 2 to 4 members sharing one size; the inner loop also stops at rows, so
        // the last group can be cut short, even to a single member.
        const int members = 2 + int(rng() % 3);
        // Sizes run from 1 to 50,000,000; all members of a group get the same one.
        const qint64 size = 1 + qint64(rng() % 50'000'000);
        for (int m = 0; m < members && i < rows; ++m, ++i) {
            TResultNodeRec rec;
            // Folder and sub numbers are random, but the group and member numbers keep each name
            // distinct, e.g. group 5, member 1 gives file_5_1.dat.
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

// Waits until the window is on the (offscreen) screen; says so when it never is.
bool shown(QWidget *window)
{
    // Each caller returns 1 when this fails, so no figures are printed for a window that never
    // appeared.
    if (QTest::qWaitForWindowExposed(window))
        return true;
    std::fprintf(stderr, "the window was never shown\n");
    return false;
}

int benchList(int rows)
{
    LinuxPlatformServices platform;
    SilentPrompts prompts;
    ResultListModel model;
    TInfo info;
    // The form is built over the same model whose list receives the batch below, so the batch
    // shows in this form's view.
    TformCheckContentMain form(model, platform, prompts);
    form.setInfo(&info);
    form.resize(1280, 800);
    // Columns are chosen as for a true-duplicate search, the mode whose end this benchmark plays.
    form.AutoHideColumns(smTrueDuplicate);
    form.show();
    if (!shown(&form))
        return 1;
    QTreeView *view = form.list();

    QElapsedTimer t;
    t.start();
    // Building the rows is timed apart and left out of the figures below.
    std::vector<TResultNodeRec> batch = makeRows(rows);
    std::printf("generated %d rows in %.0f ms (not part of the figures)\n", rows, ms(t));

    // The end of a search: the batch moves in (one reset), single files are
    // dropped, the statistics are recounted and the list shows.
    t.restart();
    // From here t runs on without restarts: moved, counted and the last reading are cumulative,
    // and the printed stages are their differences.
    model.list().appendGroupingResult(std::move(batch), true);
    const double moved = ms(t);
    form.showPerformSearch(false);
    form.updateAllAction();
    const double counted = ms(t);
    paintNow(view);
    std::printf(
        "end of search to list shown: %.0f ms (batch in %.0f ms, statistics %.0f ms, first paint %.0f ms)\n",
        ms(t), moved, counted - moved, ms(t) - counted);
    // rowCount can fall below rows: the last group from makeRows may have been cut to one member.
    std::printf("rows: %d, %s\n", model.rowCount(), qPrintable(form.statisticsText()));

    QHeaderView *header = view->header();
    // Clicks the middle of the header section of the column for tag and times the click with the
    // repaint that follows.
    auto click = [&](int tag, const char *what) {
        const int column = columnOfTag(tag);
        const QPoint at(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QElapsedTimer c;
        c.start();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        paintNow(view);
        std::printf("header click %-22s %.0f ms\n", what, ms(c));
    };
    // Clicking the same header twice reverses the order, as the labels say; each pair measures
    // both directions.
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
    // 200 repaints: odd i moves one page down, even i jumps to a random value from 0 to maximum.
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
        // worst keeps the slowest single repaint, while the average divides the total time over
        // all steps.
        worst = std::max(worst, ms(one));
    }
    // Frames per second is steps * 1000 / total ms, e.g. 200 repaints in 400 ms gives 500.
    std::printf("scrolling: %d repaints, %.2f ms each on average, %.1f ms the slowest (%.0f frames/s)\n",
        steps, ms(s) / steps, worst, steps * 1000.0 / ms(s));
    return 0;
}

int benchSearch(const QString &folder)
{
    // The data and program folders start empty for each run and are removed when these objects go
    // out of scope; both are passed with a trailing slash.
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
    // The guide and the end-of-search sound are switched off before the window is used.
    window.options().isShowGuide = false;
    window.options().isPlaySoundAfterSearch = false;
    window.resize(1100, 760);
    window.show();
    if (!shown(&window))
        return 1;
    // The search covers only the folder given on the command line, checked in the folder tree.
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
    // Each tick measures the time since the previous one; the interval is 5 ms, so a gap well
    // above that means the thread was busy and events waited. longestAt records how far into the
    // run the longest gap ended.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 gap = since.nsecsElapsed();
        if (gap > longest) {
            longest = gap;
            longestAt = total.nsecsElapsed();
        }
        // 100'000'000 ns is 100 ms; such gaps are counted, and with BRX_BENCH_GAPS set each is
        // printed with the progress window's title and the current operation.
        if (gap > 100'000'000) {
            ++over100;
            if (std::getenv("BRX_BENCH_GAPS"))
                std::fprintf(stderr, "gap %.1f ms ending at %.2f s, during \"%s\" (%s)\n", double(gap) / 1e6,
                    double(total.nsecsElapsed()) / 1e9,
                    window.linkedForm() ? qPrintable(window.linkedForm()->windowTitle())
                                        : "no progress window",
                    qPrintable(window.operationText()));
        }
        // Restarted after the measurement, so the next gap covers only the time until the next
        // tick.
        since.restart();
        ++ticks;
    });

    // since starts just before the probe, so the first gap is counted from the start of the
    // search.
    since.start();
    probe.start();
    if (!window.searchActExecute()) {
        std::fprintf(stderr, "the search did not start\n");
        return 1;
    }
    // Waits up to 50 ms for events, then checks again; the probe's ticks are handled inside these
    // calls, so a long search step shows as a long gap.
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
    // Here the program folder is the executable's own folder, unlike benchSearch, which uses a
    // temporary one.
    env.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    TformName window(env);
    window.options().isShowGuide = false;
    window.options().isPlaySoundAfterSearch = false;
    window.resize(1100, 760);
    window.show();
    if (!shown(&window))
        return 1;
    window.selectMode(quint8(mode));
    window.folderTree().setChecked(folder, true);
    // 300 ms of event handling before the first picture, so the mode and folder changes are
    // painted.
    QTest::qWait(300);
    const QString prefix = out + QStringLiteral("/mode%1-").arg(mode);
    window.grab().save(prefix + QStringLiteral("1-search.png"));
    bool shot = false;
    // Only the first phase start is grabbed; the shot flag turns later calls into no-ops, giving
    // one progress picture per run.
    auto during = [&] {
        if (shot)
            return;
        shot = true;
        window.grab().save(prefix + QStringLiteral("2-progress.png"));
    };
    // The window is the connection's context, so the connection ends with the window.
    QObject::connect(&window.controller(), &TSearchController::phaseStarted, &window, during);
    if (!window.searchActExecute())
        return 1;
    while (window.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Another 300 ms so the result is painted before the last picture.
    QTest::qWait(300);
    window.grab().save(prefix + QStringLiteral("3-result.png"));
    std::printf("mode %d: %d rows\n", mode, window.resultWindow()->model().rowCount());
    return 0;
}

} // namespace

// Frame times in milliseconds.
struct FrameTimes
{
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    // Value at fraction p of the sorted times, taking the lower rank: for 1000 frames, p = 0.99
    // gives index 989, and p = 1.0 gives the last index, the worst frame; no frames give 0.
    double at(double p)
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // The min guards the index against rounding past the end; sorting a copy leaves ms in
        // arrival order.
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1)))];
    }
    double mean() const
    {
        double sum = 0;
        for (double v : ms)
            sum += v;
        // An empty list gives 0 rather than dividing by zero.
        return ms.empty() ? 0 : sum / double(ms.size());
    }
    void print(const char *what)
    {
        std::printf("  %-34s %6zu frames  mean %6.2f ms  p50 %6.2f  p99 %6.2f  worst %7.2f ms\n", what,
            ms.size(), mean(), at(0.5), at(0.99), at(1.0));
    }
};

QImage benchPicture(int seed)
{
    // Seeded from the picture number, so the same number always draws the same picture.
    std::mt19937 rng(uint32_t(seed) * 7919u + 1u);
    QImage image(1600, 1200, QImage::Format_RGB32);
    // Background of a random hue, saturation 80 to 229 and value 90 to 249.
    image.fill(QColor::fromHsv(int(rng() % 360), 80 + int(rng() % 150), 90 + int(rng() % 160)));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 10; ++i) {
        painter.setBrush(QColor::fromHsv(int(rng() % 360), int(rng() % 256), int(rng() % 256)));
        // Ten ellipses whose corners may lie up to 200 pixels left of or above the image, so some
        // are cut at the edges.
        painter.drawEllipse(
            int(rng() % 1600) - 200, int(rng() % 1200) - 200, 100 + int(rng() % 700), 100 + int(rng() % 600));
    }
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(300);
    painter.setFont(font);
    // The number drawn large in the middle keeps pictures apart even when their colours are close.
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    return image;
}

int benchThumbs(int rows, int pictures)
{
    QTemporaryDir dir;
    QTemporaryDir data;
    QElapsedTimer t;
    t.start();
    const QString source = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source);
    for (int i = 0; i < pictures; ++i)
        benchPicture(i).save(source + QStringLiteral("/%1.jpg").arg(i), "JPEG", 85);
    const QString links = dir.filePath(QStringLiteral("rows"));
    QDir().mkpath(links);
    std::vector<TResultNodeRec> batch;
    batch.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        TResultNodeRec rec;
        // Six digits with zeros in front: row 42 gives photo_000042.jpg.
        rec.Path = links + QStringLiteral("/photo_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        // A hard link to picture i % pictures: with 400 pictures, row 401 links to 1.jpg. Each row
        // thus has its own path while many rows share one content.
        if (::link(QFile::encodeName(source + QStringLiteral("/%1.jpg").arg(i % pictures)).constData(),
                QFile::encodeName(rec.Path).constData())
            != 0) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(rec.Path));
            return 1;
        }
        // A made-up size that differs per picture, not the file's true size.
        rec.Size = 100000 + i % pictures;
        // Consecutive rows pair up into groups: rows 0 and 1 form group 1, rows 2 and 3 group 2.
        rec.GroupId = i / 2 + 1;
        // Dimensions set by hand to match the generated pictures.
        rec.tail().PicWidth = 1600;
        rec.tail().PicHeight = 1200;
        batch.push_back(std::move(rec));
    }
    std::printf("generated %d pictures (1600 x 1200 JPEG) and %d rows (hard links) in %.0f ms\n", pictures,
        rows, ms(t));

    LinuxPlatformServices platform;
    SilentPrompts prompts;
    ResultListModel model;
    TInfo info;
    // Declared before the form, so these options outlive the form that points at them through the
    // context.
    TApplicationOption options;
    options.viewMode = 2;
    TformCheckContentMain form(model, platform, prompts);
    TResultActionContext context;
    context.options = &options;
    form.setActionContext(context);
    form.setInfo(&info);
    // Thumbnails are stored under a temporary folder, removed when data goes out of scope.
    form.setPreviewsFolder(data.path());
    form.resize(1280, 900);
    form.AutoHideColumns(smPicture);
    form.show();
    if (!shown(&form))
        return 1;
    QTreeView *view = form.list();
    model.list().appendGroupingResult(std::move(batch), true);
    form.showPerformSearch(false);
    t.restart();
    // The timing starts here, so building the batch and appending it are left out.
    form.resetPreviews();
    form.updateAllAction();
    paintNow(view);
    // Rows on screen is viewport height / row height + 1, counting a partly shown row: 860 / 86 +
    // 1 = 11. The height of row 0 stands for every row.
    std::printf("rows: %d, row height %d, %d rows on screen; end of search to first paint %.0f ms\n",
        model.rowCount(), view->visualRect(model.index(0, 0)).height(),
        view->viewport()->height() / view->visualRect(model.index(0, 0)).height() + 1, ms(t));

    TPreviews &previews = *form.previews();
    QScrollBar *bar = view->verticalScrollBar();
    const int rowHeight = view->visualRect(model.index(0, 0)).height();
    // Rows of the viewport with their thumbnail in memory.
    const auto shown = [&] {
        // The rows at the top and bottom pixel of the viewport; when the list ends above the
        // bottom, last is -1 and the count runs to the last row; an empty view gives first -1 and
        // counts nothing.
        const int first = view->indexAt(QPoint(0, 0)).row();
        const int last = view->indexAt(QPoint(0, view->viewport()->height() - 1)).row();
        int with = 0, all = 0;
        // A row counts as complete when the store holds its thumbnail.
        for (int row = first; row >= 0 && row <= (last < 0 ? model.rowCount() - 1 : last); ++row, ++all)
            with += !previews.CachedThumbnail(row).isNull();
        return std::pair(with, all);
    };
    // One frame: the scroll, the paint, and whatever arrived meanwhile
    // (thumbnails set on their rows and those rows repainted); then the rest
    // of the 16 ms with the event loop running.
    FrameTimes paints, arrivals, cpu, resetCpu;
    // Wall time waits for other programs on a busy machine; the thread's own
    // processor time does not.
    const auto cpuMs = [] {
        // CPU time used by this thread alone, in milliseconds.
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
    };
    const auto frame = [&](int value, FrameTimes &times) {
        QElapsedTimer f;
        f.start();
        const double cpuStart = cpuMs();
        // The count before the frame lets a drop afterwards show that the store was reset during
        // the frame.
        const int storedBefore = previews.CachedCount();
        bar->setValue(value);
        view->viewport()->repaint();
        // painted is read before processEvents, so arrivals gets the rest of the frame: total -
        // painted.
        const double painted = ms(f);
        QCoreApplication::processEvents();
        times.add(ms(f));
        paints.add(painted);
        arrivals.add(ms(f) - painted);
        cpu.add(cpuMs() - cpuStart);
        // The store passed its limit in this frame and started again.
        if (previews.CachedCount() < storedBefore)
            resetCpu.add(cpu.ms.back());
        // Pads each frame to 16 ms with the event loop running; this wait comes after the frame
        // time was recorded, so it is not in the figures.
        while (f.elapsed() < 16)
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(16 - f.elapsed()));
    };

    // 1. A slow scroll, one wheel step (3 rows) a frame, over 1,000 frames.
    {
        FrameTimes times;
        int framesComplete = 0;
        for (int i = 0; i < 1000; ++i) {
            // Moves 3 * rowHeight per frame; a frame counts as complete when, after it, every row
            // on screen has its thumbnail.
            frame(bar->value() + 3 * rowHeight, times);
            const auto [with, all] = shown();
            framesComplete += with == all;
        }
        // 3 rows every 16 ms is 3 * 1000 / 16 = 187.5 rows a second.
        std::printf("wheel scroll, 3 rows a frame (%.0f rows/s):\n", 3 * 1000.0 / 16);
        times.print("frame (scroll + paint + arrivals)");
        std::printf("  frames whose rows all had their thumbnail: %d of 1000\n", framesComplete);
    }
    // 2. Page scrolls, one page a frame, over 2,000 pages.
    {
        FrameTimes times;
        for (int i = 0; i < 2000; ++i)
            frame(bar->value() + bar->pageStep(), times);
        std::printf("page scroll, one page a frame:\n");
        times.print("page step (scroll + paint + arrivals)");
    }
    // 3. Jumps to far places, then a rest until the screen is complete.
    {
        FrameTimes times;
        FrameTimes complete;
        std::mt19937 rng(11);
        for (int i = 0; i < 30; ++i) {
            // A jump to a random value, then frames at the same place until the screen is complete
            // or 10 seconds have passed.
            frame(int(rng() % uint32_t(bar->maximum() + 1)), times);
            QElapsedTimer rest;
            rest.start();
            for (;;) {
                const auto [with, all] = shown();
                // The 10,000 ms limit keeps a screen that never completes from stalling the run.
                if (with == all || rest.elapsed() > 10000)
                    break;
                frame(bar->value(), times);
            }
            // Counted from after the jump frame; frames are paced at 16 ms, so this is measured in
            // steps of about 16 ms.
            complete.add(ms(rest));
        }
        std::printf("30 jumps to random places, each followed by a rest:\n");
        times.print("frame while thumbnails arrive");
        complete.print("jump to screen complete");
    }
    // 4. The whole list, a page a frame, from top to bottom.
    {
        FrameTimes times;
        bar->setValue(0);
        QElapsedTimer all;
        all.start();
        // The min stops the last step at the maximum, and the loop ends when the bar reaches it.
        while (bar->value() < bar->maximum())
            frame(std::min(bar->maximum(), bar->value() + bar->pageStep()), times);
        std::printf("whole list top to bottom, a page a frame (%.1f s):\n", ms(all) / 1000);
        times.print("page step (scroll + paint + arrivals)");
    }
    std::printf("all frames, split:\n");
    paints.print("scroll + paint");
    arrivals.print("events after the paint");
    cpu.print("user-interface thread's CPU time");
    // Holds the CPU time of the frames where the stored thumbnail count dropped, kept apart to
    // show what a reset costs.
    resetCpu.print("CPU, frames with a store reset");
    std::printf("thumbnails in the store now: %d (reset past %d)\n", previews.CachedCount(), 1000);
    // Thumbnail work stops before returning; locals are then destroyed in reverse order, so the
    // form goes before the temporary folders it read from.
    form.stopPreviews();
    return 0;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first word picks the benchmark; search needs DIR and shots needs OUT and DIR; a missing
    // count takes its default, and a word that is not a number gives 0.
    if (args.size() >= 2 && args[1] == QLatin1String("list"))
        return benchList(args.size() >= 3 ? args[2].toInt() : 1'000'000);
    if (args.size() >= 3 && args[1] == QLatin1String("search"))
        return benchSearch(args[2]);
    if (args.size() >= 2 && args[1] == QLatin1String("thumbs"))
        return benchThumbs(
            args.size() >= 3 ? args[2].toInt() : 100'000, args.size() >= 4 ? args[3].toInt() : 400);
    if (args.size() >= 4 && args[1] == QLatin1String("shots"))
        return takeShots(args[2], args[3], args.size() >= 5 ? args[4].toInt() : 0);
    std::fprintf(stderr, "usage: bench_gui list [ROWS] | search DIR | shots OUT DIR [MODE]\n");
    // Exit code 2 marks a command line that matched no benchmark.
    return 2;
}
