#pragma once

#include <QStringList>

namespace brx::cli {

// duplicate-finder-cli scan [scope options] FOLDER...
// Walks like the scanner of a true-duplicate search and prints the accepted files.
int runScan(const QStringList &args);

} // namespace brx::cli
