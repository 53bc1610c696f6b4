/*
 * Runs the phases of a duplicate search over one TSearchContext. PhaseSortBySize moves the files
 * whose size repeats from ScannedFiles into CandidateFiles. PhaseCollectData classifies by content
 * the runs of one size up to minFileSizeToMultithreading and writes Crc and ContentClass into each
 * record. PhaseBuildWorkList turns runs of equal size and CRC into the groups of WorkList and
 * releases the candidates, and CompareContent classifies the large groups in parallel and then
 * splits every group by class and ticked attributes into ResultBatch rows. PhaseCompareAttributes
 * is a separate path that groups ScannedFiles by attributes alone.
 */
#include "engine/TrueDuplicatePhases.h"

#include "config/PathText.h"

#include "engine/ContentClassifier.h"
#include "engine/DigestFilter.h"
#include "engine/ParallelFor.h"

#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace brx {

namespace {

// Bytes per chunk of a large-file round: roundBytes is max(1, CthreadCount) * kChunk, so a
// CthreadCount of 4 gives rounds of 200000 bytes.
constexpr int64_t kChunk = 50000;

int percentOf(int64_t done, int64_t total)
{
    // Rounds to the nearest percent, so 1 of 3 gives 33 and 2 of 3 gives 67; a total of zero reads
    // as finished (100) rather than dividing by zero.
    return total > 0 ? int(std::lround(double(done) / double(total) * 100.0)) : 100;
}

// Classifications run side by side: one per core, or as many as the reader
// wants reads in flight, whichever is more. The order in which they end does
// not change the outcome.
int readerWorkers(const IContentReader &reader)
{
    return std::max(QThread::idealThreadCount(), reader.readsInFlight());
}

// The sort and match keys of a file for the ticked attributes.
struct AttributeKey
{
    int64_t size = 0;
    QString name; // case-folded
    QString type; // case-folded
    uint32_t date = 0;
};

// Which attributes enter the key. An unticked field stays at its default (0 or empty) in every
// key, so it compares equal everywhere and drops out of less and equal; sizeAlways forces the size
// in regardless of the criteria.
struct KeyRule
{
    bool size, name, type, date;

    explicit KeyRule(const TSearchCriteria &c, bool sizeAlways)
        : size(sizeAlways || c.isCompareFileSize)
        , name(c.isCompareFilename)
        , type(c.isCompareFileExt)
        , date(c.isCompareFileDate)
    {
    }

    AttributeKey key(QByteArrayView path, int64_t fileSize, uint32_t fileDate) const
    {
        AttributeKey k;
        if (size)
            k.size = fileSize;
        if (name)
            k.name = CompareName(PathToText(path)).toCaseFolded();
        if (type)
            k.type = CompareType(PathToText(path)).toCaseFolded();
        if (date)
            k.date = fileDate;
        return k;
    }

    static bool less(const AttributeKey &a, const AttributeKey &b)
    {
        // Lexicographic: size first, then name, type and date, so files of one size stay together
        // in the sorted order.
        return std::tie(a.size, a.name, a.type, a.date) < std::tie(b.size, b.name, b.type, b.date);
    }
    static bool equal(const AttributeKey &a, const AttributeKey &b)
    {
        return std::tie(a.size, a.name, a.type, a.date) == std::tie(b.size, b.name, b.type, b.date);
    }
};

// Calls fn(from, to) for each run of neighbours that same() calls equal to
// the run's first record, while fn returns true.
template <typename Same, typename Fn> void forEachRun(const TScannedList &list, Same same, Fn fn)
{
    // Each record lands in exactly one run, because i jumps to the end of the run just handled; an
    // empty list calls fn never, and fn returning false stops the walk before the remaining
    // records.
    for (size_t i = 0; i < list.size();) {
        size_t end = i + 1;
        while (end < list.size() && same(*list[i], *list[end]))
            ++end;
        if (!fn(i, end))
            return;
        i = end;
    }
}

bool sameSize(const TScannedRec &a, const TScannedRec &b)
{
    return a.Size == b.Size;
}

TFileIdentity recordedIdentity(const TScannedRec &rec)
{
    // The scan's device, inode and size go to the reader with each path; the last field is left 0.
    return { rec.Device, rec.Inode, rec.Size, 0 };
}

TResultNodeRec makeRow(
    QByteArrayView path, int64_t size, uint32_t date, int32_t group, const TRowIdentity &identity)
{
    TResultNodeRec row;
    row.Path = PathToText(path);
    row.Size = size;
    row.FileDate = date;
    row.GroupId = group;
    row.IconIndex = -1;
    row.Identity = identity;
    return row;
}

TRowIdentity rowIdentity(const TScannedRec &rec)
{
    return { rec.Device, rec.Inode, rec.ModifyNs, rec.ChangeNs };
}

TRowIdentity rowIdentity(const TWorkFile &file)
{
    return { file.Device, file.Inode, file.ModifyNs, file.ChangeNs };
}

} // namespace

QString CompareName(const QString &path)
{
    // With no slash lastIndexOf gives -1 and mid(0) keeps the whole path. "/a/b.tar.gz" gives
    // "b.tar", and ".bashrc" gives an empty name because its only dot is at position 0.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString CompareType(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot counts only after the last slash: "/a.b/c" gives empty, "x.tar.gz" gives ".gz", and
    // with neither character both are -1 and the result is empty.
    return dot > slash ? path.mid(dot) : QString();
}

void PhaseSortBySize(TSearchContext &ctx, IPhaseHost &host)
{
    TScannedList &scanned = ctx.ScannedFiles;
    const int64_t total = int64_t(scanned.size());
    // Sorts by size only and is not stable, so the order within one size is arbitrary until the
    // final sort by Index restores scan order.
    std::sort(scanned.begin(), scanned.end(),
        [](const ScannedRecPtr &a, const ScannedRecPtr &b) { return a->Size < b->Size; });
    // Counted first, so the candidate list takes exactly the memory it needs.
    size_t candidates = 0;
    forEachRun(scanned, sameSize, [&](size_t from, size_t to) {
        if (to - from >= 2)
            candidates += to - from;
        return true;
    });
    ctx.CandidateFiles.reserve(ctx.CandidateFiles.size() + candidates);
    int64_t handled = 0;
    forEachRun(scanned, sameSize, [&](size_t from, size_t to) {
        if (to - from >= 2) {
            for (size_t k = from; k < to; ++k)
                ctx.CandidateFiles.push_back(std::move(scanned[k]));
        } else {
            // A size seen once cannot have a duplicate; its record is freed, leaving a null that
            // the erase below removes.
            scanned[from].reset();
        }
        const int64_t before = handled;
        handled += int64_t(to - from);
        // Posts when handled crosses a multiple of 50: going from 48 to 51 with a run of three
        // posts once, while 51 to 53 does not.
        if (handled / 50 != before / 50)
            host.postProgress(total, handled);
        // On abort the runs not yet visited stay in ScannedFiles, and only the runs already
        // handled reach CandidateFiles.
        return !ctx.aborted();
    });
    // What was moved or dropped leaves empty places behind.
    scanned.erase(std::remove(scanned.begin(), scanned.end(), nullptr), scanned.end());
    scanned.shrink_to_fit();
    std::sort(ctx.CandidateFiles.begin(), ctx.CandidateFiles.end(),
        [](const ScannedRecPtr &a, const ScannedRecPtr &b) { return a->Index < b->Index; });
}

void PhaseCollectData(TSearchContext &ctx, IPhaseHost &host, IContentReader &reader)
{
    TScannedList &cand = ctx.CandidateFiles;
    const int64_t limit = ctx.settings.minFileSizeToMultithreading;
    const auto data = [&](size_t i) -> dataTp & { return static_cast<dataTp &>(*cand[i]); };
    for (size_t i = 0; i < cand.size(); ++i) {
        // -1 marks a file as not classified; files above the limit keep it, and PhaseBuildWorkList
        // keeps those by size alone.
        data(i).Crc = -1;
        data(i).ContentClass = -1;
    }
    // By size, so each run of one size is one job; the order of the work
    // does not change the outcome.
    std::sort(cand.begin(), cand.end(), [](const ScannedRecPtr &a, const ScannedRecPtr &b) {
        return std::tie(a->Size, a->Index) < std::tie(b->Size, b->Index);
    });
    // Files that digests of earlier searches set apart from every other file
    // of their size have no duplicate: they are neither read nor compared.
    TDigestCache *cache = ctx.DigestCache.get();
    if (cache)
        RuleOutByDigests(cand, *cache);
    std::vector<std::pair<size_t, size_t>> runs;
    // Runs come in ascending size, so the first run above the limit ends the collection: every
    // later run is at least as large.
    forEachRun(cand, sameSize, [&](size_t from, size_t to) {
        if (cand[from]->Size > limit)
            return false;
        runs.emplace_back(from, to);
        return true;
    });

    std::vector<TClassifyResult> results(runs.size());
    std::atomic<int64_t> filesDone { 0 };
    // Runs are contiguous from index 0, so the end of the last run is the number of files to
    // classify.
    const int64_t total = runs.empty() ? 0 : int64_t(runs.back().second);
    const int workers = readerWorkers(reader);
    TClassifyOptions options;
    options.computeCrc = true;
    options.abort = ctx.abort;
    // Small files are read in rounds of 1 MiB (1 << 20 bytes).
    options.roundBytes = 1 << 20;
    options.memoryBudget = memoryShare(ctx.settings.contentMemoryBudget, workers);
    options.heldHandles = heldHandleCount(workers);
    parallelFor(
        int(runs.size()),
        [&](int r) {
            const auto [from, to] = runs[size_t(r)];
            std::vector<TContentFile> files;
            files.reserve(to - from);
            for (size_t k = from; k < to; ++k)
                files.push_back({ QByteArray::fromRawData(cand[k]->PathBytes(), cand[k]->Path().size()),
                    recordedIdentity(*cand[k]) });
            if (!cache) {
                results[size_t(r)] = ClassifyContent(files, cand[from]->Size, reader, options);
            } else {
                std::vector<TDigestKey> keys;
                keys.reserve(to - from);
                for (size_t k = from; k < to; ++k)
                    keys.push_back(digestKeyOf(data(k), *cache));
                TDigestCollector digests(*cache, std::move(keys), cand[from]->Size);
                TClassifyOptions withDigests = options;
                digests.attach(withDigests);
                results[size_t(r)] = ClassifyContent(files, cand[from]->Size, reader, withDigests);
                // Digests are kept only for a run that was classified to the end.
                if (!results[size_t(r)].aborted)
                    digests.finish();
            }
            // Atomic, because the jobs run on several threads and the progress callback reads it
            // meanwhile.
            filesDone += int64_t(to - from);
        },
        [&] { return ctx.aborted(); }, [&] { host.postProgress(total, filesDone.load()); }, workers);
    // After an abort no result is applied: every Crc and ContentClass stays -1.
    if (ctx.aborted())
        return;

    // Class numbers run on across all runs, so classes of different sizes never share a number;
    // member indices are relative to their run and are offset by its first index.
    int32_t nextClass = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (int m : results[r].unreadable)
            ctx.UnreadableFiles.push_back(cand[runs[r].first + size_t(m)]->Path().toByteArray());
        for (const TContentClass &c : results[r].classes) {
            for (int m : c.members) {
                dataTp &rec = data(runs[r].first + size_t(m));
                rec.Crc = int32_t(c.crc);
                rec.ContentClass = nextClass;
            }
            ++nextClass;
        }
    }
    std::sort(cand.begin(), cand.end(), [](const ScannedRecPtr &a, const ScannedRecPtr &b) {
        // Cast to unsigned, the -1 of an unclassified file becomes the largest value, so such
        // files sort at or after every other CRC of their size.
        const auto ca = uint32_t(static_cast<const dataTp &>(*a).Crc);
        const auto cb = uint32_t(static_cast<const dataTp &>(*b).Crc);
        return std::tie(a->Size, ca, a->Index) < std::tie(b->Size, cb, b->Index);
    });
}

void PhaseBuildWorkList(TSearchContext &ctx, IPhaseHost &host)
{
    if (ctx.aborted())
        return;
    TScannedList &cand = ctx.CandidateFiles;
    const int64_t limit = ctx.settings.minFileSizeToMultithreading;
    const int64_t total = int64_t(cand.size());
    const auto classOf = [&](size_t k) { return static_cast<const dataTp &>(*cand[k]).ContentClass; };
    const auto sameSizeAndCrc = [](const TScannedRec &a, const TScannedRec &b) {
        return a.Size == b.Size && static_cast<const dataTp &>(a).Crc == static_cast<const dataTp &>(b).Crc;
    };
    int group = 1;
    int64_t handled = 0;
    // Large files all keep Crc -1, so each of their sizes forms one run; small files of different
    // classes that share a CRC land in one work group, and CompareContent separates them by
    // ContentClass.
    forEachRun(cand, sameSizeAndCrc, [&](size_t from, size_t to) {
        TWorkGroup work;
        for (size_t k = from; k < to; ++k) {
            // A small file without a class has no identical twin or could not be read, so it is
            // not kept.
            if (cand[k]->Size > limit || classOf(k) >= 0) {
                const auto &rec = static_cast<const dataTp &>(*cand[k]);
                work.Files.push_back({ rec.Path().toByteArray(), rec.Size, rec.FileDate, rec.Index,
                    classOf(k), rec.Device, rec.Inode, rec.ModifyNs, rec.ChangeNs });
            }
            // Every record is freed whether kept or not; the file's data now lives in the work
            // group.
            cand[k].reset();
        }
        // Numbers count only the kept groups, so the Text values run "1", "2", "3" with no gaps.
        if (work.Files.size() >= 2) {
            work.Text = QString::number(group++);
            ctx.WorkList.push_back(std::move(work));
        }
        const int64_t before = handled;
        handled += int64_t(to - from);
        if (handled / 50 != before / 50)
            host.postProgress(total, handled);
        // On abort the unvisited records stay in CandidateFiles; the erase below removes only the
        // freed places.
        return !ctx.aborted();
    });
    cand.erase(std::remove(cand.begin(), cand.end(), nullptr), cand.end());
}

void PhaseCompareAttributes(TSearchContext &ctx, IPhaseHost &host)
{
    // Size is not forced here: with "Same size" unticked, files of different sizes can group
    // together.
    const KeyRule rule(ctx.criteria, false);
    TScannedList &scanned = ctx.ScannedFiles;
    std::vector<AttributeKey> keys(scanned.size());
    std::vector<size_t> order(scanned.size());
    for (size_t i = 0; i < scanned.size(); ++i) {
        keys[i] = rule.key(scanned[i]->Path(), scanned[i]->Size, scanned[i]->FileDate);
        order[i] = i;
    }
    // Ties keep the order of the scan.
    std::stable_sort(
        order.begin(), order.end(), [&](size_t a, size_t b) { return KeyRule::less(keys[a], keys[b]); });

    const int64_t total = int64_t(order.size());
    int32_t group = 0;
    bool open = true;
    // Compares each record with its predecessor in key order; open records that the previous pair
    // did not match, so the first file of a run is added once. Keys A A A B B give group 1 with
    // the three A files and group 2 with the two B files; fewer than two files add no rows.
    for (size_t k = 1; k < order.size(); ++k) {
        if (ctx.aborted())
            break;
        const TScannedRec &p = *scanned[order[k - 1]];
        const TScannedRec &q = *scanned[order[k]];
        if (KeyRule::equal(keys[order[k - 1]], keys[order[k]])) {
            if (open) {
                ++group;
                ctx.ResultBatch.push_back(makeRow(p.Path(), p.Size, p.FileDate, group, rowIdentity(p)));
                open = false;
            }
            ctx.ResultBatch.push_back(makeRow(q.Path(), q.Size, q.FileDate, group, rowIdentity(q)));
        } else {
            open = true;
        }
        // Progress every 30 neighbours.
        if (k % 30 == 0)
            host.postProgress(total, int64_t(k));
    }
}

QString errorText(const std::exception &e)
{
    // What bad_alloc puts in what() is left to the library, so a fixed text is used.
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(e.what());
}

bool CompareContent(TSearchContext &ctx, IComparisonHost &host, IContentReader &reader,
    std::atomic<bool> &skipRequested, const std::atomic<bool> &skipAssumeSame, QString *error)
{
    const TEngineSettings &s = ctx.settings;
    const TWorkList &work = ctx.WorkList;
    const int groupCount = int(work.size());

    // Large files are compared first, on every core, group by group; small
    // ones were compared while their data was collected.
    std::vector<int> large;
    // Every file of a work group has one size, so the first file's size stands for the whole
    // group.
    for (int g = 0; g < groupCount; ++g)
        if (work[size_t(g)].Files.front().Size > s.minFileSizeToMultithreading)
            large.push_back(g);
    std::vector<std::vector<int32_t>> largeClass(static_cast<size_t>(groupCount));
    std::vector<std::vector<int>> largeUnreadable(static_cast<size_t>(groupCount));
    // Small groups were classified in PhaseCollectData and count as finished from the start; only
    // the large ones must earn it below.
    std::vector<char> finished(static_cast<size_t>(groupCount), 1);
    for (int g : large)
        finished[size_t(g)] = 0;
    std::atomic<int> groupsDone { 0 };
    const int workers = readerWorkers(reader);
    const size_t heldHandles = heldHandleCount(workers);
    const int64_t memoryBudget = memoryShare(s.contentMemoryBudget, workers);
    QString failure;
    try {
        parallelFor(
            int(large.size()),
            [&](int j) {
                const TWorkGroup &group = work[size_t(large[size_t(j)])];
                const int64_t size = group.Files.front().Size;
                std::vector<TContentFile> files;
                for (const TWorkFile &f : group.Files)
                    files.push_back({ f.Path, TFileIdentity { f.Device, f.Inode, f.Size, 0 } });
                TClassifyOptions options;
                options.heldHandles = heldHandles;
                options.abort = ctx.abort;
                options.roundBytes = std::max<int64_t>(1, s.CthreadCount) * kChunk;
                options.memoryBudget = memoryBudget;
                // Skipping is offered only when it is allowed and the file is at least
                // minFileSizeToSkip bytes.
                if (s.allowSkip && size >= s.minFileSizeToSkip) {
                    options.skip = &skipRequested;
                    options.assumeSame = &skipAssumeSame;
                }
                const QString first = PathToText(files.front().path);
                const QString second = files.size() > 1 ? PathToText(files[1].path) : first;
                // The first two paths are passed second-then-first, matching the path2, path1
                // order of OnComparingFile.
                host.OnComparingFile(0, size, true, second, first);
                options.progress = [&](int64_t done, int64_t total) {
                    host.OnComparingFile(percentOf(done, total), size, false, second, first);
                };
                std::optional<TDigestCollector> digests;
                if (ctx.DigestCache) {
                    std::vector<TDigestKey> keys;
                    for (const TWorkFile &f : group.Files)
                        keys.push_back(digestKeyOf(f, *ctx.DigestCache));
                    digests.emplace(*ctx.DigestCache, std::move(keys), size);
                    digests->attach(options);
                }
                const TClassifyResult r = ClassifyContent(files, size, reader, options);
                if (digests && !r.aborted)
                    digests->finish();
                largeUnreadable[size_t(large[size_t(j)])] = r.unreadable;
                // Class numbers are local to this group; -1 stays for a file that fell into no
                // class.
                std::vector<int32_t> cls(files.size(), -1);
                for (size_t c = 0; c < r.classes.size(); ++c)
                    for (int m : r.classes[c].members)
                        cls[size_t(m)] = int32_t(c);
                largeClass[size_t(large[size_t(j)])] = std::move(cls);
                // An aborted group stays unfinished, which cuts off the output at this group in
                // the loop below.
                finished[size_t(large[size_t(j)])] = !r.aborted;
                host.OnCheckContent(percentOf(++groupsDone, groupCount));
            },
            [&] { return ctx.aborted(); }, {}, workers);
    } catch (const std::exception &e) {
        // An exception from a job ends parallelFor; groups it did not reach keep finished at 0.
        failure = errorText(e);
    }
    for (int g : large)
        for (int m : largeUnreadable[size_t(g)])
            ctx.UnreadableFiles.push_back(work[size_t(g)].Files[size_t(m)].Path);

    const KeyRule rule(ctx.criteria, true);
    int32_t nextGroup = 1;
    // The groups are added in the order of the candidate groups; after an
    // abort or an error, up to the first candidate group left unfinished.
    for (int g = 0; g < groupCount; ++g) {
        // break rather than continue: the output is always a prefix of the candidate groups, never
        // a set with gaps.
        if (!finished[size_t(g)])
            break;
        const TWorkGroup &group = work[size_t(g)];
        const bool isLarge = group.Files.front().Size > s.minFileSizeToMultithreading;

        // W: the group's files in the order of the ticked attributes, ties in scan order.
        std::vector<size_t> w(group.Files.size());
        std::vector<AttributeKey> keys(group.Files.size());
        for (size_t i = 0; i < w.size(); ++i) {
            const TWorkFile &f = group.Files[i];
            keys[i] = rule.key(f.Path, f.Size, f.FileDate);
            w[i] = i;
        }
        std::stable_sort(
            w.begin(), w.end(), [&](size_t a, size_t b) { return KeyRule::less(keys[a], keys[b]); });

        // The first file left opens a group with every later file that is
        // identical and agrees in the attributes: the groups in the order of
        // their first files, each file in the order of W.
        std::vector<std::vector<size_t>> formed;
        QHash<QString, size_t> slotOf;
        for (size_t i : w) {
            const TWorkFile &f = group.Files[i];
            const int32_t cls = isLarge ? largeClass[size_t(g)][i] : f.ContentClass;
            // Files that were unreadable or matched no other file take no part in any group.
            if (cls < 0)
                continue;
            // The separators keep fields from running together, so class 1 with name "2x" never
            // meets class 12 with name "x". For class 3, name "a", type ".txt" and date unticked
            // the key is 3, a, .txt and 0 joined by NUL characters; size is left out because the
            // whole group has one size.
            const QString key = QString::number(cls) + QChar(0) + keys[i].name + QChar(0) + keys[i].type
                + QChar(0) + QString::number(keys[i].date);
            auto it = slotOf.constFind(key);
            if (it == slotOf.cend()) {
                slotOf.insert(key, formed.size());
                formed.push_back({ i });
            } else {
                formed[*it].push_back(i);
            }
        }
        for (const auto &members : formed) {
            // A file alone in its class and attributes gives no row and uses no group number.
            if (members.size() < 2)
                continue;
            for (size_t i : members) {
                const TWorkFile &f = group.Files[i];
                ctx.ResultBatch.push_back(makeRow(f.Path, f.Size, f.FileDate, nextGroup, rowIdentity(f)));
            }
            ++nextGroup;
        }
        // Large groups reported their progress while they were compared in parallel.
        if (!isLarge)
            host.OnCheckContent(percentOf(g + 1, groupCount));
    }
    // An error comes before an abort: the partial groups already in ResultBatch stay and true is
    // returned.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return true;
    }
    if (ctx.aborted())
        return false;
    // Only a comparison run to the end reports 100.
    host.OnCheckContent(100);
    return true;
}

} // namespace brx
