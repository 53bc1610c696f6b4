/*
 * Tests the search-text dialog: its title, defaults and accessible names, and how repeated modal
 * runs behave. Each run empties and focuses the edit; OK stores the text and direction, and Cancel
 * keeps the last stored values. runDialog queues the scripted input on the dialog's event loop, so
 * it runs after exec() has shown the dialog, and that input also closes it.
 */
#include "gui/results/searchForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace brx;

namespace {

// Runs the dialog modally; act fills it in and closes it.
int runDialog(TformSearch &dialog, const std::function<void()> &act)
{
    // A zero-delay timer with the dialog as context fires once exec()'s event loop is running.
    // exec() returns only when act has closed the dialog.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

} // namespace

class TestSearchForm : public QObject
{
    Q_OBJECT
private slots:
    void captionsAndDefaults()
    {
        TformSearch dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Search Text"));
        QCOMPARE(dialog.text(), QString());
        // The forward direction is the default before any OK.
        QCOMPARE(dialog.direction(), fdForward);
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okBtn"));
        QVERIFY(ok && ok->isDefault());
        QCOMPARE(ok->accessibleName(), QStringLiteral("OK"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("findEdit"))->accessibleName(),
            QStringLiteral("Text to find"));
        QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("forwardRB"))->isChecked());
    }

    // Every show empties and focuses the edit; OK stores text and direction,
    // Cancel keeps what the last OK stored.
    void resetOnShowAndPersistence()
    {
        TformSearch dialog;
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("findEdit"));
        auto *backward = dialog.findChild<QRadioButton *>(QStringLiteral("backwardRB"));
        auto *forward = dialog.findChild<QRadioButton *>(QStringLiteral("forwardRB"));

        int result = runDialog(dialog, [&] {
            QTest::keyClicks(edit, QStringLiteral("holiday"));
            backward->click();
            QTest::keyClick(edit, Qt::Key_Return); // OK is the default button
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dialog.text(), QStringLiteral("holiday"));
        QCOMPARE(dialog.direction(), fdBackward);

        bool emptiedAndFocused = false;
        bool backwardShown = false;
        result = runDialog(dialog, [&] {
            // Read at show time, before anything is typed: the edit must be empty and hold the
            // focus.
            emptiedAndFocused = edit->text().isEmpty() && QApplication::focusWidget() == edit;
            // The direction stored by the last OK is shown checked again.
            backwardShown = backward->isChecked();
            QTest::keyClicks(edit, QStringLiteral("other"));
            forward->click();
            // Escape rejects the dialog, so neither the typed text nor the forward choice is
            // stored.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(emptiedAndFocused);
        QVERIFY(backwardShown);
        QCOMPARE(dialog.text(), QStringLiteral("holiday"));
        QCOMPARE(dialog.direction(), fdBackward);

        result = runDialog(dialog, [&] {
            emptiedAndFocused = edit->text().isEmpty();
            forward->click();
            dialog.findChild<QPushButton *>(QStringLiteral("okBtn"))->click();
        });
        QVERIFY(emptiedAndFocused);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dialog.text(), QString()); // an empty OK is stored too
        QCOMPARE(dialog.direction(), fdForward);
    }
};

QTEST_MAIN(TestSearchForm)
#include "tst_searchform.moc"
