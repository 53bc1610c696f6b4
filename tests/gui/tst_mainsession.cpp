/*
 * Tests the File menu and session handling of the main window: saving, opening, new sessions, HTML
 * export, autosave with shutdown, and reopening the autosave at the next start. Its Fixture points
 * the platform's Documents folder at a temporary tree, opens the window with the guide and the
 * end-of-search sound off, and offers search() to build and search two pairs of files. Helpers
 * find and trigger File menu entries by caption and list the rows with their marks. File names for
 * save and open are queued in f.prompts before the command runs; modal dialogs such as the export
 * choice and the countdown are answered by timers that poll QApplication::activeModalWidget().
 */
#include "config/FolderTreeModel.h"
#include "gui/main/countdownProgress.h"
#include "gui/main/mainForm.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/session/exportForm.h"
#include "storage/saveLoadDoc.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

using namespace brx;

namespace {

// The main window with a documents folder and a tree to search.
struct Fixture : MainWindowFixture
{
    // The platform's Documents folder; autosave.brx is expected at its root.
    TempTree documents;
    TempTree tree; // what is searched

    Fixture()
    {
        platform.knownFolders[KnownFolder::Documents] = QDir::cleanPath(documents.root());
        open();
        window->options().isShowGuide = false;
        window->options().isPlaySoundAfterSearch = false;
    }

    // Two groups of two files, searched.
    void search()
    {
        // "first pair" has 10 bytes and "second pair!" 12, so the sizes differ and each pair forms
        // its own group of two rows.
        tree.file(QStringLiteral("a/one.txt"), "first pair");
        tree.file(QStringLiteral("b/one.txt"), "first pair");
        tree.file(QStringLiteral("a/two.txt"), "second pair!");
        tree.file(QStringLiteral("b/two.txt"), "second pair!");
        folderTree().setChecked(tree.root(), true);
        QVERIFY(window->searchActExecute());
        QVERIFY(waitForEnd()); // with the questions after the end
    }

    // Looks only in the top-level menu whose text is exactly "&File"; returns nullptr when the
    // menu or the caption is missing.
    QAction *fileEntry(const QString &caption) const
    {
        for (QAction *menu : window->menuBar()->actions()) {
            if (menu->text() != QLatin1String("&File"))
                continue;
            for (QAction *entry : menu->menu()->actions())
                if (entry->text() == caption)
                    return entry;
        }
        return nullptr;
    }
    void trigger(const QString &caption) const
    {
        QAction *entry = fileEntry(caption);
        // A failing QVERIFY2 returns from trigger() only; QTest still records the failure, but the
        // calling test goes on.
        QVERIFY2(entry && entry->isEnabled(), qPrintable(caption));
        entry->trigger();
        QCoreApplication::processEvents(); // the command runs queued
    }

    ResultListModel &model() const { return resultWindow()->model(); }
    // Path and mark of each row, in list order.
    QStringList rows() const
    {
        QStringList rows;
        for (int row = 0; row < model().rowCount(); ++row) {
            const TResultNodeRec &r = model().list().row(row);
            // Each row is its path plus " [x]" or " [ ]", so comparing two lists checks order and
            // marks together.
            rows << r.Path + (r.isMarked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
        }
        return rows;
    }
    void mark(int row) const { model().setData(model().index(row, 0), Qt::Checked, Qt::CheckStateRole); }
};

// Builds the expected caption; an unsaved session gets "*" before the closing bracket, so
// caption("/d/mine.brx", true) ends in "</d/mine.brx*>".
QString caption(const QString &path, bool unsaved)
{
    return QStringLiteral("Brennox Duplicate Finder 3.7.3 <") + path
        + (unsaved ? QStringLiteral("*>") : QStringLiteral(">"));
}

// Answers the next modal dialog of type T once it shows.
template <typename T> void whenShown(std::function<void(T *)> answer)
{
    // The timer lives on the heap and deletes itself after answering, so it outlives the caller's
    // scope; answer is copied into the lambda.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before answer() runs, so each dialog is answered once.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

} // namespace

class TestMainSession : public QObject
{
    Q_OBJECT
private slots:
    void fileMenuIsComplete();
    void saveNewOpenKeepsRowsMarksAndLog();
    void damagedFileKeepsTheSession();
    void exportDialog();
    void exportWritesTheReport();
    void failedExportLeavesNoReport();
    void reportNamesTheSearchedFolders();
    void autoSaveAndShutdown_data();
    void autoSaveAndShutdown();
    void shutdownBoxLastsOneSearch();
    void autosaveReopensOnTheFirstTick();
};

void TestMainSession::fileMenuIsComplete()
{
    Fixture f;
    // Each entry must exist, be enabled at start and have exactly this shortcut; an empty
    // QKeySequence means none.
    const QList<QPair<QString, QKeySequence>> entries = {
        { "New session", {} },
        { "Open session...", QKeySequence(Qt::CTRL | Qt::Key_O) },
        { "Save session...", QKeySequence(Qt::CTRL | Qt::Key_S) },
        { "Save session as...", {} },
        { "Export session...", {} },
        { "Exit", {} },
    };
    for (const auto &[text, shortcut] : entries) {
        QAction *entry = f.fileEntry(text);
        QVERIFY2(entry, qPrintable(text));
        QVERIFY2(entry->isEnabled(), qPrintable(text));
        QCOMPARE(entry->shortcut(), shortcut);
    }
}

void TestMainSession::saveNewOpenKeepsRowsMarksAndLog()
{
    Fixture f;
    TformName &w = *f.window;
    f.search();
    QCOMPARE(f.model().rowCount(), 4);
    // Row 1 is marked and a log line added so the reopened session can be checked for marks and
    // log.
    f.mark(1);
    w.sessionLog().Add(QStringLiteral("a line of the log"));
    const QStringList log = w.sessionLog().Lines();
    const QStringList before = f.rows();
    QVERIFY(before[1].endsWith(QLatin1String("[x]")));

    // "Save session..." asks for a name; ".brx" is appended.
    const QString path = f.documents.path(QStringLiteral("mine.brx"));
    // The queued name has no extension; the file is expected as mine.brx, as path says.
    f.prompts.saveFiles << f.documents.path(QStringLiteral("mine"));
    f.trigger(QStringLiteral("Save session..."));
    QCOMPARE(w.windowTitle(), caption(path, false));
    // Marking leaves the caption as it is.
    f.mark(2);
    // Marking does not mark the session unsaved; the mark on row 2 is then cleared again.
    QCOMPARE(w.windowTitle(), caption(path, false));
    f.model().setData(f.model().index(2, 0), Qt::Unchecked, Qt::CheckStateRole);

    // A new session asks nothing: nothing is unsaved.
    f.trigger(QStringLiteral("New session"));
    QCOMPARE(f.model().rowCount(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("Brennox Duplicate Finder 3.7.3 <Unsaved Session>"));
    QVERIFY(!f.steps()->isTabEnabled(1));

    // "Open session..." brings back the rows, the marks, the log and the folders.
    f.prompts.openFiles << path;
    f.trigger(QStringLiteral("Open session..."));
    QCOMPARE(f.rows(), before);
    QCOMPARE(w.sessionLog().Lines(), log);
    QCOMPARE(f.folderTree().checkedFolders(), QStringList { QDir::cleanPath(f.tree.root()) });
    QCOMPARE(w.windowTitle(), caption(path, false));
    QVERIFY(f.steps()->isTabEnabled(1));
    QCOMPARE(f.steps()->currentIndex(), 1);
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("newSessBtn"))->isHidden());
    QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("hiddenCK"))->isEnabledTo(&w));
    // One of the four rows is marked after reopening.
    QVERIFY(f.resultWindow()->markCounterText().startsWith(QLatin1String("Marked : 1 of 4 files")));
    // Every queued file name was used.
    QVERIFY(f.prompts.unanswered().isEmpty());
    QVERIFY(!f.prompts.wasShown(QStringLiteral("Save session changes ?")));
}

void TestMainSession::damagedFileKeepsTheSession()
{
    Fixture f;
    TformName &w = *f.window;
    f.search();
    const QStringList before = f.rows();
    const QString title = w.windowTitle();
    const QString damaged
        = f.documents.file(QStringLiteral("damaged.brx"), "pair2gon3.0 but nothing after it");

    // No answers the question about the unsaved search results before the file is opened.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, false };
    f.prompts.openFiles << damaged;
    f.trigger(QStringLiteral("Open session..."));
    // A file that does not read as a session gives this error and leaves the rows, caption,
    // unsaved flag and Process tab as they were.
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown.last().text, QStringLiteral("Invalid file format"));
    QCOMPARE(f.rows(), before);
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(w.session().unsaved);
    QVERIFY(f.steps()->isTabEnabled(1));
}

void TestMainSession::exportDialog()
{
    ScriptedPrompts prompts;
    // The dialog is tested alone with its own ScriptedPrompts.
    TformExport dialog(prompts);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Session"));
    const auto boxes = dialog.findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 3);
    // All three item boxes start ticked.
    for (QCheckBox *box : boxes)
        QVERIFY(box->isChecked());
    dialog.show();
    for (QCheckBox *box : boxes)
        box->setChecked(false);
    // With no box ticked, OK shows a prompt and keeps the dialog open with result 0.
    dialog.okBtnClick();
    QCOMPARE(prompts.texts(), QStringList { QStringLiteral("Please select exported item") });
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);

    dialog.findChild<QCheckBox *>(QStringLiteral("logCK"))->setChecked(true);
    // With only logCK ticked the choice carries Log alone.
    dialog.okBtnClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.choice().Search, false);
    QCOMPARE(dialog.choice().Result, false);
    QCOMPARE(dialog.choice().Log, true);
}

void TestMainSession::exportWritesTheReport()
{
    Fixture f;
    f.search();
    // A name without extension gets ".htm"; "Result" only.
    f.prompts.saveFiles << f.documents.path(QStringLiteral("report"));
    // whenShown is armed before trigger() so the polling timer is running when the choice dialog
    // shows.
    whenShown<TformExport>([](TformExport *dialog) {
        dialog->findChild<QCheckBox *>(QStringLiteral("searchCK"))->setChecked(false);
        dialog->findChild<QCheckBox *>(QStringLiteral("logCK"))->setChecked(false);
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    });
    f.trigger(QStringLiteral("Export session..."));
    // The first prompt is the save dialog, whose filter caption is checked.
    QCOMPARE(f.prompts.shown.first().caption, QStringLiteral("Web document (*.htm)"));
    QFile report(f.documents.path(QStringLiteral("report.htm")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    // The file starts with these two bytes; the rest is read as UTF-16 code units, half the
    // remaining byte count.
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QVERIFY(text.contains(QLatin1String("<u>Brennox Duplicate Finder Session</u>")));
    QVERIFY(text.contains(QLatin1String("<br><br><h2>Result<h2>")));
    QVERIFY(!text.contains(QLatin1String("<h2>Search</h2>")));
    QVERIFY(!text.contains(QLatin1String("<h2>Logs<h2>")));
    // one.txt appears once for each row of the first group, two in all.
    QCOMPARE(text.count(QLatin1String("one.txt")), 2);

    // "Cancel" in the choice writes nothing.
    f.prompts.saveFiles << f.documents.path(QStringLiteral("cancelled.htm"));
    whenShown<TformExport>(
        [](TformExport *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("cancelBtn"))->click(); });
    f.trigger(QStringLiteral("Export session..."));
    // Cancel in the choice writes nothing, though a file name was queued and taken.
    QVERIFY(!QFileInfo::exists(f.documents.path(QStringLiteral("cancelled.htm"))));
    QVERIFY(f.prompts.unanswered().isEmpty());
}

void TestMainSession::failedExportLeavesNoReport()
{
    Fixture f;
    f.search();
    // Enough rows for a report larger than the file size limit below.
    for (int i = 0; i < 300; ++i)
        f.window->sessionLog().Add(
            QStringLiteral("a long line of the log that makes the report grow %1").arg(i));
    const QString path = f.documents.path(QStringLiteral("report.htm"));

    f.prompts.saveFiles << path;
    whenShown<TformExport>(
        [](TformExport *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click(); });
    // Writes beyond 4 KiB fail (EFBIG) instead of raising SIGXFSZ.
    struct rlimit previous
    {
    };
    // The current limits are saved so the limit and the signal handler can both be restored right
    // after the export.
    getrlimit(RLIMIT_FSIZE, &previous);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.trigger(QStringLiteral("Export session..."));
    // Restored before any QCOMPARE, since a failing check returns early and would leave the limit
    // in place.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
    QCOMPARE(f.prompts.shown.last().text, QStringLiteral("Error in writing data"));
    QVERIFY(!QFileInfo::exists(path));
    // No partial report and no other file, hidden ones included, is left in Documents.
    QCOMPARE(QDir(f.documents.root()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The report names the folders the session's search looked in, as the
// session file does, also one that is gone since the session was saved.
void TestMainSession::reportNamesTheSearchedFolders()
{
    Fixture f;
    TformName &w = *f.window;
    f.tree.file(QStringLiteral("a/one.txt"), "pair");
    f.tree.file(QStringLiteral("b/one.txt"), "pair");
    const QString a = QDir::cleanPath(f.tree.path(QStringLiteral("a")));
    const QString b = QDir::cleanPath(f.tree.path(QStringLiteral("b")));
    // Two subfolders are ticked instead of the root, so the session records two folders.
    f.folderTree().setChecked(a, true);
    f.folderTree().setChecked(b, true);
    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
    const QString saved = f.documents.path(QStringLiteral("gone.brx"));
    f.prompts.saveFiles << saved;
    f.trigger(QStringLiteral("Save session..."));
    f.trigger(QStringLiteral("New session"));
    // b is deleted after saving; when the session is reopened only a stays ticked, yet the report
    // still names both.
    QVERIFY(QDir(b).removeRecursively());
    f.prompts.openFiles << saved;
    f.trigger(QStringLiteral("Open session..."));
    QCOMPARE(f.folderTree().checkedFolders(), QStringList { a });

    f.prompts.saveFiles << f.documents.path(QStringLiteral("report.htm"));
    whenShown<TformExport>([](TformExport *dialog) {
        // Only the Search part is exported.
        dialog->findChild<QCheckBox *>(QStringLiteral("resultCK"))->setChecked(false);
        dialog->findChild<QCheckBox *>(QStringLiteral("logCK"))->setChecked(false);
        dialog->findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
    });
    f.trigger(QStringLiteral("Export session..."));
    QFile report(f.documents.path(QStringLiteral("report.htm")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Each folder name is followed by <br> in the report.
    QVERIFY(text.contains(a + QLatin1String("<br>")));
    QVERIFY(text.contains(b + QLatin1String("<br>")));
    QVERIFY(f.prompts.unanswered().isEmpty());
}

void TestMainSession::autoSaveAndShutdown_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("countdown runs out") << false;
    QTest::newRow("abort") << true;
}

void TestMainSession::autoSaveAndShutdown()
{
    QFETCH(bool, abort);
    Fixture f;
    TformName &w = *f.window;
    // With forceShutdown set, the shutdown call's target is "force".
    w.options().forceShutdown = true;
    w.findChild<QCheckBox *>(QStringLiteral("autoshutCK"))->click();
    int ticks = 0;
    // The countdown starts at 10 s; it is rejected at once or ticked until it closes, with 20
    // ticks as a limit.
    whenShown<TformCountdown>([&](TformCountdown *countdown) {
        QCOMPARE(countdown->secondsText(), QStringLiteral("10 s"));
        if (abort) {
            countdown->reject();
            return;
        }
        while (countdown->isVisible() && ticks < 20) {
            countdown->tick();
            ++ticks;
        }
    });
    f.search();
    // Polled until no modal dialog remains, since the countdown runs after the search ends.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // The autosave is written to the Documents root whether or not the countdown is aborted.
    const QString autosave = QDir::cleanPath(f.documents.root()) + QStringLiteral("/autosave.brx");
    TSessionData read;
    QVERIFY(ReadSessionFile(autosave, read));
    // All four rows are in the autosave.
    QCOMPARE(read.Rows.size(), size_t(4));
    QCOMPARE(w.windowTitle(), caption(autosave, false));
    const auto shutdowns = f.platform.callsOf(QStringLiteral("shutdown"));
    if (abort) {
        QVERIFY(shutdowns.isEmpty());
        // After an abort there is no shutdown and the flag stays false.
        QVERIFY(!w.options().isLastSessionAutoSavenShutdown);
        return;
    }
    // Ten ticks count 10 s down and close the countdown.
    QCOMPARE(ticks, 10);
    QCOMPARE(shutdowns.size(), 1);
    QCOMPARE(shutdowns.first().target, QStringLiteral("force"));
    QVERIFY(w.options().isLastSessionAutoSavenShutdown);
    QFile ini(f.data.path(QStringLiteral("pair2Gon 1.0.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The flag is also written to the settings file as 1.
    QVERIFY(ini.readAll().contains("isLastSessionAutoSavenShutdown=1"));
}

// "Auto save session and shutdown computer after search" asks for it once:
// the end of the search that used it unticks the box, and a new session
// (as an opened one) starts with it unticked, so the next search neither
// saves over the autosave nor shuts down.
void TestMainSession::shutdownBoxLastsOneSearch()
{
    Fixture f;
    TformName &w = *f.window;
    auto *box = w.findChild<QCheckBox *>(QStringLiteral("autoshutCK"));
    box->click();
    QVERIFY(w.criteria().isAutoShutdown);
    int countdowns = 0;
    // Unlike whenShown this timer keeps running, so a second countdown would be counted too.
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [&] {
        if (auto *countdown = qobject_cast<TformCountdown *>(QApplication::activeModalWidget())) {
            ++countdowns;
            countdown->reject();
        }
    });
    cancel.start(20);
    f.search();
    QTRY_COMPARE(countdowns, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const QString autosave = QDir::cleanPath(f.documents.root()) + QStringLiteral("/autosave.brx");
    QVERIFY(QFile::exists(autosave));
    QVERIFY(!box->isChecked());
    QVERIFY(!w.criteria().isAutoShutdown);

    f.trigger(QStringLiteral("New session"));
    QVERIFY(!box->isChecked());
    // The autosave is removed so that its absence after the next search shows nothing was saved.
    QVERIFY(QFile::remove(autosave));
    f.search(); // no countdown follows this one
    cancel.stop();
    QCOMPARE(countdowns, 1);
    QVERIFY(!QFile::exists(autosave));
    QVERIFY(f.platform.callsOf(QStringLiteral("shutdown")).isEmpty());
    QVERIFY(!box->isChecked());

    // An opened session starts with the box unticked too.
    const QString saved = f.documents.path(QStringLiteral("saved.brx"));
    f.prompts.saveFiles << saved;
    // The session is saved, the box ticked again, and the saved file reopened to see that opening
    // clears the box.
    f.trigger(QStringLiteral("Save session as..."));
    box->click();
    QVERIFY(w.criteria().isAutoShutdown);
    f.prompts.openFiles << saved;
    f.trigger(QStringLiteral("Open session..."));
    QCOMPARE(w.windowTitle(), caption(saved, false));
    QVERIFY(!box->isChecked());
    QVERIFY(!w.criteria().isAutoShutdown);
}

void TestMainSession::autosaveReopensOnTheFirstTick()
{
    QString autosave;
    QStringList saved;
    {
        Fixture f;
        f.search();
        f.mark(0);
        autosave = QDir::cleanPath(f.documents.root()) + QStringLiteral("/autosave.brx");
        // The session is saved by hand as autosave.brx in Documents, with row 0 marked.
        f.prompts.saveFiles << autosave;
        f.trigger(QStringLiteral("Save session as..."));
        saved = f.rows();

        // The next start, after an automatic shutdown.
        Fixture g;
        // g's constructor set its own Documents folder; it is pointed at f's after open() returns.
        g.platform.knownFolders[KnownFolder::Documents] = QDir::cleanPath(f.documents.root());
        g.window->options().isLastSessionAutoSavenShutdown = true;
        g.window->show();
        // Right after show() the list is still empty; the session is loaded later from the event
        // loop, so QTRY_COMPARE polls.
        QCOMPARE(g.model().rowCount(), 0);
        QTRY_COMPARE(g.rows(), saved);
        QCOMPARE(g.window->windowTitle(), caption(autosave, false));
        // Reopening clears the flag, keeps the caption saved, and asks nothing.
        QVERIFY(!g.window->options().isLastSessionAutoSavenShutdown);
        QVERIFY(g.prompts.shown.isEmpty());
    }
}

QTEST_MAIN(TestMainSession)
#include "tst_mainsession.moc"
