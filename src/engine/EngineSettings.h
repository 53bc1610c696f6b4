#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace brx {

class TApplicationOption;

// The settings a search reads, copied when it starts.
struct TEngineSettings
{
    int64_t minFileSizeToMultithreading = 5242880;
    int32_t CthreadCount = 100;
    bool allowSkip = true;
    int64_t minFileSizeToSkip = 104857600;
    bool deleteIfNoPair = true;
    // The digest cache of the content comparison; empty: none.
    QString DigestCachePath;
    // Reads the content comparison keeps in flight, whatever the number of
    // cores: 1 or 2 suit a spinning disk, more any other storage.
    int readsInFlight = 16;
    // Bytes all content comparisons running at once hold for their reads, together.
    int64_t contentMemoryBudget = 8 << 20;
};

// What the caller of a search decides beyond the program's settings.
struct TEngineOverrides
{
    // The data folder, ending in "/": the digest cache is kept there when the
    // settings ask for one. Empty: no digest cache.
    QString dataFolder;
    // Neither use nor keep the digests of earlier searches, whatever the settings say.
    bool noDigestCache = false;
    // Nobody can press Skip (the command line): every file is compared in full.
    bool noSkip = false;
    // Unset: the engine's defaults.
    std::optional<int> readsInFlight;
    std::optional<int64_t> contentMemoryBudget;
};

// The settings of a search: the content comparison's and grouping's settings
// from options, then the caller's overrides. The desktop program and the
// command line both start their searches with these.
TEngineSettings MakeEngineSettings(const TApplicationOption &options, const TEngineOverrides &overrides = {});

} // namespace brx
