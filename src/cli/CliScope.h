#pragma once

#include "config/SearchCriteria.h"
#include "engine/NodeDataSearch.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace brx::cli {

// Exit codes of every command.
enum ExitCode { exitOk = 0, exitFailure = 1, exitUsage = 2, exitInterrupted = 130 };

// The scope options shared by the commands that walk folders: which files a
// search considers at all.
class CliScope
{
public:
    static void addOptions(QCommandLineParser &parser);

    // Reads the scope options and the folder arguments. False with a one-line
    // message naming the bad argument.
    bool read(const QCommandLineParser &parser, QString &error);

    TSearchCriteria criteria;
    TNodeDataSearch pattern;
    QStringList folders;
};

// A parser with --help and the command's own description; parses args.
// Returns false with a usage message when they do not parse.
bool parseCommand(QCommandLineParser &parser, const QStringList &args, QString &error);

} // namespace brx::cli
