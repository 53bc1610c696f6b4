/*
 * Tests the file-type menu code with Qt Test. The areas covered are parsing single menu-file
 * lines, loading whole menus from line lists and from files in several encodings, reading patterns
 * out of captions, and the text a menu click yields. The builder tests edit a TMenuBuilderTree
 * through add, delete, move, drop, sort and restore calls. ScriptedPrompts supplies the answers to
 * confirmation prompts and records what was shown. Results are usually checked by writing the
 * tree's lines and loading them back into a TFileTypeMenu. Two dump helpers flatten a menu or a
 * tree into one string, so each expected shape fits in one comparison.
 */
#include "config/FilePattern.h"
#include "config/SearchCriteria.h"
#include "engine/FolderEntries.h"
#include "storage/FileTypeMenu.h"
#include "storage/ItemProperties.h"
#include "storage/MenuBuilderTree.h"

#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QFile>
#include <QStringEncoder>
#include <QtTest>

using namespace brx;

namespace {

// A menu as text: entries separated by ";", a group's entries in brackets.
QString dump(const std::vector<TMenuEntry> &entries)
{
    // Each entry prints its caption, and groups recurse into their entries. Kinds other than item,
    // group and All get "#" plus the kind number, so unexpected kinds stay visible. For example, a
    // group Docs holding All and Text prints as "Docs[All;Text]".
    QStringList parts;
    for (const TMenuEntry &e : entries) {
        QString text = e.Caption;
        if (e.Kind != mkItem && e.Kind != mkGroup && e.Kind != mkAll)
            text += QStringLiteral("#%1").arg(e.Kind);
        if (e.Kind == mkGroup)
            text += QLatin1Char('[') + dump(e.Entries) + QLatin1Char(']');
        parts << text;
    }
    return parts.join(QLatin1Char(';'));
}

// Uses the same format for a builder tree. A group node always adds brackets, even with no
// children, so an empty group prints "J[]" while an item named J prints "J".
QString dump(const TMenuNode *node)
{
    QStringList parts;
    for (const auto &child : node->Children)
        parts << child->Caption
                + (child->IsGroup() ? QLatin1Char('[') + dump(child.get()) + QLatin1Char(']') : QString());
    return parts.join(QLatin1Char(';'));
}

QByteArray utf16le(const QString &text)
{
    // Builds test file bytes as the UTF-16 little-endian byte order mark followed by the text
    // encoded as UTF-16 LE.
    return QByteArray("\xFF\xFE", 2) + QStringEncoder(QStringConverter::Utf16LE).encode(text);
}

// Builds a tree from menu-file lines.
void loadTree(TMenuBuilderTree &tree, const QStringList &lines)
{
    TFileTypeMenu menu;
    // LoadLines runs with its default, which adds All entries, yet the builder-test dumps below
    // show no All nodes in the resulting tree.
    menu.LoadLines(lines);
    tree.Clear();
    tree.LoadMenu(menu);
}

TMenuNode *child(TMenuNode *node, int index)
{
    // Nothing checks the index, so callers must pass one inside the node's child list.
    return node->Children[size_t(index)].get();
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data supplies rows, and QTest runs the
// matching slot once per row.
class TestFileTypeMenu : public QObject
{
    Q_OBJECT
private slots:
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("kind");
        // A line holds a caption, a level and a kind, with the last two as trailing fields. Blanks
        // around the whole line are dropped, while blanks inside the caption are kept.
        QTest::newRow("item") << "Images (*.JPG;*.PNG) 1 2" << true << "Images (*.JPG;*.PNG)" << 1 << 2;
        QTest::newRow("blanks in caption")
            << "  My Old  Docs (*.DOC) 3 2 " << true << "My Old  Docs (*.DOC)" << 3 << 2;
        QTest::newRow("level 10") << "G 10 1" << true << "G" << 10 << 1;
        // The caption may be empty: "1 2" is just a level and a kind.
        QTest::newRow("no caption") << "1 2" << true << "" << 1 << 2;
        // Valid levels run from 1 to 10, so both 11 and 0 are refused.
        QTest::newRow("level 11") << "Deep (*.D) 11 2" << false << "" << 0 << 0;
        QTest::newRow("level 0") << "X 0 2" << false << "" << 0 << 0;
        QTest::newRow("level not a number") << "X a 2" << false << "" << 0 << 0;
        QTest::newRow("kind not a number") << "X 1 b" << false << "" << 0 << 0;
        QTest::newRow("one field") << "X" << false << "" << 0 << 0;
        // A double blank between the last two fields makes the line invalid, even though a double
        // blank inside the caption is accepted.
        QTest::newRow("two blanks") << "X 1  2" << false << "" << 0 << 0;
        QTest::newRow("empty") << "   " << false << "" << 0 << 0;
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const std::optional<TMenuLine> parsed = ParseMenuLine(line);
        QCOMPARE(parsed.has_value(), valid);
        // An invalid line yields no value, so the field checks below run only for valid rows.
        if (!valid)
            return;
        QTEST(parsed->Caption, "caption");
        QTEST(parsed->Level, "level");
        QTEST(parsed->Kind, "kind");
    }

    void loadLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("withAll");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("skipped");
        // With withAll set, the top level and each filled group start with an All entry.
        QTest::newRow("groups get All first")
            << QStringList { "Docs 1 1", "Text (*.TXT) 2 2", "Sub 2 1", "C (*.C) 3 2", "Pic (*.JPG) 1 2" }
            << true << "All;Docs[All;Text (*.TXT);Sub[All;C (*.C)]];Pic (*.JPG)" << 0;
        QTest::newRow("without All") << QStringList { "Docs 1 1", "Text (*.TXT) 2 2" } << false
                                     << "Docs[Text (*.TXT)]" << 0;
        // B jumps from level 1 to level 3, so it has no parent. It is dropped and counted, and C
        // at level 1 still loads.
        QTest::newRow("skipped level") << QStringList { "A (*.A) 1 2", "B (*.B) 3 2", "C (*.C) 1 2" } << true
                                       << "All;A (*.A);C (*.C)" << 1;
        // A deeper line under an item turns that item into a group, which then gets its own All.
        QTest::newRow("an item with children becomes a group")
            << QStringList { "A (*.A) 1 2", "B (*.B) 2 2" } << true << "All;A (*.A)[All;B (*.B)]" << 0;
        // J at level 1 empties the level-2 slot, so K at level 3 finds no parent even though H
        // held that slot earlier. J ends up as a group with no entries, not even All.
        QTest::newRow("deeper slots emptied by a shallower line")
            << QStringList { "G 1 1", "H 2 1", "I (*.I) 3 2", "J 1 1", "K (*.K) 3 2" } << true
            << "All;G[All;H[All;I (*.I)]];J[]" << 1;
        // Ten nested group levels load. The level-11 line is refused and counted, which leaves L10
        // empty.
        QTest::newRow("level 11 item skipped") << QStringList { "L1 1 1", "L2 2 1", "L3 3 1", "L4 4 1",
            "L5 5 1", "L6 6 1", "L7 7 1", "L8 8 1", "L9 9 1", "L10 10 1", "Deep (*.D) 11 2" }
                                               << false << "L1[L2[L3[L4[L5[L6[L7[L8[L9[L10[]]]]]]]]]]" << 1;
        // Five of these lines are bad, but only three count as skipped. The empty and tab-only
        // lines are dropped without being counted, and the good B line still loads.
        QTest::newRow("bad lines skipped one by one")
            << QStringList { "", "junk", "A (*.A) x 2", "B (*.B) 1 2", "\t", "C 1 ?" } << true
            << "All;B (*.B)" << 3;
        // A kind that is neither item, group nor All is still kept as an entry.
        QTest::newRow("odd kinds kept") << QStringList { "X (*.X) 1 7" } << false << "X (*.X)#7" << 0;
    }
    void loadLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, withAll);
        QFETCH(QString, menu);
        QFETCH(int, skipped);
        TFileTypeMenu m;
        // LoadLines returns how many lines it skipped.
        QCOMPARE(m.LoadLines(lines, withAll), skipped);
        QCOMPARE(dump(m.Entries()), menu);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text
            = QStringLiteral("Bilder \u00e9\u20ac (*.JPG) 1 2\r\nT\u00f6ne 1 1\r\nMP3 (*.MP3) 2 2\r\n");
        QTest::newRow("UTF-16 LE") << utf16le(text);
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF", 2)
                + QStringEncoder(QStringConverter::Utf16BE).encode(text);
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        // Without a byte order mark the bytes are still read as UTF-8.
        QTest::newRow("UTF-8 without BOM") << text.toUtf8();
        QTest::newRow("LF line ends")
            << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();
        // Bare CR line ends and a last line without a break must still give all three lines.
        QTest::newRow("CR line ends, no final break")
            << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).chopped(1).toUtf8();
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        TempTree tree;
        TFileTypeMenu menu;
        // TempTree::file writes the bytes and returns the path that Load reads.
        const TMenuLoadResult result = menu.Load(tree.file(QStringLiteral("extension.ext"), bytes));
        QCOMPARE(result.Status, TMenuLoadStatus::Loaded);
        QCOMPARE(result.SkippedLines, 0);
        QCOMPARE(dump(menu.Entries()),
            QStringLiteral("All;Bilder \u00e9\u20ac (*.JPG);T\u00f6ne[All;MP3 (*.MP3)]"));
    }

    void malformedFiles()
    {
        TempTree tree;
        TFileTypeMenu menu;
        // Entries are loaded first so that the clearing done by each failed Load below can be
        // seen.
        menu.LoadLines({ QStringLiteral("A (*.A) 1 2") });
        // For a missing path the menu is emptied completely.
        QCOMPARE(menu.Load(tree.path(QStringLiteral("none.ext"))).Status, TMenuLoadStatus::Missing);
        QVERIFY(menu.IsEmpty()); // not even "All"
        // A file that exists but cannot be read still gives "All".
        QCOMPARE(menu.Load(tree.folder(QStringLiteral("dir.ext"))).Status, TMenuLoadStatus::NotAFile);
        QCOMPARE(dump(menu.Entries()), QStringLiteral("All"));
        const QByteArray big
            = utf16le(QStringLiteral("A (*.A) 1 2\r\n")).leftJustified(TFileTypeMenu::MaxFileSize + 1, ' ');
        QCOMPARE(menu.Load(tree.file(QStringLiteral("big.ext"), big)).Status, TMenuLoadStatus::TooLarge);
        QCOMPARE(dump(menu.Entries()), QStringLiteral("All"));
        // With withAll false, a failed load leaves nothing, not even All.
        QCOMPARE(menu.Load(tree.folder(QStringLiteral("dir2.ext")), false).Status, TMenuLoadStatus::NotAFile);
        QVERIFY(menu.IsEmpty());

        // Garbage and a cut-off UTF-16 file load without a crash; what
        // converts is kept, the rest is skipped.
        QByteArray garbage;
        // Fills the bytes from a fixed formula. Only the status is checked, since what these bytes
        // decode to is not pinned down here.
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 7919) % 256);
        QCOMPARE(
            menu.Load(tree.file(QStringLiteral("garbage.ext"), garbage)).Status, TMenuLoadStatus::Loaded);
        // Dropping one byte leaves the final UTF-16 code unit incomplete. The first line still
        // loads, and the damaged second line counts as skipped.
        const QByteArray cut = utf16le(QStringLiteral("A (*.A) 1 2\r\nB (*.B) 1 2")).chopped(1);
        const TMenuLoadResult result = menu.Load(tree.file(QStringLiteral("cut.ext"), cut));
        QCOMPARE(result.Status, TMenuLoadStatus::Loaded);
        QCOMPARE(dump(menu.Entries()), QStringLiteral("All;A (*.A)"));
        QCOMPARE(result.SkippedLines, 1);
    }

    void captionPatterns_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("patterns");
        // Patterns come from inside the parentheses. They are split at ";" and blanks before a
        // semicolon are trimmed.
        QTest::newRow("two") << "Images (*.JPG;*.PNG)" << QStringList { "*.JPG", "*.PNG" };
        QTest::newRow("trimmed") << "X (*.A ;*.B )" << QStringList { "*.A", "*.B" };
        // A part only needs "." as its second character, so "A.B" counts as a pattern just like
        // "*.C".
        QTest::newRow("second char dot") << "X (A.B;*.C)" << QStringList { "A.B", "*.C" };
        // A blank right after a semicolon ends the list rather than being trimmed, unlike blanks
        // placed before the semicolon.
        QTest::newRow("blank after semicolon stops") << "X (*.A; *.B)" << QStringList { "*.A" };
        QTest::newRow("empty part stops") << "X (*.A;;*.B)" << QStringList { "*.A" };
        // "*." is too short and ends the list, so only the parts before it are returned.
        QTest::newRow("short rest stops") << "X (*.A;*.)" << QStringList { "*.A" };
        QTest::newRow("empty parentheses") << "X ()" << QStringList();
        QTest::newRow("reversed") << "X )*.A(" << QStringList();
        QTest::newRow("no parentheses") << "X *.A" << QStringList();
        QTest::newRow("not a pattern") << "X (abc)" << QStringList();
    }
    void captionPatterns()
    {
        QFETCH(QString, caption);
        QTEST(CaptionPatterns(caption), "patterns");
    }

    void clicks()
    {
        TFileTypeMenu menu;
        menu.LoadLines({ QStringLiteral("Docs 1 1"), QStringLiteral("Text (*.TXT;*.MD) 2 2"),
            QStringLiteral("Sub 2 1"), QStringLiteral("C (*.C) 3 2"), QStringLiteral("Pic (*.JPG) 1 2") });
        // "All;Docs[All;Text;Sub[All;C]];Pic"
        QCOMPARE(menu.ClickText({ 0 }), QStringLiteral("*.TXT;*.MD;*.C;*.JPG;"));
        QCOMPARE(menu.ClickText({ 1, 0 }), QStringLiteral("*.TXT;*.MD;*.C;"));
        QCOMPARE(menu.ClickText({ 1, 2, 0 }), QStringLiteral("*.C;"));
        // Group entries, out-of-range indexes and an empty path all give empty text.
        QCOMPARE(menu.ClickText({ 1 }), QString()); // a group
        QCOMPARE(menu.ClickText({ 2 }), QStringLiteral("*.JPG;"));
        QCOMPARE(menu.ClickText({ 7 }), QString());
        QCOMPARE(menu.ClickText({}), QString());
        // Appended as written, even twice.
        QString box = QStringLiteral("*.X;");
        box += menu.ClickText({ 2 });
        box += menu.ClickText({ 2 });
        QCOMPARE(box, QStringLiteral("*.X;*.JPG;*.JPG;"));
    }

    void shippedMenus()
    {
        // Menu files are read from the folder named by BRX_TEST_DATA, or from the test binary's
        // folder when that variable is unset.
        const QString data = qEnvironmentVariable("BRX_TEST_DATA", QCoreApplication::applicationDirPath());
        TFileTypeMenus menus;
        menus.Load(data + QLatin1Char('/'), data + QLatin1Char('/'));
        for (const QString name : { "extension.ext", "picture.ext", "music.ext" }) {
            TFileTypeMenu menu;
            const TMenuLoadResult result = menu.Load(data + QLatin1Char('/') + name);
            QCOMPARE(result.Status, TMenuLoadStatus::Loaded);
            QCOMPARE(result.SkippedLines, 0);
            QVERIFY(menu.Entries().size() > 1);
            // Written in the program's own form: saving the tree gives the same bytes.
            TMenuBuilderTree tree;
            tree.LoadMenu(menu);
            QFile file(data + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // This compares bytes, so the shipped files must match exactly what utf16LeLines makes
            // of the tree's lines, including line order, encoding and line ends.
            QCOMPARE(utf16LeLines(tree.ToLines()), file.readAll());
        }
        // ForMode returns the menu object itself for each search mode, and similar-name search
        // uses the general menu.
        QCOMPARE(&menus.ForMode(smPicture), &menus.Picture);
        QCOMPARE(&menus.ForMode(smMp3), &menus.Music);
        QCOMPARE(&menus.ForMode(smSimilarName), &menus.General);
        // "All" of the mode menus gives exactly the types the modes search.
        const auto tokens = [](const QString &text) {
            auto list = TFilePattern(text).tokens();
            std::sort(list.begin(), list.end());
            return list;
        };
        QCOMPARE(tokens(menus.Picture.ClickText({ 0 })), tokens(PictureFilePattern));
        QCOMPARE(menus.Music.ClickText({ 0 }), Mp3FilePattern);
        QVERIFY(menus.General.ClickText({ 0 }).contains(QStringLiteral("*.PDF;")));
    }

    void builderLevelLimit()
    {
        TMenuBuilderTree tree;
        TMenuNode *node = tree.Root();
        ScriptedPrompts prompts;
        // Adds one nested group per level up to MaxMenuLevel, asking CheckAddLevel before each
        // add. No prompt appears while within the limit.
        for (int level = 1; level <= MaxMenuLevel; ++level) {
            QVERIFY(tree.CheckAddLevel(node, prompts));
            // The caption is passed with blanks around it and stored trimmed, as the G10 check
            // shows.
            node = tree.AddGroup(node, QStringLiteral(" G%1 ").arg(level));
            QVERIFY(node);
        }
        QCOMPARE(node->Caption, QStringLiteral("G10"));
        QVERIFY(prompts.shown.isEmpty());
        // At the limit CheckAddLevel refuses and shows one error. AddGroup and AddItem also refuse
        // by themselves, so a caller that skips the check still cannot go deeper.
        QVERIFY(!tree.CheckAddLevel(node, prompts));
        QCOMPARE(prompts.texts(), QStringList { QStringLiteral("Maximum menu level is 10") });
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("error"));
        QVERIFY(!tree.AddGroup(node, QStringLiteral("G11")));
        QVERIFY(!tree.AddItem(node, QStringLiteral("Deep (*.D)")));
        // The level-9 parent can still take an item, which lands at level 10.
        QVERIFY(tree.AddItem(node->Parent, QStringLiteral("Fits (*.F)")));
        QVERIFY(!tree.CheckAddLevel(node->Parent->Children.back().get(), prompts)); // an item: no children
        // Every node written reads back.
        TFileTypeMenu menu;
        // No skipped lines shows that every level ToLines writes, up to 10, is accepted by
        // LoadLines.
        QCOMPARE(menu.LoadLines(tree.ToLines()), 0);
    }

    void builderDelete()
    {
        TMenuBuilderTree tree;
        loadTree(tree, { "G 1 1", "A (*.A) 2 2", "B (*.B) 1 2" });
        ScriptedPrompts prompts;
        // Answers are used in order: No refuses the first delete, then Yes confirms the next two.
        prompts.answers = { PromptButton::No, PromptButton::Yes, PromptButton::Yes };
        QVERIFY(!tree.Delete(child(tree.Root(), 1), prompts));
        // After the refusal, B is still at index 1.
        QVERIFY(tree.Delete(child(tree.Root(), 1), prompts));
        QVERIFY(tree.Delete(child(tree.Root(), 0), prompts));
        QCOMPARE(prompts.texts(),
            (QStringList { "Are you sure to delete item ?", "Are you sure to delete item ?",
                "Are you sure to delete group and all contained items ?" }));
        // Deleting the root is refused without asking, since only three prompts were recorded.
        QVERIFY(!tree.Delete(tree.Root(), prompts));
        QCOMPARE(dump(tree.Root()), QString());
    }

    void builderMoves()
    {
        TMenuBuilderTree tree;
        loadTree(tree, { "A (*.A) 1 2", "B (*.B) 1 2", "C (*.C) 1 2" });
        TMenuNode *a = child(tree.Root(), 0);
        TMenuNode *c = child(tree.Root(), 2);
        // The first node cannot move up and the last cannot move down. A,B,C then becomes B,A,C
        // after MoveDown(a), and B,C,A after MoveUp(c).
        QVERIFY(!tree.MoveUp(a));
        QVERIFY(!tree.MoveDown(c));
        QVERIFY(tree.MoveDown(a));
        QVERIFY(tree.MoveUp(c));
        QCOMPARE(dump(tree.Root()), QStringLiteral("B (*.B);C (*.C);A (*.A)"));
        // The root has no siblings, so it cannot move.
        QVERIFY(!tree.MoveUp(tree.Root()));
    }

    void builderDrops_data()
    {
        QTest::addColumn<QList<int>>("dragged");
        QTest::addColumn<QList<int>>("target"); // empty: the root
        QTest::addColumn<QString>("result"); // empty: refused
        // Tree: G[x;y;H[z]];a;b;c
        QTest::newRow("item onto earlier sibling item")
            << QList<int> { 3 } << QList<int> { 1 } << "G[x;y;H[z]];c;a;b";
        QTest::newRow("item onto later sibling item")
            << QList<int> { 1 } << QList<int> { 3 } << "G[x;y;H[z]];b;c;a";
        // An item dropped on a group becomes that group's first child.
        QTest::newRow("item onto group") << QList<int> { 2 } << QList<int> { 0, 2 } << "G[x;y;H[b;z]];a;c";
        // Dropping on the root puts the dragged node first at the top level.
        QTest::newRow("group onto root") << QList<int> { 0, 2 } << QList<int>() << "H[z];G[x;y];a;b;c";
        QTest::newRow("item onto root") << QList<int> { 3 } << QList<int>() << "c;G[x;y;H[z]];a;b";
        // Refused cases are an item onto an item under a different parent, a group onto an item, a
        // group onto its own descendant, a node onto itself, and the root being dragged.
        QTest::newRow("item onto item elsewhere") << QList<int> { 1 } << QList<int> { 0, 0 } << "";
        QTest::newRow("group onto sibling item") << QList<int> { 0 } << QList<int> { 1 } << "";
        QTest::newRow("group into itself") << QList<int> { 0 } << QList<int> { 0, 2 } << "";
        QTest::newRow("onto itself") << QList<int> { 1 } << QList<int> { 1 } << "";
        QTest::newRow("root dragged") << QList<int>() << QList<int> { 0 } << "";
    }
    void builderDrops()
    {
        QFETCH(QList<int>, dragged);
        QFETCH(QList<int>, target);
        QFETCH(QString, result);
        TMenuBuilderTree tree;
        loadTree(tree, { "G 1 1", "x 2 2", "y 2 2", "H 2 1", "z 3 2", "a 1 2", "b 1 2", "c 1 2" });
        const QString before = dump(tree.Root());
        // Follows child indexes from the root; an empty path gives the root itself.
        const auto at = [&](const QList<int> &path) {
            TMenuNode *node = tree.Root();
            for (int i : path)
                node = child(node, i);
            return node;
        };
        TMenuNode *d = at(dragged);
        TMenuNode *t = at(target);
        // CanDrop and Drop must agree, and a refused drop leaves the tree exactly as it was
        // before.
        QCOMPARE(tree.CanDrop(d, t), !result.isEmpty());
        QCOMPARE(tree.Drop(d, t), !result.isEmpty());
        QCOMPARE(dump(tree.Root()), result.isEmpty() ? before : result);
    }

    void dropKeepsDepthLimit()
    {
        TMenuBuilderTree tree;
        QStringList lines;
        // L1 to L9 form a chain, each the only child of the one before. T[U[u]] then sits beside
        // L1 at the top level.
        for (int level = 1; level <= 9; ++level)
            lines << QStringLiteral("L%1 %1 1").arg(level);
        lines << QStringLiteral("T 1 1") << QStringLiteral("U 2 1") << QStringLiteral("u (*.U) 3 2");
        loadTree(tree, lines);
        TMenuNode *l9 = tree.Root();
        for (int level = 1; level <= 9; ++level)
            l9 = child(l9, 0);
        TMenuNode *t = child(tree.Root(), 1);
        QVERIFY(!tree.CanDrop(t, l9)); // T's item would land at level 12
        QVERIFY(tree.CanDrop(child(t, 0), l9->Parent)); // U[u] at levels 9 and 10
        QVERIFY(tree.Drop(child(t, 0), l9->Parent));
        TFileTypeMenu menu;
        // Reloading the written lines skips none, so the drop kept every node within ten levels.
        QCOMPARE(menu.LoadLines(tree.ToLines()), 0);
    }

    void builderSort()
    {
        TMenuBuilderTree tree;
        loadTree(tree, { "b 1 2", "Zed 1 1", "y 2 2", "X 2 2", "a 1 2", "Alpha 1 1", "C 1 2" });
        tree.Sort();
        // The expected string fixes the order Sort gives both at the top level and inside Zed.
        QCOMPARE(dump(tree.Root()), QStringLiteral("a;Alpha[];b;Zed[X;y];C"));
    }

    void builderRoundTrip()
    {
        TempTree dir;
        TMenuBuilderTree tree;
        ScriptedPrompts prompts;
        TMenuNode *docs = tree.AddGroup(tree.Root(), QStringLiteral("My Documents"));
        TItemProperties item;
        // The trailing blank in the title and the lower-case entries are normalised by
        // ComposeCaption, as the loaded caption "Office Files (*.DOC;*.ODT;*.RTF)" shows.
        item.Title = QStringLiteral("Office Files ");
        item.AddEntry(QStringLiteral("doc"));
        item.AddEntry(QStringLiteral("*.odt;*.rtf"));
        tree.AddItem(docs, item.ComposeCaption());
        TMenuNode *sub = tree.AddGroup(docs, QStringLiteral("Old"));
        tree.AddItem(sub, QStringLiteral("Word 95 (*.DOC)"));
        tree.AddItem(tree.Root(), QStringLiteral("Pictures (*.JPG;*.PNG)"));
        tree.SetCaption(sub, QStringLiteral("Old\nStuff")); // a line break cannot split the line
        const QString path = dir.path(QStringLiteral("extension.ext"));
        QVERIFY(tree.SaveOrReport(path, prompts));

        TFileTypeMenu menu;
        const TMenuLoadResult result = menu.Load(path);
        QCOMPARE(result.Status, TMenuLoadStatus::Loaded);
        QCOMPARE(result.SkippedLines, 0);
        // The loaded menu gains All entries and shows the caption's line break as a blank.
        QCOMPARE(dump(menu.Entries()),
            QStringLiteral("All;My Documents[All;Office Files (*.DOC;*.ODT;*.RTF);Old "
                           "Stuff[All;Word 95 (*.DOC)]];Pictures (*.JPG;*.PNG)"));
        TMenuBuilderTree again;
        again.LoadMenu(menu);
        // A fresh tree built from the saved file writes the same lines as the original, except
        // that the caption's line break became a blank.
        QCOMPARE(again.ToLines(), tree.ToLines().replaceInStrings(QStringLiteral("\n"), QStringLiteral(" ")));

        // Saving into a folder that does not exist fails and reports "Cannot create" with the full
        // path.
        QVERIFY(!tree.SaveOrReport(dir.path(QStringLiteral("missing/extension.ext")), prompts));
        QCOMPARE(prompts.texts(),
            QStringList { "Cannot create " + dir.path(QStringLiteral("missing/extension.ext")) });
    }

    void builderDefault()
    {
        TempTree dir;
        const QString shipped
            = dir.file(QStringLiteral("extension.ext"), utf16le(QStringLiteral("G 1 1\r\nA (*.A) 2 2\r\n")));
        TMenuBuilderTree tree;
        tree.AddItem(tree.Root(), QStringLiteral("Mine (*.M)"));
        ScriptedPrompts prompts;
        prompts.answers = { PromptButton::No, PromptButton::Yes };
        // Restore asks first. A No answer leaves the user's tree untouched, while Yes replaces it
        // with the contents of the given file and names the root "Menu".
        QVERIFY(!tree.RestoreDefault(prompts, shipped));
        QCOMPARE(dump(tree.Root()), QStringLiteral("Mine (*.M)"));
        QVERIFY(tree.RestoreDefault(prompts, shipped));
        QCOMPARE(dump(tree.Root()), QStringLiteral("G[A (*.A)]"));
        QCOMPARE(tree.Root()->Caption, QStringLiteral("Menu"));
        QCOMPARE(prompts.texts().first(), QStringLiteral("Are you sure to restore default ?"));
    }

    void itemEntries_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("patterns");
        // A bare extension becomes "*." plus the extension in upper case.
        QTest::newRow("typed extension") << QStringList { "mp3" } << QStringList { "*.MP3" };
        // All three spellings normalise to "*.JPG", which is listed once.
        QTest::newRow("listed once") << QStringList { "*.jpg", "JPG", "*.Jpg" } << QStringList { "*.JPG" };
        // List parts are trimmed and upper-cased but kept as typed otherwise, so "c" stays "C"
        // without gaining "*.".
        QTest::newRow("list") << QStringList { "*.a; *.b ;c" } << QStringList { "*.A", "*.B", "C" };
        QTest::newRow("list parts as typed")
            << QStringList { "*.jpg;photo.*;a.b;*.JPG" } << QStringList { "*.JPG", "PHOTO.*", "A.B" };
        // A final semicolon adds nothing.
        QTest::newRow("list with final semicolon") << QStringList { "*.a;" } << QStringList { "*.A" };
        QTest::newRow("list stops at empty part") << QStringList { "*.a;;*.b" } << QStringList { "*.A" };
        // Empty and blank-only entries add nothing.
        QTest::newRow("empty entry") << QStringList { "", "  " } << QStringList();
        // ")" ends a caption's pattern list and ";" splits it: such a pattern
        // would not come back from the menu file as it was saved.
        QTest::newRow("closing parenthesis refused") << QStringList { "a)b" } << QStringList();
        QTest::newRow("closing parenthesis in a list part refused")
            << QStringList { "*.a;b)c;*.d" } << QStringList { "*.A", "*.D" };
        // The same semicolon that splits the lists above makes "a;b" refused as a whole when typed
        // as one entry.
        QTest::newRow("semicolon in a single entry refused") << QStringList { "a;b" } << QStringList();
    }
    void itemEntries()
    {
        QFETCH(QStringList, entries);
        TItemProperties item;
        for (const QString &entry : entries)
            item.AddEntry(entry);
        QTEST(item.Patterns(), "patterns");
    }

    void itemProperties()
    {
        // The constructor parses the caption: the title is trimmed, and patterns are upper-cased
        // with duplicates dropped in first-seen order.
        TItemProperties item(QStringLiteral("  Web Pics (*.png;*.GIF;*.PNG) "));
        QCOMPARE(item.Title, QStringLiteral("Web Pics"));
        QCOMPARE(item.Patterns(), (QStringList { "*.PNG", "*.GIF" }));
        QVERIFY(item.CanAccept());
        QCOMPARE(item.ComposeCaption(), QStringLiteral("Web Pics (*.PNG;*.GIF)"));

        TempTree dir;
        // Only dropped files with a non-empty extension add a pattern. The folder, the name
        // without a dot and the name ending in a dot add nothing, and x.png repeats "*.PNG".
        item.AddDroppedFiles({ dir.file(QStringLiteral("photo.jpeg")), dir.folder(QStringLiteral("album.d")),
            dir.file(QStringLiteral("README")), dir.file(QStringLiteral("dot.")),
            dir.file(QStringLiteral("x.png")) });
        QCOMPARE(item.Patterns(), (QStringList { "*.PNG", "*.GIF", "*.JPEG" }));

        ScriptedPrompts prompts;
        // An empty selection deletes nothing and shows an information prompt.
        QVERIFY(!item.DeleteSelected({}, prompts));
        QCOMPARE(prompts.texts(), QStringList { QStringLiteral("Please select an item") });
        QCOMPARE(prompts.shown.first().kind, QStringLiteral("information"));
        // Indexes may come in any order, repeat or fall out of range. Here indexes 0 and 2 are
        // removed, leaving "*.GIF".
        QVERIFY(item.DeleteSelected({ 2, 0, 0, 9 }, prompts));
        QCOMPARE(item.Patterns(), QStringList { QStringLiteral("*.GIF") });
        item.Clear();
        // CanAccept needs at least one pattern and a title that is not blank.
        QVERIFY(!item.CanAccept());
        item.AddEntry(QStringLiteral("x"));
        item.Title = QStringLiteral("  ");
        QVERIFY(!item.CanAccept());
    }

    void itemFromCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("title and patterns") << "  Web Pics (*.png;*.GIF;*.PNG) "
                                            << "Web Pics" << QStringList { "*.PNG", "*.GIF" };
        // Without a parenthesis no title is taken, not even the whole caption.
        QTest::newRow("no parenthesis: no title") << "Plain"
                                                  << "" << QStringList();
        QTest::newRow("only patterns") << "(*.a)"
                                       << "" << QStringList { "*.A" };
        // The title ends at the first "(". "(2001)" is not a pattern list, so no patterns are
        // read.
        QTest::newRow("title up to the first parenthesis") << "Old (2001) (*.doc)"
                                                           << "Old" << QStringList();
        // An unclosed parenthesis still gives the title but no patterns.
        QTest::newRow("unclosed parenthesis") << "Odd (*.x"
                                              << "Odd" << QStringList();
    }
    void itemFromCaption()
    {
        QFETCH(QString, caption);
        const TItemProperties item(caption);
        QTEST(item.Title, "title");
        QTEST(item.Patterns(), "patterns");
    }
};

// Runs the tests under a QCoreApplication, so no GUI is needed. The moc include provides the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestFileTypeMenu)
#include "tst_filetypemenu.moc"
