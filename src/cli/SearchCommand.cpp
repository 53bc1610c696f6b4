/*
 * Implements the search command. runSearch checks every argument before any work starts: format,
 * mode, scope, the save targets, the criteria, the protected folders and the read limits, each
 * failure printed by usageError with status 2. It then builds the folder entries and the engine
 * settings, taking the settings file with the options laid on top. It starts a TSearchController
 * and runs the Qt event loop until searchEnded leaves it. Afterwards it reports unreadable folders
 * and files, builds the report, saves the session and the HTML report when asked, and prints the
 * list. Failures after the search give status 1, and an interruption gives 128 plus the signal.
 */
#include "cli/SearchCommand.h"

#include "cli/CliOutput.h"
#include "cli/CliScope.h"
#include "cli/Interrupt.h"
#include "cli/ResultPrinter.h"
#include "cli/SessionCommands.h"
#include "config/ApplicationOption.h"
#include "config/DataFolders.h"
#include "config/SaveTarget.h"
#include "config/SystemFolders.h"
#include "engine/EngineSettings.h"
#include "engine/FolderEntries.h"
#include "engine/SearchAborted.h"
#include "engine/SearchController.h"
#include "results/Info.h"
#include "results/ResultList.h"
#include "storage/SessionData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace brx::cli {

namespace {

// Shown when the mode's criteria leave nothing to compare.
const char *const kNoCriterion = "Please select at least a criteria";

// The searched folders as a session keeps them, like the checked folders of
// a folder tree: sorted without regard to case, each once, and a folder
// inside another listed folder left out.
QStringList sessionFolders(QStringList folders)
{
    // Trailing slashes are cut, but a lone "/" stays because the size must exceed 1.
    for (QString &f : folders)
        while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
            f.chop(1);
    std::stable_sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case are ordered case-sensitively, so "/A" sorts before "/a" and the
        // order is fixed.
        return c != 0 ? c < 0 : a < b;
    });
    // Example: "/b/", "/a/x", "/A" and "/a" lose their trailing slashes and sort to "/A", "/a",
    // "/a/x", "/b". The kept list is "/A", "/a", "/b", because "/a/x" lies inside "/a". "/A" does
    // not hold "/a", since the inside test is case-sensitive.
    QStringList kept;
    for (const QString &f : std::as_const(folders)) {
        const bool inside = std::any_of(kept.cbegin(), kept.cend(), [&](const QString &k) {
            // A folder counts as inside only past a slash, so "/ab" is not inside "/a", while
            // every absolute path lies inside "/".
            return f == k || f.startsWith(k.endsWith(QLatin1Char('/')) ? k : k + QLatin1Char('/'));
        });
        if (!inside)
            kept << f;
    }
    return kept;
}

// Holds every search option as a member, so one object both registers them, through all(), and
// queries them.
struct SearchOptions
{
    QCommandLineOption mode { QStringLiteral("mode"),
        QStringLiteral("Search mode: true (byte-identical, the default), name, mp3 or picture."),
        QStringLiteral("true|name|mp3|picture"), QStringLiteral("true") };
    QCommandLineOption sameName { QStringLiteral("same-name"),
        QStringLiteral("Duplicates also have the same name.") };
    QCommandLineOption sameType { QStringLiteral("same-type"),
        QStringLiteral("Duplicates also have the same type.") };
    QCommandLineOption sameDate { QStringLiteral("same-date"),
        QStringLiteral("Duplicates also have the same modification time.") };
    QCommandLineOption noContent { QStringLiteral("no-content"),
        QStringLiteral("Compare attributes only, not the contents (then --same-size is on).") };
    QCommandLineOption sameSize { QStringLiteral("same-size"),
        QStringLiteral("Duplicates have the same size.") };
    QCommandLineOption noSameSize { QStringLiteral("no-same-size"),
        QStringLiteral("With --no-content: sizes may differ.") };
    QCommandLineOption nameSim { QStringLiteral("name-sim"),
        QStringLiteral("Mode name: name similarity at least PCT percent (10-100, default 100)."),
        QStringLiteral("PCT"), QStringLiteral("100") };
    QCommandLineOption noName { QStringLiteral("no-name"),
        QStringLiteral("Mode name: do not compare names.") };
    QCommandLineOption artistSim { QStringLiteral("artist-sim"),
        QStringLiteral("Mode mp3: artist similarity at least PCT."), QStringLiteral("PCT"),
        QStringLiteral("100") };
    QCommandLineOption titleSim { QStringLiteral("title-sim"),
        QStringLiteral("Mode mp3: title similarity at least PCT."), QStringLiteral("PCT"),
        QStringLiteral("100") };
    QCommandLineOption albumSim { QStringLiteral("album-sim"),
        QStringLiteral("Mode mp3: album similarity at least PCT."), QStringLiteral("PCT"),
        QStringLiteral("100") };
    QCommandLineOption noArtist { QStringLiteral("no-artist"),
        QStringLiteral("Mode mp3: leave the artist out.") };
    QCommandLineOption noTitle { QStringLiteral("no-title"),
        QStringLiteral("Mode mp3: leave the title out.") };
    QCommandLineOption noAlbum { QStringLiteral("no-album"),
        QStringLiteral("Mode mp3: leave the album out.") };
    QCommandLineOption picSim { QStringLiteral("pic-sim"),
        QStringLiteral("Mode picture: visual similarity at least PCT (10-100, default 100)."),
        QStringLiteral("PCT"), QStringLiteral("100") };
    QCommandLineOption noVisual { QStringLiteral("no-visual"),
        QStringLiteral("Mode picture: do not compare the looks.") };
    QCommandLineOption sameDimension { QStringLiteral("same-dimension"),
        QStringLiteral("Mode picture: the same number of pixels.") };
    QCommandLineOption protect { QStringLiteral("protect"),
        QStringLiteral("A protected folder: its files can never be marked (may repeat)."),
        QStringLiteral("FOLDER") };
    QCommandLineOption format { QStringLiteral("format"),
        QStringLiteral("Output: text (default), fdupes, json or csv."),
        QStringLiteral("text|fdupes|json|csv"), QStringLiteral("text") };
    QCommandLineOption progress { QStringLiteral("progress"),
        QStringLiteral("Show progress on stderr even when it is no terminal.") };
    QCommandLineOption quiet { QStringLiteral("quiet"),
        QStringLiteral("Show no progress, not even on a terminal.") };
    QCommandLineOption reportText { QStringLiteral("report-text"),
        QStringLiteral("Print the search report too.") };
    QCommandLineOption save { QStringLiteral("save"),
        QStringLiteral("Save the session (folders are then taken as absolute paths)."),
        QStringLiteral("FILE.brx") };
    QCommandLineOption report { QStringLiteral("report"),
        QStringLiteral("Write the session as an HTML report."), QStringLiteral("FILE.htm") };
    QCommandLineOption noCache { QStringLiteral("no-cache"),
        QStringLiteral("Neither use nor keep the digests of earlier searches.") };
    QCommandLineOption readsInFlight { QStringLiteral("reads-in-flight"),
        QStringLiteral("Reads of file contents kept in flight at once (default 16; "
                       "1 or 2 for a spinning disk)."),
        QStringLiteral("N"), QStringLiteral("16") };
    QCommandLineOption readMemory { QStringLiteral("read-memory"),
        QStringLiteral("Memory for the contents being compared, all reads together, "
                       "in MB (default 8)."),
        QStringLiteral("MB"), QStringLiteral("8") };

    // Lists every member for QCommandLineParser::addOptions; an option missing from this list is
    // never parsed.
    QList<QCommandLineOption> all() const
    {
        return { mode, sameName, sameType, sameDate, noContent, sameSize, noSameSize, nameSim, noName,
            artistSim, titleSim, albumSim, noArtist, noTitle, noAlbum, picSim, noVisual, sameDimension,
            protect, format, progress, quiet, reportText, save, report, noCache, readsInFlight, readMemory };
    }
};

struct ModeName
{
    const char *option;
    quint8 mode;
    const char *json;
};
// Maps each --mode word to its search mode and to the name printed as the JSON mode. runSearch
// looks it up linearly.
constexpr ModeName modeNames[]
    = { { "true", smTrueDuplicate, "true-duplicates" }, { "name", smSimilarName, "similar-names" },
          { "mp3", smMp3, "mp3" }, { "picture", smPicture, "pictures" } };

// A percentage option, 10 to 100.
bool readPercent(
    const QCommandLineParser &parser, const QCommandLineOption &option, int &percent, QString &error)
{
    // The value is always read, and an option that was not given yields its default "100". "85"
    // gives 85, while "5" or "abc" is refused.
    bool ok = false;
    const QString text = parser.value(option);
    percent = text.toInt(&ok);
    if (!ok || percent < 10 || percent > 100) {
        error = QStringLiteral("--%1: \"%2\" is no percentage from 10 to 100")
                    .arg(option.names().first(), text);
        return false;
    }
    return true;
}

// The criteria the options ask for; false with a usage message.
bool readCriteria(
    const QCommandLineParser &parser, const SearchOptions &o, quint8 mode, TSearchCriteria &c, QString &error)
{
    // The same-name, same-type and same-date flags are set for every mode first, and the mode's
    // own case may then override them.
    c.searchMode = mode;
    c.isCompareFilename = parser.isSet(o.sameName);
    c.isCompareFileExt = parser.isSet(o.sameType);
    c.isCompareFileDate = parser.isSet(o.sameDate);
    int percent = 100;
    switch (mode) {
    case smTrueDuplicate:
        c.isCompareFileContent = !parser.isSet(o.noContent);
        // Comparing contents compares sizes; without it the size is a criterion of its own.
        c.isCompareFileSize = c.isCompareFileContent || !parser.isSet(o.noSameSize);
        // --no-content alone turns content off and size on, and with --no-same-size both are off.
        // --no-same-size alone is refused here.
        if (parser.isSet(o.noSameSize) && !parser.isSet(o.noContent)) {
            error = QStringLiteral("--no-same-size needs --no-content");
            return false;
        }
        break;
    case smSimilarName:
        // In name mode, names are compared unless --no-name is given, whatever --same-name says.
        c.isCompareFilename = !parser.isSet(o.noName);
        c.isCompareFileSize = parser.isSet(o.sameSize);
        if (!readPercent(parser, o.nameSim, percent, error))
            return false;
        // Similarities are kept as fractions, so 85 becomes 0.85.
        c.fnSim = percent / 100.0;
        break;
    case smMp3:
        c.isCompareArtist = !parser.isSet(o.noArtist);
        c.isCompareTitle = !parser.isSet(o.noTitle);
        c.isCompareAlbum = !parser.isSet(o.noAlbum);
        if (!readPercent(parser, o.artistSim, percent, error))
            return false;
        c.artistSim = percent / 100.0;
        if (!readPercent(parser, o.titleSim, percent, error))
            return false;
        c.titleSim = percent / 100.0;
        if (!readPercent(parser, o.albumSim, percent, error))
            return false;
        c.albumSim = percent / 100.0;
        break;
    case smPicture:
        c.isComparePic = !parser.isSet(o.noVisual);
        c.isComparePicDim = parser.isSet(o.sameDimension);
        if (!readPercent(parser, o.picSim, percent, error))
            return false;
        // The picture similarity keeps the whole percentage, e.g. 85, not a fraction.
        c.picSim = percent;
        break;
    }
    // Refused when HasCriterionOfMode finds no criterion left for the mode.
    if (!HasCriterionOfMode(c)) {
        error = QString::fromLatin1(kNoCriterion);
        return false;
    }
    return true;
}

// Prints a usage message on stderr and returns status 2.
int usageError(const QString &message)
{
    std::fprintf(stderr, "duplicate-finder-cli search: %s\n", qPrintable(message));
    return exitUsage;
}

// Shows what a search does on stderr.
void followProgress(TSearchController &controller, ProgressLine &progress)
{
    // Nothing is connected when progress is off. The lambdas hold progress by reference, so it
    // must outlive the controller's signals, as it does in runSearch.
    if (!progress.enabled())
        return;
    QObject::connect(&controller, &TSearchController::fileSearchStarted,
        [&progress] { progress.begin(QStringLiteral("Searching for files")); });
    QObject::connect(&controller, &TSearchController::fileSearchProgress,
        [&progress](int found, const QString &folder) { progress.update(found, -1, folder); });
    QObject::connect(&controller, &TSearchController::phaseStarted,
        [&progress](bool, const QString &caption) { progress.begin(caption); });
    QObject::connect(&controller, &TSearchController::phaseProgress,
        [&progress](qint64 total, qint64 done) { progress.update(done, total); });
    QObject::connect(&controller, &TSearchController::comparisonStarted,
        [&progress] { progress.begin(QStringLiteral("Comparing content"), QString()); });
    // Holds the path of the file last reported by comparingFile. It is shared by two lambdas so
    // that the percentage updates can show it.
    auto comparing = std::make_shared<QString>();
    QObject::connect(&controller, &TSearchController::comparingFile,
        [comparing](int, qint64, bool, const QString &, const QString &path1) { *comparing = path1; });
    QObject::connect(&controller, &TSearchController::checkContentProgress,
        [&progress, comparing](int percent) { progress.update(percent, 100, *comparing); });
}

} // namespace

int runSearch(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Search the given folders for duplicate files."));
    parser.addHelpOption();
    CliScope::addOptions(parser);
    SearchOptions o;
    // Scope and search options go on the same parser, so one command line holds both.
    parser.addOptions(o.all());

    QString error;
    if (!parseCommand(parser, args, error))
        return usageError(error);
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(exitOk);

    ResultFormat format;
    if (!parseResultFormat(parser.value(o.format), format))
        return usageError(QStringLiteral("--format: unknown format \"%1\"").arg(parser.value(o.format)));
    const QString modeText = parser.value(o.mode);
    const ModeName *mode = nullptr;
    // Linear lookup in modeNames; an unknown word leaves mode null.
    for (const ModeName &m : modeNames)
        if (modeText == QLatin1String(m.option))
            mode = &m;
    if (!mode)
        return usageError(QStringLiteral("--mode: unknown mode \"%1\"").arg(modeText));

    CliScope scope;
    if (!scope.read(parser, error))
        return usageError(error);
    // The session is built only when --save or --report is given.
    const bool keepsSession = parser.isSet(o.save) || parser.isSet(o.report);
    // A save that cannot succeed is refused before the search, not after it.
    for (const QCommandLineOption *target : { &o.save, &o.report }) {
        if (!parser.isSet(*target))
            continue;
        // CanSaveTo is asked before the search. On refusal, the message is led by the option's
        // name, e.g. "--save: ...".
        if (!CanSaveTo(parser.value(*target), &error))
            return usageError(QStringLiteral("--%1: %2").arg(target->names().constFirst(), error));
    }
    if (keepsSession) {
        // A saved session is opened again from anywhere: its paths are absolute.
        for (QString &folder : scope.folders)
            folder = QFileInfo(folder).absoluteFilePath();
    }
    // False when --types named specific types. The session stores this choice together with the
    // type text.
    const bool allSupportedTypes = scope.pattern.issearchallfile;
    TSearchCriteria criteria = scope.criteria;
    if (!readCriteria(parser, o, mode->mode, criteria, error))
        return usageError(error);
    // Protected folders are checked here even without --save or --report, though only the session
    // uses them.
    for (const QString &folder : parser.values(o.protect)) {
        if (!QFileInfo(folder).isDir())
            return usageError(QStringLiteral("--protect: \"%1\" is not a folder").arg(folder));
    }

    // Without --types the MP3 and picture modes take the types they read.
    const TNodeDataSearchList folders
        = BuildFolderEntries(scope.folders, mode->mode, allSupportedTypes, scope.pattern.filetype);

    // The window's settings, with what the options decide on top.
    TEngineOverrides overrides;
    // Engine data goes to the same data folder that the settings file is read from below.
    overrides.dataFolder = DataFolder();
    overrides.noDigestCache = parser.isSet(o.noCache);
    overrides.noSkip = true; // nobody to press Skip
    bool numberOk = false;
    const int readsInFlight = parser.value(o.readsInFlight).toInt(&numberOk);
    // The accepted range is 1 to 256. A text that is not a number fails toInt and is refused the
    // same way.
    if (!numberOk || readsInFlight < 1 || readsInFlight > 256)
        return usageError(QStringLiteral("--reads-in-flight: \"%1\" is no number from 1 to 256")
                              .arg(parser.value(o.readsInFlight)));
    overrides.readsInFlight = readsInFlight;
    const int readMemory = parser.value(o.readMemory).toInt(&numberOk);
    if (!numberOk || readMemory < 1 || readMemory > 4096)
        return usageError(QStringLiteral("--read-memory: \"%1\" is no number of MB from 1 to 4096")
                              .arg(parser.value(o.readMemory)));
    // Converts MB to bytes: 8 gives 8 << 20 = 8388608. The cast to int64_t comes before the shift,
    // so 4096 gives 4294967296 without overflowing int.
    overrides.contentMemoryBudget = int64_t(readMemory) << 20;
    TApplicationOption options;
    // The window's saved settings are read from the data folder, and MakeEngineSettings then lays
    // the overrides over them.
    options.LoadFromIni(DataFolder() + QLatin1String(SettingsFileName));
    const TEngineSettings engine = MakeEngineSettings(options, overrides);

    TResultList list;
    TInfo info;
    // The controller writes its rows into list.
    TSearchController controller(list);
    ProgressLine progress(parser.isSet(o.progress), parser.isSet(o.quiet));
    followProgress(controller, progress);
    bool aborted = false;
    QString failure;
    // Each error signal overwrites the message, so only the last one is reported.
    QObject::connect(&controller, &TSearchController::searchError,
        [&failure](const QString &message) { failure = message; });
    QString comparisonFailure;
    QObject::connect(&controller, &TSearchController::comparisonError,
        [&comparisonFailure](const QString &message) { comparisonFailure = message; });
    // Records whether the search was aborted and leaves the event loop started below.
    QObject::connect(&controller, &TSearchController::searchEnded, [&aborted](bool wasAborted) {
        aborted = wasAborted;
        QCoreApplication::exit(0);
    });

    // From here on, a Ctrl+C or SIGTERM sets the search's cancel flag.
    installInterruptHandler();
    // If the search cannot start, the event loop is never entered and the status is 1.
    if (!controller.StartSearch(criteria, folders, engine, SystemFolderList(), info)) {
        std::fprintf(stderr, "duplicate-finder-cli search: the search could not start\n");
        return exitFailure;
    }
    // Runs until the searchEnded handler calls QCoreApplication::exit.
    QCoreApplication::exec();
    progress.clear();
    // A search error prints no list at all, not even a partial one.
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "duplicate-finder-cli search: %s\n", qPrintable(failure));
        return exitFailure;
    }
    // Unreadable folders and files are only reported; they do not change the status.
    for (const QByteArray &folder : controller.unreadableFolders())
        std::fprintf(stderr, "duplicate-finder-cli search: cannot read the folder %s\n", folder.constData());
    for (const QByteArray &path : controller.unreadableFiles())
        std::fprintf(stderr, "duplicate-finder-cli search: cannot read %s\n", path.constData());

    ResultHeader header;
    header.mode = QString::fromLatin1(mode->json);
    header.searchMode = mode->mode;
    // The search counts as aborted when the controller says so or when a signal arrived.
    header.aborted = aborted || wasInterrupted();
    // The totals text for the text format, built from the list and the statistics.
    header.totalsText = list.GetListInfo(info);
    if (parser.isSet(o.reportText)) {
        header.report = controller.searchReport();
        // An empty report is replaced by a one-line note.
        if (header.report.isEmpty())
            header.report = QStringLiteral("The search was aborted: no report.");
        // Formats for programs keep their shape: the report goes to stderr there.
        if (format == ResultFormat::Fdupes || format == ResultFormat::Csv) {
            std::fprintf(stderr, "%s\n", qPrintable(header.report));
            header.report.clear();
        }
    }
    bool saveFailed = false;
    if (keepsSession) {
        TSessionData session;
        // The session takes the controller's criteria, not the local copy built from the options.
        session.Criteria = controller.criteria();
        // Folders are normalized the way a folder tree holds them, and they are already absolute
        // here.
        session.Folders = sessionFolders(scope.folders);
        session.IsSearchAllFile = allSupportedTypes;
        session.FileType = allSupportedTypes ? QString() : scope.pattern.filetype;
        for (const QString &folder : parser.values(o.protect))
            session.ProtectedFolders << QFileInfo(folder).absoluteFilePath();
        session.Info = info;
        // The callback is cleared in the copy, so the saved info carries no handler.
        session.Info.OnStatisticsChanged = nullptr;
        session.Rows = list.rows();
        // A failed write still leaves the result printed below.
        if (parser.isSet(o.save) && !saveSession(parser.value(o.save), session))
            saveFailed = true;
        if (parser.isSet(o.report) && !saveReport(parser.value(o.report), session, list))
            saveFailed = true;
    }
    Writer out(stdout);
    // The result is printed even when a save failed.
    printResult(list, info, header, format, out);
    out.flush();
    if (!out.ok()) {
        std::fprintf(stderr, "duplicate-finder-cli search: cannot write the output\n");
        return exitFailure;
    }
    // A failed save still gives status 1, after the list is out.
    if (saveFailed)
        return exitFailure;
    // A comparison that ended early is reported last, after the partial list, with status 1.
    if (!comparisonFailure.isEmpty()) {
        std::fprintf(stderr, "duplicate-finder-cli search: the comparison ended early: %s\n",
            qPrintable(comparisonFailure));
        return exitFailure;
    }
    // Otherwise the status is 0, or 128 plus the signal when Ctrl+C or SIGTERM arrived, e.g. 143
    // for SIGTERM.
    return wasInterrupted() ? interruptedExitCode() : exitOk;
}

} // namespace brx::cli
