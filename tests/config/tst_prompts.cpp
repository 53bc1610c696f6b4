/*
 * Drives ConfirmWithAlways against a ScriptedPrompts object. Its alwaysAnswers queue supplies the
 * pressed button and the tick-box state, and its shown list records each box displayed. Each row
 * fixes whether a confirmation flag is passed, the flag's value before the call, the default
 * answer and the scripted reply. It then expects the returned button, whether a box appeared, and
 * the flag afterwards.
 */
#include "ScriptedPrompts.h"
#include "config/Prompts.h"

#include <QtTest>

using namespace brx;

// Registers PromptButton with the meta-type system, so QTest can hold it in data columns and
// QFETCH can read it back.
Q_DECLARE_METATYPE(brx::PromptButton)

class TestPrompts : public QObject
{
    Q_OBJECT

private slots:
    void confirmWithAlways_data();
    void confirmWithAlways();
};

void TestPrompts::confirmWithAlways_data()
{
    QTest::addColumn<bool>("hasFlag");
    QTest::addColumn<bool>("flagBefore");
    QTest::addColumn<PromptButton>("defaultAnswer");
    QTest::addColumn<PromptButton>("pressed");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<PromptButton>("expected");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("flagAfter");

    // A switched-off confirmation answers with the default and shows nothing.
    QTest::newRow("off, default Yes") << true << false << PromptButton::Yes << PromptButton::No << false
                                      << PromptButton::Yes << false << false;
    // The queued Yes is ignored here; the default decides even when it is No.
    QTest::newRow("off, default No") << true << false << PromptButton::No << PromptButton::Yes << false
                                     << PromptButton::No << false << false;
    // Ticking the box switches the confirmation off, whatever was answered.
    QTest::newRow("on, ticked, No") << true << true << PromptButton::Yes << PromptButton::No << true
                                    << PromptButton::No << true << false;
    QTest::newRow("on, ticked, Yes to All") << true << true << PromptButton::Yes << PromptButton::YesToAll
                                            << true << PromptButton::YesToAll << true << false;
    // The pressed Cancel comes back as the answer, and without a tick the flag stays true, so the
    // next call asks again.
    QTest::newRow("on, not ticked") << true << true << PromptButton::Yes << PromptButton::Cancel << false
                                    << PromptButton::Cancel << true << true;
    // Without a flag the question is always asked.
    QTest::newRow("no flag, ticked") << false << false << PromptButton::Yes << PromptButton::No << true
                                     << PromptButton::No << true << false;
    // With no flag the pressed button wins over the default, here Yes over No.
    QTest::newRow("no flag") << false << false << PromptButton::No << PromptButton::Yes << false
                             << PromptButton::Yes << true << false;
}

void TestPrompts::confirmWithAlways()
{
    QFETCH(bool, hasFlag);
    QFETCH(bool, flagBefore);
    QFETCH(PromptButton, defaultAnswer);
    QFETCH(PromptButton, pressed);
    QFETCH(bool, ticked);
    QFETCH(PromptButton, expected);
    QFETCH(bool, asked);
    QFETCH(bool, flagAfter);

    ScriptedPrompts prompts;
    // One scripted reply is queued for each row, whether or not the row expects a box to appear.
    prompts.alwaysAnswers << AlwaysAnswer { pressed, ticked };
    bool flag = flagBefore;
    // A null flag pointer stands for a caller that keeps no remembered setting.
    const PromptButton answer
        = ConfirmWithAlways(prompts, QStringLiteral("Are you sure to delete marked item ?"),
            QStringLiteral("Confirmation"), QStringLiteral("Always answer Yes"), defaultAnswer,
            hasFlag ? &flag : nullptr, PromptButtons::YesNo, PromptIcon::Question);

    QCOMPARE(answer, expected);
    QCOMPARE(prompts.shown.size(), asked ? 1 : 0);
    if (hasFlag)
        QCOMPARE(flag, flagAfter);
    if (asked) {
        // The box must carry the arguments through unchanged, and its kind names the askWithAlways
        // call.
        const ScriptedPrompts::Shown &box = prompts.shown.constFirst();
        QCOMPARE(box.kind, QStringLiteral("askWithAlways"));
        QCOMPARE(box.text, QStringLiteral("Are you sure to delete marked item ?"));
        QCOMPARE(box.caption, QStringLiteral("Confirmation"));
        QCOMPARE(box.alwaysCaption, QStringLiteral("Always answer Yes"));
        QCOMPARE(box.buttons, PromptButtons::YesNo);
        QCOMPARE(box.icon, PromptIcon::Question);
    }
    // Each row must leave nothing pending in the script.
    QVERIFY(prompts.unanswered().isEmpty());
}

QTEST_GUILESS_MAIN(TestPrompts)
#include "tst_prompts.moc"
