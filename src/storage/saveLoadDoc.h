#pragma once

#include "storage/SessionData.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace brx {

// The session file: the magic "pair2gon3.0", then the sections "search" (an
// XML document of the criteria, folders and statistics), "result" (the rows)
// and "history" (the session log), each behind a 38-byte header that names
// it and gives its size. The extensions ".brx" and the older ".pr2g" hold the
// same format.

// The one message every failure to read a session file gives.
QString InvalidFileFormatText();

// Writes session, with rows as its result list, to path. The file is written
// next to path under a temporary name and replaces an existing file only once
// it is complete, so a failed save leaves the session saved before intact.
// Reals go out with locale's decimal separator. On failure returns false and
// sets errorText to the file system's reason.
bool WriteSessionFile(const QString &path, const TSessionData &session,
    const std::vector<TResultNodeRec> &rows, QString *errorText = nullptr, const QLocale &locale = QLocale());
// The same with session.Rows as the result list.
bool WriteSessionFile(const QString &path, const TSessionData &session, QString *errorText = nullptr,
    const QLocale &locale = QLocale());

// Reads the session file at path into session. Every failure (the file cannot
// be opened, wrong magic, a size or count the file cannot hold, the file ending
// inside a field) returns false with InvalidFileFormatText() in errorText and
// leaves session as it was. Values of the search section that are missing or
// do not convert keep their defaults; folders that are no longer directories
// are dropped.
bool ReadSessionFile(const QString &path, TSessionData &session, QString *errorText = nullptr,
    const QLocale &locale = QLocale());

// Applies the search section's XML to session: criteria, folders, file types,
// protected folders and statistics, each value on its own. False, with
// nothing applied, when the document is not well-formed or its root is not
// "pr2g_3_file".
bool ReadSearchDocument(const QByteArray &xml, TSessionData &session, const QLocale &locale = QLocale());

} // namespace brx
