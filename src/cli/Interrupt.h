#pragma once

namespace brx::cli {

// Ctrl+C sets the search's cancel flag, so a walk or a search ends cleanly
// with what it has so far. A second Ctrl+C ends the program at once.
// SIGTERM does the same.
void installInterruptHandler();
bool wasInterrupted();
// The exit status after an interruption: 128 + the signal's number, as
// shells report it (130 for Ctrl+C, 143 for SIGTERM).
int interruptedExitCode();

} // namespace brx::cli
