/*
 * Builds the engine settings from the program options, letting the caller's overrides turn off
 * skipping and the digest cache, and replace the read count and memory budget only when they are
 * set.
 */
#include "engine/EngineSettings.h"

#include "config/ApplicationOption.h"
#include "engine/DigestCache.h"

namespace brx {

TEngineSettings MakeEngineSettings(const TApplicationOption &options, const TEngineOverrides &overrides)
{
    TEngineSettings engine;
    engine.minFileSizeToMultithreading = options.minFileSizeToMultithreading;
    engine.CthreadCount = options.CthreadCount;
    engine.allowSkip = options.allowSkip && !overrides.noSkip;
    engine.minFileSizeToSkip = options.minFileSizeToSkip;
    engine.deleteIfNoPair = options.deleteIfNoPair;
    // A cache path is set only when all three hold: the settings ask for it, no override refuses
    // it, and a data folder is given.
    if (options.useDigestCache && !overrides.noDigestCache && !overrides.dataFolder.isEmpty())
        engine.DigestCachePath = overrides.dataFolder + QLatin1String(DigestCacheFileName);
    if (overrides.readsInFlight)
        engine.readsInFlight = *overrides.readsInFlight;
    if (overrides.contentMemoryBudget)
        engine.contentMemoryBudget = *overrides.contentMemoryBudget;
    return engine;
}

} // namespace brx
