/*
 * Tests TMp3TagReader::ReadTags on MPEG data built here: bare frames, tags written with TagLib or
 * as raw ID3v1 bytes, files encoded by lame when it is installed, and malformed, truncated or
 * non-regular inputs. A last slot runs PhaseCollectMp3Tags and PhaseGroupMp3Files over a
 * TSearchContext of real files. The helpers produce frame runs, ID3v1 tags and a WAV chord. m_tree
 * and m_reader live across all slots, so files from earlier slots stay in the same tree, and names
 * built from the data tag keep rows apart.
 */
#include "TempTree.h"

#include "engine/Mp3Tags.h"
#include "engine/SimilarityPhases.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <sys/stat.h>

#include <cmath>

using namespace brx;

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes and 1152
// samples a frame. The payload is silence of zeroes.
QByteArray mpegFrames(int count)
{
    // kFiveSeconds frames take 192 × 417 = 80064 bytes.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}

// A 128-byte ID3v1 tag of raw bytes.
QByteArray id3v1(const QByteArray &title, const QByteArray &artist, const QByteArray &album)
{
    QByteArray tag("TAG");
    for (const QByteArray &field : { title, artist, album })
        tag += field.left(30).leftJustified(30, '\0');
    tag += QByteArray(128 - tag.size(), '\0');
    return tag;
}

// Without the UTF8 type, TagLib reads a const char* as Latin-1 and would garble the non-ASCII test
// strings.
TagLib::String text(const char *utf8)
{
    return TagLib::String(utf8, TagLib::String::UTF8);
}

// Writes ID3v2 frames with TagLib; artists are the values of TPE1.
bool writeId3v2(const QString &path, const QStringList &artists, const char *title, const char *album)
{
    // ID3v2Tag(true) creates the tag when the file has none. addFrame hands the frame to the tag,
    // which owns it from then on.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    if (!artists.isEmpty()) {
        auto *frame = new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::UTF8);
        TagLib::StringList values;
        for (const QString &a : artists)
            values.append(text(a.toUtf8().constData()));
        frame->setText(values);
        tag->addFrame(frame);
    }
    tag->setTitle(text(title));
    tag->setAlbum(text(album));
    // Writes only the ID3v2 tag, as version 2.4. StripNone keeps an ID3v1 tag already present, and
    // DoNotDuplicate writes no copy of the texts into other tag types.
    return file.save(
        TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

// Takes the array length, so embedded NUL bytes are kept; N - 1 drops the literal's terminating
// NUL. QByteArray(const char *) would stop at the first NUL.
template <size_t N> QByteArray raw(const char (&bytes)[N])
{
    return QByteArray(bytes, qsizetype(N - 1));
}

// Three seconds of a stereo chord with a little noise at 44.1 kHz, 16 bits:
// enough for an encoder to vary its frames in VBR.
QByteArray chordWave()
{
    const int rate = 44100;
    const int frames = rate * 3;
    // 132300 frames × 2 channels × 2 bytes = 529200 bytes of PCM.
    QByteArray pcm(frames * 4, '\0');
    // A fixed seed makes the noise, and so the encoded file, the same on every run.
    QRandomGenerator noise(7);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double v = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 660 * t)
            + 0.05 * (noise.generateDouble() - 0.5);
        // The peak is about (0.3 + 0.2 + 0.025) × 32000 = 16800, well inside qint16.
        const qint16 sample = qint16(v * 32000);
        qToLittleEndian(sample, pcm.data() + i * 4);
        qToLittleEndian(qint16(-sample), pcm.data() + i * 4 + 2);
    }
    QByteArray wav("RIFF");
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
    // data header make 36, plus the PCM bytes.
    u32(quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    u32(16);
    // PCM format 1, 2 channels, 44100 Hz, 176400 bytes per second, 4-byte blocks, 16 bits per
    // sample.
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    wav += "data";
    u32(quint32(pcm.size()));
    return wav + pcm;
}

constexpr int kFiveSeconds = 192; // 192 x 1152 / 44100 = 5.02 s

} // namespace

class TestMp3Tags : public QObject
{
    Q_OBJECT

private:
    TempTree m_tree;
    TMp3TagReader m_reader;

    // ReadTags takes the path in the file system's 8-bit encoding.
    TMp3Tags read(const QString &path) const { return m_reader.ReadTags(QFile::encodeName(path)); }

private slots:
    void id3v2AndStream()
    {
        const QString path = m_tree.file("v2.mp3", mpegFrames(kFiveSeconds));
        QVERIFY(writeId3v2(path, { "Lead Artist", "Guest" }, "Tïtle", "Albüm 日本"));
        const TMp3Tags tags = read(path);
        QCOMPARE(tags.Artist, QStringLiteral("Lead Artist"));
        QCOMPARE(tags.Title, QStringLiteral("Tïtle"));
        QCOMPARE(tags.Album, QStringLiteral("Albüm 日本"));
        // Two TPE1 values give only the first one as Artist. 5.02 s is reported in whole seconds
        // as 5, and the bit rate is taken from the stream.
        QCOMPARE(tags.Bitrate, 128);
        QCOMPARE(tags.TrackLength, 5);
    }

    void streamWithoutTags()
    {
        const TMp3Tags tags = read(m_tree.file("plain.mp3", mpegFrames(kFiveSeconds * 2)));
        QVERIFY(!tags.hasText());
        QCOMPARE(tags.Bitrate, 128);
        // 384 frames last 10.03 s, reported as 10.
        QCOMPARE(tags.TrackLength, 10);
    }

    // Encoded by lame with its "Info" (constant) or "Xing" (variable) frame and
    // ID3 tags, which must not change the bit rate shown for a constant rate.
    void bitrateOfEncodedFiles_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("bitrate"); // 0: variable, TagLib's average
        QTest::newRow("cbr 96") << QStringList { "-b", "96", "--cbr" } << 96;
        QTest::newRow("cbr 128") << QStringList { "-b", "128", "--cbr" } << 128;
        QTest::newRow("cbr 192") << QStringList { "-b", "192", "--cbr" } << 192;
        QTest::newRow("cbr 320") << QStringList { "-b", "320", "--cbr" } << 320;
        QTest::newRow("vbr") << QStringList { "-V", "2" } << 0;
    }

    void bitrateOfEncodedFiles()
    {
        QFETCH(QStringList, options);
        QFETCH(int, bitrate);
        const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
        if (lame.isEmpty())
            QSKIP("lame is not installed");
        const QString wav = m_tree.file("chord.wav", chordWave());
        const QString mp3 = m_tree.path(QStringLiteral("enc-%1.mp3").arg(QTest::currentDataTag()));
        QStringList args { "--quiet", "--tt", "A title", "--ta", "An artist", "--tl", "An album" };
        args << options << wav << mp3;
        // execute returns lame's exit code, so 0 means the MP3 was written.
        QCOMPARE(QProcess::execute(lame, args), 0);
        const TMp3Tags tags = read(mp3);
        QCOMPARE(tags.Title, QStringLiteral("A title"));
        // The source chord lasts 3 seconds, whatever the bit rate.
        QCOMPARE(tags.TrackLength, 3);
        if (bitrate > 0) {
            QCOMPARE(tags.Bitrate, bitrate);
        } else {
            TagLib::MPEG::File file(QFile::encodeName(mp3).constData());
            QVERIFY(file.audioProperties());
            QCOMPARE(tags.Bitrate, file.audioProperties()->bitrate());
            // For a variable rate, the value must equal TagLib's own average and lie strictly
            // between 32 and 320.
            QVERIFY(tags.Bitrate > 32 && tags.Bitrate < 320);
        }
    }

    void id3v1Only_data()
    {
        QTest::addColumn<QByteArray>("artist");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ASCII") << QByteArray("Artist One") << "Artist One";
        QTest::newRow("UTF-8") << QByteArray("Мумий Тролль") << "Мумий Тролль";
        // The ID3v1 field holds raw bytes. The test expects both the UTF-8 row and the single
        // Latin-1 byte to come out as the intended text.
        QTest::newRow("Latin-1") << QByteArray("Bj\xF6rk") << "Björk";
    }
    void id3v1Only()
    {
        QFETCH(QByteArray, artist);
        QFETCH(QString, expected);
        const QString path = m_tree.file(QStringLiteral("v1-%1.mp3").arg(QTest::currentDataTag()),
            mpegFrames(kFiveSeconds) + id3v1("Song", artist, "Record"));
        const TMp3Tags tags = read(path);
        QCOMPARE(tags.Artist, expected);
        QCOMPARE(tags.Title, QStringLiteral("Song"));
        QCOMPARE(tags.Album, QStringLiteral("Record"));
        // Texts from ID3v1: bit rate and length are taken as unknown.
        QCOMPARE(tags.Bitrate, -1);
        QCOMPARE(tags.TrackLength, -1);
    }

    void id3v1WhenId3v2TextsAreEmpty()
    {
        // The ID3v1 album is empty, so Album must come back as an empty string.
        const QString path = m_tree.file("both.mp3", mpegFrames(20) + id3v1("Old Title", "Old Artist", ""));
        {
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            // An ID3v2 tag holding only a comment has no title, artist or album text, so the
            // reader falls back to ID3v1.
            file.ID3v2Tag(true)->setComment("only a comment");
            QVERIFY(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                TagLib::File::DoNotDuplicate));
        }
        const TMp3Tags tags = read(path);
        QCOMPARE(tags.Artist, QStringLiteral("Old Artist"));
        QCOMPARE(tags.Title, QStringLiteral("Old Title"));
        QCOMPARE(tags.Album, QString());
        QCOMPARE(tags.Bitrate, -1);

        // One ID3v2 text is enough: ID3v1 is not read.
        QVERIFY(writeId3v2(path, {}, "New Title", ""));
        const TMp3Tags v2 = read(path);
        QCOMPARE(v2.Title, QStringLiteral("New Title"));
        QCOMPARE(v2.Artist, QString());
        // ID3v1 is still in the file because StripNone kept it, yet Artist stays empty and the bit
        // rate comes from the stream.
        QCOMPARE(v2.Bitrate, 128);
    }

    // Whatever the file holds, reading ends with what could be read.
    void malformedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A fixed seed keeps the random rows the same on every run.
        QRandomGenerator rng(99);
        QByteArray random(20000, '\0');
        for (char &c : random)
            c = char(rng.bounded(256));
        const QByteArray tagged
            = raw("ID3\x04\x00\x00\x00\x00\x7F\x7F") + raw("TIT2\x00\x00\x00\x7F\x00\x00\x03") + "hi";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random bytes") << random;
        QTest::newRow("ID3v2 header promising more than there is") << tagged;
        QTest::newRow("ID3v2 frame size beyond the tag") << raw("ID3\x03\x00\x00\x00\x00\x01\x00")
                + raw("TPE1\x7F\xFF\xFF\xFF\x00\x00\x01\xFF\xFE") + random;
        QTest::newRow("half a frame") << mpegFrames(1).left(200);
        QTest::newRow("headers only") << QByteArray(4000, char(0xFF));
        QTest::newRow("TAG alone") << QByteArray("TAG");
        QTest::newRow("random then TAG") << random + id3v1("", "", "");
    }
    void malformedFiles()
    {
        QFETCH(QByteArray, content);
        const QString path = m_tree.file(QStringLiteral("bad-%1.mp3").arg(QTest::currentDataTag()), content);
        const TMp3Tags tags = read(path);
        // -1 stands for unknown. A lower value fails the row, as would a crash or a hang while
        // reading.
        QVERIFY(tags.Bitrate >= -1);
        QVERIFY(tags.TrackLength >= -1);
    }

    void truncatedFiles()
    {
        // Cut short in every place of a tagged file.
        const QString good = m_tree.file("good.mp3", mpegFrames(8));
        QVERIFY(writeId3v2(good, { "A" }, "T", "L"));
        QFile source(good);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.readAll();
        // Every 37th prefix length, from an empty file up to one byte short of the whole.
        for (qsizetype cut = 0; cut < whole.size(); cut += 37) {
            // The same name is overwritten for each cut.
            const TMp3Tags tags = read(m_tree.file("cut.mp3", whole.left(cut)));
            // A cut file must give either unknown or the true 128, never some other rate.
            QVERIFY(tags.Bitrate == -1 || tags.Bitrate == 128);
        }
    }

    void notAFile()
    {
        QVERIFY(!read(m_tree.path("missing.mp3")).hasText());
        // A folder named like an MP3 has no tags and no stream, so Bitrate is -1.
        QCOMPARE(read(m_tree.folder("folder.mp3")).Bitrate, -1);
        // A FIFO is never opened, so reading it cannot block.
        const QString fifo = m_tree.path("pipe.mp3");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(read(fifo).Bitrate, -1);
    }

    // The whole MP3 search over real files: tags read, unusable files left out, groups formed.
    void collectAndGroup()
    {
        TempTree tree;
        const QString a = tree.file("a.mp3", mpegFrames(kFiveSeconds));
        const QString b = tree.file("b.mp3", mpegFrames(kFiveSeconds) + id3v1("Song", "Band", "Record"));
        const QString c = tree.file("c.mp3", mpegFrames(kFiveSeconds));
        const QString noAlbum = tree.file("d.mp3", mpegFrames(kFiveSeconds));
        QVERIFY(writeId3v2(a, { "Band" }, "Song", "Record"));
        QVERIFY(writeId3v2(c, { "BAND" }, "song", "record"));
        QVERIFY(writeId3v2(noAlbum, { "Band" }, "Song", ""));

        std::atomic<bool> abort { false };
        TSearchContext ctx;
        ctx.abort = &abort;
        // Starts from the MP3 defaults, then compares album instead of file name.
        ctx.criteria = criteriaForMode(smMp3);
        ctx.criteria.isCompareFilename = false;
        ctx.criteria.isCompareAlbum = true;
        for (const QString &p : { a, b, c, noAlbum }) {
            const QByteArray bytes = QFile::encodeName(p);
            const qsizetype slash = bytes.lastIndexOf('/');
            // makeScanned takes the folder with its trailing slash and the base name separately.
            ctx.ScannedFiles.push_back(makeScanned<TNodeTagRec>(bytes.left(slash + 1), bytes.mid(slash + 1)));
        }
        // A host that ignores progress, since the phases only need somewhere to post it.
        struct : IPhaseHost
        {
            void postProgress(int64_t, int64_t) override { }
        } host;
        PhaseCollectMp3Tags(ctx, host);
        // b counts because its album comes from ID3v1. d has no album, so it stays in ScannedFiles
        // instead of becoming a candidate.
        QCOMPARE(int(ctx.CandidateFiles.size()), 3);
        QCOMPARE(int(ctx.ScannedFiles.size()), 1); // the file without album stays behind
        PhaseGroupMp3Files(ctx, host);
        QCOMPARE(int(ctx.ResultBatch.size()), 3);
        // The work list runs c, b, a: seed c, then a and b from the end.
        QStringList names;
        for (const TResultNodeRec &row : ctx.ResultBatch) {
            names << row.Path.section('/', -1);
            // "BAND", "song" and "record" join "Band", "Song" and "Record" in group 1, so the
            // comparison ignores case.
            QCOMPARE(row.GroupId, 1);
            QVERIFY(row.Tail);
        }
        QCOMPARE(names, QStringList({ "c.mp3", "a.mp3", "b.mp3" }));
        // b's texts come from ID3v1, so its bit rate and length are unknown, while the ID3v2 file
        // c shows 128 and 5.
        const TResultTail &fromV1 = ctx.ResultBatch[2].tail();
        QCOMPARE(fromV1.Artist, QStringLiteral("Band"));
        QCOMPARE(fromV1.Bitrate, -1);
        QCOMPARE(fromV1.TrackLength, -1);
        QCOMPARE(ctx.ResultBatch[0].tail().Bitrate, 128);
        QCOMPARE(ctx.ResultBatch[0].tail().TrackLength, 5);
    }
};

QTEST_GUILESS_MAIN(TestMp3Tags)
#include "tst_mp3tags.moc"
