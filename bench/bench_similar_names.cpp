// Similar-name grouping over generated file names: time, compared pairs, and
// what the plain walk (every seed against every file left) would compare.
//
//   bench_similar_names [files=100000] [percent=80] [plain sample=10000] [camera names %=15]

#include "engine/SimilarityPhases.h"
#include "engine/StringComparison.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <cstdio>

using namespace brx;

namespace {

// Phase host whose postProgress does nothing, passed to GroupSimilarNames.
struct NullHost final : IPhaseHost
{
    void postProgress(int64_t, int64_t) override { }
};

// Names as a music and photo folder holds them: titles of a few words,
// camera numbers, and copies of earlier names with small changes.
class NameGenerator
{
public:
    // Builds a vocabulary of 3000 words, each of 1 to 4 syllables with its first letter
    // upper-case; words may repeat. With a fixed seed, main gets the same names on every run.
    NameGenerator(quint32 seed, int cameraPercent)
        : m_rng(seed)
        , m_cameraPercent(cameraPercent)
    {
        static const char *const syllables[] = { "ka", "lo", "mi", "ne", "ro", "sa", "tu", "ve", "ba", "de",
            "fi", "go", "hu", "ja", "ke", "li", "mo", "nu", "pa", "qui", "re", "si", "ta", "vo", "wa", "xe",
            "yo", "ze", "an", "el", "in", "or", "us" };
        for (int i = 0; i < 3000; ++i) {
            QString word;
            const int count = 1 + int(m_rng.bounded(4));
            for (int s = 0; s < count; ++s)
                word += QLatin1String(syllables[m_rng.bounded(int(std::size(syllables)))]);
            // word is never empty, since count is at least 1.
            word[0] = word[0].toUpper();
            m_words << word;
        }
    }

    // kind is 0 to 99. Under 25, with any name already made, it produces a variant; below 25 +
    // m_cameraPercent, a camera name; otherwise a title. At 15 that is 25%, 15% and 60%. The very
    // first call never produces a variant, because m_made is still empty.
    QString next()
    {
        static const char *const types[]
            = { ".mp3", ".jpg", ".JPG", ".txt", ".pdf", ".docx", ".flac", ".png" };
        // The extension is drawn on its own, so a variant can carry another extension than the
        // name it copies.
        const QString type = QLatin1String(types[m_rng.bounded(int(std::size(types)))]);
        const int kind = int(m_rng.bounded(100));
        QString name;
        if (kind < 25 && !m_made.isEmpty()) {
            name = variant(m_made[int(m_rng.bounded(int(m_made.size())))]);
        } else if (kind < 25 + m_cameraPercent) {
            // Camera names are a prefix plus a four-digit number, for example DSC0 followed by
            // 0042.
            static const char *const cameras[] = { "IMG_", "DSC0", "DSCN", "PXL_2023" };
            name = QLatin1String(cameras[m_rng.bounded(4)])
                + QString::number(m_rng.bounded(10000)).rightJustified(4, '0');
        } else {
            const int words = 1 + int(m_rng.bounded(5));
            QStringList parts;
            for (int w = 0; w < words; ++w)
                parts << m_words[int(m_rng.bounded(int(m_words.size())))];
            // One title in four joins its words with underscores.
            name = parts.join(m_rng.bounded(4) == 0 ? QStringLiteral("_") : QStringLiteral(" "));
            // One title in three is prefixed with a track number from 01 to 20 and " - ".
            if (m_rng.bounded(3) == 0)
                name = QString::number(1 + m_rng.bounded(20)).rightJustified(2, '0') + QStringLiteral(" - ")
                    + name;
        }
        // m_made keeps names without their extension, so later variants can be built from
        // variants.
        m_made << name;
        return name + type;
    }

private:
    // Six small edits of an earlier name. Case 3 overwrites one character with a lowercase letter;
    // the name is never empty, so bounded gets a size above zero.
    QString variant(QString name)
    {
        switch (m_rng.bounded(6)) {
        case 0:
            return name + QStringLiteral(" (1)");
        case 1:
            return name + QStringLiteral(" - Copy");
        case 2:
            return name.toLower();
        case 3: {
            const int at = int(m_rng.bounded(int(name.size())));
            name[at] = QChar(u'a' + char16_t(m_rng.bounded(26)));
            return name;
        }
        case 4:
            return name.replace(QLatin1Char(' '), QLatin1Char('_'));
        default:
            return name + QLatin1Char(' ') + m_words[int(m_rng.bounded(int(m_words.size())))];
        }
    }

    QRandomGenerator m_rng;
    int m_cameraPercent;
    QStringList m_words;
    QStringList m_made;
};

// Spreads the names over 97 folders by position and gives sizes of 1000 to 1012. Index equals the
// position, which plainPairs relies on through indexOf.
void fill(TSearchContext &ctx, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i) {
        auto rec = makeScanned<dataTp>(
            QByteArray("/music/") + QByteArray::number(i % 97) + '/', names[i].toUtf8());
        rec->Size = 1000 + i % 13;
        rec->FileDate = 1;
        rec->Index = i;
        ctx.ScannedFiles.push_back(std::move(rec));
    }
}

// Pairs the plain walk tests: each seed against every file still in the list.
int64_t plainPairs(int files, const std::vector<TResultNodeRec> &rows, const QHash<QString, int> &indexOf)
{
    // Rows of one group are consecutive, and the first row of each run is taken as its seed.
    // groupSize records how many matches follow the seed.
    std::vector<int> groupSize(size_t(files), 0); // by the seed's position
    for (size_t r = 0; r < rows.size();) {
        size_t end = r + 1;
        while (end < rows.size() && rows[end].GroupId == rows[r].GroupId)
            ++end;
        groupSize[size_t(indexOf.value(rows[r].Path))] = int(end - r - 1);
        r = end;
    }
    // Seeds come in list order; a seed's matches all lie after it.
    std::vector<char> placed(size_t(files), 0);
    // Example with 5 files, where seed 0 has matches 2 and 4: file 0 adds 4 pairs and remaining
    // becomes 2; file 1 adds 1; file 3 adds 0. That gives 5, as the real walk would test.
    int64_t remaining = files;
    int64_t pairs = 0;
    for (const TResultNodeRec &row : rows)
        placed[size_t(indexOf.value(row.Path))] = 1;
    for (int i = 0; i < files; ++i) {
        if (placed[size_t(i)] && groupSize[size_t(i)] == 0)
            continue; // placed as a match of an earlier seed
        pairs += remaining - 1;
        remaining -= 1 + groupSize[size_t(i)];
    }
    return pairs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 100000;
    const int percent = argc > 2 ? atoi(argv[2]) : 80;
    const int sample = argc > 3 ? atoi(argv[3]) : 10000;
    // The clamp keeps 25 + cameraPercent within 100. At 75, titles are no longer produced.
    const int cameraPercent = argc > 4 ? std::clamp(atoi(argv[4]), 0, 75) : 15;

    NameGenerator generator(2024, cameraPercent);
    QStringList names;
    for (int i = 0; i < files; ++i)
        names << generator.next();

    TSearchContext ctx;
    ctx.criteria = criteriaForMode(smSimilarName);
    ctx.criteria.isCompareFilename = true;
    ctx.criteria.isCompareFileExt = false;
    ctx.criteria.isCompareFileSize = false;
    // The percentage becomes a fraction: 80 gives 0.8.
    ctx.criteria.fnSim = percent / 100.0;
    fill(ctx, names);
    // indexOf maps each record's path to its position; if a path repeats, the last position wins.
    QHash<QString, int> indexOf;
    for (int i = 0; i < files; ++i)
        indexOf.insert(ctx.ScannedFiles[size_t(i)]->PathText(), i);

    NullHost host;
    TGroupingStats stats;
    QElapsedTimer timer;
    timer.start();
    GroupSimilarNames(ctx, host, &stats);
    const qint64 ms = timer.elapsed();
    int groups = ctx.ResultBatch.empty() ? 0 : ctx.ResultBatch.back().GroupId;
    std::printf("similar names: %d files at %d %%: %lld ms, %d groups, %zu rows\n", files, percent,
        qlonglong(ms), groups, ctx.ResultBatch.size());
    std::printf("  ruled out in the index: by place %lld, by sketch %lld; candidates %lld, ruled out by pair "
                "counts %lld, pair lists "
                "compared %lld\n",
        qlonglong(stats.skippedByPosition), qlonglong(stats.skippedBySketch), qlonglong(stats.candidates),
        qlonglong(stats.skippedByCount), qlonglong(stats.comparedPairs));
    std::printf(
        "  the plain walk would test %lld pairs\n", qlonglong(plainPairs(files, ctx.ResultBatch, indexOf)));

    // The plain walk itself on the first names, for the time it takes.
    if (sample > 0) {
        TSearchContext small;
        small.criteria = ctx.criteria;
        // The sample takes the first names and uses the same criteria, so each file keeps its
        // folder and size.
        fill(small, names.mid(0, std::min(sample, files)));
        std::vector<const TScannedRec *> list;
        for (const auto &rec : small.ScannedFiles)
            list.push_back(rec.get());
        timer.restart();
        int64_t tested = 0;
        int plainRows = 0;
        while (!list.empty()) {
            const TScannedRec *seed = list.front();
            bool placed = false;
            // The walk runs from the back so that erasing list[i] shifts no file still to be
            // tested. It stops after i = 1, so with one file left it tests nothing.
            for (size_t i = list.size() - 1; i >= 1; --i) {
                ++tested;
                if (IsSimilarNamePair(small.criteria, *seed, *list[i])) {
                    // Rows are counted as a result list holds them: 2 for the seed with its first
                    // match, then 1 for each further match.
                    plainRows += placed ? 1 : 2;
                    placed = true;
                    list.erase(list.begin() + qsizetype(i));
                }
            }
            list.erase(list.begin());
        }
        const qint64 plainMs = timer.elapsed();
        timer.restart();
        TGroupingStats smallStats;
        GroupSimilarNames(small, host, &smallStats);
        std::printf("first %d names: plain walk %lld ms (%lld pairs, %d rows), indexed %lld ms (%lld pairs "
                    "compared, %zu rows)\n",
            std::min(sample, files), qlonglong(plainMs), qlonglong(tested), plainRows,
            qlonglong(timer.elapsed()), qlonglong(smallStats.comparedPairs), small.ResultBatch.size());
    }
    return 0;
}
