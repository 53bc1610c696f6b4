/*
 * Defines the process-wide abort flag, which starts out cleared.
 */
#include "engine/SearchAborted.h"

namespace brx {

std::atomic<bool> SearchAborted { false };

} // namespace brx
