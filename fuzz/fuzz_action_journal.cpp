// libFuzzer target: any bytes as an action journal are read without a crash,
// up to the first torn or damaged entry; what reads folds into a session, and
// written again reads back the same entries.
#include "results/ActionJournal.h"
#include "storage/SessionData.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("fuzz.journal"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    std::vector<brx::TJournalEntry> entries;
    if (!brx::TActionJournal::Read(path, entries))
        return 0;
    brx::TSessionData session;
    brx::FoldJournal(entries, session);

    const QString again = dir.filePath(QStringLiteral("again.journal"));
    QFile::remove(again);
    {
        brx::TActionJournal journal;
        if (!journal.Open(again))
            std::abort();
        for (const brx::TJournalEntry &entry : entries)
            if (!journal.Append(entry))
                std::abort();
    }
    std::vector<brx::TJournalEntry> reread;
    if (!brx::TActionJournal::Read(again, reread) || reread != entries)
        std::abort();
    return 0;
}
