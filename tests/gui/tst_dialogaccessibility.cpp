#include "app/aboutDialog.h"
#include "app/countdownProgress.h"
#include "app/guideForm.h"
#include "app/searchInfoForm.h"
#include "config/ApplicationOption.h"
#include "results/searchForm.h"
#include "storage/counterForm.h"
#include "storage/logForm.h"

#include "ScriptedPrompts.h"

#include <QAccessible>
#include <QtTest>

#include <memory>

using namespace brx;

// Screen readers and the end-to-end tests find controls by their accessible
// name: every control a person can reach with the keyboard must have one.
class TestDialogAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void everyReachableControlIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : { "search", "searchInfo", "countdown", "counter", "log", "guide", "about" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyReachableControlIsNamed()
    {
        QFETCH(QString, window);
        ScriptedPrompts prompts;
        TApplicationOption options;
        std::unique_ptr<QWidget> widget;
        if (window == QLatin1String("search"))
            widget = std::make_unique<TformSearch>();
        else if (window == QLatin1String("searchInfo"))
            widget = std::make_unique<TformSearchInfo>(prompts);
        else if (window == QLatin1String("countdown"))
            widget = std::make_unique<TformCountdown>();
        else if (window == QLatin1String("counter"))
            widget = std::make_unique<TformCounter>();
        else if (window == QLatin1String("log"))
            widget = std::make_unique<TformLog>();
        else if (window == QLatin1String("guide"))
            widget = std::make_unique<TformGuide>(
                options, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        else
            widget = std::make_unique<TAboutDialog>();

        int reachable = 0;
        for (QWidget *child : widget->findChildren<QWidget *>()) {
            if (!(child->focusPolicy() & Qt::TabFocus))
                continue;
            ++reachable;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                qPrintable(
                    QStringLiteral("%1 (%2) has no accessible name")
                        .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()))));
        }
        QVERIFY(reachable > 0);
    }
};

QTEST_MAIN(TestDialogAccessibility)
#include "tst_dialogaccessibility.moc"
