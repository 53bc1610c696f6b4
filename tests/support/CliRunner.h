#pragma once

#include <QByteArray>
#include <QStringList>

// Runs the command-line program built beside the tests.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QStringList &args, int timeoutMs = 60000);
