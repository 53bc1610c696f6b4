#pragma once

#include "results/ResultNodeRec.h"

#include <QElapsedTimer>
#include <QString>

#include <vector>

namespace brx {

// One file action as the journal keeps it.
struct TJournalEntry
{
    enum Kind : quint8 {
        Deleted = 1, // Path deleted (to the trash or for good)
        Moved = 2, // Path moved to Target; Identity is the moved file's
        NotFound = 3, // Path was gone: its row left the list
        Undone = 4, // the move of Path to Target was taken back
        Linked = 5, // Path replaced by a link to, or a clone of, Target: its row left the list
    };
    Kind What = Deleted;
    QString Path;
    QString Target;
    QString Line; // the log line written for it, or empty
    qint64 Size = 0;
    TRowIdentity Identity;
    bool operator==(const TJournalEntry &) const = default;
};

// The journal of a run of file actions: each action is appended before the
// next one starts, so that what was done is known even when the run never
// gets to save its session (a broken pipe, a second Ctrl+C, a kill). The
// disk is asked to keep it at most a tenth of a second later and when the
// journal closes, so a power cut loses at most that last tenth of a second:
// waiting for the disk after every file made a run of many small files
// crawl (a few milliseconds each). A run removes its journal once the session
// that tells the same has been saved; a journal found beside a session is
// folded into it when it is opened next.
class TActionJournal
{
public:
    TActionJournal() = default;
    ~TActionJournal();
    TActionJournal(const TActionJournal &) = delete;
    TActionJournal &operator=(const TActionJournal &) = delete;

    // The journal of a session file: beside it, with ".journal" added.
    static QString PathFor(const QString &sessionPath);

    // Opens path for appending, made when missing (mode 600, never through a
    // link). False with the reason when it cannot be written.
    bool Open(const QString &path, QString *errorText = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    // Appends one entry. False when it could not be written (or the disk
    // refused to keep what was written); the caller stops acting then.
    bool Append(const TJournalEntry &entry);
    // Closes and removes the journal: its entries are in a saved session.
    void Discard();
    void Close();

    // The entries of a journal, up to the first torn or damaged one; empty
    // for a missing file. False when the file is not a journal at all.
    static bool Read(const QString &path, std::vector<TJournalEntry> &entries);

private:
    bool sync();

    int m_fd = -1;
    QElapsedTimer m_synced;
    bool m_unsynced = false;
    QString m_path;
};

} // namespace brx
