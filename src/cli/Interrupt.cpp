#include "cli/Interrupt.h"

#include "engine/SearchAborted.h"
#include "results/MovePass.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace brx::cli {

namespace {
std::atomic<bool> interrupted { false };
std::atomic<int> signalNumber { SIGINT };

void onInterrupt(int sig)
{
    if (interrupted.exchange(true)) {
        // A copy half made by a move across file systems is no file of the user's.
        RemoveUnfinishedCopy();
        _exit(128 + sig);
    }
    signalNumber.store(sig);
    SearchAborted.store(true);
}
} // namespace

void installInterruptHandler()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool wasInterrupted()
{
    return interrupted.load();
}

int interruptedExitCode()
{
    return 128 + signalNumber.load();
}

} // namespace brx::cli
