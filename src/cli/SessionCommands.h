#pragma once

#include <QStringList>

namespace brx {
struct TSessionData;
class TResultList;
} // namespace brx

namespace brx::cli {

// duplicate-finder-cli show FILE.brx [--format text|fdupes|json|csv]
int runShow(const QStringList &args);
// duplicate-finder-cli report FILE.brx --out FILE.htm [--no-search] [--no-result] [--no-log]
int runReport(const QStringList &args);

// Writes a session file or an HTML report for search --save and --report;
// false after a message on stderr.
bool saveSession(const QString &path, const TSessionData &session);
bool saveReport(const QString &path, const TSessionData &session, const TResultList &list);

// The mode's name in the output ("true-duplicates", ...).
QString modeName(quint8 mode);

} // namespace brx::cli
