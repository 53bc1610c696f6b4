#pragma once

#include <QStringList>

namespace brx::cli {

// duplicate-finder-cli search [options] FOLDER...
// Runs a whole search and prints the result list in its order.
int runSearch(const QStringList &args);

} // namespace brx::cli
