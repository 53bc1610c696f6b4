// Picture mode timing: decoding and signatures over a folder of photos of 1 to
// 12 megapixels, and the grouping at several similarity percentages.
//
//   bench_pictures [--dir DIR] [--count N] [--single N]
//
// The photos are generated once into DIR (default /tmp/brx-bench-pictures):
// mostly JPEG, a few PNG, with groups of the same scene at other sizes and
// qualities. Later runs reuse them.

#include "engine/ParallelFor.h"
#include "engine/pictures/PicturePhases.h"
#include "engine/pictures/PictureSignature.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

using namespace brx;

namespace {

// Phase host whose postProgress does nothing; the collection phase and each grouping get it, so
// they run without any progress output.
struct NullHost : IPhaseHost
{
    void postProgress(int64_t, int64_t) override { }
};

// A scene: a gradient sky, shapes and light noise, all from the seed.
QImage scene(uint32_t seed, int w, int h)
{
    // Every random draw comes from this one generator in a fixed order. One seed therefore gives
    // the same gradient and shapes, in proportion, at any w and h. Only the noise drawn after
    // painter.end() depends on the size.
    QRandomGenerator random(seed);
    QImage img(w, h, QImage::Format_RGB32);
    QPainter painter(&img);
    QLinearGradient sky(0, 0, w * random.generateDouble(), h);
    sky.setColorAt(
        0, QColor::fromHsv(random.bounded(360), 40 + random.bounded(200), 60 + random.bounded(195)));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 40 + random.bounded(200), random.bounded(255)));
    painter.fillRect(img.rect(), sky);
    painter.setPen(Qt::NoPen);
    // Draws 6 to 25 shapes, since bounded(20) yields 0 to 19.
    const int shapes = 6 + random.bounded(20);
    for (int i = 0; i < shapes; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
        // A shape may start up to an eighth of the picture before the left or top edge and spans
        // 5% to 45% of each side, so edges can clip it.
        const QRectF r(w * random.generateDouble() - w / 8.0, h * random.generateDouble() - h / 8.0,
            w * (0.05 + 0.4 * random.generateDouble()), h * (0.05 + 0.4 * random.generateDouble()));
        if (random.bounded(2))
            painter.drawEllipse(r);
        else
            painter.drawRect(r);
    }
    // The painter is ended before the pixels are changed directly through scanLine below.
    painter.end();
    // Sensor-like noise on every 4th row keeps the encoder honest without costing much.
    for (int y = 0; y < h; y += 4) {
        // With Format_RGB32 each pixel is one QRgb, so the scan line can be walked as an array of
        // w values.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // n lies in -8..8, and each channel is clamped: a red of 250 with n = 8 gives 255, and
            // a red of 3 with n = -8 gives 0.
            const int n = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(
                qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return img;
}

// Sizes of 1 to 12 megapixels in the usual 4:3, 3:2 and 16:9 shapes, some portrait.
QSize photoSize(QRandomGenerator &random)
{
    // mp is in [1, 12). For example, mp 6 at ratio 3/2 gives w = sqrt(9e6) = 3000 and h = 6e6 /
    // 3000 = 2000, which is 6 megapixels.
    const double mp = 1.0 + 11.0 * random.generateDouble();
    const double ratios[] = { 4.0 / 3.0, 3.0 / 2.0, 16.0 / 9.0 };
    const double ratio = ratios[random.bounded(3)];
    const int w = int(std::sqrt(mp * 1e6 * ratio));
    const int h = int(mp * 1e6 / w);
    // About one draw in five swaps width and height for a portrait photo.
    return random.bounded(5) == 0 ? QSize(h, w) : QSize(w, h);
}

bool generate(const QString &dir, int count)
{
    QDir().mkpath(dir);
    // The stamp name carries the count, so asking for another count regenerates. The stamp is
    // written only after every photo, so an interrupted run starts over.
    const QString stamp = dir + QStringLiteral("/.complete-") + QString::number(count);
    if (QFile::exists(stamp))
        return true;
    std::printf("generating %d photos into %s ...\n", count, qPrintable(dir));
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> done { 0 };
    parallelFor(
        count,
        [&](int i) {
            // Each photo's generator is seeded from its index alone. The same index therefore gets
            // the same choices in every run, whatever order the threads take.
            QRandomGenerator random(uint32_t(i) * 2654435761u);
            // One photo in five repeats an earlier scene at another size and quality.
            const uint32_t sceneSeed
                = (i % 5 == 4) ? uint32_t(i - 1 - random.bounded(std::min(i, 40))) : uint32_t(i);
            const QSize size = photoSize(random);
            const QImage img = scene(sceneSeed, size.width(), size.height());
            // One photo in fifty is PNG (i = 7, 57, 107, ...), and it gets no quality setting.
            const bool png = i % 50 == 7;
            const QString path = dir
                + QStringLiteral("/photo%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(png ? "png" : "jpg");
            QImageWriter writer(path, png ? "png" : "jpeg");
            if (!png)
                writer.setQuality(70 + random.bounded(25));
            writer.write(img);
            // done is atomic because the body runs on several threads at once.
            ++done;
        },
        [] { return false; },
        [&] {
            // last is static, so it keeps its value between calls. A line is printed each time
            // done crosses a multiple of 500; for example, done = 1003 gives 2, which differs from
            // 1, so 1003 is printed.
            static int last = 0;
            if (done / 500 != last) {
                last = done / 500;
                std::printf("  %d\n", done.load());
                std::fflush(stdout);
            }
        });
    std::printf("generated in %.1f s\n", timer.elapsed() / 1000.0);
    QFile f(stamp);
    // The stamp is an empty file. If it cannot be created, generate returns false and main exits
    // with 1.
    return f.open(QIODevice::WriteOnly);
}

TScannedList scanFolder(const QString &dir, int limit)
{
    TScannedList list;
    // Sorted by name, the zero-padded five-digit numbers keep index order up to 99999. A limit
    // therefore takes the lowest indices, PNG files included.
    QStringList names = QDir(dir).entryList({ QStringLiteral("photo*") }, QDir::Files, QDir::Name);
    const QByteArray folder = QFile::encodeName(dir) + '/';
    for (const QString &name : names) {
        if (int(list.size()) >= limit)
            break;
        auto rec = makeScanned<TPicRec>(folder, QFile::encodeName(name));
        // Index is the record's position in the returned list.
        rec->Index = int32_t(list.size());
        list.push_back(std::move(rec));
    }
    return list;
}

// Builds fresh records carrying only the fields the grouping reads. Each percentage can then start
// from the same collected data, and the erasing in plainGroupCount touches only its own copy.
TScannedList copyOf(const TScannedList &list)
{
    TScannedList out;
    for (const ScannedRecPtr &r : list) {
        const auto &p = static_cast<const TPicRec &>(*r);
        auto rec = makeScanned<TPicRec>(p.Path());
        rec->Signature = p.Signature;
        rec->PicWidth = p.PicWidth;
        rec->PicHeight = p.PicHeight;
        rec->Size = p.Size;
        rec->FileDate = p.FileDate;
        rec->Index = p.Index;
        out.push_back(std::move(rec));
    }
    return out;
}

// Every pair of the run through the full distance, as the pair test computes it.
size_t plainGroupCount(TScannedList list, const TSearchCriteria &c)
{
    size_t groups = 0;
    while (!list.empty()) {
        const auto &p = static_cast<const TPicRec &>(*list[0]);
        bool placed = false;
        // i advances only when nothing is erased, because erasing shifts the next record into
        // position i.
        for (size_t i = 1; i < list.size();) {
            if (PicturesSimilar(p, static_cast<const TPicRec &>(*list[i]), c)) {
                groups += placed ? 0 : 1;
                placed = true;
                list.erase(list.begin() + qsizetype(i));
            } else {
                ++i;
            }
        }
        list.erase(list.begin());
    }
    return groups;
}

} // namespace

int main(int argc, char **argv)
{
    // Painting the generated photos needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString dir = QStringLiteral("/tmp/brx-bench-pictures");
    int count = 5000;
    int single = 200;
    const QStringList args = app.arguments();
    // Arguments are read as flag and value pairs. An unknown flag is skipped along with its value,
    // and a last flag without a value is ignored. A value that is not a number gives 0.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
        else if (args[i] == QLatin1String("--count"))
            count = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--single"))
            single = args[i + 1].toInt();
    }
    if (!generate(dir, count))
        return 1;
    // Used only to work out the per-core rate printed after collection.
    const int cores = QThread::idealThreadCount();

    // One core: the decoder and signature cost per picture.
    {
        // The first `single` photos are decoded one after another on this thread. std::max(ok, 1)
        // keeps the average finite when none decode.
        TScannedList list = scanFolder(dir, single);
        QElapsedTimer t;
        t.start();
        int ok = 0;
        double megapixels = 0;
        for (ScannedRecPtr &r : list) {
            auto &p = static_cast<TPicRec &>(*r);
            if (CollectPictureData(p, true)) {
                ++ok;
                megapixels += double(p.PicWidth) * p.PicHeight / 1e6;
            }
        }
        const double s = t.elapsed() / 1000.0;
        std::printf("one core: %d pictures (%.1f MP on average) in %.2f s: %.1f pictures/s\n", ok,
            megapixels / std::max(ok, 1), s, ok / s);
    }

    // The collection phase on every core.
    TSearchContext ctx;
    ctx.criteria = criteriaForMode(smPicture);
    ctx.criteria.searchMode = smPicture;
    ctx.criteria.isComparePic = true;
    ctx.ScannedFiles = scanFolder(dir, count);
    // The size is taken before the phase because the printout reports the count after it as "x of
    // scanned".
    const size_t scanned = ctx.ScannedFiles.size();
    NullHost host;
    QElapsedTimer t;
    t.start();
    PhaseCollectPictureData(ctx, host);
    const double collect = t.elapsed() / 1000.0;
    std::printf("collection: %zu of %zu pictures in %.1f s on %d cores: %.1f pictures/s, %.1f per core\n",
        ctx.ScannedFiles.size(), scanned, collect, cores, ctx.ScannedFiles.size() / collect,
        ctx.ScannedFiles.size() / collect / cores);

    // The grouping, indexed and pair by pair.
    for (int picSim : { 100, 90, 70, 50, 10 }) {
        TSearchCriteria c = ctx.criteria;
        c.picSim = picSim;
        TScannedList fast = copyOf(ctx.ScannedFiles);
        std::vector<TResultNodeRec> rows;
        t.restart();
        GroupPictures(fast, c, host, nullptr, rows);
        const double grouped = t.nsecsElapsed() / 1e6;
        // Groups are read from the GroupId of the last row, or 0 when there are no rows.
        const int groups = rows.empty() ? 0 : rows.back().GroupId;
        t.restart();
        // The pair-by-pair count gives a group count and a time to set beside the indexed
        // grouping.
        const size_t plainGroups = plainGroupCount(copyOf(ctx.ScannedFiles), c);
        const double plain = t.nsecsElapsed() / 1e6;
        std::printf(
            "grouping at %3d %%: %d groups, %zu rows in %.1f ms (every pair: %zu groups in %.1f ms)\n",
            picSim, groups, rows.size(), grouped, plainGroups, plain);
    }
    return 0;
}
