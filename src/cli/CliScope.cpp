/*
 * Turns the scope options of folder-walking commands into a TSearchCriteria, a file-type pattern
 * and a checked list of folders. addOptions registers the options and the FOLDER argument on a
 * parser, parseCommand parses the arguments, and read then fills criteria, pattern and folders
 * from the parsed result. read stops at the first bad value with a one-line message, and fields it
 * set before that keep their new values. The size and day helpers leave their field untouched when
 * the option is absent, so the criteria's defaults stay.
 */
#include "cli/CliScope.h"

#include "config/DateTime.h"
#include "config/FilePattern.h"
#include "config/PathText.h"
#include "config/SizeText.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace brx::cli {

namespace {

// Each option is one object used twice: addOptions registers it, and read queries the parser with
// the same object.
const QCommandLineOption hiddenOption(
    QStringLiteral("hidden"), QStringLiteral("Consider hidden files and folders."));
const QCommandLineOption systemFoldersOption(QStringLiteral("include-system-folders"),
    QStringLiteral("Also search the system folders (/usr, /etc, ...)."));
const QCommandLineOption emptyOption(
    QStringLiteral("include-empty"), QStringLiteral("Consider files of size 0."));
const QCommandLineOption minSizeOption(QStringLiteral("min-size"),
    QStringLiteral("Smallest size considered: bytes, or with KB, MB, GB (1024-based)."),
    QStringLiteral("SIZE"));
const QCommandLineOption maxSizeOption(
    QStringLiteral("max-size"), QStringLiteral("Largest size considered."), QStringLiteral("SIZE"));
const QCommandLineOption sinceOption(QStringLiteral("since"),
    QStringLiteral(
        "Modified on or after this day. Dates are kept from 1980 on: earlier days count as 1980-01-01."),
    QStringLiteral("YYYY-MM-DD"));
const QCommandLineOption untilOption(QStringLiteral("until"),
    QStringLiteral(
        "Modified on or before this day. Dates are kept from 1980 on: earlier days count as 1980-01-01."),
    QStringLiteral("YYYY-MM-DD"));
const QCommandLineOption typesOption(QStringLiteral("types"),
    QStringLiteral("File types considered, e.g. \"*.jpg;*.png\" (\"*..\": no extension)."),
    QStringLiteral("PATTERNS"));

// Reads a size option into bytes. An absent option leaves bytes as it was, and a text that
// parseSizeArgument rejects gives an error led by the option's first name, e.g. "--min-size: ...".
bool readSize(
    const QCommandLineParser &parser, const QCommandLineOption &option, qint64 &bytes, QString &error)
{
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    const TSizeValue value = parseSizeArgument(text);
    if (!value.ok()) {
        error = QStringLiteral("--%1: %2").arg(option.names().first(), value.error);
        return false;
    }
    bytes = value.bytes;
    return true;
}

bool readDay(
    const QCommandLineParser &parser, const QCommandLineOption &option, TDateTime &day, QString &error)
{
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Days before 1900 are refused. Days from 1900 to 1979 pass and are raised to 1980-01-01
    // below, so --since 1975-06-01 becomes 1980-01-01 at midnight.
    if (!date.isValid() || date.year() < 1900) {
        error = QStringLiteral("--%1: \"%2\" is not a date of the form YYYY-MM-DD")
                    .arg(option.names().first(), text);
        return false;
    }
    // File dates are kept from 1980 on, older ones as 1 January 1980: the
    // bounds are clamped the same way, so a file of 1975 is found until 1979.
    day = toDateTime(QDateTime(std::max(date, QDate(1980, 1, 1)), QTime(0, 0)));
    return true;
}

} // namespace

void CliScope::addOptions(QCommandLineParser &parser)
{
    parser.addOptions({ hiddenOption, systemFoldersOption, emptyOption, minSizeOption, maxSizeOption,
        sinceOption, untilOption, typesOption });
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"), QStringLiteral("Folders to search."), QStringLiteral("FOLDER..."));
}

bool CliScope::read(const QCommandLineParser &parser, QString &error)
{
    criteria.issearchhidden = parser.isSet(hiddenOption);
    // System folders are excluded and empty files skipped unless their options are given, which is
    // why these two flags are negated.
    criteria.isExcludeSysFolder = !parser.isSet(systemFoldersOption);
    criteria.isSkipZeroFile = !parser.isSet(emptyOption);
    // The calls short-circuit: the first option that fails stops the rest, and error holds only
    // its message.
    if (!readSize(parser, minSizeOption, criteria.minfilesize, error)
        || !readSize(parser, maxSizeOption, criteria.maxfilesize, error)
        || !readDay(parser, sinceOption, criteria.minfiledate, error)
        || !readDay(parser, untilOption, criteria.maxfiledate, error))
        return false;
    // The order is checked only when the maximum is positive. With the 1024-based units,
    // --min-size 2KB --max-size 1KB gives 2048 > 1024 and is refused.
    if (criteria.maxfilesize > 0 && criteria.minfilesize > criteria.maxfilesize) {
        error = QStringLiteral("--min-size is larger than --max-size");
        return false;
    }
    if (parser.isSet(typesOption)) {
        const QString types = parser.value(typesOption);
        const TFilePattern typePattern(types);
        // A text from which TFilePattern takes no token at all is refused.
        if (typePattern.isEmpty()) {
            error = QStringLiteral("--types: \"%1\" names no file type").arg(types);
            return false;
        }
        bool everyFile = false;
        // Every token must be "*", "*.*" or start with "*."; any other token is refused with a
        // hint built from its lower-cased text.
        for (const QString &token : typePattern.tokens()) {
            if (token == QLatin1String("*") || token == QLatin1String("*.*")) {
                everyFile = true;
            } else if (!token.startsWith(QLatin1String("*."))) {
                error = QStringLiteral("--types: \"%1\" is no pattern; write \"*.%1\"").arg(token.toLower());
                return false;
            }
        }
        // "*" and "*.*" mean every file, as a person expects.
        if (!everyFile) {
            // The search is narrowed only when no catch-all token was seen, and then to the whole
            // text as given rather than to the tokens one by one.
            pattern.issearchallfile = false;
            pattern.filetype = types;
        }
    }
    folders = parser.positionalArguments();
    if (folders.isEmpty()) {
        error = QStringLiteral("no FOLDER given");
        return false;
    }
    for (const QString &folder : std::as_const(folders)) {
        struct stat st;
        // stat follows symbolic links, so a link to a folder is accepted. A path that stat cannot
        // reach, or that is no folder, is refused.
        if (stat(TextToPath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = QStringLiteral("\"%1\" is not a folder").arg(folder);
            return false;
        }
    }
    return true;
}

// Single-dash words such as -hidden count as long options, and options after the folders are still
// parsed. On failure, error holds the parser's own text.
bool parseCommand(QCommandLineParser &parser, const QStringList &args, QString &error)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    if (!parser.parse(args)) {
        error = parser.errorText();
        return false;
    }
    return true;
}

} // namespace brx::cli
