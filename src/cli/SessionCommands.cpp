/*
 * Implements the show and report commands of the command-line tool, plus the session and report
 * writers that search calls for --save and --report. Each command parses its own options with
 * QCommandLineParser, loads the file through readSession, and moves the session's rows into a
 * TResultList. show then prints that list through printResult, and report writes it as HTML. Every
 * error goes through fail, which writes one line to stderr and returns the exit code, so each
 * error path is a single return. summaryOf builds the criteria text that show puts in its header.
 */
#include "cli/SessionCommands.h"

#include "cli/CliOutput.h"
#include "cli/CliScope.h"
#include "cli/ResultPrinter.h"
#include "results/FileSizeText.h"
#include "results/ResultList.h"
#include "storage/SessionData.h"
#include "storage/exporter.h"
#include "storage/saveLoadDoc.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace brx::cli {

namespace {

// Prefixes the message with the program and command name so the user can tell which command
// failed. It returns code unchanged, so a caller can write return fail(...).
int fail(const char *command, const QString &message, int code)
{
    std::fprintf(stderr, "duplicate-finder-cli %s: %s\n", command, qPrintable(message));
    return code;
}

// The criteria of a session in a few lines.
QString summaryOf(const TSessionData &s)
{
    // Only the criteria that are switched on appear, and the search mode decides which flags are
    // looked at; a flag that belongs to another mode is never listed.
    const TSearchCriteria &c = s.Criteria;
    QStringList on;
    const auto add = [&on](bool flag, const char *text) {
        if (flag)
            on << QString::fromLatin1(text);
    };
    switch (c.searchMode) {
    case smMp3:
        add(c.isCompareArtist, "artist");
        add(c.isCompareTitle, "title");
        add(c.isCompareAlbum, "album");
        break;
    case smPicture:
        if (c.isComparePic)
            on << QStringLiteral("visual similarity %1 %").arg(c.picSim);
        add(c.isComparePicDim, "same dimension");
        break;
    case smSimilarName:
        if (c.isCompareFilename)
            on << QStringLiteral("name similarity %1 %").arg(qRound(c.fnSim * 100));
        add(c.isCompareFileSize, "same size");
        break;
    default:
        add(c.isCompareFileContent, "same content");
        // Size is listed only when content is not compared, so a search with both flags set prints
        // just "same content".
        add(c.isCompareFileSize && !c.isCompareFileContent, "same size");
        break;
    }
    // In similar-name mode the filename flag already produced the similarity line above, so it is
    // not repeated here as "same name".
    if (c.searchMode != smSimilarName)
        add(c.isCompareFilename, "same name");
    add(c.isCompareFileExt, "same type");
    add(c.isCompareFileDate, "same date");
    // With mp3 mode, artist and title on, and folders /a and /b, this gives "Mode: mp3\nCriteria:
    // artist, title\nFolders: /a; /b\n…". When no flag is on, the Criteria line stays empty.
    QString text = QStringLiteral("Mode: %1\nCriteria: %2\nFolders: %3\nFile types: %4\n")
                       .arg(modeName(c.searchMode), on.join(QStringLiteral(", ")),
                           s.Folders.join(QStringLiteral("; ")),
                           s.IsSearchAllFile ? QStringLiteral("All Supported Types") : s.FileType);
    if (!s.ProtectedFolders.isEmpty())
        text += QStringLiteral("Protected: %1\n").arg(s.ProtectedFolders.join(QStringLiteral("; ")));
    return text;
}

// Returns true and leaves code untouched on success. On failure it has already printed the message
// and stored the exit code in code.
bool readSession(const char *command, const QString &path, TSessionData &session, int &code)
{
    // As the open dialog says it: a name that leads nowhere is no format error.
    if (!QFileInfo::exists(path)) {
        code = fail(command, path + QStringLiteral(" not found"), exitFailure);
        return false;
    }
    QString error;
    if (ReadSessionFile(path, session, &error))
        return true;
    // A reader that fails without an error text still gets the generic invalid-format message.
    code = fail(command, error.isEmpty() ? InvalidFileFormatText() : error, exitFailure);
    return false;
}

} // namespace

// Every value without its own case, including the true-duplicate mode itself, maps to
// "true-duplicates".
QString modeName(quint8 mode)
{
    switch (mode) {
    case smSimilarName:
        return QStringLiteral("similar-names");
    case smMp3:
        return QStringLiteral("mp3");
    case smPicture:
        return QStringLiteral("pictures");
    default:
        return QStringLiteral("true-duplicates");
    }
}

// The message names "search" because only search --save reaches this. The caller learns only true
// or false, since the text is already on stderr.
bool saveSession(const QString &path, const TSessionData &session)
{
    QString error;
    if (WriteSessionFile(path, session, &error))
        return true;
    fail("search", QStringLiteral("cannot save the session: %1").arg(error), exitFailure);
    return false;
}

bool saveReport(const QString &path, const TSessionData &session, const TResultList &list)
{
    QString error;
    // Unlike report, this always uses default-constructed TReportOptions, so search --report has
    // no options of its own.
    if (WriteSessionReport(path, session, list.rows(), TReportOptions {}, &error))
        return true;
    fail("search", QStringLiteral("cannot write the report: %1").arg(error), exitFailure);
    return false;
}

int runShow(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Print a saved session: its criteria, rows with marks and log."));
    parser.addHelpOption();
    const QCommandLineOption format(QStringLiteral("format"),
        QStringLiteral("Output: text (default), fdupes, json or csv."),
        QStringLiteral("text|fdupes|json|csv"), QStringLiteral("text"));
    parser.addOption(format);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A session file (.brx or .pr2g)."));
    QString error;
    if (!parseCommand(parser, args, error))
        return fail("show", error, exitUsage);
    // QCommandLineParser::showHelp prints the help and ends the process with exitOk, so the checks
    // below never run for --help.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(exitOk);
    ResultFormat resultFormat;
    if (!parseResultFormat(parser.value(format), resultFormat))
        return fail(
            "show", QStringLiteral("--format: unknown format \"%1\"").arg(parser.value(format)), exitUsage);
    // The format is checked first, so an unknown --format is reported even when the file count is
    // also wrong.
    if (parser.positionalArguments().size() != 1)
        return fail("show", QStringLiteral("give one session FILE"), exitUsage);

    TSessionData session;
    int code = exitOk;
    if (!readSession("show", parser.positionalArguments().first(), session, code))
        return code;
    ResultHeader header;
    header.mode = modeName(session.Criteria.searchMode);
    header.searchMode = session.Criteria.searchMode;
    // withMarks makes the printed rows carry the marks stored in the session.
    header.withMarks = true;
    header.summary = summaryOf(session);
    header.log = session.Log;
    TInfo info = session.Info;
    TResultList list;
    session.MoveRowsInto(list, false);
    // The totals are taken after the rows have moved into list, because GetListInfo works on the
    // list and not on the session.
    header.totalsText = list.GetListInfo(info);
    Writer out(stdout);
    printResult(list, info, header, resultFormat, out);
    out.flush();
    // main ignores SIGPIPE, so output cut off by a closed pipe shows up here as a failed write and
    // exit code exitFailure. It does not kill the process.
    return out.ok() ? exitOk : fail("show", QStringLiteral("cannot write the output"), exitFailure);
}

int runReport(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Export a saved session as an HTML report."));
    parser.addHelpOption();
    const QCommandLineOption out(
        QStringLiteral("out"), QStringLiteral("The report to write (.htm)."), QStringLiteral("FILE.htm"));
    const QCommandLineOption noSearch(
        QStringLiteral("no-search"), QStringLiteral("Leave the search block out."));
    const QCommandLineOption noResult(
        QStringLiteral("no-result"), QStringLiteral("Leave the result list out."));
    const QCommandLineOption noLog(QStringLiteral("no-log"), QStringLiteral("Leave the session log out."));
    parser.addOptions({ out, noSearch, noResult, noLog });
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A session file (.brx or .pr2g)."));
    QString error;
    if (!parseCommand(parser, args, error))
        return fail("report", error, exitUsage);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(exitOk);
    if (parser.positionalArguments().size() != 1)
        return fail("report", QStringLiteral("give one session FILE"), exitUsage);
    // --out is required and must not be empty. No default name is derived from the session file.
    if (!parser.isSet(out) || parser.value(out).isEmpty())
        return fail("report", QStringLiteral("--out FILE.htm is missing"), exitUsage);
    TReportOptions options;
    options.Choice.Search = !parser.isSet(noSearch);
    options.Choice.Result = !parser.isSet(noResult);
    options.Choice.Log = !parser.isSet(noLog);
    // The parts are checked before the session is read, so a choice that IsValid rejects fails as
    // a usage error without opening the file.
    if (!options.Choice.IsValid())
        return fail("report", NothingToExportText(), exitUsage);

    TSessionData session;
    int code = exitOk;
    if (!readSession("report", parser.positionalArguments().first(), session, code))
        return code;
    TResultList list;
    session.MoveRowsInto(list, false); // the groups get their colour bands
    // The error string from option parsing is reused here; WriteSessionReport fills it on failure.
    if (!WriteSessionReport(parser.value(out), session, list.rows(), options, &error))
        return fail("report", QStringLiteral("cannot write the report: %1").arg(error), exitFailure);
    return exitOk;
}

} // namespace brx::cli
