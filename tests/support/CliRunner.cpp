/*
 * Runs the program named by BRX_CLI, or else the one beside the tests, and collects its exit code
 * and outputs.
 */
#include "CliRunner.h"

#include <QCoreApplication>
#include <QProcess>

CliRun runCli(const QStringList &args, int timeoutMs)
{
    QString program = qEnvironmentVariable("BRX_CLI");
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/duplicate-finder-cli");
    QProcess p;
    p.start(program, args);
    CliRun run;
    // A timeout kills the process and returns exit code -1 with no output; a crash also reports
    // -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}
