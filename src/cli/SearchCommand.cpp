#include "cli/SearchCommand.h"

#include "cli/CliOutput.h"
#include "cli/CliScope.h"
#include "cli/Interrupt.h"
#include "cli/ResultPrinter.h"
#include "config/SystemFolders.h"
#include "engine/FolderEntries.h"
#include "engine/SearchAborted.h"
#include "engine/SearchController.h"
#include "results/Info.h"
#include "results/ResultList.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brx::cli {

namespace {

const char *const kNoCriterion = "Please select at least a criteria";

struct SearchOptions
{
    QCommandLineOption mode{QStringLiteral("mode"), QStringLiteral("Search mode: true (default)."),
                            QStringLiteral("true"), QStringLiteral("true")};
    QCommandLineOption sameName{QStringLiteral("same-name"), QStringLiteral("Duplicates also have the same name.")};
    QCommandLineOption sameType{QStringLiteral("same-type"), QStringLiteral("Duplicates also have the same type.")};
    QCommandLineOption sameDate{QStringLiteral("same-date"),
                                QStringLiteral("Duplicates also have the same modification time.")};
    QCommandLineOption noContent{QStringLiteral("no-content"),
                                 QStringLiteral("Compare attributes only, not the contents (then --same-size is on).")};
    QCommandLineOption sameSize{QStringLiteral("same-size"), QStringLiteral("Duplicates have the same size.")};
    QCommandLineOption noSameSize{QStringLiteral("no-same-size"),
                                  QStringLiteral("With --no-content: sizes may differ.")};
    QCommandLineOption protect{QStringLiteral("protect"),
                               QStringLiteral("A protected folder: its files can never be marked (may repeat)."),
                               QStringLiteral("FOLDER")};
    QCommandLineOption format{QStringLiteral("format"), QStringLiteral("Output: text (default), fdupes, json or csv."),
                              QStringLiteral("text|fdupes|json|csv"), QStringLiteral("text")};
    QCommandLineOption progress{QStringLiteral("progress"),
                                QStringLiteral("Show progress on stderr even when it is no terminal.")};
    QCommandLineOption reportText{QStringLiteral("report-text"), QStringLiteral("Print the search report too.")};
};

int usageError(const QString &message)
{
    std::fprintf(stderr, "duplicate-finder-cli search: %s\n", qPrintable(message));
    return exitUsage;
}

// Shows what a search does on stderr.
void followProgress(TSearchController &controller, ProgressLine &progress)
{
    if (!progress.enabled())
        return;
    auto caption = std::make_shared<QString>();
    QObject::connect(&controller, &TSearchController::fileSearchProgress, [&progress](int found, const QString &folder) {
        progress.show(QStringLiteral("Searching for files... %1 found  %2").arg(found).arg(folder));
    });
    QObject::connect(&controller, &TSearchController::phaseStarted, [&progress, caption](bool, const QString &c) {
        *caption = c;
        progress.show(c);
    });
    QObject::connect(&controller, &TSearchController::phaseProgress, [&progress, caption](qint64 total, qint64 done) {
        progress.show(QStringLiteral("%1  %2/%3").arg(*caption).arg(done).arg(total));
    });
    QObject::connect(&controller, &TSearchController::comparisonStarted, [&progress] {
        progress.show(QStringLiteral("Comparing content"));
    });
    QObject::connect(&controller, &TSearchController::checkContentProgress, [&progress](int percent) {
        progress.show(QStringLiteral("Comparing content  %1 %").arg(percent));
    });
}

} // namespace

int runSearch(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Search the given folders for duplicate files."));
    parser.addHelpOption();
    CliScope::addOptions(parser);
    SearchOptions o;
    parser.addOptions({o.mode, o.sameName, o.sameType, o.sameDate, o.noContent, o.sameSize, o.noSameSize, o.protect,
                       o.format, o.progress, o.reportText});

    QString error;
    if (!parseCommand(parser, args, error))
        return usageError(error);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(exitOk);

    ResultFormat format;
    if (!parseResultFormat(parser.value(o.format), format))
        return usageError(QStringLiteral("--format: unknown format \"%1\"").arg(parser.value(o.format)));
    const QString mode = parser.value(o.mode);
    if (mode != QLatin1String("true"))
        return usageError(QStringLiteral("--mode: unknown mode \"%1\"").arg(mode));

    CliScope scope;
    if (!scope.read(parser, error))
        return usageError(error);
    TSearchCriteria criteria = scope.criteria;
    criteria.searchMode = smTrueDuplicate;
    criteria.isCompareFilename = parser.isSet(o.sameName);
    criteria.isCompareFileExt = parser.isSet(o.sameType);
    criteria.isCompareFileDate = parser.isSet(o.sameDate);
    criteria.isCompareFileContent = !parser.isSet(o.noContent);
    // Comparing contents compares sizes; without it the size is a criterion of its own.
    criteria.isCompareFileSize = criteria.isCompareFileContent || !parser.isSet(o.noSameSize);
    if (parser.isSet(o.noSameSize) && !parser.isSet(o.noContent))
        return usageError(QStringLiteral("--no-same-size needs --no-content"));
    if (!(criteria.isCompareFileDate || criteria.isCompareFilename || criteria.isCompareFileContent
          || criteria.isCompareFileSize))
        return usageError(QString::fromLatin1(kNoCriterion));
    for (const QString &folder : parser.values(o.protect)) {
        if (!QFileInfo(folder).isDir())
            return usageError(QStringLiteral("--protect: \"%1\" is not a folder").arg(folder));
    }

    TNodeDataSearchList folders;
    for (const QString &folder : std::as_const(scope.folders)) {
        TNodeDataSearch entry = scope.pattern;
        entry.folder = folder;
        entry.recurse = true;
        entry.anyFolder = false;
        folders.push_back(entry);
    }

    TEngineSettings engine; // the settings' defaults
    engine.allowSkip = false; // nobody to press Skip

    TResultList list;
    TInfo info;
    TSearchController controller(list);
    ProgressLine progress(parser.isSet(o.progress));
    followProgress(controller, progress);
    bool aborted = false;
    QObject::connect(&controller, &TSearchController::searchEnded, [&aborted](bool wasAborted) {
        aborted = wasAborted;
        QCoreApplication::exit(0);
    });

    installInterruptHandler();
    if (!controller.StartSearch(criteria, folders, engine, SystemFolderList(), info)) {
        std::fprintf(stderr, "duplicate-finder-cli search: the search could not start\n");
        return exitFailure;
    }
    QCoreApplication::exec();
    progress.clear();

    ResultHeader header;
    header.mode = QStringLiteral("true-duplicates");
    header.aborted = aborted || wasInterrupted();
    header.totalsText = list.GetListInfo(info);
    if (parser.isSet(o.reportText)) {
        header.report = controller.searchReport();
        if (header.report.isEmpty())
            header.report = QStringLiteral("The search was aborted: no report.");
        // Formats for programs keep their shape: the report goes to stderr there.
        if (format == ResultFormat::Fdupes || format == ResultFormat::Csv) {
            std::fprintf(stderr, "%s\n", qPrintable(header.report));
            header.report.clear();
        }
    }
    Writer out(stdout);
    printResult(list, info, header, format, out);
    out.flush();
    if (!out.ok()) {
        std::fprintf(stderr, "duplicate-finder-cli search: cannot write the output\n");
        return exitFailure;
    }
    return wasInterrupted() ? exitInterrupted : exitOk;
}

} // namespace brx::cli
