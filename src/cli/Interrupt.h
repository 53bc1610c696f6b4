#pragma once

namespace brx::cli {

// Ctrl+C sets the search's cancel flag, so a walk or a search ends cleanly
// with what it has so far. A second Ctrl+C ends the program at once.
void installInterruptHandler();
bool wasInterrupted();

} // namespace brx::cli
