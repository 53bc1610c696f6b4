/*
 * Qt Test cases for the file type menu builder dialog, its group and item property dialogs, and
 * the main window's Add menu that the builder's saved file feeds. The Builder fixture loads a
 * small menu and writes a shipped default file next to an unwritten user file. It swaps the
 * builder's group and item editors for lambdas that answer from queues and record what they were
 * opened with, while ScriptedPrompts answers confirmations. The Window fixture opens the real main
 * window over program and data folders and reaches the modal builder through a zero-delay timer.
 * Results are checked by flattening the edited tree back to menu lines.
 */
#include "config/SearchCriteria.h"
#include "config/TextFile.h"
#include "gui/main/mainForm.h"
#include "gui/session/groupPropertiesForm.h"
#include "gui/session/itemPropertiesForm.h"
#include "gui/session/menuBuilderForm.h"
#include "storage/FileTypeMenu.h"
#include "storage/MenuBuilderModel.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

using namespace brx;

namespace {

// A control of a window by its object name.
template <typename T> T *control(const QObject &window, const char *name)
{
    // The search is by object name; qFatal stops the whole run, so a renamed control fails loudly
    // instead of dereferencing null later.
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A small menu: a group with two items, a second group, an item at the top.
const QStringList menuLines {
    QStringLiteral("Pictures 1 1"),
    QStringLiteral("Photos (*.JPG;*.PNG) 2 2"),
    QStringLiteral("Raw (*.CR2) 2 2"),
    QStringLiteral("Music 1 1"),
    QStringLiteral("MP3 (*.MP3) 2 2"),
    QStringLiteral("Text (*.TXT) 1 2"),
};

// A builder over the menu, its user file in a temporary folder, with the
// property dialogs answered from queues.
struct Builder
{
    TempTree folder;
    ScriptedPrompts prompts;
    TFileTypeMenu menu;
    std::unique_ptr<TformMenuBuilder> form;
    // Each editor call takes the front answer; an empty queue yields nullopt, which the builder
    // treats as a cancelled dialog.
    QList<std::optional<QString>> groupAnswers;
    QList<std::optional<QString>> itemAnswers;
    // Entries are prefixed "group:" or "item:" and carry the title or caption the dialog was
    // opened with, empty for a new node.
    QStringList asked; // what the property dialogs were opened with
    // Tests check this first, because the key and mouse events they send need a window on screen.
    bool exposed = false; // the builder is on screen

    explicit Builder(const QStringList &lines = menuLines)
    {
        // The menu is filled before the form is built, because the form reads it in its
        // constructor.
        menu.LoadLines(lines);
        // The shipped file is what "Default" restores; the user file at menuPath is not created
        // here, so only a save makes it exist.
        folder.file(QStringLiteral("shipped/extension.ext"),
            utf16LeLines({ QStringLiteral("Shipped 1 1"), QStringLiteral("One (*.ONE) 2 2") }));
        form = std::make_unique<TformMenuBuilder>(
            menu, prompts, menuPath(), folder.path(QStringLiteral("shipped/extension.ext")));
        // The hooks replace the real dialogs before any action runs, so no modal window blocks the
        // test.
        form->editGroup = [this](const QString &title) {
            asked.append(QStringLiteral("group:") + title);
            return groupAnswers.isEmpty() ? std::nullopt : groupAnswers.takeFirst();
        };
        form->editItem = [this](const QString &caption) {
            asked.append(QStringLiteral("item:") + caption);
            return itemAnswers.isEmpty() ? std::nullopt : itemAnswers.takeFirst();
        };
        form->show();
        exposed = QTest::qWaitForWindowExposed(form.get());
    }

    QString menuPath() const { return folder.path(QStringLiteral("extension.ext")); }
    TMenuNode *root() const { return form->tree().Root(); }
    // Walks child indices from the root, so {0, 1} is Raw, the second child of Pictures; indices
    // must exist, since none are checked.
    TMenuNode *node(std::initializer_list<int> path) const
    {
        TMenuNode *n = root();
        for (const int i : path)
            n = n->Children[size_t(i)].get();
        return n;
    }
    QStringList lines() const { return form->tree().ToLines(); }
    QTreeView *view() const { return control<QTreeView>(*form, "menuTree"); }

    // A drag of dragged dropped onto target through the tree view's events;
    // true when the view took the drop.
    bool dropOnto(const TMenuNode *dragged, const TMenuNode *target)
    {
        QTreeView *view = this->view();
        TMenuBuilderModel &model = form->model();
        // Expanding everything gives the target a visual rectangle, and scrolling keeps its centre
        // inside the viewport where the events land.
        view->expandAll();
        const QModelIndex to = model.indexOf(target);
        view->scrollTo(to);
        // The model's own drag payload is used; the unique_ptr owns it because no QDrag takes it
        // over.
        std::unique_ptr<QMimeData> data(model.mimeData({ model.indexOf(dragged) }));
        const QPoint at = view->visualRect(to).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        // The view decides on the move event; the drop is still sent, and both must be accepted
        // for a true result.
        const bool allowed = move.isAccepted();
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return allowed && drop.isAccepted();
    }
};

} // namespace

// QTest runs these slots in declared order; each builds its own fixture, so none depends on
// another's state.
class TestMenuBuilderForm : public QObject
{
    Q_OBJECT
private slots:
    void showsTheMenu();
    void enablingFollowsTheSelection();
    void addEditAndDelete();
    void levelLimit();
    void moveUpAndDown();
    void dragAndDrop();
    void sortKeepsGroupsInPlace();
    void saveAndReload();
    void failedSaveKeepsTheBuilderOpen();
    void restoreDefault();
    void addMenusFollowTheMode();
    void mainWindowMenusFollowTheBuilder();
    void malformedMenuFileIsSaid();
    void groupPropertiesDialog();
    void itemPropertiesDialog();
};

void TestMenuBuilderForm::showsTheMenu()
{
    Builder b;
    QVERIFY(b.exposed);
    // The tester checks model consistency on every change, and its Fatal mode aborts on the first
    // inconsistency.
    QAbstractItemModelTester tester(&b.form->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(b.form->windowTitle(), QStringLiteral("File Type Menu Builder"));
    QTreeView *view = b.view();
    const QModelIndex root = b.form->model().rootIndex();
    QCOMPARE(root.data().toString(), QStringLiteral("Menu"));
    QVERIFY(view->isExpanded(root));
    // Three rows, Pictures, Music and Text, match the top level of menuLines with no "All" rows
    // added.
    QCOMPARE(b.form->model().rowCount(root), 3); // no "All" entries
    // Groups are bold; an item, such as Text at row 2, returns no font at all.
    QVERIFY(b.form->model().index(0, 0, root).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!b.form->model().index(2, 0, root).data(Qt::FontRole).isValid());
    QCOMPARE(b.lines(), menuLines);

    b.form->fullExpand();
    QVERIFY(view->isExpanded(b.form->model().indexOf(b.node({ 0 }))));
    // Collapsing everything still leaves the root expanded, so the top level stays visible.
    b.form->fullCollapse();
    QVERIFY(!view->isExpanded(b.form->model().indexOf(b.node({ 0 }))));
    QVERIFY(view->isExpanded(root));

    QStringList popup;
    for (QAction *a : control<QMenu>(*b.form, "menuTreePopup")->actions())
        popup << a->text();
    QCOMPARE(popup, (QStringList { "Delete item", "Add Item", "Add Group", "Properties" }));
}

void TestMenuBuilderForm::enablingFollowsTheSelection()
{
    Builder b;
    QVERIFY(b.exposed);
    auto enabled = [&] {
        // One character per action in the listed order: add item, add group, move up, move down,
        // delete, properties.
        QString state;
        for (QAction *a : { control<QAction>(*b.form, "addItemAct"), control<QAction>(*b.form, "addGroupAct"),
                 control<QAction>(*b.form, "moveUpAct"), control<QAction>(*b.form, "moveDownAct"),
                 control<QAction>(*b.form, "deleteAct"), control<QAction>(*b.form, "propertiesAct") })
            state += a->isEnabled() ? u'1' : u'0';
        return state;
    };
    b.form->selectNode(b.root());
    // The root can only take new children, so "110000"; an item such as Text at row 2 takes none,
    // so "001111".
    QCOMPARE(enabled(), QStringLiteral("110000"));
    b.form->selectNode(b.node({ 0 }));
    QCOMPARE(enabled(), QStringLiteral("111111"));
    b.form->selectNode(b.node({ 2 }));
    QCOMPARE(enabled(), QStringLiteral("001111"));
    QCOMPARE(control<QAction>(*b.form, "moveUpAct")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
    QCOMPARE(control<QAction>(*b.form, "moveDownAct")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
}

void TestMenuBuilderForm::addEditAndDelete()
{
    Builder b;
    QVERIFY(b.exposed);
    // A group as the last child of the root, titled as trimmed.
    b.form->selectNode(b.root());
    b.groupAnswers = { QStringLiteral("  Video  ") };
    b.form->addGroupActExecute();
    // A new group opens its dialog with an empty title.
    QCOMPARE(b.asked, QStringList { QStringLiteral("group:") });
    // Index 3, because the root already held three children and the group is appended last.
    TMenuNode *video = b.node({ 3 });
    QCOMPARE(video->Caption, QStringLiteral("Video"));
    QVERIFY(video->IsGroup());
    QCOMPARE(b.form->selectedNode(), video);

    // An item inside it.
    b.itemAnswers = { QStringLiteral("Films (*.MKV;*.MP4)") };
    b.form->addItemActExecute();
    QCOMPARE(video->Children.size(), size_t(1));
    QCOMPARE(video->Children[0]->Caption, QStringLiteral("Films (*.MKV;*.MP4)"));

    // Properties: an item with its caption, a group with its title; Enter and
    // a double click open them too.
    b.form->selectNode(video->Children[0].get());
    b.itemAnswers = { QStringLiteral("Films (*.MKV)") };
    // Return on the selected item opens its properties; processEvents lets the queued handling
    // finish before the checks.
    QTest::keyClick(b.view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(b.asked.last(), QStringLiteral("item:Films (*.MKV;*.MP4)"));
    QCOMPARE(video->Children[0]->Caption, QStringLiteral("Films (*.MKV)"));
    b.form->selectNode(video);
    b.groupAnswers = { QStringLiteral("Movies ") };
    b.form->propertiesActExecute();
    QCOMPARE(b.asked.last(), QStringLiteral("group:Video"));
    // Editing keeps the spaces as typed, while adding trimmed "  Video  " to "Video".
    QCOMPARE(video->Caption, QStringLiteral("Movies ")); // as typed
    const QRect itemRect = b.view()->visualRect(b.form->model().indexOf(b.node({ 2 })));
    // Press and release select the row, and the double click then opens its properties; no answer
    // is queued, so it is cancelled.
    QTest::mousePress(b.view()->viewport(), Qt::LeftButton, {}, itemRect.center());
    QTest::mouseRelease(b.view()->viewport(), Qt::LeftButton, {}, itemRect.center());
    QTest::mouseDClick(b.view()->viewport(), Qt::LeftButton, {}, itemRect.center());
    QCoreApplication::processEvents();
    QCOMPARE(b.asked.last(), QStringLiteral("item:Text (*.TXT)")); // cancelled
    QCOMPARE(b.node({ 2 })->Caption, QStringLiteral("Text (*.TXT)"));

    // Cancelled dialogs add nothing.
    b.form->selectNode(b.root());
    // Both queues are empty here, so both adds are cancelled and the root keeps four children.
    b.form->addGroupActExecute();
    b.form->addItemActExecute();
    QCOMPARE(b.root()->Children.size(), size_t(4));

    // Delete asks, by kind; No keeps the node, Yes removes it with its contents.
    b.form->selectNode(b.node({ 0 }));
    // Answers are consumed in order: No for the Delete key, then Yes for the triggered action.
    b.prompts.answers = { PromptButton::No, PromptButton::Yes };
    QTest::keyClick(b.view(), Qt::Key_Delete);
    QCOMPARE(b.prompts.texts().last(), QLatin1String(ConfirmDeleteMenuGroupText));
    QCOMPARE(b.root()->Children.size(), size_t(4));
    control<QAction>(*b.form, "deleteAct")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(b.root()->Children.size(), size_t(3));
    QCOMPARE(b.node({ 0 })->Caption, QStringLiteral("Music"));
    b.form->selectNode(b.node({ 1 }));
    b.prompts.answers = { PromptButton::Yes };
    b.form->deleteActExecute();
    QCOMPARE(b.prompts.texts().last(), QLatin1String(ConfirmDeleteMenuItemText));
    // After Pictures and then Text are gone, Music and Movies remain; "Movies  1 1" has two spaces
    // because the caption ends in one.
    QCOMPARE(b.lines(), (QStringList { "Music 1 1", "MP3 (*.MP3) 2 2", "Movies  1 1", "Films (*.MKV) 2 2" }));
    QVERIFY(b.prompts.unanswered().isEmpty());
}

// Groups nest ten deep below the root; nothing goes below the tenth level,
// so the saved file holds every node.
void TestMenuBuilderForm::levelLimit()
{
    // An empty menu, so the only chain of groups is the one built below.
    Builder b(QStringList {});
    QVERIFY(b.exposed);
    TMenuNode *node = b.root();
    // Each pass adds a group inside the last one, so the level equals the loop counter, ending at
    // MaxMenuLevel.
    for (int level = 1; level <= MaxMenuLevel; ++level) {
        b.form->selectNode(node);
        b.groupAnswers = { QStringLiteral("Level %1").arg(level) };
        b.form->addGroupActExecute();
        node = node->Children.back().get();
        QCOMPARE(node->Level(), level);
    }
    const int asked = b.asked.size();
    b.form->selectNode(node);
    b.groupAnswers = { QStringLiteral("Too deep") };
    b.itemAnswers = { QStringLiteral("Too deep (*.X)") };
    b.form->addGroupActExecute();
    b.form->addItemActExecute();
    // At the limit both adds are refused before any editor opens, each with one prompt naming the
    // maximum level.
    QCOMPARE(b.asked.size(), asked); // no dialog opened
    QCOMPARE(b.prompts.texts(),
        QStringList(2, QLatin1String(MaximumMenuLevelText) + QString::number(MaxMenuLevel)));
    QVERIFY(node->Children.empty());

    // A group holding a group cannot be dropped where its contents would
    // pass the tenth level.
    b.form->selectNode(b.root());
    b.groupAnswers = { QStringLiteral("Outer") };
    b.form->addGroupActExecute();
    // Index 1, because the root's first child is Level 1.
    TMenuNode *outer = b.node({ 1 });
    b.form->selectNode(outer);
    b.groupAnswers = { QStringLiteral("Inner") };
    b.form->addGroupActExecute();
    // Nine zero indices reach the ninth-level group, the one just above the limit.
    TMenuNode *ninth = b.node({ 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    QCOMPARE(ninth->Level(), 9);
    // Outer on the ninth level would put Inner on the eleventh, so the drop is refused and Outer
    // stays at root index 1.
    QVERIFY(!b.dropOnto(outer, ninth));
    QCOMPARE(b.node({ 1 }), outer);
    // Inner alone lands on the tenth level, which is allowed.
    QVERIFY(b.dropOnto(outer->Children[0].get(), ninth));
    QCOMPARE(ninth->Children[0]->Caption, QStringLiteral("Inner"));
    QCOMPARE(ninth->Children[0]->Level(), 10);

    QVERIFY(b.form->tree().SaveOrReport(b.menuPath(), b.prompts));
    TFileTypeMenu reread;
    // Zero skipped lines shows the saved file reads back complete, with nothing lost below the
    // tenth level.
    QCOMPARE(reread.Load(b.menuPath(), false).SkippedLines, 0);
    TMenuBuilderTree copy;
    copy.LoadMenu(reread);
    QCOMPARE(copy.ToLines(), b.lines());
}

void TestMenuBuilderForm::moveUpAndDown()
{
    Builder b;
    QVERIFY(b.exposed);
    TMenuNode *music = b.node({ 1 });
    b.form->selectNode(music);
    // Music moves from index 1 to 0 and stays selected, so later moves act on it.
    control<QAction>(*b.form, "moveUpAct")->trigger();
    QCOMPARE(b.node({ 0 }), music);
    QCOMPARE(b.form->selectedNode(), music);
    control<QAction>(*b.form, "moveUpAct")->trigger(); // at the top: nothing happens
    QCOMPARE(b.node({ 0 }), music);
    // Ctrl+Down reaches the action through its shortcut; two presses take Music from index 0 to 2,
    // the end.
    QTest::keyClick(b.view(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(b.view(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(b.node({ 2 }), music);
    b.form->moveDownActExecute(); // at the end
    QCOMPARE(b.node({ 2 }), music);
    QCOMPARE(b.node({ 0 })->Caption, QStringLiteral("Pictures"));
    QCOMPARE(b.node({ 1 })->Caption, QStringLiteral("Text (*.TXT)"));
}

void TestMenuBuilderForm::dragAndDrop()
{
    Builder b;
    QVERIFY(b.exposed);
    QAbstractItemModelTester tester(&b.form->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    TMenuNode *pictures = b.node({ 0 });
    TMenuNode *photos = b.node({ 0, 0 });
    TMenuNode *raw = b.node({ 0, 1 });
    TMenuNode *music = b.node({ 1 });
    TMenuNode *text = b.node({ 2 });

    // Refused: the root, onto itself, into itself, an item onto an item of
    // another group, a group onto an item.
    QVERIFY(!b.form->model().mimeData({ b.form->model().rootIndex() }));
    QVERIFY(!b.dropOnto(pictures, pictures));
    // Pictures onto its own child Photos would put a group inside itself.
    QVERIFY(!b.dropOnto(pictures, photos));
    QVERIFY(!b.dropOnto(text, photos));
    QVERIFY(!b.dropOnto(music, text));
    QCOMPARE(b.lines(), menuLines);

    // An item onto a group: its first child.
    QVERIFY(b.dropOnto(text, music));
    QCOMPARE(music->Children[0].get(), text);
    // An item onto a later sibling: after it; onto an earlier one: before it.
    QVERIFY(b.dropOnto(photos, raw));
    QCOMPARE(pictures->Children[1].get(), photos);
    QVERIFY(b.dropOnto(photos, raw));
    QCOMPARE(pictures->Children[0].get(), photos);
    // A group onto a group, and onto the root.
    QVERIFY(b.dropOnto(pictures, music));
    QCOMPARE(music->Children[0].get(), pictures);
    // Dropping on the root also inserts as the first child, so Pictures returns to the top.
    QVERIFY(b.dropOnto(pictures, b.root()));
    QCOMPARE(b.root()->Children[0].get(), pictures);
    // Text now sits under Music at level 2, before MP3, since it was inserted as first child.
    QCOMPARE(b.lines(),
        (QStringList { "Pictures 1 1", "Photos (*.JPG;*.PNG) 2 2", "Raw (*.CR2) 2 2", "Music 1 1",
            "Text (*.TXT) 2 2", "MP3 (*.MP3) 2 2" }));
    // Data from elsewhere is refused.
    QMimeData foreign;
    // The payload uses the model's own type but holds bytes the model does not accept, so the drop
    // is refused.
    foreign.setData(QLatin1String(TMenuBuilderModel::MimeType), QByteArray("\x01\x02"));
    QVERIFY(
        !b.form->model().canDropMimeData(&foreign, Qt::MoveAction, -1, -1, b.form->model().indexOf(music)));
}

void TestMenuBuilderForm::sortKeepsGroupsInPlace()
{
    // Top level: zeta item, Beta group, alpha item, Alpha group; groups sit at positions 1 and 3.
    Builder b({ "zeta (*.Z) 1 2", "Beta 1 1", "b2 (*.B) 2 2", "A1 (*.A) 2 2", "alpha (*.AL) 1 2", "Alpha 1 1",
        "x (*.X) 2 2" });
    QVERIFY(b.exposed);
    TMenuNode *beta = b.node({ 1 });
    b.form->selectNode(beta);
    control<QAction>(*b.form, "sortAct")->trigger();
    // Although Beta is selected, the top level is reordered too: items alpha, zeta fill the item
    // slots 0 and 2, groups Alpha, Beta the group slots 1 and 3, and Beta's children become A1,
    // b2.
    QCOMPARE(b.lines(),
        (QStringList { "alpha (*.AL) 1 2", "Alpha 1 1", "x (*.X) 2 2", "zeta (*.Z) 1 2", "Beta 1 1",
            "A1 (*.A) 2 2", "b2 (*.B) 2 2" }));
    // The selection follows the node.
    QCOMPARE(b.form->selectedNode(), beta);
}

void TestMenuBuilderForm::saveAndReload()
{
    Builder b;
    QVERIFY(b.exposed);
    b.form->selectNode(b.node({ 1 }));
    b.itemAnswers = { QStringLiteral("Ogg Vorbis (*.OGG)") };
    b.form->addItemActExecute();
    // Ok writes the user file and accepts the dialog.
    control<QPushButton>(*b.form, "okBtn")->click();
    QCOMPARE(b.form->result(), int(QDialog::Accepted));
    QFile file(b.menuPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the UTF-16LE byte order mark and ends with CR LF as UTF-16LE code
    // units.
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    QVERIFY(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
    TFileTypeMenu reread;
    QCOMPARE(reread.Load(b.menuPath()).Status, TMenuLoadStatus::Loaded);
    // Every group now starts with "All".
    QCOMPARE(reread.Entries()[0].Caption, QStringLiteral("All"));
    // Entries()[2] is Music, because "All" now takes index 0 ahead of Pictures.
    QCOMPARE(reread.Entries()[2].Entries[0].Caption, QStringLiteral("All"));
    // Music's "All" joins the patterns of MP3 and the new Ogg item.
    QCOMPARE(reread.ClickText({ 2, 0 }), QStringLiteral("*.MP3;*.OGG;"));
    TMenuBuilderTree copy;
    copy.LoadMenu(reread);
    // Loading back into a builder tree drops the "All" entries, so the lines match those edited.
    QCOMPARE(copy.ToLines(), b.lines());
}

void TestMenuBuilderForm::failedSaveKeepsTheBuilderOpen()
{
    ScriptedPrompts prompts;
    TempTree folder;
    TFileTypeMenu menu;
    menu.LoadLines(menuLines);
    // The folder "missing" is never created, so the save cannot create the file.
    const QString path = folder.path(QStringLiteral("missing/extension.ext"));
    // An empty shipped path is enough here, as "Default" is never pressed.
    TformMenuBuilder builder(menu, prompts, path, QString());
    builder.show();
    builder.okBtnClick();
    // A failed save reports the path and keeps the dialog open so the edits are not lost.
    QVERIFY(builder.isVisible());
    QCOMPARE(prompts.texts(), QStringList { QStringLiteral("Cannot create ") + path });
    control<QPushButton>(builder, "cancelBtn")->click();
    QCOMPARE(builder.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(path));
}

void TestMenuBuilderForm::restoreDefault()
{
    Builder b;
    QVERIFY(b.exposed);
    // The first click is answered No and keeps the menu; the second, Yes, loads the shipped lines.
    b.prompts.answers = { PromptButton::No, PromptButton::Yes };
    control<QPushButton>(*b.form, "defaultBtn")->click();
    QCoreApplication::processEvents();
    QCOMPARE(b.prompts.texts(), QStringList { QLatin1String(ConfirmRestoreDefaultText) });
    QCOMPARE(b.lines(), menuLines);
    control<QPushButton>(*b.form, "defaultBtn")->click();
    QCoreApplication::processEvents();
    QCOMPARE(b.lines(), (QStringList { "Shipped 1 1", "One (*.ONE) 2 2" }));
    QVERIFY(b.view()->isExpanded(b.form->model().rootIndex()));
    QVERIFY(!QFile::exists(b.menuPath())); // only "Ok" writes
}

namespace {

struct Window : MainWindowFixture
{
    // The program folder holds the general, picture and music menus; the user menu goes in the
    // data folder as raw bytes so malformed files can be given.
    explicit Window(const QByteArray &userMenu)
    {
        program.file(QStringLiteral("extension.ext"), utf16LeLines({ "Shipped 1 1", "One (*.ONE) 2 2" }));
        program.file(QStringLiteral("picture.ext"),
            utf16LeLines(
                { "Photos (*.JPG;*.PNG) 1 2", "Raw 1 1", "Canon (*.CR2) 2 2", "Nikon (*.NEF) 2 2" }));
        program.file(QStringLiteral("music.ext"), utf16LeLines({ "MP3 (*.MP3) 1 2" }));
        data.file(QStringLiteral("extension.ext"), userMenu);
        open();
    }

    // Captions of the top level of the Add button's menu only.
    QStringList addMenu() const
    {
        QStringList captions;
        for (QAction *a : child<QToolButton>(QStringLiteral("addBtn"))->menu()->actions())
            captions << a->text();
        return captions;
    }

    // Opens the builder from the Tools menu and runs act on it.
    void withBuilder(const std::function<void(TformMenuBuilder &)> &act)
    {
        // The builder is modal, so menuBuilderActExecute blocks; the zero-delay timer runs act
        // inside that dialog's event loop.
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto *builder = qobject_cast<TformMenuBuilder *>(QApplication::activeModalWidget());
            QVERIFY(builder);
            ran = true;
            // A failed QVERIFY inside the lambda only leaves the lambda, so ran tells the outer
            // QVERIFY whether act was reached.
            act(*builder);
            // A dialog act leaves open is rejected, so the blocking call can return.
            if (builder->isVisible())
                builder->reject();
        });
        window->menuBuilderActExecute();
        QVERIFY(ran);
    }
};

} // namespace

// "Add" opens the picture menu in the picture mode, the music menu in the
// MP3 mode and the general one otherwise; entries append their patterns to
// the file types, "All" those of every item beside it.
void TestMenuBuilderForm::addMenusFollowTheMode()
{
    Window w(utf16LeLines({ "Docs 1 1", "Text (*.TXT) 2 2", "Word (*.DOC) 2 2" }));
    auto *types = w.window->findChild<QPlainTextEdit *>(QStringLiteral("extMemo"));
    // Follows captions through nested submenus and returns null as soon as one is missing.
    auto entry = [&](const QStringList &path) -> QAction * {
        QMenu *menu = w.child<QToolButton>(QStringLiteral("addBtn"))->menu();
        QAction *found = nullptr;
        for (const QString &caption : path) {
            found = nullptr;
            for (QAction *a : menu->actions())
                if (a->text() == caption)
                    found = a;
            if (!found)
                return nullptr;
            menu = found->menu();
        }
        return found;
    };
    QCOMPARE(w.addMenu(), (QStringList { "All", "Docs" }));
    entry({ "Docs", "Word (*.DOC)" })->trigger();
    entry({ "Docs", "Word (*.DOC)" })->trigger(); // twice is twice
    entry({ "Docs", "All" })->trigger();
    // Each trigger appends its patterns with a trailing ";": DOC, DOC again, then "All" adds TXT
    // and DOC.
    QCOMPARE(types->toPlainText(), QStringLiteral("*.DOC;*.DOC;*.TXT;*.DOC;"));

    w.searchPage()->selectMode(smPicture);
    QCOMPARE(w.addMenu(), (QStringList { "All", "Photos (*.JPG;*.PNG)", "Raw" }));
    types->clear();
    entry({ "All" })->trigger();
    // The picture menu's "All" includes the items nested under Raw, Canon and Nikon.
    QCOMPARE(types->toPlainText(), QStringLiteral("*.JPG;*.PNG;*.CR2;*.NEF;"));

    w.searchPage()->selectMode(smMp3);
    QCOMPARE(w.addMenu(), (QStringList { "All", "MP3 (*.MP3)" }));
    w.searchPage()->selectMode(smSimilarName);
    // A mode with no menu of its own falls back to the general user menu.
    QCOMPARE(w.addMenu(), (QStringList { "All", "Docs" }));
}

void TestMenuBuilderForm::mainWindowMenusFollowTheBuilder()
{
    Window w(utf16LeLines({ "Docs 1 1", "Text (*.TXT) 2 2" }));
    QCOMPARE(w.action(QStringLiteral("menuBuilderAct"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QVERIFY(w.action(QStringLiteral("menuBuilderAct"))->isEnabled());
    QVERIFY(w.action(QStringLiteral("optionsAct"))->isEnabled());
    QCOMPARE(w.addMenu(), (QStringList { "All", "Docs" }));

    // Cancel leaves the file and the menu alone.
    w.withBuilder([](TformMenuBuilder &b) {
        b.selectNode(b.tree().Root());
        b.editGroup = [](const QString &) { return std::optional<QString>(QStringLiteral("Lost")); };
        b.addGroupActExecute();
        control<QPushButton>(b, "cancelBtn")->click();
    });
    QCOMPARE(w.addMenu(), (QStringList { "All", "Docs" }));

    w.withBuilder([](TformMenuBuilder &b) {
        // A reopened builder shows the file as it was, confirming the cancelled edit was
        // discarded.
        QCOMPARE(b.tree().ToLines(), (QStringList { "Docs 1 1", "Text (*.TXT) 2 2" }));
        b.selectNode(b.tree().Root());
        b.editItem = [](const QString &) { return std::optional<QString>(QStringLiteral("Logs (*.LOG)")); };
        b.addItemActExecute();
        control<QPushButton>(b, "okBtn")->click();
    });
    // After Ok the Add menu is rebuilt from the saved file without reopening the window.
    QCOMPARE(w.addMenu(), (QStringList { "All", "Docs", "Logs (*.LOG)" }));
    TFileTypeMenu saved;
    saved.Load(w.data.path(QStringLiteral("extension.ext")));
    // Index 0 is the root's "All", which joins the patterns of items at every depth.
    QCOMPARE(saved.ClickText({ 0 }), QStringLiteral("*.TXT;*.LOG;"));
    QVERIFY(w.prompts.shown.isEmpty());
}

// A menu file with lines that cannot be read: the builder says so before the
// user saves over them, shows what could be read, and nothing crashes.
void TestMenuBuilderForm::malformedMenuFileIsSaid()
{
    QByteArray garbage = utf16LeLines({ "Docs 1 1", "Deep 3 1", "Text (*.TXT) 2 2", "no level here",
        "Huge 99 2", "Bad kind 1 x", "Good (*.GD) 1 2" });
    // Five raw bytes after the last line leave the UTF-16 text unfinished.
    garbage.append(QByteArray("\x00\xD8\x41\x00\xFF", 5)); // a broken surrogate and a cut code unit
    Window w(garbage);
    QCOMPARE(w.addMenu(), (QStringList { "All", "Docs", "Good (*.GD)" }));
    w.withBuilder([&](TformMenuBuilder &b) {
        // Retries until a prompt has been recorded, since the warning need not be shown at once.
        QTRY_VERIFY(!w.prompts.shown.isEmpty());
        QCOMPARE(w.prompts.shown.first().kind, QStringLiteral("warning"));
        const QString said = w.prompts.shown.first().text;
        QVERIFY2(said.contains(w.data.path(QStringLiteral("extension.ext"))), qPrintable(said));
        // Seven lines are given and three are kept, yet the count is five, so the broken tail
        // counts too.
        QVERIFY2(said.startsWith(QStringLiteral("5 lines")), qPrintable(said));
        QCOMPARE(b.tree().ToLines(), (QStringList { "Docs 1 1", "Text (*.TXT) 2 2", "Good (*.GD) 1 2" }));
    });

    // A folder where the file should be: an empty menu, said as such.
    TMenuLoadResult folder;
    folder.Status = TMenuLoadStatus::NotAFile;
    QVERIFY(
        MenuLoadProblem(folder, QStringLiteral("/x/extension.ext")).contains(QStringLiteral("not a file")));
    // A default load result has nothing to report, so the text is empty.
    QVERIFY(MenuLoadProblem(TMenuLoadResult {}, QStringLiteral("/x")).isEmpty());
}

void TestMenuBuilderForm::groupPropertiesDialog()
{
    TformGroupProperties empty;
    QCOMPARE(empty.windowTitle(), QStringLiteral("Group Properties"));
    QVERIFY(!empty.okBtn()->isEnabled());
    QTest::keyClicks(empty.titleEdit(), QStringLiteral("  "));
    // Blank text keeps Ok disabled, while title() keeps leading spaces as typed.
    QVERIFY(!empty.okBtn()->isEnabled()); // blanks alone make no caption
    QTest::keyClicks(empty.titleEdit(), QStringLiteral("Docs"));
    QVERIFY(empty.okBtn()->isEnabled());
    QCOMPARE(empty.title(), QStringLiteral("  Docs"));
    TformGroupProperties filled(QStringLiteral("Music"));
    QCOMPARE(filled.titleEdit()->text(), QStringLiteral("Music"));
    QVERIFY(filled.okBtn()->isEnabled());
}

void TestMenuBuilderForm::itemPropertiesDialog()
{
    ScriptedPrompts prompts;
    // The caption's title is trimmed and its patterns upper-cased, with "*.jpg" and "*.JPG" kept
    // once, in order of first appearance.
    TformItemProperties dialog(prompts, QStringLiteral(" Images (*.jpg;*.PNG;*.JPG)"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Item Properties"));
    QCOMPARE(dialog.titleEdit()->text(), QStringLiteral("Images"));
    auto patterns = [&] {
        QStringList list;
        for (int i = 0; i < dialog.patternList()->count(); ++i)
            list << dialog.patternList()->item(i)->text();
        return list;
    };
    QCOMPARE(patterns(), (QStringList { "*.JPG", "*.PNG" }));

    // Typing upper-cases; Enter adds "*." in front and keeps the focus.
    dialog.entryEdit()->setFocus();
    QTest::keyClicks(dialog.entryEdit(), QStringLiteral("mp3"));
    QCOMPARE(dialog.entryEdit()->text(), QStringLiteral("MP3"));
    // Return in the entry adds "*.MP3" and does not close the dialog.
    QTest::keyClick(dialog.entryEdit(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.entryEdit()->text(), QString());
    QVERIFY(dialog.entryEdit()->hasFocus());
    QTest::keyClicks(dialog.entryEdit(), QStringLiteral("*.gif;*.png;;*.bmp"));
    dialog.addBtn()->click();
    QCOMPARE(patterns(), (QStringList { "*.JPG", "*.PNG", "*.MP3", "*.GIF" }));

    // Dropped files add their extensions; a folder adds nothing.
    TempTree folder;
    QMimeData files;
    // Only a.jpeg contributes; the folder and the file without an extension add no pattern, so the
    // count goes from four to five.
    files.setUrls({ QUrl::fromLocalFile(folder.file(QStringLiteral("a.jpeg"))),
        QUrl::fromLocalFile(folder.folder(QStringLiteral("sub.dir"))),
        QUrl::fromLocalFile(folder.file(QStringLiteral("noext"))) });
    const QPoint at = dialog.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &drop);
    QCOMPARE(patterns().last(), QStringLiteral("*.JPEG"));
    QCOMPARE(patterns().size(), 5);

    // Delete with nothing selected says so; the Del key removes silently.
    dialog.patternList()->clearSelection();
    dialog.deleteBtn()->click();
    // Only this one prompt appears; the button and the Del key below remove a selected pattern
    // silently.
    QCOMPARE(prompts.texts(), QStringList { QLatin1String(PleaseSelectAnItemText) });
    dialog.patternList()->item(2)->setSelected(true);
    // Row 2 is "*.MP3", removed by the button; row 0, "*.JPG", goes by the Del key.
    dialog.deleteBtn()->click();
    dialog.patternList()->item(0)->setSelected(true);
    dialog.patternList()->setFocus();
    QTest::keyClick(dialog.patternList(), Qt::Key_Delete);
    QCOMPARE(patterns(), (QStringList { "*.PNG", "*.GIF", "*.JPEG" }));
    // The caption is rebuilt from the title and the remaining patterns joined by ";".
    QCOMPARE(dialog.caption(), QStringLiteral("Images (*.PNG;*.GIF;*.JPEG)"));

    // Ok needs a title and a pattern.
    QVERIFY(dialog.okBtn()->isEnabled());
    // Clearing the patterns disables Ok even though the title is set.
    dialog.clearBtn()->click();
    QVERIFY(!dialog.okBtn()->isEnabled());
    dialog.entryEdit()->setText(QStringLiteral("TXT"));
    dialog.addBtnClick();
    QVERIFY(dialog.okBtn()->isEnabled());
    dialog.titleEdit()->setText(QStringLiteral("   "));
    QVERIFY(!dialog.okBtn()->isEnabled());
    dialog.titleEdit()->setText(QStringLiteral(" Notes "));
    dialog.okBtn()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The title " Notes " is trimmed in the resulting caption.
    QCOMPARE(dialog.caption(), QStringLiteral("Notes (*.TXT)"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TestMenuBuilderForm)
#include "tst_menubuilderform.moc"
