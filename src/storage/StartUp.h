#pragma once

#include <QString>
#include <QStringList>

namespace brx {

class TLifetimeCounter;

class IClock;
class TApplicationOption;

// The files of the file-type menus that ProgramFolder ships and the user's
// copies in DataFolder.
QStringList menuFileNames();

// The folders start-up works in, both ending in "/". The program passes
// DataFolder() and ProgramFolder(); tests pass temporary folders.
struct TStartUpFolders
{
    QString dataFolder;
    QString programFolder;
};

// Copies each menu file that DataFolder lacks from ProgramFolder. An existing
// copy is never replaced; failures are ignored (the menus are then built from
// whatever exists). Returns the names copied.
QStringList copyMenuFiles(const TStartUpFolders &folders);

// Deletes the thumbnail caches ("*.bxc" files, never folders) in dataFolder
// when the last purge lies 30 or more whole days from today, and then notes
// today as the day of the purge. True when a purge ran.
bool purgeThumbnailCaches(const QString &dataFolder, TApplicationOption &options, const IClock &clock);

// The start-up sequence of the main window: creates the data folder, puts the
// menu files in place, loads the settings into options (constructed by the
// caller), purges stale thumbnail caches and loads the lifetime counters
// when counters are given.
void runStartUp(const TStartUpFolders &folders, TApplicationOption &options, const IClock &clock,
    TLifetimeCounter *counters = nullptr);

} // namespace brx
