#pragma once

#include <atomic>

namespace brx {

// The one cancel flag of a search: written by every "Abort", polled by every
// phase and every long pass.
extern std::atomic<bool> SearchAborted;

} // namespace brx
