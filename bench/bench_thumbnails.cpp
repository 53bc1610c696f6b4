// Thumbnail view over 100,000 picture rows, driven as a list view drives it:
// every 16 ms frame the view scrolls, tells which rows are on screen, and
// paints them (Thumbnail(row) for the picture, RequestThumbnail(row) for the
// rows without one). Measures how long those calls take on the user-interface
// thread, how late frames come, and how many thumbnails the worker makes.
//
//   bench_thumbnails [--dir DIR] [--rows N] [--pictures N]
//
// The pictures (4 megapixel JPEG scenes) are generated once into DIR (default
// /tmp/brx-bench-thumbnails); the rows are hard links to them, so every row is
// a file of its own that is decoded on its own.

#include "config/LinuxPlatformServices.h"
#include "results/Previews.h"
#include "results/ResultListModel.h"
#include "results/ShellImageExtract.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace brx;

namespace {

constexpr int RowHeight = 75;
constexpr int ViewportHeight = 900;
constexpr int RowsOnScreen
    = (ViewportHeight + RowHeight - 1) / RowHeight + 1; // a partly shown row at each end
constexpr int FrameMs = 16;

QImage scene(quint32 seed, int w, int h)
{
    QRandomGenerator random(seed);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter painter(&img);
    QLinearGradient sky(0, 0, w * random.generateDouble(), h);
    sky.setColorAt(
        0, QColor::fromHsv(random.bounded(360), 40 + random.bounded(200), 60 + random.bounded(195)));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 40 + random.bounded(200), random.bounded(255)));
    painter.fillRect(img.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
        painter.drawEllipse(
            QRectF(w * random.generateDouble() - w / 8.0, h * random.generateDouble() - h / 8.0,
                w * (0.05 + 0.4 * random.generateDouble()), h * (0.05 + 0.4 * random.generateDouble())));
    }
    painter.end();
    for (int y = 0; y < h; y += 4) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] ^= random.bounded(8);
    }
    return img;
}

qint64 threadCpuNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Durations of one kind of call, in microseconds.
struct Timings
{
    std::vector<double> us;
    void add(qint64 ns) { us.push_back(ns / 1000.0); }
    double percentile(double p)
    {
        if (us.empty())
            return 0;
        std::sort(us.begin(), us.end());
        return us[std::min(us.size() - 1, size_t(p * (us.size() - 1)))];
    }
    double mean() const
    {
        double sum = 0;
        for (double v : us)
            sum += v;
        return us.empty() ? 0 : sum / us.size();
    }
    void print(const char *name)
    {
        const auto worst = std::max_element(us.begin(), us.end());
        const long worstAt = worst == us.end() ? -1 : long(worst - us.begin());
        const double worstValue = worstAt < 0 ? 0 : *worst;
        std::printf("  %-24s %9zu calls  mean %7.1f us  p99 %7.1f us  max %8.1f us (call %ld)\n", name,
            us.size(), mean(), percentile(0.99), worstValue, worstAt);
    }
};

struct Run
{
    Run(ResultListModel &m, TPreviews &p)
        : model(m)
        , previews(p)
    {
    }
    ResultListModel &model;
    TPreviews &previews;
    Timings request, requestCpu, lookup, visible, frame, lateness;
    qint64 requests = 0;
    qint64 madeBefore = 0;

    // One frame of the view with its top row at top: what a QTreeView and a
    // delegate do on scroll and paint.
    void paint(int top)
    {
        QElapsedTimer t;
        t.start();
        const int last = std::min(top + RowsOnScreen - 1, model.rowCount() - 1);
        qint64 start = t.nsecsElapsed();
        previews.SetVisibleRows(top, last);
        visible.add(t.nsecsElapsed() - start);
        for (int row = top; row <= last; ++row) {
            start = t.nsecsElapsed();
            const QImage picture = previews.Thumbnail(row);
            lookup.add(t.nsecsElapsed() - start);
            if (picture.isNull()) {
                start = t.nsecsElapsed();
                const qint64 cpu = threadCpuNs();
                previews.RequestThumbnail(row);
                requestCpu.add(threadCpuNs() - cpu);
                request.add(t.nsecsElapsed() - start);
                ++requests;
            }
        }
        frame.add(t.nsecsElapsed());
    }

    int missingOnScreen(int top) const
    {
        int missing = 0;
        const int last = std::min(top + RowsOnScreen - 1, model.rowCount() - 1);
        for (int row = top; row <= last; ++row)
            missing += model.list().row(row).ThumbId <= 0;
        return missing;
    }
};

// Runs frames every 16 ms until step returns false; step gets the frame number.
void runFrames(Run &run, const std::function<bool(int)> &step)
{
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(FrameMs);
    int frameNo = 0;
    QElapsedTimer since;
    since.start();
    qint64 expected = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = since.nsecsElapsed();
        if (frameNo > 0)
            run.lateness.add(std::max<qint64>(0, now - expected));
        expected = now + FrameMs * 1000000LL;
        if (!step(frameNo++))
            loop.quit();
    });
    timer.start();
    loop.exec();
}

// Times every queued call the user-interface thread runs: RefreshThumbnail
// with the store reset it may start.
class TimedApp : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    Timings queued;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall)
            return QGuiApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const bool done = QGuiApplication::notify(receiver, event);
        queued.add(t.nsecsElapsed());
        return done;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir cache; // an empty freedesktop cache: every thumbnail is decoded
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApp app(argc, argv);
    QString dir = QStringLiteral("/tmp/brx-bench-thumbnails");
    int rows = 100000;
    int pictures = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
        else if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--pictures"))
            pictures = args[i + 1].toInt();
    }

    // The pictures, once; then one hard link per row.
    QDir().mkpath(dir + QStringLiteral("/src"));
    for (int i = 0; i < pictures; ++i) {
        const QString file = dir + QStringLiteral("/src/%1.jpg").arg(i);
        if (!QFile::exists(file)) {
            QImageWriter writer(file, "jpeg");
            writer.setQuality(85);
            writer.write(scene(quint32(i) * 7919u + 1, 2400, 1600));
        }
    }
    std::vector<TResultNodeRec> batch(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const QString folder = dir + QStringLiteral("/rows/%1/").arg(i / 1000);
        if (i % 1000 == 0)
            QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("%1.jpg").arg(i);
        if (!QFile::exists(file))
            ::link(QFile::encodeName(dir + QStringLiteral("/src/%1.jpg").arg(i % pictures)).constData(),
                QFile::encodeName(file).constData());
        batch[size_t(i)].Path = file;
        batch[size_t(i)].GroupId = i / 2 + 1;
        batch[size_t(i)].Size = QFileInfo(file).size();
    }

    ResultListModel model;
    model.list().appendBatch(std::move(batch));
    LinuxPlatformServices services;
    TShellImageExtract source(services);
    QTemporaryDir data;
    TPreviews previews(model, services, source, data.path());
    previews.ResetPreviewCache(true, true);
    int resets = 0;
    int lastCount = 0;
    qint64 made = 0;
    // Count what the worker stored, through the resets past 1000 records.
    QObject::connect(&previews, &TPreviews::ThumbnailReady, [&](const QString &, qint64) {
        const int count = previews.CachedCount();
        if (count < lastCount)
            ++resets;
        lastCount = count;
        ++made;
    });

    std::printf("%d rows (%d distinct 2400 x 1600 JPEG pictures, hard-linked), %d rows on screen, a frame "
                "every %d ms\n\n",
        rows, pictures, RowsOnScreen, FrameMs);

    // 1. A fling through the whole list at 100 rows per frame (6,250 rows/s).
    {
        Run run(model, previews);
        QElapsedTimer wall;
        wall.start();
        made = 0;
        int top = 0;
        runFrames(run, [&](int) {
            run.paint(top);
            top += 100;
            return top < rows;
        });
        const double s = wall.elapsed() / 1000.0;
        std::printf(
            "Fling, 100 rows a frame: %.1f s, %lld requests (%.0f/s), %lld thumbnails made (%.0f/s)\n", s,
            run.requests, run.requests / s, made, made / s);
        run.visible.print("SetVisibleRows");
        run.lookup.print("Thumbnail(row)");
        run.request.print("RequestThumbnail");
        run.requestCpu.print("  its CPU time");
        run.frame.print("whole paint");
        run.lateness.print("frame lateness");
    }

    // 2. Slow reading: one row a frame (62 rows/s) for 2,000 rows.
    {
        previews.ResetPreviewCache(false, true);
        Run run(model, previews);
        QElapsedTimer wall;
        wall.start();
        made = 0;
        const int start = rows / 3;
        int top = start;
        qint64 blankRowFrames = 0;
        qint64 rowFrames = 0;
        runFrames(run, [&](int) {
            run.paint(top);
            blankRowFrames += run.missingOnScreen(top);
            rowFrames += RowsOnScreen;
            ++top;
            return top < start + 2000;
        });
        const double s = wall.elapsed() / 1000.0;
        std::printf(
            "\nSlow scroll, 1 row a frame: %.1f s, %lld requests (%.0f/s), %lld thumbnails made (%.0f/s), "
            "rows on screen still without a thumbnail: %.1f %%\n",
            s, run.requests, run.requests / s, made, made / s, 100.0 * blankRowFrames / rowFrames);
        run.request.print("RequestThumbnail");
        run.requestCpu.print("  its CPU time");
        run.lookup.print("Thumbnail(row)");
        run.lateness.print("frame lateness");
    }

    // 3. Page jumps: jump to a new place, keep painting until the screen is
    // full, and time that.
    {
        previews.ResetPreviewCache(false, true);
        Run run(model, previews);
        Timings fill;
        QRandomGenerator random(42);
        QElapsedTimer wall;
        wall.start();
        made = 0;
        int pages = 0;
        int top = 0;
        QElapsedTimer pageTimer;
        runFrames(run, [&](int frameNo) {
            if (frameNo == 0 || run.missingOnScreen(top) == 0) {
                if (frameNo > 0) {
                    fill.add(pageTimer.nsecsElapsed());
                    if (++pages == 150)
                        return false;
                }
                top = random.bounded(rows - RowsOnScreen);
                pageTimer.start();
            }
            run.paint(top);
            return true;
        });
        const double s = wall.elapsed() / 1000.0;
        std::printf("\nPage jumps: %d screens filled in %.1f s, %lld thumbnails made (%.0f/s)\n", pages, s,
            made, made / s);
        std::printf("  time to fill a screen of %d rows: mean %.0f ms, p99 %.0f ms, max %.0f ms\n",
            RowsOnScreen, fill.mean() / 1000, fill.percentile(0.99) / 1000, fill.percentile(1.0) / 1000);
        run.request.print("RequestThumbnail");
        run.requestCpu.print("  its CPU time");
        run.lookup.print("Thumbnail(row)");
        run.lateness.print("frame lateness");
    }
    std::printf("\nStore resets past %d records: %d\n", TThumbnailStore::MaxRecords, resets);
    app.queued.print("RefreshThumbnail (a batch, with any reset)");
    std::sort(app.queued.us.rbegin(), app.queued.us.rend());
    std::printf("  the longest ones:");
    for (size_t i = 0; i < std::min<size_t>(12, app.queued.us.size()); ++i)
        std::printf(" %.1f", app.queued.us[i] / 1000);
    std::printf(" ms\n");
    // A reset on its own: a store of 1000 records replaced, every row's ThumbId cleared.
    Timings reset;
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < TThumbnailStore::MaxRecords && i == 0; ++k)
            model.list().UpdateRow(k, [k](TResultNodeRec &r) { r.ThumbId = k + 1; });
        QElapsedTimer t;
        t.start();
        previews.ResetPreviewCache(false, true);
        reset.add(t.nsecsElapsed());
    }
    reset.print("ResetPreviewCache");
    previews.StopThumbnailer();
    return 0;
}
