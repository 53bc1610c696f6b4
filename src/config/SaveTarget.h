#pragma once

#include <QString>

namespace brx {

// Where a save to path writes: path itself, or the regular file a symbolic
// link at path leads to, as editors do, so the link stays a link. Empty,
// with the reason in reason, when path names something else than a regular
// file (a folder, a device, a FIFO, a socket), a link to such a thing, or a
// link that leads nowhere: a save never replaces those.
QString SaveTargetOf(const QString &path, QString *reason = nullptr);

// Whether a save to path can be made now: its target is acceptable and the
// folder that receives it exists and is writable. Checked before long work
// whose result is to be saved.
bool CanSaveTo(const QString &path, QString *reason = nullptr);

} // namespace brx
