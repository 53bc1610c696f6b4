/*
 * Tests the window caption for a session and the save-before-closing flow of ConfirmSave. Prompts
 * are scripted through ScriptedPrompts, whose queued answers stand in for the question box, the
 * save dialog and the replace question, and the write itself is a lambda passed to ConfirmSave, so
 * no session file is written. The cases fix which answer is returned, whether the question is
 * shown, when the warning option is switched off and how many writes happen.
 */
#include "config/ApplicationOption.h"
#include "storage/SessionStatus.h"

#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QTest>

using namespace brx;

class TestSessionStatus : public QObject
{
    Q_OBJECT
private slots:
    void caption_data();
    void caption();
    void confirmSave_data();
    void confirmSave();
    void confirmSaveAsksForANameAndBeforeReplacing();
    void failedWriteKeepsTheSession();
};

void TestSessionStatus::caption_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("caption");
    // An unnamed session shows the same caption whether or not it has unsaved changes.
    QTest::newRow("unnamed") << QString() << false << "Brennox Duplicate Finder 3.7.3 <Unsaved Session>";
    QTest::newRow("unnamed, unsaved")
        << QString() << true << "Brennox Duplicate Finder 3.7.3 <Unsaved Session>";
    // A named session shows its path, with a trailing star only while it has unsaved changes.
    QTest::newRow("named, unsaved") << "/s/a.brx" << true << "Brennox Duplicate Finder 3.7.3 </s/a.brx*>";
    QTest::newRow("named, saved") << "/s/a.brx" << false << "Brennox Duplicate Finder 3.7.3 </s/a.brx>";
}

void TestSessionStatus::caption()
{
    QFETCH(QString, fileName);
    QFETCH(bool, unsaved);
    QFETCH(QString, caption);
    QCOMPARE(SessionCaption({ fileName, unsaved }), caption);
}

void TestSessionStatus::confirmSave_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("always");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("warningAfter");
    QTest::addColumn<int>("writes");
    const int yes = int(PromptButton::Yes), no = int(PromptButton::No), cancel = int(PromptButton::Cancel);
    // With nothing unsaved, or with the warning option off, ConfirmSave returns No without asking
    // and writes nothing.
    QTest::newRow("nothing unsaved") << false << true << yes << false << no << false << true << 0;
    QTest::newRow("question switched off") << true << false << yes << false << no << false << false << 0;
    QTest::newRow("no") << true << true << no << false << no << true << true << 0;
    // Answering No with the always box ticked switches the warning option off for later closes.
    QTest::newRow("no, always") << true << true << no << true << no << true << false << 0;
    QTest::newRow("cancel") << true << true << cancel << false << cancel << true << true << 0;
    // Yes writes once to the session's own name, which the writer accepts by returning true.
    QTest::newRow("yes writes the named session") << true << true << yes << false << yes << true << true << 1;
}

void TestSessionStatus::confirmSave()
{
    QFETCH(bool, unsaved);
    QFETCH(bool, warning);
    QFETCH(int, answer);
    QFETCH(bool, always);
    QFETCH(int, result);
    QFETCH(bool, asked);
    QFETCH(bool, warningAfter);
    QFETCH(int, writes);

    TApplicationOption options;
    options.isSaveSessionWarning = warning;
    ScriptedPrompts prompts;
    // The one scripted answer to the question, together with whether its always box is ticked.
    prompts.alwaysAnswers << AlwaysAnswer { PromptButton(answer), always };
    TSessionState state { QStringLiteral("/s/named.brx"), unsaved };
    int written = 0;
    // The writer counts its calls and succeeds only for the session's own path.
    const PromptButton got = ConfirmSave(state, options, prompts, [&written](const QString &path, QString *) {
        ++written;
        return path == QLatin1String("/s/named.brx");
    });
    QCOMPARE(int(got), result);
    QCOMPARE(prompts.wasShown(QStringLiteral("Save session changes ?")), asked);
    QCOMPARE(options.isSaveSessionWarning, warningAfter);
    QCOMPARE(written, writes);
    // The unsaved flag is left as it was in every case, including after a successful write.
    QVERIFY(state.unsaved == unsaved); // the caller discards or closes the session
}

void TestSessionStatus::confirmSaveAsksForANameAndBeforeReplacing()
{
    TempTree tree;
    // An existing file, so the replace question is triggered when the save dialog picks it.
    const QString existing = tree.file(QStringLiteral("old.brx"), "x");
    TApplicationOption options;
    QString writtenTo;
    auto writer = [&writtenTo](const QString &path, QString *) {
        writtenTo = path;
        return true;
    };

    // A cancelled save dialog keeps the session.
    ScriptedPrompts cancelled;
    cancelled.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    // An unnamed session must ask for a file name; with no save file queued the dialog counts as
    // cancelled.
    TSessionState unnamed { QString(), true };
    QCOMPARE(ConfirmSave(unnamed, options, cancelled, writer), PromptButton::Cancel);
    QVERIFY(writtenTo.isEmpty());

    // A name without extension gets ".brx"; it becomes the session's name.
    ScriptedPrompts named;
    named.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    // A path with no extension; ConfirmSave appends ".brx" and stores the result as the session's
    // name.
    named.saveFiles << tree.path(QStringLiteral("new"));
    QCOMPARE(ConfirmSave(unnamed, options, named, writer), PromptButton::Yes);
    QCOMPARE(writtenTo, tree.path(QStringLiteral("new.brx")));
    QCOMPARE(unnamed.fileName, tree.path(QStringLiteral("new.brx")));

    // Replacing an existing file is asked; No cancels.
    ScriptedPrompts replace;
    replace.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    replace.saveFiles << existing;
    // The replace question is shown with only the file name and answered No, which cancels the
    // whole save.
    replace.answers << PromptButton::No;
    TSessionState other { QString(), true };
    writtenTo.clear();
    QCOMPARE(ConfirmSave(other, options, replace, writer), PromptButton::Cancel);
    QVERIFY(replace.wasShown(QStringLiteral("old.brx already exists.\rDo you want to replace it ?")));
    QVERIFY(writtenTo.isEmpty());
}

void TestSessionStatus::failedWriteKeepsTheSession()
{
    TApplicationOption options;
    ScriptedPrompts prompts;
    prompts.alwaysAnswers << AlwaysAnswer { PromptButton::Yes, false };
    TSessionState state { QStringLiteral("/no/such/folder/s.brx"), true };
    // The writer fails and sets its error text; ConfirmSave shows that text and returns Cancel so
    // the session stays open.
    const PromptButton got = ConfirmSave(state, options, prompts, [](const QString &, QString *error) {
        *error = QStringLiteral("Cannot create /no/such/folder/s.brx");
        return false;
    });
    QCOMPARE(got, PromptButton::Cancel);
    QVERIFY(prompts.wasShown(QStringLiteral("Cannot create /no/such/folder/s.brx")));
}

QTEST_GUILESS_MAIN(TestSessionStatus)
#include "tst_sessionstatus.moc"
