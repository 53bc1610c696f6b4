// The result window's tool bar, marking windows and file actions, driven as
// a person would: menus, dialogs and progress windows, with scripted answers
// and the fake platform's private trash.
#include "config/ApplicationOption.h"
#include "config/DateTime.h"
#include "config/SearchCriteria.h"
#include "gui/results/FileActionRunner.h"
#include "gui/results/ResultFilter.h"
#include "gui/results/ResultMarking.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/results/conditionsForm.h"
#include "gui/results/errorForm.h"
#include "gui/results/folderMarkForm.h"
#include "gui/results/passProgressForm.h"
#include "gui/results/saveToForm.h"
#include "gui/results/undoForm.h"
#include "gui/widgets/DatePicker.h"
#include "results/ActionLock.h"
#include "results/Info.h"
#include "results/ResultListModel.h"
#include "results/SessionLog.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

using namespace brx;

namespace {

// A control of a window by its object name.
template <typename T> T *control(const QObject &window, const char *name)
{
    // qFatal ends the run when a name is missing, so a renamed control fails here instead of at a
    // null dereference.
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// One result window over a ResultListModel, with a fake platform, scripted prompts, a fixed clock,
// a session log and a temporary tree of real files. The file actions reach the fixture's counters
// and folders through the context set in the constructor.
struct Fixture
{
    FakePlatformServices platform;
    ScriptedPrompts prompts;
    ResultListModel model;
    TInfo info;
    TApplicationOption options;
    // Members initialise in declaration order, so options and clock must stay above log, and
    // model, platform and prompts above form, which take them by reference.
    FixedClock clock { QDate(2026, 12, 1) };
    TSessionLog log { options, clock };
    TformCheckContentMain form { model, platform, prompts };
    TempTree tree;
    // The scope lambda reads this list each time an action runs, so a test can add folders after
    // the fixture is built.
    QStringList protectedFolders;
    // Counts calls of the sessionModified callback; tests expect one per action that changed the
    // list.
    int sessionModified = 0;
    // Counts calls of the undoShortenedLog callback.
    int logStored = 0;
    bool sameContent = false; // the groups come from a true-duplicate search

    Fixture()
    {
        // Off, so removing rows never drops a group left with one file.
        // activateWithNothingConfigured turns it on to see that dropping.
        options.deleteIfNoPair = false;
        TResultActionContext context;
        context.options = &options;
        context.log = &log;
        context.sessionModified = [this] { ++sessionModified; };
        context.undoShortenedLog = [this] { ++logStored; };
        // The tree root is the only searched folder; protectedFolders is read at call time.
        context.scope = [this] { return TActionScope({ tree.root() }, protectedFolders); };
        // Read when actions update, so replaceWithLinkAct follows sameContent only after
        // updateAllAction.
        context.sameContentGroups = [this] { return sameContent; };
        form.setActionContext(context);
        // The one-file-action lock of this test alone, not of other tests running beside it.
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        form.setInfo(&info);
    }

    // Rows of real files: {relative path, group}; sizes and dates from the
    // disk; each file holds its own text, or all of them `content`.
    QStringList files(const QList<std::pair<QString, int>> &rows, const QByteArray &content = {})
    {
        std::vector<TResultNodeRec> batch;
        QStringList paths;
        for (const auto &[relative, group] : rows) {
            TResultNodeRec rec;
            // Without content, each file holds text that includes its own path, so no two files
            // have equal bytes.
            rec.Path = tree.file(relative, content.isEmpty() ? "content of " + relative.toUtf8() : content);
            const QFileInfo file(rec.Path);
            rec.Size = file.size();
            // The date comes from the file's modification time on disk, converted to the DOS
            // date-time the rows hold.
            rec.FileDate = dosDateTimeFromLocal(file.lastModified());
            struct stat st = {};
            ::lstat(QFile::encodeName(rec.Path).constData(), &st);
            rec.Identity = IdentityOf(st);
            rec.GroupId = group;
            paths << rec.Path;
            batch.push_back(std::move(rec));
        }
        // The batch is appended to the model in row order, so the returned paths line up with row
        // indices.
        load(std::move(batch));
        return paths;
    }
    // Rows without files: {path, size, group}.
    void rows(const QList<std::tuple<QString, qint64, int>> &rows)
    {
        std::vector<TResultNodeRec> batch;
        // These rows name no real files, so only actions that change no file may be used on them.
        for (const auto &[path, size, group] : rows) {
            TResultNodeRec rec;
            rec.Path = path;
            rec.Size = size;
            rec.GroupId = group;
            batch.push_back(std::move(rec));
        }
        load(std::move(batch));
    }
    void load(std::vector<TResultNodeRec> &&batch)
    {
        // The window is then told the search is over and its actions are updated, so actions
        // enabled by the new rows are on before the test looks.
        model.list().appendGroupingResult(std::move(batch), true);
        form.showPerformSearch(false);
        form.updateAllAction();
    }
    void mark(const QList<int> &rows)
    {
        // Marks go through the model's CheckStateRole, as a click on the check box does.
        for (int row : rows)
            QVERIFY(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
    }
    QStringList paths() const
    {
        QStringList result;
        for (const TResultNodeRec &rec : model.list().rows())
            result << rec.Path;
        return result;
    }
    // Unlike control(), these return null when nothing matches, so a test can check that a button
    // exists.
    QAction *action(const char *name) const { return form.findChild<QAction *>(QLatin1String(name)); }
    QMenu *menu(const char *name) const { return form.findChild<QMenu *>(QLatin1String(name)); }
    QToolButton *button(const char *name) const { return form.findChild<QToolButton *>(QLatin1String(name)); }
    TResultMarking *marking() const { return form.findChild<TResultMarking *>(); }
    TResultFilter *filter() const { return form.findChild<TResultFilter *>(); }
    TFileActionRunner *runner() const { return form.findChild<TFileActionRunner *>(); }
    // Indices follow model order, which changes when rows are removed.
    QList<int> marked() const
    {
        QList<int> result;
        for (int row = 0; row < model.list().count(); ++row)
            if (model.list().row(row).isMarked())
                result << row;
        return result;
    }
};

// Runs fn on the next modal window of type T once it shows (the code under
// test opens it with exec()).
template <typename T> void onModal(std::function<void(T *)> fn)
{
    // Polls every 5 ms instead of waiting for a signal, because the code under test blocks in
    // exec() and the window shows only inside that loop.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // Shared, because the lambda is copied into the connection. 2000 ticks of 5 ms give up after
    // about 10 seconds.
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, ticks] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        // A window that never came is the test's failure to see, not a later test's.
        if (window || ++*ticks > 2000) {
            // The timer stops before fn runs. fn may click buttons that open nested modal loops,
            // and a running timer would then call fn again on the same window.
            timer->stop();
            timer->deleteLater();
        }
        if (window)
            fn(window);
    });
    timer->start();
}

// Runs a command as a click does: the window's commands run once the
// event that asked for them has returned.
void fire(QAction *action)
{
    action->trigger();
    QCoreApplication::processEvents();
}

// Searches depth first into submenus and returns the first action whose text matches exactly, or
// null.
QAction *menuEntry(QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            return action;
        if (action->menu())
            if (QAction *inner = menuEntry(action->menu(), caption))
                return inner;
    }
    return nullptr;
}

// Only the top-level actions; separators give empty strings, as in the AutoMarkPopup list.
QStringList captions(QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result << action->text();
    return result;
}

} // namespace

class TestResultActions : public QObject
{
    Q_OBJECT
private slots:
    void toolBarAndEnabling();
    void markMenuRules();
    void sameFolderDialog();
    void advancedMarkingChecks();
    void customDatesKeepTheirTimeOfDay();
    void filterButtonStates();
    void activateWithNothingConfigured();
    void deleteRemovesExactlyTheMarkedRows();
    void abortStopsADeletion();
    void deleteErrorsShowOnce();
    void protectedFilesStayAndAreListed();
    void removeKeepsTheFiles();
    void moveAndUndo();
    void heldLockStopsFileChanges();
    void replaceWithLinkAndEmptiedFolders();
};

void TestResultActions::toolBarAndEnabling()
{
    Fixture f;
    struct Expected
    {
        QAction *action;
        const char *caption;
        const char *hint;
        QKeySequence key;
    };
    // Caption, tooltip and shortcut of each tool bar command; an empty QKeySequence means no
    // shortcut.
    const Expected expected[] = {
        { f.action("cCheckAct"), "Mark", "Auto mark", {} },
        { f.action("RemFromListAct"), "Remove", "Remove marked files from list (actual file not deleted)",
            QKeySequence(Qt::CTRL | Qt::Key_Q) },
        { f.action("delCheckAct"), "Delete", "Delete marked files", QKeySequence(Qt::Key_Delete) },
        { f.action("movetoAct"), "Move To", "Move marked files", {} },
        { f.action("undoAct"), "Undo Move", "Undo moved files", {} },
    };
    for (const Expected &e : expected) {
        QCOMPARE(e.action->text(), QLatin1String(e.caption));
        QCOMPARE(e.action->toolTip(), QLatin1String(e.hint));
        QCOMPARE(e.action->shortcut(), e.key);
        QVERIFY2(!e.action->isEnabled(), e.caption); // an empty list
        // Each action must be the default action of some tool button on the action tool bar.
        const QList<QToolButton *> buttons
            = f.form.findChild<QToolBar *>(QStringLiteral("actionToolBar"))->findChildren<QToolButton *>();
        QVERIFY(std::any_of(buttons.begin(), buttons.end(),
            [&e](QToolButton *button) { return button->defaultAction() == e.action; }));
    }
    // A screen reader finds the menus under their buttons.
    for (QToolButton *button : { f.button("markButton"), f.button("filterButton") }) {
        QVERIFY(button && button->menu());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        // Exactly one accessible child, and it is the menu object itself.
        QCOMPARE(accessible->childCount(), 1);
        QCOMPARE(accessible->child(0)->object(), button->menu());
    }
    QCOMPARE(captions(f.menu("AutoMarkPopup")),
        (QStringList { "All", "None", "Invert", "", "By folder, type, etc...", "", "General", "Music",
            "Picture", "", "Same folder as selected..." }));
    // The music and picture submenus are hidden until AutoHideColumns names their search kind, and
    // showing one hides the other.
    QVERIFY(!f.menu("musicMenu")->menuAction()->isVisible());
    QVERIFY(!f.menu("pictureMenu")->menuAction()->isVisible());
    f.form.AutoHideColumns(smMp3);
    QVERIFY(f.menu("musicMenu")->menuAction()->isVisible());
    QVERIFY(!f.menu("pictureMenu")->menuAction()->isVisible());
    f.form.AutoHideColumns(smPicture);
    QVERIFY(!f.menu("musicMenu")->menuAction()->isVisible());
    QVERIFY(f.menu("pictureMenu")->menuAction()->isVisible());

    f.rows({ { "/a/1", 10, 1 }, { "/b/1", 10, 1 } });
    QVERIFY(f.action("cCheckAct")->isEnabled());
    QVERIFY(f.action("filterAct")->isEnabled());
    // Rows alone enable marking and filtering; delete still waits for a mark.
    QVERIFY(!f.action("delCheckAct")->isEnabled());
    f.mark({ 1 });
    for (QAction *action : { f.action("delCheckAct"), f.action("RemFromListAct"), f.action("movetoAct") })
        QVERIFY(action->isEnabled());
    QVERIFY(!f.action("undoAct")->isEnabled());
    // A move record in the log enables Undo, but only after updateAllAction runs. The record takes
    // the result of adding its log line.
    f.log.AddMoveRecord({ QStringLiteral("/a/x"), QStringLiteral("/b/x"), 10, {},
        f.log.Add(QStringLiteral("Move /a/x to /b/x")) });
    f.form.updateAllAction();
    QVERIFY(f.action("undoAct")->isEnabled());
    // The row menu's same-folder entry follows the focus.
    QVERIFY(!f.action("markSameFolderAct")->isEnabled());
    // Giving the list a current row enables markSameFolderAct.
    f.form.list()->setCurrentIndex(f.model.index(0, 0));
    QVERIFY(f.action("markSameFolderAct")->isEnabled());
}

void TestResultActions::markMenuRules()
{
    Fixture f;
    // Group 1 has sizes 10, 30 and 20, and group 2 has 5 and 7. "Smaller" keeps the 30 and the 7
    // and marks rows 0, 2 and 3, which hold 10 + 20 + 5 = 35 bytes.
    f.rows({ { "/a/1", 10, 1 }, { "/b/1", 30, 1 }, { "/c/1", 20, 1 }, { "/a/2", 5, 2 }, { "/b/2", 7, 2 } });
    // "Smaller" sits in a submenu, so menuEntry recurses to find it.
    fire(menuEntry(f.menu("AutoMarkPopup"), QStringLiteral("Smaller")));
    QCOMPARE(f.marked(), (QList<int> { 0, 2, 3 })); // the biggest of each group stays
    QCOMPARE(f.form.markCounterText(), QStringLiteral("Marked : 3 of 5 files [35 Byte]"));
    QVERIFY(f.action("delCheckAct")->isEnabled());
    // Invert swaps each mark: rows 1 and 4 were the unmarked ones.
    fire(menuEntry(f.menu("AutoMarkPopup"), QStringLiteral("Invert")));
    QCOMPARE(f.marked(), (QList<int> { 1, 4 }));
    fire(menuEntry(f.menu("AutoMarkPopup"), QStringLiteral("None")));
    QVERIFY(f.marked().isEmpty());
    QVERIFY(!f.action("delCheckAct")->isEnabled());
}

void TestResultActions::sameFolderDialog()
{
    Fixture f;
    f.rows({ { "/a/1", 10, 1 }, { "/b/1", 10, 1 }, { "/a/2", 5, 2 }, { "/a/x/2", 5, 2 } });
    // With no rows given, the dialog is not opened and only a prompt is shown.
    f.marking()->markSameFolder({});
    QCOMPARE(f.prompts.texts(), QStringList { "Select at least a file" });

    // The current row is /a/1, so the dialog offers its folder /a/.
    f.form.list()->setCurrentIndex(f.model.index(0, 0));
    QStringList shownFolders;
    bool stayedOpen = false;
    onModal<TformFolderMark>([&](TformFolderMark *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Mark / unmark same folder"));
        QCOMPARE(
            dialog->markExceptOneButton()->toolTip(), QStringLiteral("Unmark at least a file in each group"));
        shownFolders = dialog->folderLines();
        // Blank text gives "Please select a folder first", and the dialog stays open.
        dialog->folderEdit()->setPlainText(QStringLiteral("  \n"));
        dialog->markButton()->click();
        stayedOpen = dialog->isVisible();
        dialog->folderEdit()->setPlainText(QStringLiteral("/a/"));
        dialog->subfolderBox()->setChecked(true);
        dialog->actionGroup()->button(fmMarkMatched)->setChecked(true);
        // Group 1 has only /a/1 inside /a/, so row 0 is marked; group 2 lies wholly inside /a/ and
        // its subfolder, so one of its files stays unmarked.
        dialog->markExceptOneButton()->click();
    });
    fire(f.action("markSameFolderAct"));
    QCOMPARE(shownFolders, QStringList { "/a/" });
    QVERIFY(stayedOpen);
    QCOMPARE(f.prompts.texts().last(), QStringLiteral("Please select a folder first"));
    // Group 2 lies wholly in /a/ and its sub folder: its first file stays unmarked.
    QCOMPARE(f.marked(), (QList<int> { 0, 3 }));
}

void TestResultActions::advancedMarkingChecks()
{
    Fixture f;
    // 1048575 is one byte under 1 MB (1048576 = 1024 × 1024), so the two txt rows fall on either
    // side of the 1 MB limit set below.
    f.rows({ { "/a/small.txt", 1048575, 1 }, { "/b/big.txt", 1048576, 1 }, { "/a/big.mp3", 3000000, 2 },
        { "/b/tiny.mp3", 10, 2 } });
    // Row 0 is marked beforehand to show that "Mark matched" adds marks and leaves others alone.
    f.mark({ 0 });
    QStringList messages;
    onModal<TformCheckingEngine>([&](TformCheckingEngine *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Advanced Marking"));
        // No condition is on, so Mark refuses with the first message and changes nothing.
        control<QPushButton>(*dialog, "markBtn")->click();
        messages << f.prompts.texts().value(0);
        control<QCheckBox>(*dialog, "useFolderCK")->setChecked(true);
        QTreeWidget *folders = control<QTreeWidget>(*dialog, "folderVT");
        QCOMPARE(folders->topLevelItemCount(), 1); // built when first switched on: "/" with a and b
        QTreeWidgetItem *a = folders->topLevelItem(0)->child(0);
        QTreeWidgetItem *b = folders->topLevelItem(0)->child(1);
        QCOMPARE(a->data(0, Qt::UserRole).toString(), QStringLiteral("/a/"));
        // Space checks the selected folders together, then unchecks them.
        a->setCheckState(0, Qt::Checked);
        a->setSelected(true);
        b->setSelected(true);
        // Space applies one state to all selected items. a is checked and b is not, so the first
        // press checks both and the second unchecks both.
        QTest::keyClick(folders, Qt::Key_Space);
        QVERIFY(a->checkState(0) == Qt::Checked && b->checkState(0) == Qt::Checked);
        QTest::keyClick(folders, Qt::Key_Space);
        QVERIFY(a->checkState(0) == Qt::Unchecked && b->checkState(0) == Qt::Unchecked);
        // The date page is shown, but Mark returns to the folder page because the folder condition
        // is on with no folder checked.
        control<QTabWidget>(*dialog, "pages")->setCurrentIndex(cpDate);
        control<QPushButton>(*dialog, "markBtn")->click();
        messages << f.prompts.texts().value(1);
        QCOMPARE(control<QTabWidget>(*dialog, "pages")->currentIndex(), int(cpFolder));
        control<QCheckBox>(*dialog, "useFolderCK")->setChecked(false);
        control<QCheckBox>(*dialog, "useExtCK")->setChecked(true);
        QCOMPARE(control<QListWidget>(*dialog, "extList")->count(), 2); // mp3, txt
        control<QPushButton>(*dialog, "markBtn")->click();
        messages << f.prompts.texts().value(2);
        QCOMPARE(control<QTabWidget>(*dialog, "pages")->currentIndex(), int(cpExtension));
        control<QCheckBox>(*dialog, "useExtCK")->setChecked(false);
        control<QCheckBox>(*dialog, "useSizeCK")->setChecked(true);
        // "one" is not a number, so Mark shows an error and the dialog stays open.
        control<QLineEdit>(*dialog, "minEdit")->setText(QStringLiteral("one"));
        control<QPushButton>(*dialog, "markBtn")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("error"));
        control<QLineEdit>(*dialog, "minEdit")->setText(QStringLiteral("1"));
        // With a 1 MB minimum, rows 1 (1048576) and 2 (3000000) match, while row 3 (10 bytes) and
        // row 0 (1048575) do not.
        control<QComboBox>(*dialog, "minUnit")->setCurrentIndex(1); // MB
        control<QButtonGroup>(*dialog, "actionGroup")->button(2)->setChecked(true); // Mark matched
        control<QPushButton>(*dialog, "markBtn")->click();
    });
    // autoMark opens the window modally; the poll scheduled above acts on it.
    f.marking()->autoMark(amAdvanced);
    QCOMPARE(messages,
        (QStringList { "You need to select at least a criteria", "You need to select at least a folder",
            "You need to select at least an extension" }));
    // 1 MB and more marked, the 1048575-byte row keeps its mark.
    QCOMPARE(f.marked(), (QList<int> { 0, 1, 2 }));

    // Reset switches every condition off; Cancel changes nothing.
    onModal<TformCheckingEngine>([&](TformCheckingEngine *dialog) {
        // The window is kept between openings, so the size condition is still on.
        QVERIFY(control<QCheckBox>(*dialog, "useSizeCK")->isChecked()); // kept within the session
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Reset"))
                button->click();
        QVERIFY(!control<QCheckBox>(*dialog, "useSizeCK")->isChecked());
        // Cancel leaves the marks exactly as they were.
        dialog->reject();
    });
    f.marking()->autoMark(amAdvanced);
    QCOMPARE(f.marked(), (QList<int> { 0, 1, 2 }));
    // resetMarkingWindows clears the kept window state, so the window then has the size condition
    // off again.
    f.form.resetMarkingWindows();
    QVERIFY(!control<QCheckBox>(*f.marking()->checkingEngineForm(), "useSizeCK")->isChecked());
}

// "Custom" dates: the user picks the days, the bounds keep the time of day
// the pickers were given (the moment the window was made). A file's date
// counts as its midnight, so a file of the from day lies before the bound
// and a file of the to day within it.
void TestResultActions::customDatesKeepTheirTimeOfDay()
{
    Fixture f;
    const QDate day(2026, 6, 15);
    std::vector<TResultNodeRec> batch;
    for (int offset = -1; offset <= 1; ++offset) {
        TResultNodeRec rec;
        rec.Path = QStringLiteral("/a/%1.txt").arg(offset + 1);
        rec.Size = 10;
        rec.GroupId = 1;
        // Noon on three days in a row; for the range test each counts as its midnight.
        rec.FileDate = dosDateTimeFromLocal(QDateTime(day.addDays(offset), QTime(12, 0)));
        batch.push_back(std::move(rec));
    }
    f.load(std::move(batch));

    // Bracketing the window's creation time shows that both pickers start at the moment the window
    // was made.
    const QDateTime before = QDateTime::currentDateTime();
    TformCheckingEngine *window = f.marking()->checkingEngineForm();
    const QDateTime after = QDateTime::currentDateTime();
    for (DatePicker *picker :
        { control<DatePicker>(*window, "fromEdit"), control<DatePicker>(*window, "toEdit") })
        QVERIFY(picker->value() >= before && picker->value() <= after);

    // {from day, to day, the rows marked}
    const QList<std::tuple<QDate, QDate, QList<int>>> ranges {
        { day.addDays(-1), day.addDays(1), { 1, 2 } },
        { day, day.addDays(1), { 2 } },
        { day.addDays(-1), day, { 1 } },
        { day, day, {} },
    };
    // For a range from day-1 to day+1 at 9:30: the day-1 file (midnight) is before 9:30 and is
    // out, the day file is in, and the day+1 midnight is before the 9:30 bound and is in, giving
    // rows 1 and 2.
    for (const auto &[from, to, marked] : ranges) {
        // The init-captures copy from and to, because a lambda cannot capture structured bindings
        // by name before C++20.
        onModal<TformCheckingEngine>([&, from = from, to = to](TformCheckingEngine *dialog) {
            // Both pickers are first set to another day at 9:30, so the setDate calls below change
            // only the day and keep 9:30 as the time.
            control<DatePicker>(*dialog, "fromEdit")->setValue(QDateTime(day.addDays(-30), QTime(9, 30)));
            control<DatePicker>(*dialog, "toEdit")->setValue(QDateTime(day.addDays(-30), QTime(9, 30)));
            control<QCheckBox>(*dialog, "useDateCK")->setChecked(true);
            control<QCheckBox>(*dialog, "customCK")->setChecked(true);
            control<DatePicker>(*dialog, "fromEdit")->setDate(from);
            control<DatePicker>(*dialog, "toEdit")->setDate(to);
            control<QPushButton>(*dialog, "markBtn")->click(); // "Mark matched, unmark others"
        });
        f.marking()->autoMark(amAdvanced);
        // The bounds keep the 9:30 time of day given to the pickers, not midnight.
        QCOMPARE(window->conditions().From, toDateTime(QDateTime(from, QTime(9, 30))));
        QCOMPARE(window->conditions().To, toDateTime(QDateTime(to, QTime(9, 30))));
        QCOMPARE(f.marked(), marked);
    }
}

void TestResultActions::filterButtonStates()
{
    Fixture f;
    f.rows({ { "/a/1.mp3", 10, 1 }, { "/b/1.wav", 10, 1 }, { "/a/2.txt", 5, 2 }, { "/b/2.txt", 5, 2 } });
    QToolButton *button = f.button("filterButton");
    QVERIFY(button);
    // The tooltip names the filter's state.
    QCOMPARE(f.action("filterAct")->toolTip(), QStringLiteral("Filter shown groups (filter is off)"));
    QCOMPARE(captions(f.menu("filterMenu")), (QStringList { "Configure...", "Activate" }));
    QVERIFY(!button->font().bold());

    onModal<TformFilter>([&](TformFilter *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Filter shown groups"));
        QCOMPARE(control<QTabWidget>(*dialog, "pages")->tabText(1), QStringLiteral("Extension"));
        QCOMPARE(control<QCheckBox>(*dialog, "useExtCK")->text(), QStringLiteral("Use extension"));
        control<QCheckBox>(*dialog, "useExtCK")->setChecked(true);
        // Switches on mp3 in the extension list; the call must report success.
        QVERIFY(dialog->checkExtension(QStringLiteral("mp3")));
        control<QPushButton>(*dialog, "okBtn")->click();
    });
    // Define1 is the "Configure..." entry, and OK in that window also switches the filter on.
    fire(f.action("Define1"));
    QVERIFY(f.filter()->isOn());
    QCOMPARE(f.action("filterAct")->toolTip(), QStringLiteral("Filter shown groups (filter is on)"));
    QCOMPARE(f.action("On1")->text(), QStringLiteral("Deactivate"));
    QVERIFY(button->font().bold());
    // While the filter is on, the button shows bold red text.
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // The MP3 group shows with both rows, the other group is hidden.
    QVERIFY(!f.form.list()->isRowHidden(0, {}) && !f.form.list()->isRowHidden(1, {}));
    QVERIFY(f.form.list()->isRowHidden(2, {}) && f.form.list()->isRowHidden(3, {}));
    // "All" leaves the hidden group alone.
    fire(menuEntry(f.menu("AutoMarkPopup"), QStringLiteral("All")));
    QCOMPARE(f.marked(), (QList<int> { 0, 1 }));

    // On1 switches between Activate and Deactivate, and its text follows.
    fire(f.action("On1"));
    QVERIFY(!f.filter()->isOn());
    QCOMPARE(f.action("filterAct")->toolTip(), QStringLiteral("Filter shown groups (filter is off)"));
    QCOMPARE(f.action("On1")->text(), QStringLiteral("Activate"));
    QVERIFY(!button->font().bold());
    for (int row = 0; row < 4; ++row)
        QVERIFY(!f.form.list()->isRowHidden(row, {}));
    // "Activate" again uses the kept settings without asking.
    fire(f.action("On1"));
    QVERIFY(f.filter()->isOn());
    QVERIFY(f.form.list()->isRowHidden(2, {}));
    // deactivateFilter switches the filter off from code as the menu entry does.
    f.form.deactivateFilter();
    QVERIFY(!f.filter()->isOn());
    QVERIFY(!f.form.list()->isRowHidden(2, {}));
}

// "Activate" runs the pass with the conditions the filter window holds; with
// none switched on every group matches and shows, and the pass still drops
// the groups left with one file.
void TestResultActions::activateWithNothingConfigured()
{
    Fixture f;
    // On here, so the pass drops groups left with one row.
    f.options.deleteIfNoPair = true;
    f.rows({ { "/a/1.mp3", 10, 1 }, { "/b/1.wav", 10, 1 }, { "/a/2.txt", 5, 2 }, { "/a/3.txt", 7, 3 },
        { "/b/3.txt", 7, 3 } });
    bool windowShown = false;
    // A watch instead of onModal, so a filter window, if one appears, is recorded and closed
    // rather than left blocking the test.
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<TformFilter *>(QApplication::activeModalWidget())) {
            windowShown = true;
            window->reject();
        }
    });
    watch.start();
    fire(f.action("On1"));
    watch.stop();
    QVERIFY(!windowShown);
    QVERIFY(f.filter()->isOn());
    QCOMPARE(f.action("On1")->text(), QStringLiteral("Deactivate"));
    // Group 2 had only /a/2.txt and is dropped; the other groups stay whole.
    QCOMPARE(f.paths(), (QStringList { "/a/1.mp3", "/b/1.wav", "/a/3.txt", "/b/3.txt" }));
    for (int row = 0; row < 4; ++row)
        QVERIFY(!f.form.list()->isRowHidden(row, {}));
}

void TestResultActions::deleteRemovesExactlyTheMarkedRows()
{
    Fixture f;
    const QStringList files = f.files(
        { { "a/1", 1 }, { "b/1", 1 }, { "c/1", 1 }, { "a/2", 2 }, { "b/2", 2 }, { "a/3", 3 }, { "b/3", 3 } });
    f.mark({ 1, 2, 4 });
    // The second field leaves the "always" choice unticked, so confirmation stays on for later
    // actions.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    QString label;
    // The progress window must be modal.
    onModal<TformDeleteProgress>([&](TformDeleteProgress *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Deleting Files.."));
        QVERIFY(dialog->isModal());
    });
    fire(f.action("delCheckAct"));
    QCOMPARE(f.prompts.texts(), QStringList { "Are you sure to delete marked item ?" });
    QVERIFY(f.prompts.unanswered().isEmpty());
    // Rows 1, 2 and 4 map to files[1], files[2] and files[4], since rows follow the order files()
    // loaded them.
    const QList<int> gone { 1, 2, 4 };
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(QFileInfo::exists(files[i]), !gone.contains(i));
    // One trash call per marked file, made through the fake platform.
    QCOMPARE(f.platform.callsOf(QStringLiteral("moveToTrash")).size(), 3);
    const QStringList left { files[0], files[3], files[5], files[6] };
    QCOMPARE(f.paths(), left);
    QCOMPARE(f.sessionModified, 1);
    QCOMPARE(f.info.DeletedFile, 3);
    QVERIFY(f.runner()->lastErrors().isEmpty());
    QVERIFY(!f.action("delCheckAct")->isEnabled());
    // The last log line names the last deleted file going to the recycle bin.
    QVERIFY(f.log.Lines().last().endsWith(files[4] + QStringLiteral(" to recycle bin")));

    // Answering No deletes nothing.
    f.mark({ 1 });
    // The No answer leaves all four remaining rows and their files in place.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::No, false };
    f.runner()->deleteMarked();
    QVERIFY(QFileInfo::exists(files[3]));
    QCOMPARE(f.paths().size(), 4);
}

void TestResultActions::abortStopsADeletion()
{
    Fixture f;
    QList<std::pair<QString, int>> rows;
    // 20 groups of 3 files; the contents grow with the group number, so sizes are equal within a
    // group only.
    for (int group = 0; group < 20; ++group)
        for (int copy = 0; copy < 3; ++copy)
            rows.append({ QStringLiteral("g%1/f%2").arg(group).arg(copy), group + 1 });
    const QStringList files = f.files(rows);
    // Each group keeps f0 and marks f1 and f2, 20 × 2 = 40 marks.
    fire(menuEntry(f.menu("AutoMarkPopup"), QStringLiteral("Smaller"))); // keeps the first of equal sizes
    QCOMPARE(f.marked().size(), 40);
    f.runner()->setStepFileLimit(1);
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    onModal<TformDeleteProgress>([&](TformDeleteProgress *dialog) {
        // Parented to the dialog, so it is destroyed with it. Interval 0 checks on each pass of
        // the progress window's loop.
        auto *poll = new QTimer(dialog);
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, [dialog, poll] {
            if (dialog->barValue() >= 10) {
                poll->stop();
                dialog->abortButton()->click();
            }
        });
        poll->start();
    });
    fire(f.action("delCheckAct"));
    int deleted = 0;
    for (int i = 0; i < files.size(); ++i) {
        if (!QFileInfo::exists(files[i])) {
            ++deleted;
            // Files with i % 3 == 0 are the f0 files, which were never marked.
            QVERIFY2(i % 3 != 0, qPrintable(files[i])); // a kept file never goes
        }
    }
    QVERIFY2(deleted >= 4 && deleted < 40, qPrintable(QString::number(deleted)));
    // The rows not reached keep their marks, the deleted ones are gone.
    QCOMPARE(f.model.list().count(), 60 - deleted);
    QCOMPARE(f.marked().size(), 40 - deleted);
    QCOMPARE(f.info.DeletedFile, deleted);
}

void TestResultActions::deleteErrorsShowOnce()
{
    Fixture f;
    const QStringList files = f.files({ { "a/1", 1 }, { "b/1", 1 }, { "a/2", 2 }, { "b/2", 2 } });
    f.mark({ 1, 3 });
    // The fake platform fails trash calls for these two paths only.
    f.platform.failOn(QStringLiteral("moveToTrash"), files[1]);
    f.platform.failOn(QStringLiteral("moveToTrash"), files[3]);
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    int errorWindows = 0;
    QString errorText;
    onModal<TformError>([&](TformError *dialog) {
        ++errorWindows;
        errorText = dialog->text();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Error"));
        dialog->reject();
    });
    fire(f.action("delCheckAct"));
    // Both failures share one error window, one line for each file.
    QCOMPARE(errorWindows, 1);
    QCOMPARE(errorText,
        QStringLiteral("Can't delete %1: Input/output error\nCan't delete %2: Input/output error")
            .arg(files[1], files[3]));
    // Failed rows stay in the list with their marks, and their files remain.
    QCOMPARE(f.marked(), (QList<int> { 1, 3 })); // the rows stay, with their marks
    QVERIFY(QFileInfo::exists(files[1]));
}

// A folder protected under another spelling (a link to it) still protects its files, and
// the window says which marked files stayed.
void TestResultActions::protectedFilesStayAndAreListed()
{
    Fixture f;
    const QStringList files = f.files({ { "a/1", 1 }, { "b/1", 1 }, { "a/2", 2 }, { "b/2", 2 } });
    // A link named alias to folder a; protecting alias must also protect a/1.
    QVERIFY(QFile::link(f.tree.path(QStringLiteral("a")), f.tree.path(QStringLiteral("alias"))));
    f.protectedFolders << f.tree.path(QStringLiteral("alias"));
    f.mark({ 0, 3 });
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    QString errorText;
    onModal<TformError>([&](TformError *dialog) {
        errorText = dialog->text();
        dialog->reject();
    });
    fire(f.action("delCheckAct"));
    // Only the protected marked file is listed; b/2, not protected, was deleted.
    QCOMPARE(errorText, files[0] + QStringLiteral(": in a protected folder"));
    QVERIFY(QFileInfo::exists(files[0]));
    QVERIFY(!QFileInfo::exists(files[3]));
}

void TestResultActions::removeKeepsTheFiles()
{
    Fixture f;
    const QStringList files = f.files({ { "a/1", 1 }, { "b/1", 1 }, { "c/1", 1 } });
    f.mark({ 0, 2 });
    // The second field ticks the "always" choice, which turns off isConfRemItem.
    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, true };
    fire(f.action("RemFromListAct"));
    QCOMPARE(f.prompts.texts(), QStringList { "Are you sure to remove marked item ?" });
    QVERIFY(!f.options.isConfRemItem); // "Always answer Yes"
    QCOMPARE(f.paths(), QStringList { files[1] });
    for (const QString &file : files)
        QVERIFY(QFileInfo::exists(file));
    QCOMPARE(f.info.DeletedFile, 0);
    QCOMPARE(f.sessionModified, 1);
}

void TestResultActions::moveAndUndo()
{
    Fixture f;
    const QStringList files = f.files({ { "a/song.mp3", 1 }, { "b/song.mp3", 1 }, { "c/song.mp3", 1 } });
    const QString destination = f.tree.folder(QStringLiteral("dest"));
    // The destination already holds song.mp3, so moved files with that name need new names.
    f.tree.file(QStringLiteral("dest/song.mp3"), "already there");
    f.mark({ 1, 2 });
    QStringList checks;
    onModal<TformSaveTo>([&](TformSaveTo *dialog) {
        auto *folderEdit = dialog->findChild<QLineEdit *>(QStringLiteral("folderEdit"));
        auto *browse = dialog->findChild<QToolButton *>(QStringLiteral("browseBtn"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okBtn"));
        QVERIFY(folderEdit && browse && ok);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Move To"));
        QCOMPARE(browse->toolTip(), QStringLiteral("Browse"));
        // An empty folder gives "Please select folder first", and a folder that does not exist
        // gives its own message; the dialog stays open after both.
        folderEdit->clear();
        ok->click();
        folderEdit->setText(f.tree.path(QStringLiteral("nowhere")));
        ok->click();
        checks = f.prompts.texts();
        QVERIFY(dialog->isVisible());
        // The scripted folder answers the browse button's chooser.
        f.prompts.folders << destination;
        browse->click();
        QCOMPARE(folderEdit->text(), destination);
        // Auto-resolve is the preset conflict choice, which numbers the names song(1).mp3 and
        // song(2).mp3 below.
        QCOMPARE(dialog->findChild<QButtonGroup *>(QStringLiteral("conflictGroup"))->checkedId(),
            int(mcAutoResolve));
        ok->click();
    });
    fire(f.action("movetoAct"));
    QCOMPARE(checks,
        (QStringList { "Please select folder first",
            QStringLiteral("Folder %1 does not exist").arg(f.tree.path(QStringLiteral("nowhere"))) }));
    QCOMPARE(f.prompts.shown.last().kind, QStringLiteral("chooseFolder"));
    QCOMPARE(f.prompts.shown.last().text, QStringLiteral("Select Folder"));
    QVERIFY(!QFileInfo::exists(files[1]) && !QFileInfo::exists(files[2]));
    QVERIFY(QFileInfo::exists(destination + QStringLiteral("song(1).mp3")));
    QVERIFY(QFileInfo::exists(destination + QStringLiteral("song(2).mp3")));
    QCOMPARE(f.paths(), QStringList { files[0] });
    QVERIFY(f.action("undoAct")->isEnabled());

    // Undo: nothing selected is refused; then the first move goes back.
    QString noSelection;
    onModal<TformUndo>([&](TformUndo *dialog) {
        // One entry per move, in the order moved; the first is files[1].
        QCOMPARE(dialog->list()->topLevelItemCount(), 2);
        QCOMPARE(dialog->list()->topLevelItem(0)->text(0), files[1]);
        dialog->undoButton()->click();
        noSelection = f.prompts.texts().last();
        dialog->list()->topLevelItem(0)->setSelected(true);
        dialog->undoButton()->click();
    });
    fire(f.action("undoAct"));
    QCOMPARE(noSelection, QStringLiteral("You need to select item"));
    QVERIFY(QFileInfo::exists(files[1]));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("song(1).mp3")));
    // One undo shortened the log, which called the callback once.
    QCOMPARE(f.logStored, 1);
    QVERIFY(f.action("undoAct")->isEnabled()); // one move is left

    // An origin taken again in the meantime: the undo fails and says so.
    f.tree.file(QStringLiteral("c/song.mp3"), "new file");
    QString error;
    onModal<TformUndo>([&](TformUndo *dialog) {
        // Registered inside fn, so it polls only once the undo window is open; the error window
        // comes from the undo click.
        onModal<TformError>([&](TformError *errors) {
            error = errors->text();
            errors->reject();
        });
        dialog->selectAll(true);
        dialog->undoButton()->click();
    });
    fire(f.action("undoAct"));
    QCOMPARE(error,
        QStringLiteral("Can't move %1 to %2: %2 exists")
            .arg(destination + QStringLiteral("song(2).mp3"), files[2]));
    // The failed undo stays in the log, so Undo stays enabled.
    QVERIFY(f.action("undoAct")->isEnabled());
}

// Another file action holds the lock: Delete, Move To and Undo Move say so and touch
// nothing; Remove, which changes no file, still runs.
void TestResultActions::heldLockStopsFileChanges()
{
    Fixture f;
    const QStringList files = f.files({ { "a/1", 1 }, { "b/1", 1 }, { "a/2", 2 }, { "b/2", 2 } });
    f.log.AddMoveRecord({ files[2], f.tree.path(QStringLiteral("x/2")), 10, {},
        f.log.Add(QStringLiteral("Move %1 to x").arg(files[2])) });
    // Held for the whole test in the same runtime folder the fixture set, so every file action of
    // the window finds the lock taken.
    TActionLock other;
    QVERIFY(other.TryAcquire());
    f.mark({ 1, 3 });
    f.form.updateAllAction();

    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    fire(f.action("delCheckAct"));
    onModal<TformSaveTo>([&](TformSaveTo *dialog) {
        control<QLineEdit>(*dialog, "folderEdit")->setText(f.tree.folder(QStringLiteral("dest")));
        control<QPushButton>(*dialog, "okBtn")->click();
    });
    fire(f.action("movetoAct"));
    onModal<TformUndo>([&](TformUndo *dialog) {
        dialog->selectAll(true);
        dialog->undoButton()->click();
    });
    fire(f.action("undoAct"));
    QStringList errors;
    for (const auto &shown : f.prompts.shown)
        if (shown.kind == QStringLiteral("error"))
            errors << shown.text;
    // Delete, Move To and Undo each show ActionBusyText once, and nothing else is shown.
    QCOMPARE(errors, QStringList(3, QLatin1String(ActionBusyText)));
    for (const QString &file : files)
        QVERIFY(QFileInfo::exists(file));
    QCOMPARE(f.paths(), files);
    // Delete stopped before any trash call.
    QVERIFY(f.platform.callsOf(QStringLiteral("moveToTrash")).isEmpty());

    f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    // Remove changes no file, so it ignores the lock and takes rows 1 and 3 off the list.
    fire(f.action("RemFromListAct"));
    QCOMPARE(f.paths(), (QStringList { files[0], files[2] }));
    for (const QString &file : files)
        QVERIFY(QFileInfo::exists(file));
}

// "Replace with link" is there for the marks of a true-duplicate search
// only; a hard link takes the marked name after one question. With
// "Remove folders left empty", a delete takes the folder it emptied.
void TestResultActions::replaceWithLinkAndEmptiedFolders()
{
    {
        Fixture f;
        // Equal contents make the three files true duplicates.
        const QStringList files = f.files({ { "a/1", 1 }, { "b/1", 1 }, { "c/1", 1 } }, "equal bytes");
        f.mark({ 1, 2 });
        // Off until sameContent is true and updateAllAction has run again.
        QVERIFY(!f.action("replaceWithLinkAct")->isEnabled());
        f.sameContent = true;
        f.form.updateAllAction();
        QVERIFY(f.action("replaceWithLinkAct")->isEnabled());
        QVERIFY(f.button("linkButton"));
        QVERIFY(menuEntry(f.menu("rowMenu"), QStringLiteral("Clone (shared extents)")));
        // A single Yes answers the one question.
        f.prompts.answers << PromptButton::Yes;
        fire(menuEntry(f.menu("linkMenu"), QStringLiteral("Hard link")));
        QTRY_COMPARE(f.prompts.texts().size(), 1); // the menu's choice and the command are queued
        QVERIFY2(f.prompts.texts().first().startsWith("Replace 2 marked files"),
            qPrintable(f.prompts.texts().first()));
        QVERIFY(f.runner()->lastErrors().isEmpty());
        QCOMPARE(f.paths(), QStringList { files[0] });
        // stat follows links, and hard links share one inode, so equal inodes show the link was
        // made.
        const auto inode = [](const QString &path) {
            struct stat st = {};
            ::stat(QFile::encodeName(path).constData(), &st);
            return st.st_ino;
        };
        QCOMPARE(inode(files[1]), inode(files[0]));
        QCOMPARE(inode(files[2]), inode(files[0]));
        // The text after the first "]" of the last log line, trimmed; files[2] was linked last.
        QCOMPARE(f.log.Lines().last().section(QLatin1Char(']'), 1).trimmed(),
            QStringLiteral("Link %1 to %2").arg(files[2], files[0]));
        QCOMPARE(f.sessionModified, 1);
    }
    {
        Fixture f;
        f.options.removeEmptyFolders = true;
        // Marking rows 1 and 2 deletes y/1 and z/1: y is left empty and is removed, while z still
        // holds z/2.
        const QStringList files
            = f.files({ { "x/1", 1 }, { "y/1", 1 }, { "z/1", 1 }, { "z/2", 2 }, { "x/2", 2 } });
        f.mark({ 1, 2 });
        f.prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
        fire(f.action("delCheckAct"));
        QVERIFY(f.runner()->lastErrors().isEmpty());
        QVERIFY(!QFileInfo::exists(f.tree.path("y")));
        QVERIFY(QFileInfo::exists(f.tree.path("z/2"))); // z holds a file the delete did not take
        QVERIFY(f.log.Lines().last().endsWith("Remove folder " + f.tree.path("y")));
    }
}

QTEST_MAIN(TestResultActions)
#include "tst_resultactions.moc"
