#pragma once

namespace brx::cli {

// Ctrl+C sets the search's cancel flag, so a walk or a search ends cleanly
// with what it has so far. A second Ctrl+C ends the program at once.
// SIGTERM does the same. The flags are the process's: a signal reaches the
// process, not one search or one action, and a handler can reach nothing
// else. Installed and read on the main thread; the handler, on whatever
// thread the signal lands, sets lock-free atomics only (the second signal
// removes a half-made copy and ends the process).
void installInterruptHandler();
bool wasInterrupted();
// The exit status after an interruption: 128 + the signal's number, as
// shells report it (130 for Ctrl+C, 143 for SIGTERM).
int interruptedExitCode();

} // namespace brx::cli
