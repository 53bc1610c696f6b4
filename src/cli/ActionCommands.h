#pragma once

#include <QStringList>

namespace brx::cli {

// Commands that act on a saved session's result, as the result window does:
// the session's protected folders are applied first, the file actions use
// the same checks, log lines, counters and error texts, and the session file
// is rewritten (safely, as saves are) with what changed.

// duplicate-finder-cli mark FILE.brx RULE | --folder DIR... | conditions
int runMark(const QStringList &args);
// duplicate-finder-cli delete FILE.brx [--permanent] [--dry-run] [--yes] [--whole-groups] [--force-changed]
int runDelete(const QStringList &args);
// duplicate-finder-cli move FILE.brx --to DIR [--on-conflict rename|overwrite|skip] [--dry-run] [--yes]
int runMove(const QStringList &args);
// duplicate-finder-cli link FILE.brx --kind hard|symbolic|clone [--relative] [--dry-run] [--yes]
int runLink(const QStringList &args);
// duplicate-finder-cli remove FILE.brx [--dry-run] [--yes]
int runRemove(const QStringList &args);
// duplicate-finder-cli undo FILE.brx [--all | --line N...] [--dry-run] [--yes]
int runUndo(const QStringList &args);

// The commands above by name, for the dispatcher.
struct ActionCommand
{
    const char *name;
    int (*run)(const QStringList &args);
};
inline const ActionCommand (&actionCommands())[6]
{
    static const ActionCommand commands[6] = { { "mark", runMark }, { "delete", runDelete },
        { "move", runMove }, { "link", runLink }, { "remove", runRemove }, { "undo", runUndo } };
    return commands;
}

} // namespace brx::cli
