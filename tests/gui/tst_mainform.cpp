/*
 * Drives the main window through MainWindowFixture to check its start-up state, menu commands,
 * search criteria, progress forms, abort and skip, session resets, result-window keys, closing,
 * tray behaviour and shell hand-over. Each test builds a Fixture, which copies three file-type
 * menus into the program folder and opens the window, in shell mode when a hand-over text is
 * given. Tests then tick folders in f.folderTree(), call searchActExecute() and wait with
 * waitForEnd() before reading the result window. Questions are answered through f.prompts, whose
 * alwaysAnswers are queued before the call that asks, and sounds and attention requests are read
 * back from f.platform.
 */
#include "config/FolderTreeModel.h"
#include "config/ShellHandOver.h"
#include "gui/main/checkContentForm.h"
#include "gui/main/fileSearchForm.h"
#include "gui/main/mainForm.h"
#include "gui/main/processingListForm.h"
#include "gui/results/FileActionRunner.h"
#include "gui/results/ResultFilter.h"
#include "gui/results/ResultMarking.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/results/conditionsForm.h"
#include "results/Marking.h"
#include "results/ResultListModel.h"

#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace brx;

namespace {

// The main window with the shipped file-type menus, for the "Add" button.
struct Fixture : MainWindowFixture
{
    // With a hand-over text the window starts as with "-shell".
    explicit Fixture(const QByteArray &handOver = QByteArray())
    {
        // A null QByteArray, the default, means a normal start; any non-null value, even an empty
        // one, writes the hand-over file and opens in shell mode.
        const bool shellMode = !handOver.isNull();
        if (shellMode)
            data.file(QLatin1String(ShellHandOverFileName), handOver);
        // BRX_TEST_DATA overrides where the shipped menus come from; without it the data folder
        // next to the test sources is used.
        const QString shipped
            = qEnvironmentVariable("BRX_TEST_DATA", QStringLiteral(QT_TESTCASE_SOURCEDIR "/../data"));
        // The copy results are not checked; criteriaFollowTheMode relies on the picture mode's Add
        // menu having at least one entry from these files.
        for (const QLatin1String menu :
            { QLatin1String("extension.ext"), QLatin1String("picture.ext"), QLatin1String("music.ext") })
            QFile::copy(shipped + QLatin1Char('/') + menu, program.path(menu));
        open(shellMode);
        window->options().isShowGuide = false;
    }
};

// findChild searches all descendants, not only direct children, and returns null when no object
// has the name, so callers that dereference the result at once assume the name exists.
template <typename T> T *child(QWidget *parent, const QString &name)
{
    return parent->findChild<T *>(name);
}

} // namespace

// QTest runs each private slot as one test case, in declaration order; a slot ending in _data
// supplies the rows for the slot of the same name.
class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    void captionTabsAndNamesAtStart();
    void searchStartChecks();
    void commandsOnceWithHintsAndKeys();
    void criteriaFollowTheMode();
    void progressWindowsAndTheEnd();
    void emptyResultSaysSo();
    void protectedFoldersDisableTheirRows();
    void abortStopsTheSearch_data();
    void abortStopsTheSearch();
    void skipSkipsTheLargePair();
    void newSessionWithTheSameSearch();
    void newSessionTurnsTheFilterOff();
    void resultKeysWhileProcessShows();
    void closingRules();
    void trayFollowsMinToTray();
    void shellHandOver();
};

// Checks the untouched window: the caption, both step tabs with only the first enabled, the
// accessible names of the main controls, the result pane offering to perform a search, and the
// new-session button hidden.
void TestMainForm::captionTabsAndNamesAtStart()
{
    Fixture f;
    TformName &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Brennox Duplicate Finder 3.7.3 <Unsaved Session>"));
    QCOMPARE(f.steps()->tabText(0), QStringLiteral("Step 1 : Search"));
    QCOMPARE(f.steps()->tabText(1), QStringLiteral("Step 2 : Process"));
    QVERIFY(f.steps()->isTabEnabled(0));
    QVERIFY(!f.steps()->isTabEnabled(1));
    auto *search = child<QPushButton>(&w, QStringLiteral("SearchBtn"));
    QVERIFY(search);
    QCOMPARE(search->accessibleName(), QStringLiteral("SEARCH"));
    QCOMPARE(child<QTreeView>(&w, QStringLiteral("VET"))->accessibleName(), QStringLiteral("Folder"));
    QCOMPARE(f.resultWindow()->list()->accessibleName(), QStringLiteral("Result list"));
    QVERIFY(f.resultWindow()->isPerformSearchShown());
    QVERIFY(!child<QPushButton>(&w, QStringLiteral("newSessBtn"))->isVisibleTo(&w));
    QCOMPARE(child<QCheckBox>(&w, QStringLiteral("sysFolderCK"))->accessibleName(),
        QStringLiteral("Exclude program & system folder"));
}

// With no folder ticked the search refuses and returns false, shows exactly one prompt, and
// isSearching stays false.
void TestMainForm::searchStartChecks()
{
    Fixture f;
    QVERIFY(!f.window->searchActExecute());
    QCOMPARE(f.prompts.texts(), QStringList { "Please select a folder first" });
    QVERIFY(!f.window->isSearching());
}

// Each menu command is made once, with a hint; the keys reach one command
// each; the session buttons follow their commands.
void TestMainForm::commandsOnceWithHintsAndKeys()
{
    Fixture f;
    TformName &w = *f.window;
    // keys maps each shortcut to its command's object name, so a second command with a shortcut
    // already taken fails the QVERIFY2 before it is inserted.
    QHash<QKeySequence, QString> keys;
    // seen catches the same QAction listed twice, in one menu or in two.
    QSet<QAction *> seen;
    // Only the first menu level is walked, and every top-level action is expected to carry a menu,
    // since menu() is dereferenced without a check.
    for (QAction *menu : w.menuBar()->actions()) {
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->isSeparator())
                continue;
            QVERIFY2(!seen.contains(entry), qPrintable(entry->text()));
            seen << entry;
            QVERIFY2(!entry->statusTip().isEmpty(), qPrintable(entry->text()));
            QVERIFY2(!entry->objectName().isEmpty(), qPrintable(entry->text()));
            if (!entry->shortcut().isEmpty()) {
                QVERIFY2(!keys.contains(entry->shortcut()), qPrintable(entry->text()));
                keys.insert(entry->shortcut(), entry->objectName());
            }
        }
    }
    // Exactly these four commands have shortcuts; QHash comparison ignores order, so an added,
    // lost or moved shortcut fails here.
    QCOMPARE(keys,
        (QHash<QKeySequence, QString> { { QKeySequence(Qt::CTRL | Qt::Key_O), "loadParamAct" },
            { QKeySequence(Qt::CTRL | Qt::Key_S), "saveParamAct" },
            { QKeySequence(Qt::CTRL | Qt::Key_M), "menuBuilderAct" },
            { QKeySequence(Qt::Key_F7), "searchInfoAct" } }));

    auto *search = child<QPushButton>(&w, QStringLiteral("SearchBtn"));
    // The spy is attached before the click so that trigger is counted; the two setEnabled calls
    // show the button follows the action's enabled state both ways.
    QSignalSpy triggered(f.action(QStringLiteral("searchAct")), &QAction::triggered);
    f.action(QStringLiteral("searchAct"))->setEnabled(false);
    QVERIFY(!search->isEnabled());
    f.action(QStringLiteral("searchAct"))->setEnabled(true);
    QVERIFY(search->isEnabled());
    search->click(); // no folder: the checks say so
    // One click gives exactly one trigger, and with no folder the command answers with the folder
    // prompt only.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(f.prompts.texts(), QStringList { "Please select a folder first" });
}

void TestMainForm::criteriaFollowTheMode()
{
    Fixture f;
    TformName &w = *f.window;
    auto *sameName = child<QCheckBox>(&w, QStringLiteral("fnameCK"));
    auto *allTypes = child<QCheckBox>(&w, QStringLiteral("searchAllfileCK"));
    auto *content = child<QCheckBox>(&w, QStringLiteral("fcontentCK"));
    auto *size = child<QCheckBox>(&w, QStringLiteral("fsizeCK"));
    // The size box starts disabled and is enabled by ticking content comparison.
    QVERIFY(!size->isEnabled());
    content->click();
    QVERIFY(size->isEnabled());

    f.searchPage()->selectMode(smSimilarName);
    // In similar-name mode the name box is relabelled and ticked, extension stays ticked, the
    // second size box is shown but unticked, and the container of the content box is hidden.
    QCOMPARE(sameName->text(), QStringLiteral("Name similarity at least"));
    QVERIFY(sameName->isChecked());
    QVERIFY(child<QCheckBox>(&w, QStringLiteral("fextCK"))->isChecked());
    QVERIFY(!child<QCheckBox>(&w, QStringLiteral("fsize2CK"))->isChecked());
    QVERIFY(!child<QCheckBox>(&w, QStringLiteral("fsize2CK"))->isHidden());
    QVERIFY(child<QCheckBox>(&w, QStringLiteral("fcontentCK"))->parentWidget()->isHidden());

    // The "Add" menu of the picture mode appends its patterns to the file types.
    f.searchPage()->selectMode(smPicture);
    QCOMPARE(sameName->text(), QStringLiteral("Same file name"));
    // The all-types box is clicked first; after that Add is expected enabled and filled from the
    // copied menu files.
    allTypes->click();
    auto *add = w.findChild<QToolButton *>(QStringLiteral("addBtn"));
    QVERIFY(add && add->isEnabled());
    QVERIFY(!add->menu()->actions().isEmpty());
    // Triggering the first entry appends its patterns; the failure message prints the whole type
    // list.
    add->menu()->actions().first()->trigger();
    auto *types = child<QPlainTextEdit>(&w, QStringLiteral("extMemo"));
    QVERIFY2(types->toPlainText().contains(QLatin1String("*.JPG;")), qPrintable(types->toPlainText()));

    // Without a criterion of the mode the search does not start.
    child<QCheckBox>(&w, QStringLiteral("visualCK"))->click();
    // A folder is ticked so that the refusal below comes from the missing criterion, not from a
    // missing folder.
    f.folderTree().setChecked(f.data.root(), true);
    QVERIFY(!w.searchActExecute());
    QVERIFY(f.prompts.wasShown(QStringLiteral("Please select at least a criteria")));
}

void TestMainForm::progressWindowsAndTheEnd()
{
    Fixture f;
    TformName &w = *f.window;
    TempTree tree;
    // "same content" and "different!!!" are both 12 bytes, so equal size alone does not group them
    // and the content comparison runs; the result is one group of two files, 2 x 12 = 24 bytes.
    tree.file(QStringLiteral("a/one.txt"), "same content");
    tree.file(QStringLiteral("b/two.txt"), "same content");
    tree.file(QStringLiteral("b/other.txt"), "different!!!");
    f.folderTree().setChecked(tree.root(), true);

    // What the progress area shows at each step, seen right after the window handled it.
    QStringList seen;
    TSearchController &c = w.controller();
    connect(&c, &TSearchController::fileSearchStarted, &w, [&] {
        seen << f.progress()->operationText() + QStringLiteral(" | ")
                + f.progress()->linkedForm()->objectName();
    });
    // phaseStarted fires once per numbered phase, which gives three entries between the scan and
    // the comparison.
    connect(&c, &TSearchController::phaseStarted, &w, [&] {
        seen << f.progress()->operationText() + QStringLiteral(" | ")
                + f.progress()->linkedForm()->objectName();
    });
    connect(&c, &TSearchController::comparisonStarted, &w, [&] {
        seen << f.progress()->operationText() + QStringLiteral(" | ")
                + f.progress()->linkedForm()->objectName();
    });

    // searchActExecute returns true while the search goes on, so the checks up to waitForEnd see
    // the running state.
    QVERIFY(w.searchActExecute());
    QVERIFY(f.progress()->isVisibleTo(&w));
    QVERIFY(!f.steps()->isVisibleTo(&w));
    // The menu bar stays, with every command disabled: no other search starts.
    const auto commands = [&w] {
        QList<QAction *> entries;
        for (QAction *menu : w.menuBar()->actions())
            for (QAction *entry : menu->menu()->actions())
                if (!entry->isSeparator())
                    entries << entry;
        return entries;
    };
    QVERIFY(w.menuBar()->isVisibleTo(&w));
    // Fourteen commands are expected; a menu entry added or removed needs this count changed.
    QCOMPARE(commands().size(), 14);
    for (QAction *entry : commands())
        QVERIFY2(!entry->isEnabled(), qPrintable(entry->text()));
    QVERIFY(!child<QPushButton>(&w, QStringLiteral("SearchBtn"))->isEnabled());
    QSignalSpy ended(&c, &TSearchController::searchEnded);
    // Neither trigger may start or reset anything while the search runs; searchEnded firing once
    // at the end shows no second search began.
    f.action(QStringLiteral("searchAct"))->trigger();
    f.action(QStringLiteral("newSessAct"))->trigger();
    QVERIFY(!w.searchActExecute());
    QVERIFY(!w.close()); // refused while searching
    QVERIFY(f.waitForEnd());
    QCOMPARE(ended.count(), 1);
    for (QAction *entry : commands())
        QVERIFY2(entry->isEnabled(), qPrintable(entry->text()));
    QVERIFY(child<QPushButton>(&w, QStringLiteral("newSessBtn"))->isEnabled());

    // The scan uses the file-search form, the three phases the processing-list form and the
    // comparison the check-content form; no fourth phase appears.
    QCOMPARE(seen,
        (QStringList { "Searching for files... | formSearchFile", "(1/4) Sorting | formProcessingList",
            "(2/4) Collecting Data | formProcessingList", "(3/4) Sorting | formProcessingList",
            "Comparing content | formCheckContent" }));
    QVERIFY(!f.progress()->isVisibleTo(&w));
    QVERIFY(f.steps()->isTabEnabled(1));
    QCOMPARE(f.steps()->currentIndex(), 1);
    QVERIFY(!f.resultWindow()->isPerformSearchShown());
    // Two rows in one group: the file with different content is not listed.
    QCOMPARE(f.resultWindow()->model().rowCount(), 2);
    QCOMPARE(f.resultWindow()->statisticsText(), QStringLiteral("2 files [24 Byte] in 1 groups"));
    QCOMPARE(f.resultWindow()->markCounterText(), QStringLiteral("Marked : 0 of 2 files [0 Byte]"));
    QVERIFY(w.session().unsaved);
    QVERIFY(w.criteria().isSearchFinish);
    QVERIFY(!child<QPushButton>(&w, QStringLiteral("newSessBtn"))->isHidden());
    QVERIFY(!child<QPushButton>(&w, QStringLiteral("NewSessWBtn"))->isHidden());
    QVERIFY(child<QPushButton>(&w, QStringLiteral("SearchBtn"))->isHidden());
    // The hidden-files option is locked while results are shown.
    QVERIFY(!child<QCheckBox>(&w, QStringLiteral("hiddenCK"))->isEnabledTo(&w));
    // Exactly one sound, played from tada.wav in the program folder.
    QCOMPARE(f.platform.callsOf(QStringLiteral("playSound")).size(), 1);
    QCOMPARE(f.platform.callsOf(QStringLiteral("playSound")).first().path,
        f.program.path(QStringLiteral("tada.wav")));
    QVERIFY(f.child<TformSearchInfo>(QStringLiteral("formSearchInfo"))
                ->report()
                .contains(QLatin1String("Total files : 2")));
    // The window was not active: the desktop is asked to draw attention to it.
    QCOMPARE(f.platform.callsOf(QStringLiteral("requestAttention")).size(), 1);
    // The no-duplicates prompt does not appear when groups were found.
    QVERIFY(!f.prompts.wasShown(QStringLiteral("No duplicates found")));
}

// A single file can form no group; QTRY_VERIFY polls, so the prompt may come after waitForEnd
// returns, and the Process tab is enabled even so.
void TestMainForm::emptyResultSaysSo()
{
    Fixture f;
    TempTree tree;
    tree.file(QStringLiteral("only.txt"), "alone");
    f.folderTree().setChecked(tree.root(), true);
    QVERIFY(f.window->searchActExecute());
    QVERIFY(f.waitForEnd());
    QTRY_VERIFY(f.prompts.wasShown(QStringLiteral("No duplicates found")));
    QVERIFY(f.steps()->isTabEnabled(1));
}

void TestMainForm::protectedFoldersDisableTheirRows()
{
    Fixture f;
    TformName &w = *f.window;
    TempTree tree;
    // Keeper shares the Keep prefix, so checking for "/Keep/" with both slashes disables only rows
    // inside Keep, its sub folder included, and leaves Keeper's row enabled.
    tree.file(QStringLiteral("Keep/a.txt"), "twins");
    tree.file(QStringLiteral("Keep/sub/b.txt"), "twins");
    tree.file(QStringLiteral("Keeper/c.txt"), "twins");
    f.folderTree().setChecked(tree.root(), true);
    // Keep is marked protected in the tree, and ProtectCK is ticked as well before searching.
    f.folderTree().toggleProtected(tree.path(QStringLiteral("Keep")));
    child<QCheckBox>(&w, QStringLiteral("ProtectCK"))->setChecked(true);
    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
    const ResultListModel &model = f.resultWindow()->model();
    // All three files hold "twins", so they form one group of three rows.
    QCOMPARE(model.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QString path = model.list().row(row).Path;
        QCOMPARE(model.index(row, 0).data(ResultListModel::DisabledRole).toBool(),
            path.contains(QLatin1String("/Keep/")));
    }
}

void TestMainForm::abortStopsTheSearch_data()
{
    // step picks the controller signal whose handler clicks abort: 0 the file scan, 1 a phase, 2
    // the comparison.
    QTest::addColumn<int>("step");
    QTest::newRow("while scanning") << 0;
    QTest::newRow("in a phase") << 1;
    QTest::newRow("while comparing") << 2;
}

void TestMainForm::abortStopsTheSearch()
{
    QFETCH(int, step);
    Fixture f;
    TformName &w = *f.window;
    TempTree tree;
    // Twenty files in four folders, each 64 to 66 x's followed by the digit i / 6; f0 and f3, for
    // example, both hold 64 x's and "0", so there are duplicates and the search reaches the
    // comparison.
    for (int i = 0; i < 20; ++i)
        tree.file(QStringLiteral("d%1/f%2.txt").arg(i % 4).arg(i),
            QByteArray(64 + i % 3, 'x') + QByteArray::number(i / 6));
    f.folderTree().setChecked(tree.root(), true);
    TSearchController &c = w.controller();
    // clicked lets only the first signal abort, since phaseStarted fires more than once.
    bool clicked = false;
    auto click = [&](QAbstractButton *abort) {
        if (clicked)
            return;
        clicked = true;
        // The abort button clicked must belong to the form the progress area shows at that moment.
        QCOMPARE(f.progress()->linkedForm(), abort->parentWidget());
        abort->click();
    };
    if (step == 0)
        connect(&c, &TSearchController::fileSearchStarted, &w,
            [&] { click(w.findChild<TformSearchFile *>()->abortButton()); });
    if (step == 1)
        connect(&c, &TSearchController::phaseStarted, &w,
            [&] { click(w.findChild<TformProcessingList *>()->abortButton()); });
    if (step == 2)
        connect(&c, &TSearchController::comparisonStarted, &w,
            [&] { click(w.findChild<TformCheckContent *>()->abortButton()); });

    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
    QVERIFY(clicked);
    // After an abort the window is back on Step 1 as before the search: no result tab, no sound,
    // nothing unsaved and no no-duplicates prompt.
    QVERIFY(!f.progress()->isVisibleTo(&w));
    QVERIFY(f.steps()->isVisibleTo(&w));
    QVERIFY(!f.steps()->isTabEnabled(1));
    QCOMPARE(f.steps()->currentIndex(), 0);
    QVERIFY(child<QPushButton>(&w, QStringLiteral("SearchBtn"))->isVisibleTo(&w));
    QVERIFY(f.platform.callsOf(QStringLiteral("playSound")).isEmpty());
    QVERIFY(!w.session().unsaved);
    QVERIFY(!f.prompts.wasShown(QStringLiteral("No duplicates found")));
    // A new search can start right away.
    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
}

void TestMainForm::skipSkipsTheLargePair()
{
    Fixture f;
    TformName &w = *f.window;
    w.options().allowSkip = true;
    // The threshold is 1 MiB; the two 4 GiB files exceed it and the small pair does not.
    w.options().minFileSizeToSkip = 1024 * 1024;
    TempTree tree;
    // Two equal large files (sparse, so they cost no disk) and a small equal pair.
    for (const QString &name : { QStringLiteral("big/one.bin"), QStringLiteral("big/two.bin") }) {
        QFile file(tree.file(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // resize extends the file without writing data; qint64(4) keeps 4 * 1024 * 1024 * 1024 =
        // 4294967296 from overflowing int.
        QVERIFY(file.resize(qint64(4) * 1024 * 1024 * 1024));
    }
    tree.file(QStringLiteral("small/a.txt"), "small pair");
    tree.file(QStringLiteral("small/b.txt"), "small pair");
    f.folderTree().setChecked(tree.root(), true);

    bool skipped = false;
    // comparingFile is sent for each comparison step; only the first new pair larger than the
    // threshold is skipped, and its skip button must be enabled by then.
    connect(&w.controller(), &TSearchController::comparingFile, &w,
        [&](int, qint64 size, bool newPair, const QString &, const QString &) {
            QPushButton *skip = w.findChild<TformCheckContent *>()->skipButton();
            if (newPair && size > w.options().minFileSizeToSkip && !skipped) {
                QVERIFY(skip->isEnabled());
                skipped = true;
                skip->click();
            }
        });
    QVERIFY(w.searchActExecute());
    // Five minutes are allowed for reading the two large files.
    QVERIFY(f.waitForEnd(300000));
    QVERIFY(skipped);
    // The skipped pair counts as different: only the small pair is listed.
    QCOMPARE(f.resultWindow()->model().rowCount(), 2);
    // Row 0 of the remaining group must come from the small folder.
    QVERIFY(f.resultWindow()->model().list().row(0).Path.contains(QLatin1String("/small/")));
}

void TestMainForm::newSessionWithTheSameSearch()
{
    Fixture f;
    TformName &w = *f.window;
    TempTree tree;
    tree.file(QStringLiteral("x/1.txt"), "dup");
    tree.file(QStringLiteral("y/2.txt"), "dup");
    // Similar-name mode is chosen so the test can see whether the mode survives the new session.
    f.searchPage()->selectMode(smSimilarName);
    f.folderTree().setChecked(tree.root(), true);
    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
    QVERIFY(f.steps()->isTabEnabled(1));

    // Unsaved changes are asked about; "No" discards them.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, false };
    // After a finished search, NewSession(true, false) asks about saving, clears the results and
    // the Process tab, but keeps the mode and the ticked folders.
    w.NewSession(true, false);
    QVERIFY(f.prompts.wasShown(QStringLiteral("Save session changes ?")));
    QVERIFY(!f.steps()->isTabEnabled(1));
    QCOMPARE(f.steps()->currentIndex(), 0);
    QCOMPARE(f.resultWindow()->model().rowCount(), 0);
    QCOMPARE(f.searchPage()->readControls().mode, quint8(smSimilarName));
    // The expected folder is passed through QDir::cleanPath, the same form the tree reports.
    QCOMPARE(f.folderTree().checkedFolders(), QStringList { QDir::cleanPath(tree.root()) });
    QVERIFY(child<QCheckBox>(&w, QStringLiteral("hiddenCK"))->isEnabledTo(&w));
    QVERIFY(child<QPushButton>(&w, QStringLiteral("SearchBtn"))->isVisibleTo(&w));

    // A clean session is discarded without a question and resets everything.
    f.prompts.shown.clear();
    // With true as the second argument the mode goes back to true duplicates and no folder stays
    // ticked; no question is asked.
    w.NewSession(true, true);
    QVERIFY(f.prompts.shown.isEmpty());
    QCOMPARE(f.searchPage()->readControls().mode, quint8(smTrueDuplicate));
    QVERIFY(f.folderTree().checkedFolders().isEmpty());
}

void TestMainForm::newSessionTurnsTheFilterOff()
{
    Fixture f;
    TformName &w = *f.window;
    TempTree tree;
    for (const char *name : { "x/1.txt", "y/1.txt", "x/2.dat", "y/2.dat" })
        tree.file(QLatin1String(name), QByteArray("same ") + QByteArray(name).right(3));
    f.folderTree().setChecked(tree.root(), true);
    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
    TformCheckContentMain *result = f.resultWindow();
    QCOMPARE(result->model().rowCount(), 4);

    // A filter that hides the .dat group, and an Advanced Marking setting.
    TformFilter *filter = result->findChild<TResultFilter *>()->filterForm();
    // The extension filter is ticked and "txt" checked; OK is clicked from a zero-delay timer so
    // the click runs once configure() has shown the filter dialog.
    child<QCheckBox>(filter, QStringLiteral("useExtCK"))->setChecked(true);
    QVERIFY(filter->checkExtension(QStringLiteral("txt")));
    QTimer::singleShot(0, child<QPushButton>(filter, QStringLiteral("okBtn")), &QPushButton::click);
    result->findChild<TResultFilter *>()->configure();
    QVERIFY(result->findChild<TResultFilter *>()->isOn());
    int hidden = 0;
    for (int row = 0; row < 4; ++row)
        hidden += result->list()->isRowHidden(row, {}) ? 1 : 0;
    QCOMPARE(hidden, 2);
    child<QCheckBox>(result->findChild<TResultMarking *>()->checkingEngineForm(), QStringLiteral("useSizeCK"))
        ->setChecked(true);

    // "Delete" changes the session.
    result->findChild<TResultMarking *>()->autoMark(amOlder);
    // Yes answers the delete confirmation.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    result->findChild<TFileActionRunner *>()->deleteMarked();
    QCOMPARE(result->model().rowCount(), 2); // the single row of the txt group goes too
    // The deleted file is counted both in the session info and in counters().
    QCOMPARE(w.info().DeletedFile, 1);
    QCOMPARE(w.counters().DeletedFiles(), qint64(1));

    // A search starts with every group shown; a new session with new windows.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, false };
    // No declines saving the changed session; the filter, its extension box and the marking
    // engine's size box are then checked on the same result window object.
    w.NewSession(true, false);
    QVERIFY(!result->findChild<TResultFilter *>()->isOn());
    QVERIFY(!child<QCheckBox>(
        result->findChild<TResultMarking *>()->checkingEngineForm(), QStringLiteral("useSizeCK"))
                 ->isChecked());
    QVERIFY(!child<QCheckBox>(result->findChild<TResultFilter *>()->filterForm(), QStringLiteral("useExtCK"))
                 ->isChecked());
}

// The result window's keys work wherever the focus is while "Step 2 :
// Process" shows, never while a text box has the focus, and not on "Step 1 :
// Search".
void TestMainForm::resultKeysWhileProcessShows()
{
    Fixture f;
    TformName &w = *f.window;
    TempTree tree;
    for (const char *name : { "x/1.txt", "y/1.txt" })
        tree.file(QLatin1String(name), QByteArray("same"));
    f.folderTree().setChecked(tree.root(), true);
    // The window is shown and made active because where the keys go depends on focus and on the
    // active window.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.searchActExecute());
    QVERIFY(f.waitForEnd());
    QCOMPARE(f.steps()->currentIndex(), 1);
    TformCheckContentMain *result = f.resultWindow();
    ResultListModel &model = result->model();
    QCOMPARE(model.rowCount(), 2);
    // A focused row and a marked one: every command of these keys is enabled.
    result->list()->setCurrentIndex(model.index(0, 0));
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));

    auto *toggle = result->findChild<QAction *>(QStringLiteral("toggleSelAct"));
    QVERIFY(toggle);
    const QList<std::pair<QAction *, QKeyCombination>> keys {
        { result->findChild<QAction *>(QStringLiteral("delCheckAct")), Qt::Key_Delete },
        { result->findChild<QAction *>(QStringLiteral("findAct")), Qt::CTRL | Qt::Key_F },
        { result->findChild<QAction *>(QStringLiteral("findNextAct")), Qt::Key_F3 }, { toggle, Qt::Key_Space }
    };
    // Whatever a command opens is closed again at once.
    QTimer closer;
    // Polling every 5 ms, it rejects whichever modal dialog is active.
    connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(5);
    // How often each key's command ran when the keys were pressed on focus.
    const auto press = [&](QWidget *focus) {
        QList<int> ran;
        for (const auto &[action, key] : keys) {
            // The window is active again after a dialog (when it is not, the counts below show it).
            w.activateWindow();
            (void)QTest::qWaitForWindowActive(&w);
            focus->setFocus();
            QSignalSpy triggered(action, &QAction::triggered);
            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
            // processEvents lets a queued trigger land before it is counted.
            QCoreApplication::processEvents();
            ran << int(triggered.count());
        }
        return ran;
    };

    // Outside the list: on the tab bar.
    QCOMPARE(press(f.steps()->tabBar()), (QList<int> { 1, 1, 1, 1 }));
    // In the list itself each of the four keys also runs its command once.
    QCOMPARE(press(result->list()), (QList<int> { 1, 1, 1, 1 }));

    // Text boxes on the same page take the keys as typing.
    auto *line = new QLineEdit;
    auto *spin = new QSpinBox;
    auto *combo = new QComboBox;
    combo->setEditable(true);
    auto *text = new QPlainTextEdit;
    for (QWidget *box : QList<QWidget *> { line, spin, combo, text })
        result->parentWidget()->layout()->addWidget(box);
    for (QWidget *box : QList<QWidget *> { line, spin, combo, text })
        QCOMPARE(press(box), (QList<int> { 0, 0, 0, 0 }));
    // Only Space types a character; Delete, Ctrl+F and F3 leave one space in the line and the text
    // box.
    QCOMPARE(line->text(), QStringLiteral(" "));
    QCOMPARE(text->toPlainText(), QStringLiteral(" "));

    // On "Step 1 : Search" the keys are not the result window's.
    f.steps()->setCurrentIndex(0);
    // After switching to Step 1 none of the four commands runs from the tab bar.
    QCOMPARE(press(f.steps()->tabBar()), (QList<int> { 0, 0, 0, 0 }));
}

void TestMainForm::closingRules()
{
    Fixture f;
    TformName &w = *f.window;
    w.show();
    // A fresh session closes without a question; settings and counters are written.
    QVERIFY(w.close());
    QVERIFY(f.prompts.shown.isEmpty());
    QVERIFY(QFileInfo::exists(f.data.path(QStringLiteral("pair2Gon 1.0.ini"))));
    QVERIFY(QFileInfo::exists(f.data.path(QStringLiteral("brx.cnt"))));

    // A second fixture, g, is built while f, whose window is already closed, is still alive.
    Fixture g;
    TformName &v = *g.window;
    v.show();
    TempTree tree;
    tree.file(QStringLiteral("1.txt"), "dup");
    tree.file(QStringLiteral("2.txt"), "dup");
    g.folderTree().setChecked(tree.root(), true);
    QVERIFY(v.searchActExecute());
    QVERIFY(!v.close()); // refused silently during the search
    QVERIFY(g.prompts.shown.isEmpty());
    QVERIFY(g.waitForEnd());

    // Cancel on the save question keeps the window open, and nothing is written, not even the
    // settings file.
    g.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Cancel, false };
    QVERIFY(!v.close());
    QVERIFY(g.prompts.wasShown(QStringLiteral("Save session changes ?")));
    QVERIFY(!QFileInfo::exists(g.data.path(QStringLiteral("pair2Gon 1.0.ini"))));

    // No, with the always flag set, closes the window and writes the settings.
    g.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, true };
    QVERIFY(v.close());
    QVERIFY(QFileInfo::exists(g.data.path(QStringLiteral("pair2Gon 1.0.ini"))));
    QVERIFY(!v.options().isSaveSessionWarning); // "Always answer No" switched the question off
}

void TestMainForm::trayFollowsMinToTray()
{
    Fixture f;
    TformName &w = *f.window;
    // Tray availability is set by the test and not read from the desktop.
    w.setTrayAvailable(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    w.options().isMinToTray = false;
    w.minimizeWindow();
    // qWait processes events for 20 ms, so a hide queued by minimizing would have run before the
    // tray is checked.
    QTest::qWait(20);
    QVERIFY(!f.tray()->isVisible());
    w.restoreFromTray();

    w.options().isMinToTray = true;
    w.minimizeWindow();
    // Hiding into the tray may happen after minimizeWindow returns, so QTRY_VERIFY polls.
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(f.tray()->isVisible());
    w.restoreFromTray();
    QVERIFY(w.isVisible());
    QVERIFY(!f.tray()->isVisible());

    // Without a notification area, minimising only minimises.
    w.setTrayAvailable(false);
    w.minimizeWindow();
    QTest::qWait(20);
    QVERIFY(w.isVisible());
    QVERIFY(!f.tray()->isVisible());
}

void TestMainForm::shellHandOver()
{
    TempTree tree;
    const QString a = QDir::cleanPath(tree.folder(QStringLiteral("Photos")));
    const QString b = QDir::cleanPath(tree.folder(QStringLiteral("Backup")));
    // The hand-over lists Photos, Backup and a folder that does not exist; the window starts in
    // picture mode with the hidden box ticked and only the two existing folders ticked, Backup
    // first.
    Fixture fx("2\n" + a.toUtf8() + "\n" + b.toUtf8() + "\n/no/such/folder\n");
    TformName &w = *fx.window;
    QCOMPARE(fx.searchPage()->readControls().mode, quint8(smPicture));
    QVERIFY(child<QCheckBox>(&w, QStringLiteral("hiddenCK"))->isChecked());
    QCOMPARE(fx.folderTree().checkedFolders(), (QStringList { b, a }));

    // A hand-over file that is no text leaves a normal start and says why.
    Fixture bad(QByteArray("0\n\xff\xfe\xfd"));
    QCOMPARE(bad.searchPage()->readControls().mode, quint8(smTrueDuplicate));
    QVERIFY(bad.folderTree().checkedFolders().isEmpty());
    // The warning is polled because it appears after start-up; exactly one prompt is expected.
    QTRY_COMPARE(bad.prompts.shown.size(), 1);
    QCOMPARE(bad.prompts.shown.first().kind, QStringLiteral("warning"));
}

// QTEST_MAIN creates the application object and runs every slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
