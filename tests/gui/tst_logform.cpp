/*
 * Tests the log window against a live TSessionLog model, which QAbstractItemModelTester checks for
 * consistency throughout. Date and time prefixes are off, so each row's text is exactly the added
 * line. The window follows new lines, widens its column to the longest line, copies selected lines
 * in row order and empties when the log is cleared.
 */
#include "config/ApplicationOption.h"
#include "gui/session/logForm.h"
#include "results/SessionLog.h"

#include "FixedClock.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QTreeView>
#include <QtTest>

using namespace brx;

class TestLogForm : public QObject
{
    Q_OBJECT
private slots:
    // The window follows the log: each added line becomes the current one
    // and the column widens to fit it; a cleared log shows nothing.
    void followsTheLog()
    {
        TApplicationOption options;
        options.logWriteDate = false;
        options.logWriteTime = false;
        FixedClock clock(QDate(2024, 3, 9));
        TSessionLog log(options, clock);
        // Fatal mode stops the test at the first breach of the model rules while rows are added
        // and cleared.
        QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::Fatal);
        log.Add(QStringLiteral("Delete /a/1 to recycle bin"));

        TformLog window;
        window.resize(200, 150);
        window.setLog(&log);
        QTreeView *view = window.view();
        QCOMPARE(view->currentIndex().row(), 0);

        // 300 characters is far wider than the 200-pixel window, so the column must grow beyond
        // the viewport.
        const QString longLine
            = QStringLiteral("Move /") + QString(300, QLatin1Char('x')) + QStringLiteral(" to /b");
        for (int i = 0; i < 40; ++i)
            log.Add(i == 39 ? longLine : QStringLiteral("Remove /a/%1").arg(i));
        QCOMPARE(view->currentIndex().row(), 40);
        QVERIFY(view->columnWidth(0) >= view->fontMetrics().horizontalAdvance(longLine));

        view->clearSelection();
        // Rows are selected in the order 1 then 0, yet the copied text lists row 0 first: copying
        // follows row order, not selection order.
        view->selectionModel()->select(log.index(1, 0), QItemSelectionModel::Select);
        view->selectionModel()->select(log.index(0, 0), QItemSelectionModel::Select);
        QTest::keySequence(view, QKeySequence::Copy);
        QCOMPARE(
            QApplication::clipboard()->text(), QStringLiteral("Delete /a/1 to recycle bin\nRemove /a/0"));

        log.Clear();
        QCOMPARE(view->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestLogForm)
#include "tst_logform.moc"
