/*
 * Builds each dialog and form in turn from one data-driven test and checks that every child widget
 * accepting tab focus has a non-empty accessible name through QAccessible. Each data row names a
 * window. The test builds it with the prompts, options, undo entry or abort flag it needs, holds
 * it in a unique_ptr and walks all its descendants. A window with no tab-reachable control also
 * fails, so the check cannot pass with nothing to check.
 */
#include "config/ApplicationOption.h"
#include "gui/main/aboutDialog.h"
#include "gui/main/countdownProgress.h"
#include "gui/main/guideForm.h"
#include "gui/main/optionsForm.h"
#include "gui/main/searchInfoForm.h"
#include "gui/results/conditionsForm.h"
#include "gui/results/errorForm.h"
#include "gui/results/folderMarkForm.h"
#include "gui/results/passProgressForm.h"
#include "gui/results/saveToForm.h"
#include "gui/results/searchForm.h"
#include "gui/results/undoForm.h"
#include "gui/session/counterForm.h"
#include "gui/session/groupPropertiesForm.h"
#include "gui/session/itemPropertiesForm.h"
#include "gui/session/logForm.h"
#include "gui/session/menuBuilderForm.h"
#include "storage/FileTypeMenu.h"

#include "ScriptedPrompts.h"

#include <QAccessible>
#include <QCheckBox>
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
        for (const char *name : { "search", "searchInfo", "countdown", "counter", "log", "guide", "about",
                 "folderMark", "checkingEngine", "filter", "saveTo", "undo", "error", "deleteProgress",
                 "passProgress", "options", "menuBuilder", "groupProperties", "itemProperties" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyReachableControlIsNamed()
    {
        QFETCH(QString, window);
        ScriptedPrompts prompts;
        TApplicationOption options;
        std::unique_ptr<QWidget> widget;
        std::atomic<bool> aborted { false };
        TUndoEntry entry { QStringLiteral("/a/x"), QStringLiteral("/b/x"),
            QStringLiteral("[s] Move /a/x to /b/x"), 0, {} };
        if (window == QLatin1String("folderMark"))
            widget = std::make_unique<TformFolderMark>(prompts);
        else if (window == QLatin1String("checkingEngine") || window == QLatin1String("filter")) {
            // TformFilter and TformCheckingEngine both derive from TformConditions, so one pointer
            // can hold either, and the check boxes are found on that common base.
            std::unique_ptr<TformConditions> conditions;
            if (window == QLatin1String("filter"))
                conditions = std::make_unique<TformFilter>(prompts);
            else
                conditions = std::make_unique<TformCheckingEngine>(prompts);
            // Every page's controls shown.
            for (const char *use : { "useFolderCK", "useExtCK", "useSizeCK", "useDateCK" })
                conditions->findChild<QCheckBox *>(QLatin1String(use))->setChecked(true);
            widget = std::move(conditions);
        } else if (window == QLatin1String("saveTo"))
            widget = std::make_unique<TformSaveTo>(prompts);
        else if (window == QLatin1String("undo"))
            widget = std::make_unique<TformUndo>(std::vector<TUndoEntry> { entry }, prompts);
        else if (window == QLatin1String("error"))
            widget = std::make_unique<TformError>();
        else if (window == QLatin1String("deleteProgress"))
            widget = std::make_unique<TformDeleteProgress>(aborted);
        else if (window == QLatin1String("passProgress"))
            widget = std::make_unique<TformPassProgress>(QStringLiteral("Moving.."), aborted);
        else if (window == QLatin1String("search"))
            widget = std::make_unique<TformSearch>();
        else if (window == QLatin1String("searchInfo"))
            widget = std::make_unique<TformSearchInfo>(prompts);
        else if (window == QLatin1String("countdown"))
            widget = std::make_unique<TformCountdown>();
        else if (window == QLatin1String("counter"))
            widget = std::make_unique<TformCounter>();
        else if (window == QLatin1String("log"))
            widget = std::make_unique<TformLog>();
        else if (window == QLatin1String("options"))
            widget = std::make_unique<TformOptions>(prompts, QStringLiteral("/nowhere/"));
        else if (window == QLatin1String("menuBuilder")) {
            // LoadLines parses the two lines into the menu that the builder window edits.
            TFileTypeMenu menu;
            menu.LoadLines({ QStringLiteral("Docs 1 1"), QStringLiteral("Text (*.TXT) 2 2") });
            widget = std::make_unique<TformMenuBuilder>(menu, prompts, QString(), QString());
        } else if (window == QLatin1String("groupProperties"))
            widget = std::make_unique<TformGroupProperties>();
        else if (window == QLatin1String("itemProperties"))
            widget = std::make_unique<TformItemProperties>(prompts, QStringLiteral("Text (*.TXT)"));
        else if (window == QLatin1String("guide"))
            widget = std::make_unique<TformGuide>(
                options, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        else
            widget = std::make_unique<TAboutDialog>();

        int reachable = 0;
        // findChildren searches recursively, so controls nested in layouts, pages and group boxes
        // are all checked, including ones not currently shown.
        for (QWidget *child : widget->findChildren<QWidget *>()) {
            // Only widgets whose focus policy includes tab focus count; labels and other widgets
            // that cannot take focus are skipped.
            if (!(child->focusPolicy() & Qt::TabFocus))
                continue;
            ++reachable;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child);
            QVERIFY(face);
            // The failure message gives the widget's object name and class so the unnamed control
            // can be found.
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
