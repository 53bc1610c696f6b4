/*
 * Tests the result window TformCheckContentMainForm through a Fixture that owns the model, the
 * fake platform services and the scripted prompts, and builds the form over them. Each test fills
 * the model with grouped rows through fill(), which also attaches the TInfo and refreshes the
 * actions. It then drives the form through its actions, header clicks, keys and its
 * TResultRowCommands child. The checks cover which columns each search mode shows, how the Folder
 * column absorbs spare width, sorting inside groups, find, copy and open, the row menu, and the
 * statistics and mark-counter text.
 */
#include "config/SearchCriteria.h"
#include "gui/results/ResultRowCommands.h"
#include "gui/results/checkContentMainForm.h"
#include "results/Info.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"

#include "FakePlatformServices.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeView>

using namespace brx;

namespace {

// Members are initialised in declaration order, so form must come last: its initializer takes
// references to model, platform and prompts.
struct Fixture
{
    FakePlatformServices platform;
    ScriptedPrompts prompts;
    ResultListModel model;
    TInfo info;
    TformCheckContentMain form { model, platform, prompts };

    // Groups of rows: {path, size, group}.
    void fill(const QList<std::tuple<QString, qint64, int>> &rows)
    {
        std::vector<TResultNodeRec> batch;
        for (const auto &[path, size, group] : rows) {
            TResultNodeRec rec;
            rec.Path = path;
            rec.Size = size;
            rec.GroupId = group;
            batch.push_back(std::move(rec));
        }
        model.list().appendGroupingResult(std::move(batch), true);
        form.setInfo(&info);
        form.showPerformSearch(false);
        form.updateAllAction();
    }
    // Finds an action by object name. Tests dereference the result directly, so the name must
    // match an action in the form.
    QAction *action(const char *name) const { return form.findChild<QAction *>(QLatin1String(name)); }
    TResultRowCommands *rowCommands() const { return form.findChild<TResultRowCommands *>(); }
    // Reads the rows in the model's current order, so after a sort it shows the new order.
    QStringList paths() const
    {
        QStringList result;
        for (const TResultNodeRec &rec : model.list().rows())
            result << rec.Path;
        return result;
    }
};

} // namespace

class TestCheckContentMainForm : public QObject
{
    Q_OBJECT
private slots:
    void columnsFollowTheMode();
    void headerClickSorts();
    void findNext();
    void copyAndOpen();
    void statisticsAndMarkCounter();
};

void TestCheckContentMainForm::columnsFollowTheMode()
{
    Fixture f;
    QTreeView *view = f.form.list();
    // Each mode shows its own tag columns: the music mode keeps Artist and hides Dimension, and
    // the picture mode does the reverse.
    f.form.AutoHideColumns(smMp3);
    QVERIFY(!view->isColumnHidden(columnOfTag(ctArtist)));
    QVERIFY(view->isColumnHidden(columnOfTag(ctDimension)));
    f.form.AutoHideColumns(smPicture);
    QVERIFY(view->isColumnHidden(columnOfTag(ctArtist)));
    QVERIFY(!view->isColumnHidden(columnOfTag(ctDimension)));
    // In the plain duplicate mode, every column whose tag is ctArtist or later is hidden and every
    // earlier one shown. The check therefore relies on the tag enumeration placing the
    // mode-specific columns after the common ones.
    f.form.AutoHideColumns(smTrueDuplicate);
    for (int column = 0; column < ResultColumnCount; ++column)
        QCOMPARE(view->isColumnHidden(column), ResultListModel::columnTag(column) >= ctArtist);
    QVERIFY(view->uniformRowHeights());
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Shown wider than its columns, the list leaves no empty band on the right: Folder takes it.
    f.form.showPerformSearch(false);
    // 1600 pixels is wider than the default column widths together, so the surplus has to go to
    // some column.
    f.form.resize(1600, 400);
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    const int folderBefore = view->header()->sectionSize(columnOfTag(ctFolder));
    int used = 0;
    for (int column = 0; column < ResultColumnCount; ++column)
        used += view->isColumnHidden(column) ? 0 : view->header()->sectionSize(column);
    // Folder starts at 50 average character widths, so a larger size proves it took the surplus.
    QVERIFY(folderBefore > 50 * view->fontMetrics().averageCharWidth());
    // The visible sections add up exactly to the viewport width, so no empty band remains.
    QCOMPARE(used, view->viewport()->width());
    // Narrower, the column gives the width back, down to its starting width.
    f.form.resize(1400, 400);
    // Shrinking the window by 200 pixels takes exactly 200 from Folder. QTRY_COMPARE waits until
    // the resize has been handled.
    QTRY_COMPARE(view->header()->sectionSize(columnOfTag(ctFolder)), folderBefore - 200);
    // At 600 pixels there is no surplus at all, so Folder stops at its starting width of 50
    // average characters rather than shrinking further.
    f.form.resize(600, 400);
    QTRY_COMPARE(
        view->header()->sectionSize(columnOfTag(ctFolder)), 50 * view->fontMetrics().averageCharWidth());
}

void TestCheckContentMainForm::headerClickSorts()
{
    Fixture f;
    f.form.resize(900, 400);
    f.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    f.form.AutoHideColumns(smMp3);
    // Two groups of two rows, each group out of order by both size and name.
    f.fill({ { "/g1/b", 10, 1 }, { "/g1/a", 30, 1 }, { "/g2/d", 5, 2 }, { "/g2/c", 20, 2 } });
    QHeaderView *header = f.form.list()->header();
    // Clicks the middle of the column's header section. This works only while the form is shown
    // and the column is visible, hence the show and the MP3 mode above, which keeps Artist
    // visible.
    auto clickHeader = [header](int tag) {
        const int column = columnOfTag(tag);
        const QPoint at(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    // Ascending size sorts only inside each group: group 1 stays before group 2, with 10 before 30
    // and 5 before 20.
    clickHeader(ctSize);
    QCOMPARE(f.paths(), (QStringList { "/g1/b", "/g1/a", "/g2/d", "/g2/c" }));
    QCOMPARE(header->sortIndicatorSection(), columnOfTag(ctSize));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same header flips to descending, again inside each group.
    clickHeader(ctSize);
    QCOMPARE(f.paths(), (QStringList { "/g1/a", "/g1/b", "/g2/c", "/g2/d" }));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Two clicks on the group column give descending group order. Group 2 moves first, and each
    // group keeps its earlier descending-size order.
    clickHeader(ctGroupId);
    clickHeader(ctGroupId);
    QCOMPARE(f.paths(), (QStringList { "/g2/c", "/g2/d", "/g1/a", "/g1/b" }));
    // The artist column clears the sort and changes nothing.
    clickHeader(ctArtist);
    // -1 means no sort indicator; the rows keep their last order.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(f.paths(), (QStringList { "/g2/c", "/g2/d", "/g1/a", "/g1/b" }));
}

void TestCheckContentMainForm::findNext()
{
    Fixture f;
    // With no rows, find-next is disabled; updateAllAction in fill enables it.
    QVERIFY(!f.action("findNextAct")->isEnabled());
    f.fill(
        { { "/x/Alpha.txt", 1, 1 }, { "/y/beta.txt", 1, 1 }, { "/z/alphabet.txt", 1, 2 }, { "/w/q", 1, 2 } });
    QVERIFY(f.action("findNextAct")->isEnabled());
    QVERIFY(f.action("findAct")->isEnabled());
    QCOMPARE(f.action("findNextAct")->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(f.action("findAct")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

    // Matching ignores case: ALPHA finds Alpha.txt in row 0 and alphabet.txt in row 2, skipping
    // beta.txt.
    f.rowCommands()->setFindText(QStringLiteral("ALPHA"), fdForward);
    QVERIFY(f.rowCommands()->findNext()); // no focus yet: from the first row
    QCOMPARE(f.form.list()->currentIndex().row(), 0);
    QVERIFY(f.rowCommands()->findNext());
    QCOMPARE(f.form.list()->currentIndex().row(), 2);
    // With row 2 current and no later match, find fails and reports the quoted text through the
    // prompts. The current row stays unchanged.
    QVERIFY(!f.rowCommands()->findNext()); // no wrap-around
    QCOMPARE(f.prompts.texts(), QStringList { "\"ALPHA\" not Found" });
    QCOMPARE(f.form.list()->currentIndex().row(), 2);

    // Searching backward from row 2 reaches beta.txt in row 1.
    f.rowCommands()->setFindText(QStringLiteral("beta"), fdBackward);
    QVERIFY(f.rowCommands()->findNext());
    QCOMPARE(f.form.list()->currentIndex().row(), 1);
    // An empty search text matches nothing and is still reported as not found.
    f.rowCommands()->setFindText(QString(), fdForward);
    QVERIFY(!f.rowCommands()->findNext());
    QCOMPARE(f.prompts.texts().last(), QStringLiteral("\"\" not Found"));
}

void TestCheckContentMainForm::copyAndOpen()
{
    Fixture f;
    TempTree tree;
    // A real file is needed for the open case; the second row's path does not exist.
    const QString existing = tree.file(QStringLiteral("sub/here.txt"), "x");
    f.fill({ { existing, 1, 1 }, { "/gone/missing.txt", 1, 1 } });
    // Copy needs a focused row, not just rows in the model.
    QVERIFY(!f.action("copyFileNameAct")->isEnabled()); // no focused row
    f.form.list()->setCurrentIndex(f.model.index(0, 0));
    QVERIFY(f.action("copyFileNameAct")->isEnabled());
    QCOMPARE(f.action("copyFileNameAct")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(f.action("copyFolderNameAct")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    QAction *openFolder = f.action("openFolderAct");
    QCOMPARE(openFolder->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // Open Containing Folder goes to the fake platform's revealInFileManager, which records the
    // call instead of carrying it out.
    openFolder->trigger();
    QCOMPARE(f.platform.callsOf(QStringLiteral("revealInFileManager")).size(), 1);
    f.action("copyFileNameAct")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), existing);
    f.action("copyFolderNameAct")->trigger();
    // The copied folder name equals the path the tree builds for "sub/", the folder holding the
    // focused file.
    QCOMPARE(QGuiApplication::clipboard()->text(), tree.path(QStringLiteral("sub/")));

    // Return on the list opens the focused file through openWithShell with its full path.
    QTest::keyClick(f.form.list(), Qt::Key_Return);
    QCOMPARE(f.platform.callsOf(QStringLiteral("openWithShell")).size(), 1);
    QCOMPARE(f.platform.callsOf(QStringLiteral("openWithShell")).first().path, existing);

    f.form.list()->setCurrentIndex(f.model.index(1, 0));
    // A missing file is reported through the prompts as its path, a line break and a message. No
    // shell open is requested, so the call count stays at one.
    f.rowCommands()->openFocused();
    QCOMPARE(f.prompts.texts(), QStringList { "/gone/missing.txt\ncould not be found" });
    QCOMPARE(f.platform.callsOf(QStringLiteral("openWithShell")).size(), 1);

    // The empty strings in the expected list are the menu's separators, which have no text.
    QStringList menu;
    for (QAction *action : f.form.findChild<QMenu *>(QStringLiteral("rowMenu"))->actions())
        menu << action->text();
    QCOMPARE(menu,
        (QStringList { "Open...", "Open Containing Folder...", "", "Mark / unmark selected  (Spacebar)",
            "Mark same folder as selected...", "", "Copy file name", "Copy folder name", "", "Properties...",
            "", "Replace with link" }));
}

void TestCheckContentMainForm::statisticsAndMarkCounter()
{
    Fixture f;
    // Two groups: two files of 1 KB and two of 2 KB, 6 KB in total.
    f.fill({ { "/a/1", 1024, 1 }, { "/b/1", 1024, 1 }, { "/a/2", 2048, 2 }, { "/b/2", 2048, 2 } });
    QCOMPARE(f.form.statisticsText(), QStringLiteral("4 files [6 KB] in 2 groups"));
    QCOMPARE(f.form.markCounterText(), QStringLiteral("Marked : 0 of 4 files [0 Byte]"));
    // Checking row 2 (2048 bytes) through the check-state role makes the counter read 1 file, 2
    // KB, and the attached TInfo's MarkedFiles follows.
    QVERIFY(f.model.setData(f.model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(f.form.markCounterText(), QStringLiteral("Marked : 1 of 4 files [2 KB]"));
    QCOMPARE(f.info.MarkedFiles, 1);

    // Space marks the selected rows, or unmarks them when all are marked.
    QTreeView *view = f.form.list();
    // Row 1 becomes current and selected, and row 2 is added to the selection. Row 2 is already
    // marked but row 1 is not, so Space marks both: 1 KB plus 2 KB gives 3 KB. A second Space
    // finds every selected row marked and unmarks them.
    view->setCurrentIndex(f.model.index(1, 0));
    view->selectionModel()->select(
        f.model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(f.form.markCounterText(), QStringLiteral("Marked : 2 of 4 files [3 KB]"));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(f.form.markCounterText(), QStringLiteral("Marked : 0 of 4 files [0 Byte]"));
}

QTEST_MAIN(TestCheckContentMainForm)
#include "tst_checkcontentmainform.moc"
