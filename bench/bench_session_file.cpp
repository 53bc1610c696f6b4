// Session file of many rows: time to write and read it, its size, and the
// peak memory of the process.
//
//   bench_session_file [rows=1000000] [mode=0|1|2|3] [folder=temporary]

#include "storage/saveLoadDoc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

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

// 2023-05-11 14:00:00 plus step two-second steps (0 to 999), as a DOS
// date-time: the reader refuses dates that name no real moment.
quint32 dosDateTime(int step)
{
    return 0x56AB7000u | quint32((step / 30) << 5) | quint32(step % 30);
}

// Rows as a search of a big photo and music collection leaves them: groups
// of two to four files under a few hundred folders.
TSessionData makeSession(int rows, quint8 mode)
{
    TSessionData s;
    s.Criteria.searchMode = mode;
    s.Criteria.isSearchFinish = true;
    s.Folders = { QStringLiteral("/home/user/Pictures"), QStringLiteral("/home/user/Music") };
    s.FileType = QStringLiteral("*.jpg;*.png;*.mp3");
    s.Rows.reserve(size_t(rows));
    int group = 0;
    for (int i = 0; i < rows; ++i) {
        if (i % 3 == 0)
            ++group;
        TResultNodeRec r;
        r.Path = QStringLiteral("/home/user/Pictures/2019/holiday %1/IMG_%2.jpg")
                     .arg(i % 400)
                     .arg(i, 7, 10, QLatin1Char('0'));
        r.Size = 1000000 + (group % 5000) * 4096;
        r.FileDate = dosDateTime(group % 1000);
        r.GroupId = group;
        r.setState(rsChecked, i % 3 != 0);
        if (mode == smMp3)
            r.tail() = { QStringLiteral("Artist %1").arg(group % 900), QStringLiteral("Title %1").arg(group),
                QStringLiteral("Album"), 320, 215, 0, 0 };
        else if (mode == smPicture)
            r.tail() = { {}, {}, {}, -1, -1, 3000, 4000 };
        s.Rows.push_back(std::move(r));
    }
    for (int i = 0; i < 1000; ++i)
        s.Log += QStringLiteral("[2024-03-07 12:00:00] Delete /home/user/Pictures/copy %1.jpg").arg(i);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const quint8 mode = argc > 2 ? quint8(std::atoi(argv[2])) : quint8(smTrueDuplicate);
    QTemporaryDir tmp;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : tmp.path();
    const QString path = folder + QStringLiteral("/bench.brx");

    const TSessionData session = makeSession(rows, mode);
    const long builtRss = peakRssMiB();

    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!WriteSessionFile(path, session, &error)) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 writeMs = timer.elapsed();

    timer.restart();
    TSessionData read;
    if (!ReadSessionFile(path, read, &error) || read.Rows.size() != session.Rows.size()) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 readMs = timer.elapsed();

    std::printf(
        "rows %d, mode %d, file %.1f MiB\n", rows, int(mode), double(QFileInfo(path).size()) / 1048576.0);
    std::printf(
        "write %lld ms, read %lld ms\n", static_cast<long long>(writeMs), static_cast<long long>(readMs));
    std::printf("peak RSS %ld MiB (%ld MiB with the first session built)\n", peakRssMiB(), builtRss);
    return 0;
}
