/*
 * Implements the scan command. It parses the scope options plus format, progress and quiet, then
 * walks the folders with TmFileScanW under the scope's criteria, pattern and system-folder
 * exclusions. It prints every accepted file with its size and date, followed by the totals. The
 * scanner writes into the file list, the statistics and the unreadable-folder list through
 * pointers set before Start, and WaitFor blocks until the walk ends. The exit status is 2 for bad
 * arguments, 1 for a scanner error or failed output, 128 plus the signal after an interruption,
 * and 0 otherwise.
 */
#include "cli/ScanCommand.h"

#include "cli/CliOutput.h"
#include "cli/CliScope.h"
#include "cli/Interrupt.h"
#include "config/SystemFolders.h"
#include "engine/SearchAborted.h"
#include "engine/mFileScanW.h"
#include "results/Info.h"

#include <QCommandLineParser>
#include <QElapsedTimer>

namespace brx::cli {

namespace {

// Prints one tab-separated line per file: size, ISO date, path. The totals come from the
// statistics, not from the list.
void printText(const TScannedList &files, const TInfo &info, Writer &out)
{
    for (const ScannedRecPtr &f : files)
        out << qint64(f->Size) << '\t' << IsoDate { f->FileDate } << '\t' << f->Path() << '\n';
    out << qint64(info.SrcTotalFile) << " files, " << info.SrcTotalSpace << " bytes\n";
}

void printJson(const TScannedList &files, const TInfo &info, Writer &out)
{
    out << "{\"files\":[";
    bool first = true;
    for (const ScannedRecPtr &f : files) {
        out << (first ? "\n" : ",\n") << '{';
        writeJsonPathFields(out, f->Path());
        out << ",\"size\":" << qint64(f->Size) << ",\"modified\":\"" << IsoDate { f->FileDate } << "\"}";
        first = false;
    }
    out << "],\n\"scanned_files\":" << qint64(info.SrcTotalFile)
        << ",\"scanned_bytes\":" << info.SrcTotalSpace << "}\n";
}

} // namespace

int runScan(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("List the files that a true-duplicate search would consider in the given folders."));
    parser.addHelpOption();
    CliScope::addOptions(parser);
    const QCommandLineOption formatOption(QStringLiteral("format"),
        QStringLiteral("Output: text (default) or json."), QStringLiteral("text|json"),
        QStringLiteral("text"));
    const QCommandLineOption progressOption(
        QStringLiteral("progress"), QStringLiteral("Show progress on stderr even when it is no terminal."));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"), QStringLiteral("Show no progress, not even on a terminal."));
    parser.addOptions({ formatOption, progressOption, quietOption });

    QString error;
    if (!parseCommand(parser, args, error)) {
        std::fprintf(stderr, "duplicate-finder-cli scan: %s\n", qPrintable(error));
        return exitUsage;
    }
    // showHelp prints the help and exits the process with status 0.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(exitOk);
    const QString format = parser.value(formatOption);
    // scan knows only text and json. The format is checked before the scope, so its error is
    // reported first.
    if (format != QLatin1String("text") && format != QLatin1String("json")) {
        std::fprintf(
            stderr, "duplicate-finder-cli scan: --format: unknown format \"%s\"\n", qPrintable(format));
        return exitUsage;
    }
    CliScope scope;
    if (!scope.read(parser, error)) {
        std::fprintf(stderr, "duplicate-finder-cli scan: %s\n", qPrintable(error));
        return exitUsage;
    }

    TScannedList files;
    TInfo info;
    // The cancel flag is cleared before the handler goes in. A Ctrl+C during the walk then ends it
    // with what was found so far, and that partial list is still printed.
    SearchAborted = false;
    installInterruptHandler();

    ProgressLine progress(parser.isSet(progressOption), parser.isSet(quietOption));
    TmFileScanW scanner;
    scanner.setPaths(scope.folders);
    scanner.setCriteria(scope.criteria);
    scanner.setPattern(scope.pattern);
    // The exclusions are built from the criteria, which carry the --include-system-folders choice.
    scanner.setExclusions(BuildSystemExclusions(scope.criteria, SystemFolderList()));
    scanner.setOutput(&files);
    scanner.setStatistics(&info);
    std::vector<QByteArray> unreadableFolders;
    // Unreadable folders are collected and reported on stderr after the walk; they do not fail the
    // scan.
    scanner.setUnreadableFolders(&unreadableFolders);
    if (progress.enabled()) {
        progress.begin(QStringLiteral("Searching for files"));
        // A walk has no known total, so -1 is passed as the total.
        scanner.setOnUpdateProgress(
            [&progress](int found, const QString &folder) { progress.update(found, -1, folder); });
    }
    scanner.Start();
    scanner.WaitFor();
    // The progress line is cleared before anything else reaches stderr or stdout.
    progress.clear();
    // A scanner error ends with status 1, and no list is printed.
    if (!scanner.errorText().isEmpty()) {
        std::fprintf(stderr, "duplicate-finder-cli scan: %s\n", qPrintable(scanner.errorText()));
        return exitFailure;
    }
    for (const QByteArray &folder : unreadableFolders)
        std::fprintf(stderr, "duplicate-finder-cli scan: cannot read the folder %s\n", folder.constData());

    Writer out(stdout);
    if (format == QLatin1String("json"))
        printJson(files, info, out);
    else
        printText(files, info, out);
    out.flush();
    if (!out.ok()) {
        std::fprintf(stderr, "duplicate-finder-cli scan: cannot write the output\n");
        return exitFailure;
    }
    // An interrupted scan has still printed its partial list, but it exits with 128 plus the
    // signal, e.g. 130 for Ctrl+C.
    return wasInterrupted() ? interruptedExitCode() : exitOk;
}

} // namespace brx::cli
