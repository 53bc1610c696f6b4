#pragma once

#include <QDateTime>
#include <cstdint>

namespace brx {

// Dates in memory are doubles counting days since 30 December 1899, the
// fraction being the time of day (local time).
using TDateTime = double;

TDateTime toDateTime(const QDateTime &local);
QDateTime fromDateTime(TDateTime value);
TDateTime dateOf(TDateTime value); // midnight of the same day

// File times in engine and list records: a DOS date-time in local time,
// date in the high 16 bits, time (2-second resolution) in the low 16 bits.
// Years before 1980 clamp to 1980-01-01 00:00:00, years after 2107 to the
// last representable second.
uint32_t dosDateTimeFromUnix(int64_t secondsSinceEpoch);
uint32_t dosDateTimeFromLocal(const QDateTime &local);
QDateTime dosDateTimeToLocal(uint32_t dos);
TDateTime dosDateTimeToDateTime(uint32_t dos);

} // namespace brx
