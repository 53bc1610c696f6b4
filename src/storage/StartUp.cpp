#include "storage/StartUp.h"

#include "storage/LifetimeCounter.h"

#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brx {

QStringList menuFileNames()
{
    return { QStringLiteral("extension.ext"), QStringLiteral("picture.ext"), QStringLiteral("music.ext") };
}

QStringList copyMenuFiles(const TStartUpFolders &folders)
{
    QStringList copied;
    for (const QString &name : menuFileNames()) {
        const QString target = folders.dataFolder + name;
        // Anything already there, even a broken link, is the user's and stays.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        // QFile::copy never overwrites an existing target.
        if (QFile::copy(folders.programFolder + name, target))
            copied.append(name);
    }
    return copied;
}

bool purgeThumbnailCaches(const QString &dataFolder, TApplicationOption &options, const IClock &clock)
{
    const QDate today = clock.today();
    // Whole days either way: a date in the future (a clock set back) also purges.
    if (qAbs(options.delbxcdate.daysTo(today)) < 30)
        return false;
    const QDir folder(dataFolder);
    const QStringList caches = folder.entryList({ QStringLiteral("*.bxc") }, QDir::Files | QDir::Hidden);
    for (const QString &name : caches)
        QFile::remove(folder.filePath(name)); // a cache that cannot go now goes at the next purge
    options.delbxcdate = today;
    return true;
}

void runStartUp(const TStartUpFolders &folders, TApplicationOption &options, const IClock &clock,
    TLifetimeCounter *counters)
{
    // 1. The data folder, with its parents; a failure shows later as defaults
    //    on reading and errors on writing.
    ensureFolder(folders.dataFolder);

    // 3. The user's copies of the file-type menus. The menus themselves are
    //    built from these files by the file-type menu builder.
    copyMenuFiles(folders);

    // 4. The settings.
    options.LoadFromIni(folders.dataFolder + QLatin1String(SettingsFileName), clock);

    // 5. Thumbnail caches older than 30 days.
    purgeThumbnailCaches(folders.dataFolder, options, clock);

    // 6. The lifetime counters.
    if (counters)
        counters->Load(folders.dataFolder + QLatin1String(LifetimeCounterFileName));
}

} // namespace brx
