/*
 * Tests the search-info tool window against ScriptedPrompts: the report it shows, saving that
 * report through a scripted save dialog, and clearing it. Saving covers the extension added to a
 * bare name, asking before a replace, and an error for a folder that does not exist; clearing asks
 * only when there is text. The answers for each prompt are queued before the button press that
 * asks them, and an empty unanswered() at the end shows every queued answer was used.
 */
#include "gui/main/searchInfoForm.h"

#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace brx;

namespace {

// Five lines joined by CRLF, with no line break at the end. The saved file, checked below, has LF
// endings and a final LF.
const QString report
    = QStringLiteral("Start time : 3/9/24\r\nFinish : 3/9/24 12:01:05 AM\r\n\r\nResult =>\r\n"
                     "Average file size : 0 Byte");

// Gives an empty array when the file cannot be opened, so a missing file never equals the expected
// text.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Clicks the button with the given object name, as a user would.
void press(TformSearchInfo &window, const char *name)
{
    window.findChild<QPushButton *>(QLatin1String(name))->click();
}

} // namespace

class TestSearchInfoForm : public QObject
{
    Q_OBJECT
private slots:
    void showsTheReport()
    {
        ScriptedPrompts prompts;
        TformSearchInfo window(prompts);
        QCOMPARE(window.windowTitle(), QStringLiteral("Search info"));
        QVERIFY(window.windowFlags() & Qt::Tool);
        window.setReport(report);
        // Splitting on LF gives five parts, because the report has no trailing break.
        QCOMPARE(window.report().split(QLatin1Char('\n')).size(), 5);
        QVERIFY(prompts.shown.isEmpty());
    }

    // "Save" appends ".TXT" to a name without extension, writes the lines,
    // and asks before replacing a file; No keeps the old file.
    void save()
    {
        TempTree tree;
        ScriptedPrompts prompts;
        TformSearchInfo window(prompts);
        window.setReport(report);
        // The CRs are gone and every line ends with LF, including the last one.
        const QByteArray expected = "Start time : 3/9/24\nFinish : 3/9/24 12:01:05 AM\n\nResult =>\n"
                                    "Average file size : 0 Byte\n";

        // The save dialog returns a name without an extension, so .TXT is added to it.
        prompts.saveFiles << tree.path(QStringLiteral("report"));
        press(window, "saveBtn");
        QCOMPARE(readAll(tree.path(QStringLiteral("report.TXT"))), expected);
        QCOMPARE(prompts.shown.last().caption, QStringLiteral("Text File(*.TXT)"));

        const QString existing = tree.file(QStringLiteral("old.txt"), "keep");
        prompts.saveFiles << existing;
        // The answer to the replace question; No must leave the old file's bytes as they were.
        prompts.answers << PromptButton::No;
        press(window, "saveBtn");
        QVERIFY(prompts.wasShown(existing + QStringLiteral(" already exists.\nDo you want to replace it ?")));
        QCOMPARE(readAll(existing), QByteArray("keep"));

        prompts.saveFiles << existing;
        prompts.answers << PromptButton::Yes;
        press(window, "saveBtn");
        QCOMPARE(readAll(existing), expected);
        // Both scripted answers were used.
        QVERIFY(prompts.unanswered().isEmpty());
    }

    void saveToAFolderThatIsGone()
    {
        ScriptedPrompts prompts;
        TformSearchInfo window(prompts);
        window.setReport(report);
        // A folder that does not exist, so the file cannot be created.
        const QString target = QStringLiteral("/nonexistent/brx/report.TXT");
        prompts.saveFiles << target;
        press(window, "saveBtn");
        QVERIFY(prompts.wasShown(QStringLiteral("Cannot create ") + target));
        QCOMPARE(prompts.shown.last().kind, QStringLiteral("error"));
        // A failed save keeps the report.
        QVERIFY(!window.report().isEmpty());
    }

    // "Clear" asks only when there is something to clear.
    void clear()
    {
        ScriptedPrompts prompts;
        TformSearchInfo window(prompts);
        // The report is empty, so no question is asked.
        press(window, "clearBtn");
        QVERIFY(prompts.shown.isEmpty());

        window.setReport(report);
        prompts.answers << PromptButton::No;
        press(window, "clearBtn");
        QVERIFY(prompts.wasShown(QStringLiteral("Are you sure to clear ?")));
        QVERIFY(!window.report().isEmpty());

        prompts.answers << PromptButton::Yes;
        press(window, "clearBtn");
        QVERIFY(window.report().isEmpty());
        QVERIFY(prompts.unanswered().isEmpty());
    }
};

QTEST_MAIN(TestSearchInfoForm)
#include "tst_searchinfoform.moc"
