/*
 * Tests the session lifecycle against a fake window, scripted prompts, fake platform services and
 * a temporary directory, while real session files are written and read on disk. Fixture wires
 * these pieces together, and its endSearch leaves the session locked and unsaved the way a
 * finished search does. Each test drives lifecycle commands (new, save, save as, open, autosave
 * and shutdown, reopen, undo) and then checks the caption, the state flags, the fake view's call
 * counters, the prompts shown and the files left on disk. The scripted prompt queues (saveFiles,
 * openFiles, answers, alwaysAnswers) are filled in the order the dialogs are expected, and several
 * tests end by checking that no queued answer is left over.
 */
#include "config/ApplicationOption.h"
#include "results/ActionJournal.h"
#include "storage/LifetimeCounter.h"
#include "storage/SessionLifecycle.h"
#include "storage/saveLoadDoc.h"

#include "FakePlatformServices.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace brx;

namespace {

// Caption of a session with no file name; walkThroughTheStates shows it is the same whether or not
// the session has unsaved changes.
const QString unnamedCaption = QStringLiteral("Brennox Duplicate Finder 3.7.3 <Unsaved Session>");

// Caption of a named session: caption("/t/s.brx", true) ends in "</t/s.brx*>", and the star is
// dropped once the session is clean.
QString caption(const QString &path, bool unsaved)
{
    return QStringLiteral("Brennox Duplicate Finder 3.7.3 <") + path
        + (unsaved ? QStringLiteral("*>") : QStringLiteral(">"));
}

// One result row of size 10 in the given group, with rsChecked set when marked is true; the tests
// read that flag back through isMarked after a round trip through a file.
TResultNodeRec row(const QString &path, qint32 group, bool marked)
{
    TResultNodeRec r;
    r.Path = path;
    r.Size = 10;
    r.GroupId = group;
    r.setState(rsChecked, marked);
    return r;
}

// The window as the lifecycle sees it: a live session that is written to
// and read from real session files.
struct FakeView : ISessionView
{
    // The session the lifecycle writes, clears and replaces; tests also edit it directly to change
    // things without the lifecycle noticing.
    TSessionData live;
    QString caption;
    // failWrites makes WriteSession fail without touching the disk; abortCountdown is returned by
    // RunShutdownCountdown, and true stands for an aborted countdown (see the "countdown aborted"
    // row).
    bool failWrites = false;
    bool abortCountdown = false;
    // Call counters that tests compare to prove a step ran or was skipped, such as clears staying
    // 0 when nothing was discarded.
    int writes = 0, clears = 0, shows = 0, countdowns = 0;

    bool WriteSession(const QString &path, QString *errorText) override
    {
        ++writes;
        // failedSaves expects exactly this "Cannot create <path>" text in the error prompt the
        // lifecycle shows.
        if (failWrites) {
            *errorText = QStringLiteral("Cannot create ") + path;
            return false;
        }
        return WriteSessionFile(path, live, errorText);
    }
    void ClearSession(bool resetCriteria) override
    {
        ++clears;
        // Criteria and folders are copied before the reset, so that with resetCriteria false the
        // same search can run again: it is marked unfinished, while rows and log are dropped.
        const TSearchCriteria kept = live.Criteria;
        const QStringList folders = live.Folders;
        live = TSessionData();
        if (!resetCriteria) {
            live.Criteria = kept;
            live.Criteria.isSearchFinish = false;
            live.Folders = folders;
        }
    }
    void ShowSession(TSessionData &session) override
    {
        ++shows;
        // The opened session replaces the live one wholesale.
        live = session;
    }
    void SetFormCaption(const QString &text) override { caption = text; }
    bool RunShutdownCountdown() override
    {
        ++countdowns;
        return abortCountdown;
    }

    // A finished search of two groups, one file marked, one log line.
    void search()
    {
        // isSearchFinish is what makes a session saved from here open locked, and existing folders
        // are kept so newSessionWithTheSameSearch can set its own.
        live.Criteria.isSearchFinish = true;
        if (live.Folders.isEmpty())
            live.Folders = { QStringLiteral("/a"), QStringLiteral("/b") };
        // Four rows in two groups; only row 1 (/b/one.txt) is marked.
        live.Rows = { row(QStringLiteral("/a/one.txt"), 1, false), row(QStringLiteral("/b/one.txt"), 1, true),
            row(QStringLiteral("/a/two.txt"), 2, false), row(QStringLiteral("/b/two.txt"), 2, false) };
        live.Log = QStringList { QStringLiteral("[13/12/2026 10:00:00] delete /c/one.txt") };
    }
};

struct Fixture
{
    TempTree dir;
    FakeView view;
    ScriptedPrompts prompts;
    FakePlatformServices platform;
    TApplicationOption options;
    // Declared after the members it takes by reference, so those are built before it.
    TSessionLifecycle life { view, options, prompts, platform };

    Fixture()
    {
        // The folder autosave.brx goes into; tests clear it to simulate a missing Documents
        // folder.
        platform.knownFolders[KnownFolder::Documents]
            = dir.folder(QStringLiteral("Documents")); // ends in "/"
        // Sets the first caption, which walkThroughTheStates checks before doing anything else.
        life.SetSessionStatus();
    }

    // The end of a search: the session holds a result it has not saved.
    void endSearch()
    {
        // Order matters: the rows are filled, the session is locked, and only then is it flagged
        // changed, which makes it unsaved and refreshes the caption.
        view.search();
        life.SetLocked(true);
        life.SessionChanged();
    }
};

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows of the slot with the
// same name.
class TestSessionLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void walkThroughTheStates();
    void newSessionQuestion_data();
    void newSessionQuestion();
    void alwaysAnswerNo();
    void newSessionWithTheSameSearch();
    void saveDialogs();
    void failedSaves();
    void openRefusesAndKeepsTheSession_data();
    void openRefusesAndKeepsTheSession();
    void openCommand();
    void autoSaveAndShutdown_data();
    void autoSaveAndShutdown();
    void autoSaveWithoutDocumentsFolder();
    void reopenAutoSave();
    void undoKeepsASavedSessionInStep();
    void openFoldsTheJournal();
};

// Each row of the lifecycle's state table, with the caption it shows.
void TestSessionLifecycle::walkThroughTheStates()
{
    Fixture f;
    // open, unnamed, clean
    QCOMPARE(f.view.caption, unnamedCaption);
    QVERIFY(!f.life.State().locked);

    // a search: locked, unsaved (still unnamed)
    f.endSearch();
    QCOMPARE(f.view.caption, unnamedCaption);
    QVERIFY(f.life.State().unsaved);

    // a save: locked, named, clean
    const QString first = f.dir.path(QStringLiteral("first.brx"));
    f.prompts.saveFiles << first;
    QVERIFY(f.life.SaveSessionCommand());
    QCOMPARE(f.view.caption, caption(first, false));
    QVERIFY(QFileInfo(first).isFile());

    // marking changes nothing; a file action makes it unsaved
    f.view.live.Rows[0].setState(rsChecked, true);
    QCOMPARE(f.view.caption, caption(first, false));
    f.life.SessionChanged();
    QCOMPARE(f.view.caption, caption(first, true));

    // "Save session..." on a named session writes its file without a dialog
    QVERIFY(f.life.SaveSessionCommand());
    QCOMPARE(f.view.caption, caption(first, false));
    QCOMPARE(f.prompts.shown.size(), 1); // the one save dialog

    // a session saved before its search ended opens unlocked: open, named, clean
    f.view.live.Criteria.isSearchFinish = false;
    const QString unfinished = f.dir.path(QStringLiteral("unfinished.brx"));
    QVERIFY(WriteSessionFile(unfinished, f.view.live));
    QVERIFY(f.life.OpenSession(unfinished));
    QCOMPARE(f.view.caption, caption(unfinished, false));
    QVERIFY(!f.life.State().locked);

    // opening a finished session: locked, named, clean, with its marks and log
    QVERIFY(f.life.OpenSession(first));
    QCOMPARE(f.view.caption, caption(first, false));
    QVERIFY(f.life.State().locked);
    QCOMPARE(f.view.live.Rows.size(), size_t(4));
    QVERIFY(f.view.live.Rows[0].isMarked());
    QVERIFY(f.view.live.Rows[1].isMarked());
    QVERIFY(!f.view.live.Rows[2].isMarked());
    QCOMPARE(f.view.live.Log.size(), 1);

    // NewSession: open, unnamed, clean
    QVERIFY(f.life.NewSession(true, true));
    QCOMPARE(f.view.caption, unnamedCaption);
    QCOMPARE(f.life.State(), TSessionState());
    QVERIFY(f.view.live.Rows.empty());
    QVERIFY(f.prompts.unanswered().isEmpty());
}

void TestSessionLifecycle::newSessionQuestion_data()
{
    QTest::addColumn<bool>("searched");
    // -1 leaves the question unqueued; every other value is a PromptButton.
    QTest::addColumn<int>("answer"); // to "Save session changes ?"; -1: not asked
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer; empty: cancelled
    QTest::addColumn<bool>("discarded");
    QTest::addColumn<bool>("written");
    // Without a search there are no unsaved changes, so nothing is asked and the session is simply
    // cleared.
    QTest::newRow("fresh start asks nothing") << false << -1 << QString() << true << false;
    QTest::newRow("cancel keeps everything")
        << true << int(PromptButton::Cancel) << QString() << false << false;
    QTest::newRow("no discards") << true << int(PromptButton::No) << QString() << true << false;
    // Yes followed by a cancelled save dialog keeps the session, as Cancel does.
    QTest::newRow("yes, dialog cancelled") << true << int(PromptButton::Yes) << QString() << false << false;
    QTest::newRow("yes, saved first") << true << int(PromptButton::Yes) << "kept" << true << true;
}

void TestSessionLifecycle::newSessionQuestion()
{
    QFETCH(bool, searched);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, discarded);
    QFETCH(bool, written);
    Fixture f;
    if (searched)
        f.endSearch();
    // Queued with "always" unticked, so the option stays on.
    if (answer >= 0)
        f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton(answer), false };
    // The dialog is answered without an extension and the file is expected with ".brx" appended,
    // e.g. "kept" is written as kept.brx.
    const QString path = saveAs.isEmpty() ? QString() : f.dir.path(saveAs + QStringLiteral(".brx"));
    if (!saveAs.isEmpty())
        f.prompts.saveFiles << f.dir.path(saveAs); // without extension: ".brx" is appended
    else if (answer == int(PromptButton::Yes))
        f.prompts.saveFiles << QString();

    QCOMPARE(f.life.NewSession(true, true), discarded);
    QCOMPARE(f.prompts.wasShown(QStringLiteral("Save session changes ?")), answer >= 0);
    QCOMPARE(f.view.clears, discarded ? 1 : 0);
    // Unnamed in every row: the session either stays unnamed or is cleared after being saved as
    // kept.brx.
    QCOMPARE(f.view.caption, unnamedCaption);
    QCOMPARE(f.life.State().unsaved, !discarded);
    if (written) {
        TSessionData read;
        QVERIFY(ReadSessionFile(path, read));
        QCOMPARE(read.Rows.size(), size_t(4));
    }
    QCOMPARE(f.view.writes, written ? 1 : 0);
    QVERIFY(f.prompts.unanswered().isEmpty());
}

void TestSessionLifecycle::alwaysAnswerNo()
{
    Fixture f;
    f.endSearch();
    // Ticking "always" with No turns the warning option off, so the second NewSession and the open
    // command ask nothing; the question appears exactly once.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, true };
    QVERIFY(f.life.NewSession(true, true));
    QVERIFY(!f.options.isSaveSessionWarning);
    f.endSearch();
    QVERIFY(f.life.NewSession(true, true));
    // The open dialog is cancelled, so the command fails, but still without a question.
    f.prompts.openFiles << QString(); // the open dialog, cancelled
    QVERIFY(!f.life.OpenSessionCommand());
    QCOMPARE(f.prompts.texts().count(QStringLiteral("Save session changes ?")), 1);
    QCOMPARE(f.view.writes, 0);
}

void TestSessionLifecycle::newSessionWithTheSameSearch()
{
    Fixture f;
    f.view.live.Folders = QStringList { QStringLiteral("/") };
    f.view.live.Criteria.searchMode = smSimilarName;
    f.endSearch();
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, false };
    // With false as the second argument, the folders and search mode survive while rows go and the
    // search counts as unfinished, so the session is unlocked.
    QVERIFY(f.life.NewSession(true, false));
    QCOMPARE(f.view.live.Folders, QStringList { QStringLiteral("/") });
    QCOMPARE(f.view.live.Criteria.searchMode, quint8(smSimilarName));
    QVERIFY(!f.view.live.Criteria.isSearchFinish);
    QVERIFY(f.view.live.Rows.empty());
    QVERIFY(!f.life.State().locked);
    QCOMPARE(f.view.caption, unnamedCaption);
}

void TestSessionLifecycle::saveDialogs()
{
    Fixture f;
    f.endSearch();
    // "Save session as..." to a name without extension writes name.brx.
    f.prompts.saveFiles << f.dir.path(QStringLiteral("result"));
    QVERIFY(f.life.SaveSessionAs());
    const QString saved = f.dir.path(QStringLiteral("result.brx"));
    QVERIFY(QFileInfo(saved).isFile());
    QCOMPARE(f.view.caption, caption(saved, false));
    // shown.last() is the save dialog, whose caption field holds the file filter.
    QCOMPARE(f.prompts.shown.last().caption, QStringLiteral("BRX File (*.brx)"));

    // Saving over an existing file asks; No leaves the session as it was.
    f.life.SessionChanged();
    // Creates other.brx holding "old", so the dialog lands on an existing file.
    const QString other = f.dir.file(QStringLiteral("other.brx"), "old");
    f.prompts.saveFiles << other;
    // answers feeds the replace question, separately from the save dialog queue.
    f.prompts.answers << PromptButton::No;
    QVERIFY(!f.life.SaveSessionAs());
    QCOMPARE(f.prompts.shown.last().text,
        QStringLiteral("other.brx already exists.\rDo you want to replace it ?"));
    QCOMPARE(f.view.caption, caption(saved, true));
    QFile old(other);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // No means nothing was written: the old content is intact.
    QCOMPARE(old.readAll(), QByteArray("old"));

    // Yes replaces it, and the session takes its name.
    f.prompts.saveFiles << other;
    f.prompts.answers << PromptButton::Yes;
    QVERIFY(f.life.SaveSessionAs());
    QCOMPARE(f.view.caption, caption(other, false));
    QVERIFY(f.prompts.unanswered().isEmpty());
}

void TestSessionLifecycle::failedSaves()
{
    Fixture f;
    f.endSearch();
    const QString path = f.dir.path(QStringLiteral("s.brx"));
    f.prompts.saveFiles << path;
    // The first save only gives the session a name for the failures below.
    QVERIFY(f.life.SaveSessionCommand());

    // "Save session...": the session becomes unnamed and keeps its changes.
    f.life.SessionChanged();
    f.view.failWrites = true;
    // A failed write to the session's own name drops the name and keeps the changes.
    QVERIFY(!f.life.SaveSessionCommand());
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown.last().text, QStringLiteral("Cannot create ") + path);
    QCOMPARE(f.view.caption, unnamedCaption);
    QVERIFY(f.life.State().unsaved);

    // "Save session as...": the session keeps the new name and its changes.
    const QString other = f.dir.path(QStringLiteral("t.brx"));
    f.prompts.saveFiles << other;
    // A failed "save as" keeps the chosen name, with the star still showing.
    QVERIFY(!f.life.SaveSessionAs());
    QCOMPARE(f.view.caption, caption(other, true));

    // A failed save inside the question keeps the session: nothing discarded.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    // Yes leads to a save that fails, so NewSession reports false and nothing is cleared.
    QVERIFY(!f.life.NewSession(true, true));
    QCOMPARE(f.view.clears, 0);
    QVERIFY(!f.view.live.Rows.empty());
}

void TestSessionLifecycle::openRefusesAndKeepsTheSession_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row is file content that opening must reject; the row name says how each one is
    // damaged.
    QTest::newRow("wrong magic") << QByteArray(
        "pair2gon2.0 and more bytes than a header holds............................");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ends inside the magic") << QByteArray("pair2");
    // Per its row name, a section whose declared size is larger than the file itself.
    QTest::newRow("section larger than the file") << QByteArray("pair2gon3.0search")
                                                         .append(QByteArray(24, '\0'))
                                                         .append(QByteArray::fromHex("ffffffffffffff7f"));
}

void TestSessionLifecycle::openRefusesAndKeepsTheSession()
{
    QFETCH(QByteArray, content);
    Fixture f;
    f.endSearch();
    const QString saved = f.dir.path(QStringLiteral("mine.brx"));
    f.prompts.saveFiles << saved;
    QVERIFY(f.life.SaveSessionCommand());
    // The session is named and then changed, so its caption carries a star that must survive the
    // failed open.
    f.life.SessionChanged();

    const QString damaged = f.dir.file(QStringLiteral("damaged.brx"), content);
    // Every damaged row gets the same "Invalid file format" error, and the live session, its name,
    // its star and its lock stay as they were.
    QVERIFY(!f.life.OpenSession(damaged));
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown.last().text, QStringLiteral("Invalid file format"));
    // The session, its name and its changes are as they were.
    QCOMPARE(f.view.clears, 0);
    QCOMPARE(f.view.live.Rows.size(), size_t(4));
    QCOMPARE(f.view.caption, caption(saved, true));
    QVERIFY(f.life.State().locked);
}

void TestSessionLifecycle::openCommand()
{
    Fixture f;
    f.endSearch();
    // Cancel to the question: no open dialog.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Cancel, false };
    QVERIFY(!f.life.OpenSessionCommand());
    // Cancel stops at the question, so the last prompt is the question itself and no open dialog
    // follows.
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("askWithAlways"));

    // A file that does not exist: "<name> not found", nothing else changes.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, false };
    const QString missing = f.dir.path(QStringLiteral("gone.brx"));
    f.prompts.openFiles << missing;
    QVERIFY(!f.life.OpenSessionCommand());
    // The message uses the full path, and the session is neither cleared nor made clean.
    QCOMPARE(f.prompts.shown.last().text, missing + QStringLiteral(" not found"));
    QVERIFY(f.life.State().unsaved);
    QCOMPARE(f.view.clears, 0);

    // Yes saves first; a cancelled open dialog then leaves a saved session.
    const QString saved = f.dir.path(QStringLiteral("saved.brx"));
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    f.prompts.saveFiles << saved;
    f.prompts.openFiles << QString();
    // Yes saves through the save dialog first; the cancelled open dialog then makes the command
    // fail, but the session stays saved and clean.
    QVERIFY(!f.life.OpenSessionCommand());
    QCOMPARE(f.view.caption, caption(saved, false));

    // An older ".pr2g" file opens like a ".brx" one, and the filter offers both.
    const QString older = f.dir.path(QStringLiteral("older.pr2g"));
    QVERIFY(QFile::copy(saved, older));
    // Wiping the live session proves the four rows checked below come from the opened file.
    f.view.live = TSessionData();
    f.prompts.openFiles << older;
    QVERIFY(f.life.OpenSessionCommand());
    // The open dialog's filter lists both extensions.
    QCOMPARE(f.prompts.shown.last().caption, QStringLiteral("BRX File (*.brx *.pr2g);;All Files (*)"));
    QCOMPARE(f.view.live.Rows.size(), size_t(4));
    QCOMPARE(f.view.caption, caption(older, false));
    QVERIFY(f.prompts.unanswered().isEmpty());
}

void TestSessionLifecycle::autoSaveAndShutdown_data()
{
    // asked false or cancelled true gives NotAsked, with nothing saved and no countdown; only the
    // countdown decides between Aborted and ShutdownRequested.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("result");
    QTest::newRow("not asked") << false << false << false << false << int(TAutoShutdownResult::NotAsked);
    QTest::newRow("search cancelled") << true << true << false << false << int(TAutoShutdownResult::NotAsked);
    QTest::newRow("countdown aborted") << true << false << true << false << int(TAutoShutdownResult::Aborted);
    QTest::newRow("shut down") << true << false << false << false
                               << int(TAutoShutdownResult::ShutdownRequested);
    QTest::newRow("shut down, forced")
        << true << false << false << true << int(TAutoShutdownResult::ShutdownRequested);
}

void TestSessionLifecycle::autoSaveAndShutdown()
{
    QFETCH(bool, asked);
    QFETCH(bool, cancelled);
    QFETCH(bool, abort);
    QFETCH(bool, force);
    QFETCH(int, result);
    Fixture f;
    f.endSearch();
    f.options.forceShutdown = force;
    f.view.abortCountdown = abort;
    TLifetimeCounter counters;
    // The folder that receives the settings and lifetime counter files, which are written only
    // when a shutdown is requested.
    const QString data = f.dir.folder(QStringLiteral("data")) + QLatin1Char('/');
    const QString autosave = f.dir.path(QStringLiteral("Documents/autosave.brx"));
    // An older autosave already exists; it is replaced without any prompt, as the empty shown list
    // at the end confirms.
    f.dir.file(QStringLiteral("Documents/autosave.brx"), "an older autosave");

    QCOMPARE(int(f.life.AutoSaveAndShutdown(asked, cancelled, counters, data)), result);
    // A save happens only when asked and not cancelled, and the countdown runs only after it.
    const bool saved = asked && !cancelled;
    TSessionData read;
    QCOMPARE(ReadSessionFile(autosave, read), saved); // replaced without asking
    QCOMPARE(f.view.countdowns, saved ? 1 : 0);
    // Shutdown is requested only after a save and an unaborted countdown.
    const bool shutdown = saved && !abort;
    const QList<FakePlatformServices::Call> calls = f.platform.callsOf(QStringLiteral("shutdown"));
    QCOMPARE(calls.size(), shutdown ? 1 : 0);
    if (shutdown)
        QCOMPARE(calls.first().target, force ? QStringLiteral("force") : QString());
    // This note is what ReopenAutoSave checks at the next start.
    QCOMPARE(f.options.isLastSessionAutoSavenShutdown, shutdown);
    QCOMPARE(QFileInfo::exists(data + QLatin1String(SettingsFileName)), shutdown);
    QCOMPARE(QFileInfo::exists(data + QLatin1String(LifetimeCounterFileName)), shutdown);
    // After the save the session is named after autosave.brx and clean.
    QCOMPARE(f.view.caption, saved ? caption(autosave, false) : unnamedCaption);
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestSessionLifecycle::autoSaveWithoutDocumentsFolder()
{
    Fixture f;
    f.endSearch();
    // An empty Documents path makes AutoSaveAndShutdown stop with NoDocumentsFolder and a single
    // message, before any countdown.
    f.platform.knownFolders[KnownFolder::Documents] = QString();
    TLifetimeCounter counters;
    QCOMPARE(f.life.AutoSaveAndShutdown(true, false, counters, f.dir.root()),
        TAutoShutdownResult::NoDocumentsFolder);
    QCOMPARE(
        f.prompts.texts(), QStringList { QStringLiteral("Could not find MyDocuments folder location.") });
    QCOMPARE(f.view.countdowns, 0);
    QVERIFY(f.platform.callsOf(QStringLiteral("shutdown")).isEmpty());

    // A save that fails: no countdown, no shutdown, the session unnamed.
    f.platform.knownFolders[KnownFolder::Documents] = f.dir.path(QStringLiteral("Documents"));
    // Even with the folder back, a failed write yields SaveFailed, with no countdown, no shutdown
    // and the session left unnamed.
    f.view.failWrites = true;
    QCOMPARE(
        f.life.AutoSaveAndShutdown(true, false, counters, f.dir.root()), TAutoShutdownResult::SaveFailed);
    QCOMPARE(f.view.countdowns, 0);
    QVERIFY(f.platform.callsOf(QStringLiteral("shutdown")).isEmpty());
    QCOMPARE(f.view.caption, unnamedCaption);
}

void TestSessionLifecycle::reopenAutoSave()
{
    Fixture f;
    f.endSearch();
    const QString autosave = f.dir.path(QStringLiteral("Documents/autosave.brx"));
    QVERIFY(WriteSessionFile(autosave, f.view.live));
    // Cleared so the reopened rows can only come from the autosave file.
    f.view.live = TSessionData();

    // Not after a normal end, and not in shell mode (the note stays).
    QVERIFY(!f.life.ReopenAutoSave(false));
    f.options.isLastSessionAutoSavenShutdown = true;
    // With true as the argument, nothing is reopened even with the note set, and the note is kept.
    QVERIFY(!f.life.ReopenAutoSave(true));
    QVERIFY(f.options.isLastSessionAutoSavenShutdown);
    QCOMPARE(f.view.shows, 0);

    // A reopen clears the note, restores the four rows and names the session after the autosave.
    QVERIFY(f.life.ReopenAutoSave(false));
    QVERIFY(!f.options.isLastSessionAutoSavenShutdown);
    QCOMPARE(f.view.live.Rows.size(), size_t(4));
    QCOMPARE(f.view.caption, caption(autosave, false));

    // A damaged or missing autosave is passed over in silence; the note goes.
    QVERIFY(QFile::remove(autosave));
    f.options.isLastSessionAutoSavenShutdown = true;
    // A missing autosave gives false without a prompt, and the note is still cleared.
    QVERIFY(!f.life.ReopenAutoSave(false));
    QVERIFY(!f.options.isLastSessionAutoSavenShutdown);
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestSessionLifecycle::undoKeepsASavedSessionInStep()
{
    Fixture f;
    f.endSearch();
    // Unnamed: one more unsaved change, nothing written.
    f.life.LogShortenedByUndo();
    QCOMPARE(f.view.writes, 0);
    QVERIFY(f.life.State().unsaved);

    const QString path = f.dir.path(QStringLiteral("u.brx"));
    f.prompts.saveFiles << path;
    QVERIFY(f.life.SaveSessionCommand());
    f.view.live.Log.clear();
    f.life.LogShortenedByUndo();
    // One write for the save and one for the undo: once the session is named, the shortened log is
    // written at once and the caption stays clean.
    QCOMPARE(f.view.writes, 2);
    QCOMPARE(f.view.caption, caption(path, false));
    TSessionData read;
    QVERIFY(ReadSessionFile(path, read));
    QVERIFY(read.Log.isEmpty());
}

// What a file action did to a saved session's files before the program ended
// without saving comes back when the session is opened, and the user is told.
void TestSessionLifecycle::openFoldsTheJournal()
{
    Fixture f;
    // The search is filled in without the lifecycle, and the file is written directly.
    f.view.search();
    const QString path = f.dir.path(QStringLiteral("s.brx"));
    QVERIFY(WriteSessionFile(path, f.view.live));
    {
        // The journal sits beside the session file at PathFor(path), and the inner scope ends its
        // lifetime before the session is opened.
        TActionJournal journal;
        QVERIFY(journal.Open(TActionJournal::PathFor(path)));
        // A deletion carrying a log text, then a move from /a/two.txt to /c/two.txt.
        QVERIFY(journal.Append({ TJournalEntry::Deleted, QStringLiteral("/b/one.txt"), {},
            QStringLiteral("Delete /b/one.txt"), 1, {} }));
        QVERIFY(journal.Append({ TJournalEntry::Moved, QStringLiteral("/a/two.txt"),
            QStringLiteral("/c/two.txt"), QString(), 1, { 1, 2, 3, 4 } }));
    }
    QVERIFY(f.life.OpenSession(path));
    // Opening applies both entries: the rows drop from four to two, the deletion text ends the
    // log, one move is recorded, one file counts as deleted, and the session is unsaved.
    QCOMPARE(f.view.live.Rows.size(), size_t(2));
    QVERIFY(f.view.live.Log.endsWith(QStringLiteral("Delete /b/one.txt")));
    QCOMPARE(f.view.live.Moves.size(), size_t(1));
    QCOMPARE(f.view.live.Info.DeletedFile, 1);
    QVERIFY(f.life.State().unsaved);
    QVERIFY(
        f.prompts.texts().last().contains(QLatin1String("The 2 actions it recorded are now in the session")));

    // A damaged journal is read up to where it is whole.
    QFile file(TActionJournal::PathFor(path));
    QVERIFY(file.open(QIODevice::Append));
    // Appends a torn record after the two whole ones.
    file.write("\x10\x00\x00\x00torn");
    file.close();
    std::vector<TJournalEntry> entries;
    // Read still succeeds and returns only the two complete entries.
    QVERIFY(TActionJournal::Read(TActionJournal::PathFor(path), entries));
    QCOMPARE(entries.size(), size_t(2));
}

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TestSessionLifecycle)
#include "tst_sessionlifecycle.moc"
