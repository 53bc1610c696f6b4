#pragma once

#include <atomic>

namespace brx {

// The one cancel flag of a search: written by every "Abort", polled by every
// phase and every long pass. Cleared on the user-interface thread before a
// search or a pass starts; set from any thread (a button, a phase that fails,
// the command line's interrupt handler) and read from any thread.
extern std::atomic<bool> SearchAborted;

} // namespace brx
