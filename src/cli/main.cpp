#include "cli/ActionCommands.h"
#include "cli/CliScope.h"
#include "cli/ScanCommand.h"
#include "cli/SearchCommand.h"
#include "cli/SessionCommands.h"
#include "config/PathText.h"
#include "engine/FileIdentity.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <malloc.h>

namespace {

const char *const usage = "Usage: duplicate-finder-cli COMMAND [OPTIONS] ...\n"
                          "\n"
                          "Commands:\n"
                          "  scan FOLDER...     list the files a search would consider\n"
                          "  search FOLDER...   search for duplicate files\n"
                          "  show FILE.brx      print a saved session\n"
                          "  report FILE.brx    export a saved session as an HTML report\n"
                          "  mark FILE.brx RULE mark rows of a saved session\n"
                          "  delete, move, link, remove, undo FILE.brx\n"
                          "                     act on the marked rows of a saved session\n"
                          "\n"
                          "Run 'duplicate-finder-cli COMMAND --help' for the options of a command.\n";

} // namespace

int main(int argc, char *argv[])
{
    // A search's threads work one phase after the other and allocate little
    // at the same time: one heap serves them all, and what a phase frees is
    // there for the next instead of lying idle in a heap of its own.
    mallopt(M_ARENA_MAX, 1);
    // Large lists (the scanned records' index, sort buffers) come from their
    // own mappings and go back to the system when freed, instead of raising
    // the high-water mark of the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A search holds many files open at once; below a few dozen descriptors
    // not even the program's own start can be relied on.
    const long descriptors = brx::RaiseFileDescriptorLimit();
    if (descriptors >= 0 && descriptors < 32) {
        std::fprintf(stderr,
            "duplicate-finder-cli: too few file descriptors (limit %ld); at least 32 are needed\n",
            descriptors);
        return brx::cli::exitFailure;
    }
    // Output cut off (`| head`) must not end a run half way: a write to the
    // closed pipe fails instead, and the run finishes and saves what it did.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("duplicate-finder-cli"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brennox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRX_VERSION));

    // The arguments as given: a folder whose name is no valid UTF-8 keeps its bytes.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << brx::PathToText(argv[i]);
    if (args.size() < 2) {
        std::fputs(usage, stderr);
        return brx::cli::exitUsage;
    }
    const QString command = args.at(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")
        || command == QLatin1String("help")) {
        std::fputs(usage, stdout);
        return brx::cli::exitOk;
    }
    if (command == QLatin1String("--version")) {
        std::printf("duplicate-finder-cli %s\n", BRX_VERSION);
        return brx::cli::exitOk;
    }
    args.removeAt(1); // the parser of a command sees the program name and the command's own arguments
    if (command == QLatin1String("scan"))
        return brx::cli::runScan(args);
    if (command == QLatin1String("search"))
        return brx::cli::runSearch(args);
    if (command == QLatin1String("show"))
        return brx::cli::runShow(args);
    if (command == QLatin1String("report"))
        return brx::cli::runReport(args);
    for (const auto &[name, run] : brx::cli::actionCommands())
        if (command == QLatin1String(name))
            return run(args);

    std::fprintf(stderr, "duplicate-finder-cli: unknown command \"%s\"\n%s", qPrintable(command), usage);
    return brx::cli::exitUsage;
}
