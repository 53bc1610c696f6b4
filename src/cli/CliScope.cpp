#include "cli/CliScope.h"

#include "config/DateTime.h"
#include "config/FilePattern.h"
#include "config/SizeText.h"

#include <QDate>
#include <QFileInfo>

namespace brx::cli {

namespace {

const QCommandLineOption hiddenOption(QStringLiteral("hidden"), QStringLiteral("Consider hidden files and folders."));
const QCommandLineOption systemFoldersOption(QStringLiteral("include-system-folders"),
                                             QStringLiteral("Also search the system folders (/usr, /etc, ...)."));
const QCommandLineOption emptyOption(QStringLiteral("include-empty"), QStringLiteral("Consider files of size 0."));
const QCommandLineOption minSizeOption(QStringLiteral("min-size"),
                                       QStringLiteral("Smallest size considered: bytes, or with KB, MB, GB (1024-based)."),
                                       QStringLiteral("SIZE"));
const QCommandLineOption maxSizeOption(QStringLiteral("max-size"), QStringLiteral("Largest size considered."),
                                       QStringLiteral("SIZE"));
const QCommandLineOption sinceOption(QStringLiteral("since"), QStringLiteral("Modified on or after this day."),
                                     QStringLiteral("YYYY-MM-DD"));
const QCommandLineOption untilOption(QStringLiteral("until"), QStringLiteral("Modified on or before this day."),
                                     QStringLiteral("YYYY-MM-DD"));
const QCommandLineOption typesOption(QStringLiteral("types"),
                                     QStringLiteral("File types considered, e.g. \"*.jpg;*.png\" (\"*..\": no extension)."),
                                     QStringLiteral("PATTERNS"));

bool readSize(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 &bytes, QString &error)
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

bool readDay(const QCommandLineParser &parser, const QCommandLineOption &option, TDateTime &day, QString &error)
{
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || date.year() < 1900) {
        error = QStringLiteral("--%1: \"%2\" is not a date of the form YYYY-MM-DD").arg(option.names().first(), text);
        return false;
    }
    day = toDateTime(QDateTime(date, QTime(0, 0)));
    return true;
}

} // namespace

void CliScope::addOptions(QCommandLineParser &parser)
{
    parser.addOptions({hiddenOption, systemFoldersOption, emptyOption, minSizeOption, maxSizeOption, sinceOption,
                       untilOption, typesOption});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Folders to search."),
                                 QStringLiteral("FOLDER..."));
}

bool CliScope::read(const QCommandLineParser &parser, QString &error)
{
    criteria.issearchhidden = parser.isSet(hiddenOption);
    criteria.isExcludeSysFolder = !parser.isSet(systemFoldersOption);
    criteria.isSkipZeroFile = !parser.isSet(emptyOption);
    if (!readSize(parser, minSizeOption, criteria.minfilesize, error)
        || !readSize(parser, maxSizeOption, criteria.maxfilesize, error)
        || !readDay(parser, sinceOption, criteria.minfiledate, error)
        || !readDay(parser, untilOption, criteria.maxfiledate, error))
        return false;
    if (criteria.maxfilesize > 0 && criteria.minfilesize > criteria.maxfilesize) {
        error = QStringLiteral("--min-size is larger than --max-size");
        return false;
    }
    if (parser.isSet(typesOption)) {
        const QString types = parser.value(typesOption);
        if (TFilePattern(types).isEmpty()) {
            error = QStringLiteral("--types: \"%1\" names no file type").arg(types);
            return false;
        }
        pattern.issearchallfile = false;
        pattern.filetype = types;
    }
    folders = parser.positionalArguments();
    if (folders.isEmpty()) {
        error = QStringLiteral("no FOLDER given");
        return false;
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!QFileInfo(folder).isDir()) {
            error = QStringLiteral("\"%1\" is not a folder").arg(folder);
            return false;
        }
    }
    return true;
}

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
