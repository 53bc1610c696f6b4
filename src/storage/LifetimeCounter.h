#pragma once

#include "results/Info.h"

#include <QLocale>
#include <QString>

namespace brx {

// The counters file in DataFolder.
inline constexpr char LifetimeCounterFileName[] = "brx.cnt";

// What was deleted and moved over every session the program has run. Read
// once at start-up, added to by TInfo's adders, written when the program
// ends (or before a shutdown after a search). Sums saturate instead of
// wrapping around.
class TLifetimeCounter final : public ILifetimeCounters
{
public:
    // Section "General", keys AllSessionDeleted, AllSessionMoved,
    // AllSessionDeletedFz, AllSessionMovedFz. A missing file or key gives 0;
    // a value that is no whole number leaves that counter as it was.
    void Load(const QString &path);
    // Writes the four keys, keeping the file's other keys and sections. A
    // file that exists but cannot be read (unreadable, not a regular file,
    // too large) is not replaced, so nothing in it is lost; false then, and
    // when writing fails. Callers do not report a failure.
    bool Save(const QString &path) const;

    void AddDeleted(qint32 files, qint64 bytes) override;
    void AddMoved(qint32 files, qint64 bytes) override;

    qint64 DeletedFiles() const { return m_deletedFiles; }
    qint64 MovedFiles() const { return m_movedFiles; }
    qint64 DeletedBytes() const { return m_deletedBytes; }
    qint64 MovedBytes() const { return m_movedBytes; }

    // The counter window's "All Session" lines: "3 [3 KB]".
    QString DeletedText(const QLocale &locale = QLocale()) const;
    QString MovedText(const QLocale &locale = QLocale()) const;

private:
    qint64 m_deletedFiles = 0;
    qint64 m_movedFiles = 0;
    qint64 m_deletedBytes = 0;
    qint64 m_movedBytes = 0;
};

} // namespace brx
