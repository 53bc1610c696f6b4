#pragma once

#include "cli/CliOutput.h"

#include <QString>
#include <QStringList>

namespace brx {
class TResultList;
struct TInfo;
} // namespace brx

namespace brx::cli {

enum class ResultFormat { Text, Fdupes, Json, Csv };

// Parses "text", "fdupes", "json" or "csv".
bool parseResultFormat(const QString &text, ResultFormat &format);

struct ResultHeader
{
    QString mode; // "true-duplicates", "similar-names", "mp3", "pictures"
    quint8 searchMode = 0;
    bool aborted = false;
    QString totalsText; // the list's totals text, for the text format
    QString report; // the search report, when asked for
    // A session shown: its criteria in a few lines, the marks of the rows and its log.
    bool withMarks = false;
    QString summary;
    QStringList log;
};

// Prints the rows of a result list in their order.
void printResult(
    const TResultList &list, const TInfo &info, const ResultHeader &header, ResultFormat format, Writer &out);

} // namespace brx::cli
