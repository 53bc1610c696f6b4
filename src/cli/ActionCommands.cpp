/*
 * Runs the command-line file actions on a saved session: delete, move, link, remove, undo and
 * mark. Each command parses its arguments with parseOne, then opens the session through
 * OpenSession, which loads the settings, reads the file, folds in any journal left by an earlier
 * run, and builds the result list with protected folders applied. Commands that touch files count
 * the actionable marked rows and pass readyToAct before a pass runs, with OptionPrompts answering
 * the pass's questions from the options. finishPass then prints the outcome and either saves the
 * session and deletes the journal, or discards the journal when nothing changed.
 */
#include "cli/ActionCommands.h"

#include "cli/CliOutput.h"
#include "cli/CliPlatformServices.h"
#include "cli/CliScope.h"
#include "cli/Interrupt.h"
#include "config/ApplicationOption.h"
#include "config/Clock.h"
#include "config/DataFolders.h"
#include "config/DateTime.h"
#include "config/PathText.h"
#include "config/Prompts.h"
#include "config/SizeText.h"
#include "engine/SearchAborted.h"
#include "results/ActionJournal.h"
#include "results/ActionLock.h"
#include "results/EmptyFolders.h"
#include "results/FileActions.h"
#include "results/FileSizeText.h"
#include "results/HeldPath.h"
#include "results/LinkPass.h"
#include "results/Marking.h"
#include "results/MarkingConditions.h"
#include "results/MovePass.h"
#include "results/ResultList.h"
#include "results/SessionLog.h"
#include "results/UndoMoves.h"
#include "storage/LifetimeCounter.h"
#include "storage/SessionData.h"
#include "storage/saveLoadDoc.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace brx::cli {

namespace {

// Prefixes the message with the program and command name on stderr and hands back the given code,
// so callers can write `return fail(...)` or `code = fail(...)`.
int fail(const char *command, const QString &message, int code)
{
    std::fprintf(stderr, "duplicate-finder-cli %s: %s\n", command, message.toUtf8().constData());
    return code;
}

// Writes one line as UTF-8 with a newline. It serves both the action lines on stdout and the
// messages on stderr.
void printLine(FILE *stream, const QString &line)
{
    // The move error's carriage return would overwrite the line on a terminal.
    QString text = line;
    text.remove(QLatin1Char('\r'));
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
}

// These options are file-scope objects. Every command that adds them checks them through the same
// instance, as confirmed, readyToAct and runWithProgress do with parser.isSet.
const QCommandLineOption yesOption(
    QStringLiteral("yes"), QStringLiteral("Do not ask; needed without a terminal."));
const QCommandLineOption dryRunOption(
    QStringLiteral("dry-run"), QStringLiteral("Print what would happen and change nothing."));
const QCommandLineOption quietOption(
    QStringLiteral("quiet"), QStringLiteral("Show no progress, not even on a terminal."));
// Only delete and move add this option; when it is set, they give the pass an emptied-folder
// collector.
const QCommandLineOption removeEmptyOption(QStringLiteral("remove-empty-folders"),
    QStringLiteral("Then remove the folders below the searched folders that the files taken left empty."));
// delete hands this option to OptionPrompts through the group question; move passes it straight to
// TMovePass.
const QCommandLineOption wholeGroupsOption(QStringLiteral("whole-groups"),
    QStringLiteral("Also act on groups whose every file is marked (otherwise they are skipped)."));

// Answers the passes' questions from the command's options: a whole group
// only with --whole-groups, a changed file only with --force-changed, a
// network file never to the trash. Nothing is ever remembered ("Always").
class OptionPrompts final : public IPrompts
{
public:
    // Picks YesToAll or NoToAll for the whole-group question; forceChanged picks Yes or No for
    // each changed file.
    bool wholeGroups = false;
    bool forceChanged = false;
    ProgressLine *progress = nullptr; // erased before a message

    // Every kind of message goes to stderr through say, and the caption is dropped.
    void information(const QString &text, const QString &) override { say(text); }
    void warning(const QString &text, const QString &) override { say(text); }
    void error(const QString &text, const QString &) override { say(text); }
    // Plain questions are always answered No.
    PromptButton ask(const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        return PromptButton::No;
    }
    // Questions are recognised by their exact text or by the ending of their text. Any question
    // matched by none of these is answered No.
    AlwaysAnswer askWithAlways(
        const QString &text, const QString &, const QString &, PromptButtons, PromptIcon) override
    {
        if (text == QLatin1String(ConfirmDeleteGroupText))
            return { wholeGroups ? PromptButton::YesToAll : PromptButton::NoToAll, false };
        if (text == QLatin1String(ConfirmNetworkText))
            return { PromptButton::NoToAll, false };
        // Both spellings of the changed-file question are caught. Yes or No here covers that one
        // file only, unlike the ToAll answers above.
        if (text.endsWith(QLatin1String("has changed, delete anyway ?"))
            || text.endsWith(QLatin1String(" has been modified,delete anyway ?")))
            return { forceChanged ? PromptButton::Yes : PromptButton::No, false };
        return { PromptButton::No, false };
    }
    // The choosers give an empty path, because no dialog is ever shown here.
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }

private:
    // Clears the progress line first, so the message does not run into the progress text.
    void say(const QString &text)
    {
        if (progress)
            progress->clear();
        printLine(stderr, text);
    }
};

// A session opened for a command: its rows in a list with the protected
// folders applied, its log, the settings and the lifetime counters.
struct OpenSession
{
    // The name every fail message carries.
    const char *command;
    QString path;
    TSessionData session;
    TResultList list;
    TApplicationOption options;
    SystemClock clock;
    // Created only after the journal is folded, so its stored lines include what the earlier run
    // logged.
    std::unique_ptr<TSessionLog> log;
    TLifetimeCounter lifetime;
    // A copy of session.Info with the callback dropped and the counters pointed at lifetime. save
    // copies it back and clears both pointers, so no pointer goes into the file.
    TInfo info;
    // Built from the searched and protected folders. The passes use it, and so does RemoveEmpty.
    TActionScope scope;
    // Opened only for a real run; env hands it to the pass only while it is open.
    TActionJournal journal;
    // Taken by takeLock, never in a dry run.
    TActionLock lock;
    // A journal of an earlier run was folded in: saving the session ends it.
    bool folded = false;

    explicit OpenSession(const char *name)
        : command(name)
    {
    }

    // The order matters: settings, session file, journal fold, then log, scope, info, counters and
    // rows. A read failure reports the reader's error, or the generic invalid-format text when the
    // error is empty, with exitFailure.
    bool open(const QString &file, int &code)
    {
        path = file;
        options.LoadFromIni(DataFolder() + QLatin1String(SettingsFileName), clock);
        QString error;
        if (!ReadSessionFile(path, session, &error)) {
            code = fail(command, error.isEmpty() ? InvalidFileFormatText() : error, exitFailure);
            return false;
        }
        // Folded before the log and rows are built, so both already show what the earlier run did.
        if (!foldJournal(code))
            return false;
        log = std::make_unique<TSessionLog>(options, clock);
        for (const QString &line : std::as_const(session.Log))
            log->AppendStored(line);
        log->SetMoveRecords(session.Moves);
        scope = TActionScope(session.Folders, session.ProtectedFolders);
        info = session.Info;
        // No window listens here. The statistics count into the lifetime counters loaded just
        // below.
        info.OnStatisticsChanged = nullptr;
        info.LifetimeCounters = &lifetime;
        lifetime.Load(DataFolder() + QLatin1String(LifetimeCounterFileName));
        // Rows go into the list first; protection is then applied to them.
        session.MoveRowsInto(list, false);
        ProtectFolder(list, session.ProtectedFolders);
        // What the journal told is saved at once, so it is never told twice.
        if (folded) {
            // The result is not checked. When the save fails, folded stays true, so finishPass
            // saves again even if the pass changes nothing.
            int saveCode = exitOk;
            save(saveCode);
        }
        return true;
    }

    // What an earlier run did and recorded, but could not save (it was
    // killed, or its output was cut off), joins the session now.
    bool foldJournal(int &code)
    {
        std::vector<TJournalEntry> entries;
        const QString journalPath = TActionJournal::PathFor(path);
        // A journal that Read refuses stops the command before anything else. The user must move
        // the file away.
        if (!TActionJournal::Read(journalPath, entries)) {
            code = fail(command,
                QStringLiteral("%1 is not a journal of this program; move it away to go on").arg(journalPath),
                exitFailure);
            return false;
        }
        // With no entries, the session stays as it was read and folded stays false.
        if (entries.empty())
            return true;
        FoldJournal(entries, session);
        folded = true;
        std::fprintf(stderr,
            "duplicate-finder-cli %s: an earlier run stopped before it saved the session; the %d actions its "
            "journal records are now in the session\n",
            command, int(entries.size()));
        return true;
    }

    // The journal of this run, before anything is done to files.
    bool openJournal(bool dryRun, int &code)
    {
        // In a dry run no journal is opened, so env gives the pass none.
        if (dryRun)
            return true;
        QString error;
        // The journal lies at the path PathFor derives from the session file.
        if (journal.Open(TActionJournal::PathFor(path), &error))
            return true;
        code = fail(command, error + QStringLiteral(": nothing done"), exitFailure);
        return false;
    }

    // One file action at a time: waits while another runs.
    bool takeLock(bool dryRun, int &code)
    {
        if (dryRun)
            return true;
        QString error;
        // First tries without waiting. Only the busy error leads to the blocking Acquire; any
        // other error fails at once.
        if (lock.TryAcquire(&error))
            return true;
        if (error == QLatin1String(ActionBusyText)) {
            std::fprintf(
                stderr, "duplicate-finder-cli %s: waiting for another file action to finish...\n", command);
            if (lock.Acquire(&error))
                return true;
        }
        // readyToAct installs the interrupt handler before this call, so Ctrl+C during the wait
        // ends with the interrupt code, not a lock error.
        code = wasInterrupted() ? interruptedExitCode() : fail(command, error, exitFailure);
        return false;
    }

    bool save(int &code)
    {
        // Log lines, move records and statistics go back into the session before it is written.
        // The rows come from the list, not from session.Rows.
        session.Log = log->Lines();
        session.Moves = log->MoveRecords();
        session.Info = info;
        session.Info.OnStatisticsChanged = nullptr;
        session.Info.LifetimeCounters = nullptr;
        QString error;
        if (WriteSessionFile(path, session, list.rows(), &error)) {
            // The session tells all the journal did.
            if (journal.isOpen() || folded) {
                journal.Close();
                ::unlink(TextToPath(TActionJournal::PathFor(path)).constData());
            }
            folded = false;
            return true;
        }
        // On failure the journal stays open and on disk, and folded keeps its value.
        code = fail(command, QStringLiteral("cannot save the session: %1").arg(error), exitFailure);
        return false;
    }

    // Before anything is done to files: the session must be writable
    // afterwards, or the files and the session would disagree.
    bool canSave(bool dryRun, int &code) const
    {
        if (dryRun)
            return true;
        // Only checks permissions with access(): write and search on the folder, and write on the
        // file if it exists. Nothing is written here.
        const QFileInfo file(path);
        const QByteArray folder = QFile::encodeName(file.absolutePath());
        if (::access(folder.constData(), W_OK | X_OK) != 0
            || (file.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)) {
            code = fail(
                command, QStringLiteral("cannot save the session %1: nothing done").arg(path), exitFailure);
            return false;
        }
        return true;
    }

    // Called only when the pass changed a counter, and before the session is saved.
    void saveCounters() { lifetime.Save(DataFolder() + QLatin1String(LifetimeCounterFileName)); }

    // Wires the session's list, settings, log, statistics and scope into the pass.
    // sameContentGroups is true only for a true-duplicate search. The journal is null whenever
    // none is open, as in a dry run.
    TFileActionEnv env(IPrompts &prompts, IPlatformServices &platform)
    {
        TFileActionEnv e;
        e.list = &list;
        e.options = &options;
        e.prompts = &prompts;
        e.platform = &platform;
        e.log = log.get();
        e.info = &info;
        e.aborted = &SearchAborted;
        e.scope = &scope;
        e.sameContentGroups = session.Criteria.searchMode == smTrueDuplicate;
        e.journal = journal.isOpen() ? &journal : nullptr;
        return e;
    }
};

// withRule allows a second positional argument for the rule. --help prints the help and exits the
// process with exitOk through showHelp.
bool parseOne(const char *command, QCommandLineParser &parser, const QStringList &args, QString &file,
    int &code, bool withRule = false)
{
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A session file (.brx or .pr2g)."));
    if (withRule)
        parser.addPositionalArgument(
            QStringLiteral("RULE"), QStringLiteral("A marking rule (see above)."), QStringLiteral("[RULE]"));
    QString error;
    if (!parseCommand(parser, args, error)) {
        code = fail(command, error, exitUsage);
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(exitOk);
    if (parser.positionalArguments().isEmpty()) {
        code = fail(command, QStringLiteral("give one session FILE"), exitUsage);
        return false;
    }
    // For example, `delete a.brx b.brx` names "b.brx" as one too many. With withRule, a third
    // argument is refused the same way.
    if (parser.positionalArguments().size() > (withRule ? 2 : 1)) {
        code = fail(command,
            QStringLiteral("give one session FILE; \"%1\" is one too many")
                .arg(parser.positionalArguments().last()),
            exitUsage);
        return false;
    }
    file = parser.positionalArguments().first();
    return true;
}

// The marked rows a file action takes: marked, visible, not protected.
struct MarkedCount
{
    // files and bytes cover the rows IsActionable accepts. protectedMarked counts rows that are
    // marked and visible but disabled, so the user can be told why they stay.
    int files = 0;
    qint64 bytes = 0;
    int protectedMarked = 0;
};
MarkedCount countMarked(const TResultList &list)
{
    MarkedCount count;
    for (const TResultNodeRec &rec : list.rows()) {
        if (IsActionable(rec)) {
            ++count.files;
            count.bytes += rec.Size;
        } else if (rec.isMarked() && rec.isVisible() && rec.isDisabled()) {
            ++count.protectedMarked;
        }
    }
    return count;
}

// Asks once on a terminal; without one the command refuses unless --yes.
bool confirmed(const char *command, const QString &question, const QCommandLineParser &parser, int &code)
{
    // --dry-run needs no answer either, since it changes nothing.
    if (parser.isSet(yesOption) || parser.isSet(dryRunOption))
        return true;
    // Checks stdin, not stderr: the question is printed on stderr, but the answer must come from a
    // terminal.
    if (!::isatty(STDIN_FILENO)) {
        code = fail(command, QStringLiteral("no terminal to ask on: give --yes to go ahead, or --dry-run"),
            exitUsage);
        return false;
    }
    std::fprintf(stderr, "%s [y/N] ", question.toUtf8().constData());
    std::fflush(stderr);
    // fgets reads at most 63 bytes. End of input without a line refuses, like a "no".
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin)) {
        code = fail(command, QStringLiteral("nothing done"), exitFailure);
        return false;
    }
    // The answer is trimmed and lower-cased, so "  Yes" is accepted. An empty line or "n" gives
    // "nothing done".
    const QString text = QString::fromLocal8Bit(answer).trimmed().toLower();
    if (text == QLatin1String("y") || text == QLatin1String("yes"))
        return true;
    code = fail(command, QStringLiteral("nothing done"), exitFailure);
    return false;
}

// Prints what the pass did, skipped and failed; saves what changed. The exit code.
// What every file action does before its pass: the session can be saved,
// the user agreed, Ctrl+C is caught, the one-at-a-time lock is held and the
// journal is open. False with code set when the action must not start.
bool readyToAct(
    OpenSession &s, const char *command, const QString &question, const QCommandLineParser &parser, int &code)
{
    // canSave and the confirmation come first, so a refusal leaves no lock taken and no journal
    // opened. The journal opens last, once the lock is held.
    const bool dryRun = parser.isSet(dryRunOption);
    if (!s.canSave(dryRun, code) || !confirmed(command, question, parser, code))
        return false;
    // Installed before the lock wait, so Ctrl+C can end that wait too.
    installInterruptHandler();
    return s.takeLock(dryRun, code) && s.openJournal(dryRun, code);
}

// Runs a pass to its end; one that lasts over a second shows its progress.
void runWithProgress(
    TFileActionPass &pass, const QString &caption, const QCommandLineParser &parser, OptionPrompts &prompts)
{
    // The quiet flag turns the display off. The callback is attached only when the line is
    // enabled.
    ProgressLine progress(false, parser.isSet(quietOption));
    progress.begin(caption, QStringLiteral("files"), 1000);
    prompts.progress = &progress;
    if (progress.enabled())
        pass.OnProgress = [&progress](const TActionProgress &p) { progress.update(p.done, p.total, p.path); };
    pass.Run();
    // The callback and the prompts' pointer refer to this local ProgressLine, so both are cleared
    // before it goes out of scope.
    pass.OnProgress = nullptr;
    prompts.progress = nullptr;
}

// Removes (or in a dry run names) the folders the pass left empty, printed
// and logged like the files; false when one could not be removed.
bool removeEmptiedFolders(OpenSession &s, const TEmptiedFolders &emptied, bool dryRun)
{
    // A dry run prints each folder with "would: " and logs nothing. A real removal is printed and
    // also added to the session log.
    const TEmptiedFolders::TOutcome outcome = emptied.RemoveEmpty(s.scope, dryRun);
    for (const QString &folder : outcome.Removed) {
        const QString line = QLatin1String("Remove folder ") + folder;
        printLine(stdout, dryRun ? QLatin1String("would: ") + line : line);
        if (!dryRun)
            s.log->Add(line);
    }
    for (const QString &line : outcome.Errors)
        printLine(stderr, line);
    return outcome.Errors.isEmpty();
}

// Actions go to stdout, with "would: " before each in a dry run. Skipped lines and errors go to
// stderr. The code is exitFailure if the pass or the folder removal reported an error.
int finishPass(
    OpenSession &s, TFileActionPass &pass, bool countersChanged, const TEmptiedFolders *emptied = nullptr)
{
    const char *prefix = pass.isDryRun() ? "would: " : "";
    for (const QString &line : pass.Actions())
        printLine(stdout, QString::fromLatin1(prefix) + line);
    for (const QString &line : pass.Skipped())
        printLine(stderr,
            QStringLiteral("duplicate-finder-cli %1: skipped %2").arg(QLatin1String(s.command), line));
    for (const QString &line : pass.Errors())
        printLine(stderr, line);
    int code = pass.Errors().isEmpty() ? exitOk : exitFailure;
    if (emptied && !removeEmptiedFolders(s, *emptied, pass.isDryRun()))
        code = exitFailure;
    // Saves only for a real run that changed the session or acted, or when a folded journal still
    // awaits its save. Counters are saved just before the session.
    if (!pass.isDryRun() && (pass.SessionModified() || !pass.Actions().isEmpty() || s.folded)) {
        if (countersChanged)
            s.saveCounters();
        if (!s.save(code))
            return code; // the journal stays: the next run folds it in
    } else if (s.journal.isOpen()) {
        // Discarding the empty journal leaves no file for the next run to fold.
        s.journal.Discard(); // nothing was done
    }
    // Checked after saving, so what was done before Ctrl+C is kept, then reported with the
    // interrupt code.
    if (wasInterrupted())
        return interruptedExitCode();
    return code;
}

// Skip reasons are recognised by the ending of each line. Each hint is printed once, however many
// lines match it, and protected rows are counted one by one.
void printSkipHints(const TFileActionPass &pass)
{
    bool group = false, changed = false, network = false;
    for (const QString &line : pass.Skipped()) {
        group = group || line.endsWith(QLatin1String("every file of the group is marked"));
        changed = changed || line.endsWith(QLatin1String("changed since the search"));
        network = network || line.endsWith(QLatin1String("not deleted permanently"));
    }
    if (group)
        std::fputs(
            "Groups whose every file is marked are left alone; --whole-groups acts on them too.\n", stderr);
    if (changed)
        std::fputs(
            "Files changed since the search are left alone; --force-changed deletes them too.\n", stderr);
    if (network)
        std::fputs("Files on network file systems have no trash here; --permanent deletes them.\n", stderr);
    int protectedRows = 0;
    for (const QString &line : pass.Skipped())
        protectedRows += line.endsWith(QLatin1String(ProtectedSuffix)) ? 1 : 0;
    if (protectedRows > 0)
        std::fprintf(stderr, "%d marked files lie in protected folders and stay.\n", protectedRows);
}

// An empty selection is not an error: the exit is exitOk, with the protected count told first when
// there is one.
int noMarkedFiles(const char *command, const MarkedCount &count)
{
    if (count.protectedMarked > 0)
        std::fprintf(stderr, "duplicate-finder-cli %s: %d marked files lie in protected folders and stay\n",
            command, count.protectedMarked);
    std::printf("No marked files.\n");
    return exitOk;
}

} // namespace

int runDelete(const QStringList &args)
{
    const char *command = "delete";
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Delete the marked files of a saved session (to the "
                                                    "trash unless --permanent), as the result window does."));
    const QCommandLineOption permanent(
        QStringLiteral("permanent"), QStringLiteral("Delete for good, not to the trash."));
    const QCommandLineOption forceChanged(QStringLiteral("force-changed"),
        QStringLiteral("Also delete files whose size or date changed since the search."));
    parser.addOptions({ permanent, dryRunOption, yesOption, quietOption, removeEmptyOption, wholeGroupsOption,
        forceChanged });
    QString file;
    int code = exitOk;
    if (!parseOne(command, parser, args, file, code))
        return code;
    OpenSession s(command);
    if (!s.open(file, code))
        return code;
    const MarkedCount count = countMarked(s.list);
    if (count.files == 0)
        return noMarkedFiles(command, count);
    // 1 deletes for good and 0 sends to the trash, as --permanent chooses.
    s.options.deleteMethod = parser.isSet(permanent) ? 1 : 0;
    // Every question goes to the options below, whatever the settings switched off.
    s.options.isConfDelFileAll = s.options.isConfDelFileModified = s.options.isConfDelNetwork = true;
    // With --permanent and 3 files, for example, this asks "Delete 3 marked files (size) for
    // good?".
    const QString question
        = QStringLiteral("Delete %1 marked files (%2) %3?")
              .arg(count.files)
              .arg(FormatFileSize(count.bytes))
              .arg(parser.isSet(permanent) ? QStringLiteral("for good") : QStringLiteral("to the trash"));
    if (!readyToAct(s, command, question, parser, code))
        return code;
    OptionPrompts prompts;
    prompts.wholeGroups = parser.isSet(wholeGroupsOption);
    prompts.forceChanged = parser.isSet(forceChanged);
    CliPlatformServices platform;
    TEmptiedFolders emptied;
    TFileActionEnv env = s.env(prompts, platform);
    // Null leaves the pass without a collector, so no folder is removed.
    env.emptiedFolders = parser.isSet(removeEmptyOption) ? &emptied : nullptr;
    TDeletePass pass(env);
    pass.setDryRun(parser.isSet(dryRunOption));
    pass.setRecordActions(true);
    // Taken before the pass, so the report covers this run only. For example, 10 before and 13
    // after prints "Deleted 3 files" and saves the counters.
    const qint32 before = s.info.DeletedFile;
    const qint64 bytesBefore = s.info.DeletedSpace;
    runWithProgress(pass, QStringLiteral("Deleting"), parser, prompts);
    code = finishPass(s, pass, s.info.DeletedFile != before, env.emptiedFolders);
    printSkipHints(pass);
    if (!pass.isDryRun())
        std::printf("Deleted %d files (%s).\n", s.info.DeletedFile - before,
            FormatFileSize(s.info.DeletedSpace - bytesBefore).toUtf8().constData());
    return code;
}

int runMove(const QStringList &args)
{
    const char *command = "move";
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Move the marked files of a saved session into a folder."));
    const QCommandLineOption to(
        QStringLiteral("to"), QStringLiteral("The destination folder."), QStringLiteral("DIR"));
    const QCommandLineOption onConflict(QStringLiteral("on-conflict"),
        QStringLiteral("When the folder holds a file of the same name: rename (a(1).txt, the default), "
                       "overwrite, or skip."),
        QStringLiteral("rename|overwrite|skip"), QStringLiteral("rename"));
    parser.addOptions(
        { to, onConflict, dryRunOption, yesOption, quietOption, removeEmptyOption, wholeGroupsOption });
    QString file;
    int code = exitOk;
    if (!parseOne(command, parser, args, file, code))
        return code;
    // The destination is resolved and checked before the session opens, so a bad --to touches
    // nothing. An empty folder adds the hint to the problem.
    const QString folder = ResolveMoveDestination(parser.value(to));
    if (const QString problem = CheckMoveDestination(folder); !problem.isEmpty())
        return fail(command, folder.isEmpty() ? problem + QStringLiteral(" (--to DIR)") : problem, exitUsage);
    TMoveConflict conflict;
    const QString choice = parser.value(onConflict);
    // Any other value is refused before the session is opened.
    if (choice == QLatin1String("rename"))
        conflict = mcAutoResolve;
    else if (choice == QLatin1String("overwrite"))
        conflict = mcOverwrite;
    else if (choice == QLatin1String("skip"))
        conflict = mcSkip;
    else
        return fail(command,
            QStringLiteral("--on-conflict: \"%1\" is not rename, overwrite or skip").arg(choice), exitUsage);
    OpenSession s(command);
    if (!s.open(file, code))
        return code;
    const MarkedCount count = countMarked(s.list);
    if (count.files == 0)
        return noMarkedFiles(command, count);
    const QString destination = folder;
    const QString question = QStringLiteral("Move %1 marked files (%2) to %3?")
                                 .arg(count.files)
                                 .arg(FormatFileSize(count.bytes), destination);
    if (!readyToAct(s, command, question, parser, code))
        return code;
    OptionPrompts prompts;
    CliPlatformServices platform;
    TEmptiedFolders emptied;
    TFileActionEnv env = s.env(prompts, platform);
    env.emptiedFolders = parser.isSet(removeEmptyOption) ? &emptied : nullptr;
    TMovePass pass(env, destination, conflict, parser.isSet(wholeGroupsOption));
    pass.setDryRun(parser.isSet(dryRunOption));
    pass.setRecordActions(true);
    // A changed MovedFile decides whether the lifetime counters are saved.
    const qint32 before = s.info.MovedFile;
    runWithProgress(pass, QStringLiteral("Moving"), parser, prompts);
    code = finishPass(s, pass, s.info.MovedFile != before, env.emptiedFolders);
    printSkipHints(pass);
    if (!pass.isDryRun()) {
        // Only action lines that begin with "Move " count as moved files.
        int moved = 0;
        for (const QString &line : pass.Actions())
            moved += line.startsWith(QLatin1String("Move ")) ? 1 : 0;
        std::printf("Moved %d files.\n", moved);
    }
    return code;
}

int runLink(const QStringList &args)
{
    const char *command = "link";
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Replace the marked files of a saved true-duplicate session with links to, or clones "
                       "of, the kept file of their group (its first unmarked file), keeping their names."));
    const QCommandLineOption kind(QStringLiteral("kind"),
        QStringLiteral("hard (another name of the kept file), symbolic, or clone (a copy that shares the "
                       "kept file's extents, on btrfs or XFS)."),
        QStringLiteral("hard|symbolic|clone"));
    const QCommandLineOption relative(QStringLiteral("relative"),
        QStringLiteral("Symbolic links by a relative path (absolute by default)."));
    parser.addOptions({ kind, relative, dryRunOption, yesOption, quietOption });
    QString file;
    int code = exitOk;
    if (!parseOne(command, parser, args, file, code))
        return code;
    // With no --kind the value is empty and matches nothing, so --kind is required in effect.
    static const std::pair<const char *, TLinkKind> kinds[]
        = { { "hard", TLinkKind::Hard }, { "symbolic", TLinkKind::Symbolic }, { "clone", TLinkKind::Clone } };
    const auto chosen = std::find_if(std::begin(kinds), std::end(kinds),
        [&](const auto &k) { return parser.value(kind) == QLatin1String(k.first); });
    if (chosen == std::end(kinds))
        return fail(command, QStringLiteral("--kind must be hard, symbolic or clone"), exitUsage);
    // Checked before opening, like the kind itself.
    if (parser.isSet(relative) && chosen->second != TLinkKind::Symbolic)
        return fail(command, QStringLiteral("--relative goes with --kind symbolic only"), exitUsage);
    OpenSession s(command);
    if (!s.open(file, code))
        return code;
    // Checked after open, so a folded journal may already have been saved when this refusal comes.
    if (s.session.Criteria.searchMode != smTrueDuplicate)
        return fail(command,
            QStringLiteral("only the files of a true-duplicate search are known to be equal; this session "
                           "is of another mode"),
            exitFailure);
    const MarkedCount count = countMarked(s.list);
    if (count.files == 0)
        return noMarkedFiles(command, count);
    QString question;
    switch (chosen->second) {
    case TLinkKind::Hard:
        // Both %1 markers take the count, because arg fills every occurrence of the lowest marker.
        // %2 then takes the size.
        question = QStringLiteral("Replace %1 marked files (%2) with hard links to their kept copies? The %1 "
                                  "files will share the permissions and dates of the kept copy.");
        break;
    case TLinkKind::Symbolic:
        question = QStringLiteral("Replace %1 marked files (%2) with symbolic links to their kept copies?");
        break;
    case TLinkKind::Clone:
        question = QStringLiteral("Replace %1 marked files (%2) with clones of their kept copies?");
        break;
    }
    question = question.arg(count.files).arg(FormatFileSize(count.bytes));
    if (!readyToAct(s, command, question, parser, code))
        return code;
    OptionPrompts prompts;
    CliPlatformServices platform;
    TLinkPass pass(s.env(prompts, platform), chosen->second, parser.isSet(relative));
    pass.setDryRun(parser.isSet(dryRunOption));
    pass.setRecordActions(true);
    runWithProgress(pass, QStringLiteral("Linking"), parser, prompts);
    // No statistic is compared here, so the lifetime counters are not saved for links.
    code = finishPass(s, pass, false);
    printSkipHints(pass);
    // Replaced and FreedBytes come from the pass itself, not from the statistics.
    if (!pass.isDryRun())
        std::printf("Replaced %d files (%s freed). Undo cannot take this back.\n", pass.Replaced(),
            FormatFileSize(pass.FreedBytes()).toUtf8().constData());
    return code;
}

// No lock, journal or interrupt handler is used, because only the session changes. Protected rows
// count here too, unlike countMarked.
int runRemove(const QStringList &args)
{
    const char *command = "remove";
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Remove the marked rows from a saved session; the files themselves are not touched."));
    parser.addOptions({ dryRunOption, yesOption });
    QString file;
    int code = exitOk;
    if (!parseOne(command, parser, args, file, code))
        return code;
    OpenSession s(command);
    if (!s.open(file, code))
        return code;
    int marked = 0;
    for (const TResultNodeRec &rec : s.list.rows())
        marked += rec.isMarked() && rec.isVisible() ? 1 : 0;
    // The empty count prints no protected-folder hint.
    if (marked == 0)
        return noMarkedFiles(command, {});
    if (!s.canSave(parser.isSet(dryRunOption), code))
        return code;
    if (!confirmed(command,
            QStringLiteral("Remove %1 marked rows from the session (the files stay)?").arg(marked), parser,
            code))
        return code;
    OptionPrompts prompts;
    CliPlatformServices platform;
    TRemovePass pass(s.env(prompts, platform));
    pass.setDryRun(parser.isSet(dryRunOption));
    pass.setRecordActions(true);
    // Runs without a progress line, since no file is touched.
    pass.Run();
    return finishPass(s, pass, false);
}

int runUndo(const QStringList &args)
{
    const char *command = "undo";
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Move files back that a logged move took away. Without "
                                                    "--all or --line, list the moves that can be undone."));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Undo every logged move."));
    const QCommandLineOption line(QStringLiteral("line"),
        QStringLiteral("Undo this move (as the list numbers them; may repeat, or N,M,...)."),
        QStringLiteral("N"));
    parser.addOptions({ all, line, dryRunOption, yesOption, quietOption });
    QString file;
    int code = exitOk;
    if (!parseOne(command, parser, args, file, code))
        return code;
    if (parser.isSet(all) && parser.isSet(line))
        return fail(command, QStringLiteral("give --all or --line, not both"), exitUsage);
    OpenSession s(command);
    if (!s.open(file, code))
        return code;
    // Numbered from 1 in the listing below, and --line refers to those numbers.
    const std::vector<TUndoEntry> entries = UndoEntriesFromLog(*s.log);
    if (!parser.isSet(all) && !parser.isSet(line)) {
        if (entries.empty())
            std::printf("No move to undo.\n");
        for (size_t i = 0; i < entries.size(); ++i)
            printLine(stdout,
                QStringLiteral("%1: %2 <- %3").arg(i + 1).arg(entries[i].Origin, entries[i].Destination));
        return exitOk;
    }
    std::vector<TUndoEntry> selected;
    if (parser.isSet(all)) {
        selected = entries;
    } else {
        const QStringList numbers = parser.values(line).join(QLatin1Char(',')).split(QLatin1Char(','));
        std::vector<bool> chosen(entries.size(), false);
        for (const QString &text : numbers) {
            bool ok = false;
            const int number = text.toInt(&ok);
            // One bad number, such as 0 or a number past the list, refuses the whole command
            // before anything is moved.
            if (!ok || number < 1 || size_t(number) > entries.size())
                return fail(command, QStringLiteral("--line %1: no move to undo with that number").arg(text),
                    exitUsage);
            chosen[size_t(number - 1)] = true;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            if (chosen[i])
                selected.push_back(entries[i]);
    }
    // Reached with --all when the log holds no move.
    if (selected.empty()) {
        std::printf("No move to undo.\n");
        return exitOk;
    }
    if (!readyToAct(s, command, QStringLiteral("Move %1 files back?").arg(selected.size()), parser, code))
        return code;
    OptionPrompts prompts;
    CliPlatformServices platform;
    TFileActionEnv env = s.env(prompts, platform);
    env.list = nullptr; // files moved back do not return to the list
    TUndoPass pass(env, std::move(selected));
    pass.setDryRun(parser.isSet(dryRunOption));
    pass.setRecordActions(true);
    runWithProgress(pass, QStringLiteral("Moving back"), parser, prompts);
    return finishPass(s, pass, false);
}

int runMark(const QStringList &args)
{
    const char *command = "mark";
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Mark rows of a saved session. RULE: all, none, invert, older, newer, smaller, bigger, "
        "lower-bitrate, "
        "higher-bitrate, shorter-track, longer-track, smaller-dimension, bigger-dimension (keep one file per "
        "group by that key); or --folder DIR (same-folder marking); or the conditions --min-size, "
        "--max-size, "
        "--ext, --since, --until. Files in protected folders are never marked or unmarked."));
    const QCommandLineOption folder(
        QStringLiteral("folder"), QStringLiteral("Mark by this folder (may repeat)."), QStringLiteral("DIR"));
    const QCommandLineOption subfolders(QStringLiteral("subfolders"), QStringLiteral("Include sub folders."));
    const QCommandLineOption action(QStringLiteral("action"),
        QStringLiteral(
            "0 mark matched, unmark others (default); 1 unmark matched, mark others; 2 mark matched; "
            "3 unmark matched."),
        QStringLiteral("0..3"), QStringLiteral("0"));
    const QCommandLineOption exceptOne(QStringLiteral("except-one"),
        QStringLiteral("Unmark the first file of a group that would be marked whole."));
    const QCommandLineOption minSize(
        QStringLiteral("min-size"), QStringLiteral("Condition: size at least SIZE."), QStringLiteral("SIZE"));
    const QCommandLineOption maxSize(
        QStringLiteral("max-size"), QStringLiteral("Condition: size at most SIZE."), QStringLiteral("SIZE"));
    const QCommandLineOption ext(QStringLiteral("ext"),
        QStringLiteral("Condition: one of these extensions (mp3,jpg)."), QStringLiteral("LIST"));
    const QCommandLineOption since(QStringLiteral("since"),
        QStringLiteral("Condition: modified on or after this day."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption until(QStringLiteral("until"),
        QStringLiteral("Condition: modified on or before this day."), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption protect(QStringLiteral("protect"),
        QStringLiteral("Protect this folder from now on (stored in the session; may repeat)."),
        QStringLiteral("DIR"));
    parser.addOptions(
        { folder, subfolders, action, exceptOne, minSize, maxSize, ext, since, until, protect });
    QString file;
    int code = exitOk;
    if (!parseOne(command, parser, args, file, code, true))
        return code;

    // Maps each RULE word to its marking tag. The tag stays 0 when no RULE is given.
    static const QList<QPair<QString, int>> rules = {
        { QStringLiteral("all"), amAll },
        { QStringLiteral("none"), amNone },
        { QStringLiteral("invert"), amInvert },
        { QStringLiteral("older"), amOlder },
        { QStringLiteral("newer"), amNewer },
        { QStringLiteral("smaller"), amSmaller },
        { QStringLiteral("bigger"), amBigger },
        { QStringLiteral("lower-bitrate"), amLowerBitrate },
        { QStringLiteral("higher-bitrate"), amHigherBitrate },
        { QStringLiteral("shorter-track"), amShorterTrack },
        { QStringLiteral("longer-track"), amLongerTrack },
        { QStringLiteral("smaller-dimension"), amSmallerDimension },
        { QStringLiteral("bigger-dimension"), amBiggerDimension },
    };
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 2)
        return fail(command, QStringLiteral("give one session FILE and at most one RULE"), exitUsage);
    int tag = 0;
    if (positional.size() == 2) {
        for (const auto &rule : rules)
            if (rule.first == positional.at(1))
                tag = rule.second;
        if (tag == 0)
            return fail(command, QStringLiteral("unknown RULE \"%1\"").arg(positional.at(1)), exitUsage);
    }
    TMarkingConditions conditions;
    QString error;
    // Either bound switches on the size condition. A value parseSizeArgument refuses sets error
    // for the single fail below.
    const auto readSize = [&](const QCommandLineOption &option, qint64 &bytes) {
        if (!parser.isSet(option))
            return true;
        const TSizeValue value = parseSizeArgument(parser.value(option));
        if (!value.ok()) {
            error = QStringLiteral("--%1: %2").arg(option.names().first(), value.error);
            return false;
        }
        bytes = value.bytes;
        conditions.UseSize = true;
        return true;
    };
    // A day counts from its midnight. Dates that do not exist, such as 2024-02-30, and years
    // before 1900 are refused.
    const auto readDay = [&](const QCommandLineOption &option, TDateTime &day) {
        if (!parser.isSet(option))
            return true;
        const QDate date = QDate::fromString(parser.value(option), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid() || date.year() < 1900) {
            error = QStringLiteral("--%1: \"%2\" is not a date of the form YYYY-MM-DD")
                        .arg(option.names().first(), parser.value(option));
            return false;
        }
        day = toDateTime(QDateTime(date, QTime(0, 0)));
        conditions.UseDate = true;
        return true;
    };
    if (!readSize(minSize, conditions.MinSize) || !readSize(maxSize, conditions.MaxSize)
        || !readDay(since, conditions.From) || !readDay(until, conditions.To))
        return fail(command, error, exitUsage);
    if (parser.isSet(ext)) {
        conditions.UseExtension = true;
        // Entries are trimmed and lower-cased, and a leading dot is dropped, so " .MP3,jpg" gives
        // "mp3" and "jpg".
        for (QString e : parser.value(ext).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            e = e.trimmed().toLower();
            if (e.startsWith(QLatin1Char('.')))
                e.remove(0, 1);
            if (!e.isEmpty())
                conditions.Extensions.insert(e);
        }
    }
    bool ok = false;
    const int actionValue = parser.value(action).toInt(&ok);
    // The same value serves DoMarking and the folder marking as its action.
    if (!ok || actionValue < 0 || actionValue > 3)
        return fail(command, QStringLiteral("--action: give 0, 1, 2 or 3"), exitUsage);
    QStringList folders;
    // Absolute with a trailing slash, so the folders compare as path prefixes.
    for (const QString &dir : parser.values(folder))
        folders << withTrailingSlash(QFileInfo(dir).absoluteFilePath());
    const bool hasConditions = conditions.UseSize || conditions.UseDate || conditions.UseExtension;
    // With conditions, the folders narrow those conditions. Without conditions, they drive
    // same-folder marking below.
    if (!folders.isEmpty() && hasConditions) {
        conditions.UseFolder = true;
        conditions.Folders = folders;
        conditions.IncludeSubFolders = parser.isSet(subfolders);
    }
    // Exactly one kind must be given. A RULE plus --ext makes 2, and nothing at all makes 0; both
    // are refused.
    const int kinds = (tag != 0) + (!folders.isEmpty() || hasConditions);
    if (kinds != 1)
        return fail(command, QStringLiteral("give one RULE, or --folder, or marking conditions"), exitUsage);
    if (hasConditions) {
        const TConditionsCheck check = CheckConditions(conditions);
        if (!check.ok())
            return fail(command, check.message, exitUsage);
    }

    OpenSession s(command);
    if (!s.open(file, code))
        return code;
    // Applied after open and before marking. The folders are stored in the session, and the
    // protection is applied again to the list, new folders included.
    for (const QString &dir : parser.values(protect)) {
        if (!QFileInfo(dir).isDir())
            return fail(command, QStringLiteral("--protect: \"%1\" is not a folder").arg(dir), exitUsage);
        s.session.ProtectedFolders << QFileInfo(dir).absoluteFilePath();
    }
    ProtectFolder(s.list, s.session.ProtectedFolders);
    if (tag != 0) {
        AutoMark(s.list, tag);
    } else if (hasConditions) {
        // Marking here is never aborted.
        std::atomic<bool> never { false };
        DoMarking(s.list, conditions, actionValue, parser.isSet(exceptOne), never);
    } else {
        MarkSameFolder(s.list, folders, parser.isSet(subfolders), TFolderMarkAction(actionValue),
            parser.isSet(exceptOne));
    }
    // Counts every marked row, visible or not. A group counts again whenever its rows are split by
    // another group's, so marked groups 1, 1, 2, 1 count 3.
    int marked = 0, groups = 0;
    qint64 bytes = 0;
    qint32 lastGroup = 0;
    bool first = true;
    for (const TResultNodeRec &rec : s.list.rows()) {
        if (!rec.isMarked())
            continue;
        ++marked;
        bytes += rec.Size;
        if (first || rec.GroupId != lastGroup)
            ++groups;
        first = false;
        lastGroup = rec.GroupId;
    }
    // The session is saved even when the marking changed nothing.
    if (!s.save(code))
        return code;
    std::printf(
        "%d files marked (%s) in %d groups.\n", marked, FormatFileSize(bytes).toUtf8().constData(), groups);
    return exitOk;
}

} // namespace brx::cli
