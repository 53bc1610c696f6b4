/*
 * Tests the guide window. It loads help/guide.html beneath the data folder it is given, shows that
 * path when the file is missing, and enables Continue only while the read check box is ticked.
 * Pressing Continue clears the isShowGuide option and accepts; every other way of closing keeps
 * the option set.
 */
#include "config/ApplicationOption.h"
#include "gui/main/guideForm.h"

#include "TempTree.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

using namespace brx;

namespace {

// The shipped data (in a build tree also beside the test program), ending in "/".
QString shippedData()
{
    // BRX_TEST_DATA overrides the folder; without it, the test program's own folder is used.
    return qEnvironmentVariable("BRX_TEST_DATA", QCoreApplication::applicationDirPath()) + QLatin1Char('/');
}

} // namespace

class TestGuideForm : public QObject
{
    Q_OBJECT
private slots:
    void showsTheShippedGuide()
    {
        TApplicationOption options;
        TformGuide guide(options, shippedData());
        QCOMPARE(guide.windowTitle(), QStringLiteral("Guide"));
        QCOMPARE(guide.guidePath(), shippedData() + QStringLiteral("help/guide.html"));
        const QString shown = guide.findChild<QTextBrowser *>()->toPlainText();
        // On failure, the first 200 characters of the shown text go into the message.
        QVERIFY2(shown.contains(QStringLiteral("Step 2 : Process")), qPrintable(shown.left(200)));
    }

    void missingGuideIsSaid()
    {
        TempTree empty;
        TApplicationOption options;
        TformGuide guide(options, empty.root());
        // An empty temporary root has no guide file, so the browser shows the expected path
        // instead.
        QVERIFY(guide.findChild<QTextBrowser *>()->toPlainText().contains(guide.guidePath()));
    }

    // Continue follows the check box both ways; pressing it clears
    // isShowGuide and closes with OK. Closing otherwise keeps the flag.
    void continueRule()
    {
        TApplicationOption options;
        options.isShowGuide = true;
        TformGuide guide(options, shippedData());
        auto *readCK = guide.findChild<QCheckBox *>(QStringLiteral("readCK"));
        auto *continueBtn = guide.findChild<QPushButton *>(QStringLiteral("continueBtn"));
        QCOMPARE(readCK->text(),
            QStringLiteral("I have read the guide and I will responsible for my further actions"));
        QCOMPARE(continueBtn->accessibleName(), QStringLiteral("Continue"));

        QTimer::singleShot(0, &guide, [&] {
            QVERIFY(!continueBtn->isEnabled());
            // Return goes to the default button, which stays disabled until the box is ticked, so
            // the dialog stays open.
            QTest::keyClick(&guide, Qt::Key_Return); // the disabled default button does nothing
            readCK->click();
            QVERIFY(continueBtn->isEnabled());
            readCK->click();
            QVERIFY(!continueBtn->isEnabled());
            readCK->click();
            // Escape rejects even with the box ticked and leaves isShowGuide set.
            QTest::keyClick(&guide, Qt::Key_Escape);
        });
        QCOMPARE(guide.exec(), int(QDialog::Rejected));
        QVERIFY(options.isShowGuide);

        bool uncheckedAgain = false;
        QTimer::singleShot(0, &guide, [&] {
            // Read before anything is changed, so it captures the state the second exec starts in.
            uncheckedAgain = !readCK->isChecked() && !continueBtn->isEnabled(); // every show starts afresh
            readCK->setChecked(true);
            continueBtn->click();
        });
        QCOMPARE(guide.exec(), int(QDialog::Accepted));
        QVERIFY(uncheckedAgain);
        QVERIFY(!options.isShowGuide);
    }
};

QTEST_MAIN(TestGuideForm)
#include "tst_guideform.moc"
