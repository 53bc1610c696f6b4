// Tag reading and grouping of the MP3 search over generated small MP3 files.
//
//   bench_mp3_tags [files=10000] [folder=a new temporary folder]

#include "engine/SimilarityPhases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <taglib/id3v2tag.h>

#include <cstdio>

using namespace brx;

namespace {

struct NullHost final : IPhaseHost
{
    // Progress reports are dropped; only the phase times matter here.
    void postProgress(int64_t, int64_t) override { }
};

// One second of MPEG-1 Layer III at 128 kbit/s, 44.1 kHz: 39 frames of 417 bytes.
QByteArray oneSecond()
{
    // 417 bytes, zero apart from the three header bytes set below; 39 copies make 16,263 bytes of
    // audio written after each tag.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    QByteArray out;
    for (int i = 0; i < 39; ++i)
        out += frame;
    return out;
}

QByteArray id3v2(const QString &artist, const QString &title, const QString &album)
{
    // Tag rendered by TagLib into raw bytes, written before the audio so each file starts with its
    // ID3v2 tag.
    TagLib::ID3v2::Tag tag;
    tag.setArtist(TagLib::String(artist.toUtf8().constData(), TagLib::String::UTF8));
    tag.setTitle(TagLib::String(title.toUtf8().constData(), TagLib::String::UTF8));
    tag.setAlbum(TagLib::String(album.toUtf8().constData(), TagLib::String::UTF8));
    const TagLib::ByteVector data = tag.render();
    return QByteArray(data.data(), qsizetype(data.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 10000;
    QTemporaryDir temp;
    // A second argument picks the folder; the temporary folder is created either way and removed
    // on exit.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir().mkpath(folder);

    // Fixed seed 7: every run writes the same titles and picks the same songs to copy.
    QRandomGenerator rng(7);
    QStringList artists, albums;
    // A letter repeated 1 to 3 times, then the number: i = 28 gives "Artist CArtist C28".
    for (int i = 0; i < 300; ++i)
        artists << QStringLiteral("Artist %1").arg(QChar(u'A' + char16_t(i % 26))).repeated(1 + i % 3)
                + QString::number(i);
    for (int i = 0; i < 800; ++i)
        albums << QStringLiteral("Album of the year %1").arg(i);
    // Titles of random letters, so only copies of a song are alike.
    const auto randomTitle = [&rng] {
        QString t;
        // 14 characters with a space at position 6: six letters, a space, seven letters.
        for (int k = 0; k < 14; ++k)
            t += k == 6 ? QChar(u' ') : QChar(u'a' + char16_t(rng.bounded(26)));
        return t;
    };
    QStringList titles;
    const QByteArray audio = oneSecond();
    QElapsedTimer timer;
    timer.start();
    TSearchContext ctx;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("%1.mp3").arg(i, 6, 10, QLatin1Char('0'));
        QFile out(folder + QLatin1Char('/') + name);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // Every tenth file is a copy of an earlier song.
        const int song = i % 10 == 9 ? int(rng.bounded(i)) : i;
        // A copy reuses the title of the earlier song, and its artist and album come from that
        // song's index, e.g. file 19 picking 4 gets title 4, artist 4 and album 4.
        if (song == i)
            titles << randomTitle();
        else
            titles << titles[song];
        out.write(id3v2(artists[song % 300], titles[song], albums[song % 800]));
        out.write(audio);
        out.close();
        const QByteArray f = QFile::encodeName(folder + QLatin1Char('/'));
        // Each record holds the folder and name as separate encoded parts, and Index is its
        // position in the list.
        auto rec = makeScanned<TNodeTagRec>(f, QFile::encodeName(name));
        rec->Index = i;
        ctx.ScannedFiles.push_back(std::move(rec));
    }
    // The size printed is the first file's; tag lengths can differ between files.
    std::printf("mp3 tags: %d files of %lld bytes written in %lld ms\n", files,
        qlonglong(audio.size() + id3v2(artists[0], titles[0], albums[0]).size()), qlonglong(timer.elapsed()));

    ctx.criteria = criteriaForMode(smMp3);
    // Filename comparison is off, so grouping rests on the tags, each needing 90 % similarity.
    ctx.criteria.isCompareFilename = false;
    ctx.criteria.artistSim = 0.9;
    ctx.criteria.titleSim = 0.9;
    ctx.criteria.albumSim = 0.9;
    NullHost host;
    timer.restart();
    PhaseCollectMp3Tags(ctx, host);
    // The time per file uses max(1, files) so a run with no files divides by 1, not 0.
    const qint64 collectMs = timer.elapsed();
    std::printf("  (1/2) Collecting data: %lld ms, %.1f us a file, %zu usable\n", qlonglong(collectMs),
        1000.0 * double(collectMs) / std::max(1, files), ctx.CandidateFiles.size());
    TGroupingStats stats;
    timer.restart();
    // Grouping fills stats, including comparedPairs, the count printed below.
    GroupMp3Files(ctx, host, &stats);
    std::printf("  (2/2) Comparing at 90 %%: %lld ms, %zu rows, %lld pair lists compared\n",
        qlonglong(timer.elapsed()), ctx.ResultBatch.size(), qlonglong(stats.comparedPairs));
    return 0;
}
