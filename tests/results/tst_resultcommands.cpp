/*
 * Checks which result-window commands are enabled for a given window state, and the text helpers
 * for permissions, file properties and a missing file. The enabling test turns the returned flags
 * into a six-letter string, one letter per flag in the order named in its data function, so each
 * row's expectation reads at a glance.
 */
#include "results/ResultCommands.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace brx;

// Registering the state type lets QTest::addColumn and QFETCH carry it through QVariant.
Q_DECLARE_METATYPE(brx::TResultWindowState)

class TestResultCommands : public QObject
{
    Q_OBJECT
private slots:
    void enabling_data()
    {
        QTest::addColumn<TResultWindowState>("state");
        // list, marked, row, undo, counter, link
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty list") << TResultWindowState {} << "------";
        // The fifth state field alone enables undo and nothing else, even with an empty list.
        QTest::newRow("empty list, moves in the log")
            << TResultWindowState { false, false, false, false, true } << "---u--";
        QTest::newRow("rows") << TResultWindowState { true, false, false, false, false } << "l---c-";
        QTest::newRow("rows, marks and focus")
            << TResultWindowState { true, true, true, false, false } << "lmr-c-";
        // Link needs both marks and the sixth field; the next row shows it stays off without
        // marks.
        QTest::newRow("marks of equal files: link too")
            << TResultWindowState { true, true, false, false, false, true } << "lm--cL";
        QTest::newRow("equal files, nothing marked: no link")
            << TResultWindowState { true, false, false, false, false, true } << "l---c-";
        // With the fourth field set every command is off, undo included, and only the mark counter
        // stays shown.
        QTest::newRow("a pass runs: nothing, the counter still shows")
            << TResultWindowState { true, true, true, true, true, true } << "----c-";
    }
    void enabling()
    {
        QFETCH(TResultWindowState, state);
        QFETCH(QString, enabled);
        const TResultCommandsEnabled e = ResultCommandsEnabled(state);
        const QString got = QString(e.listCommands ? 'l' : '-') + (e.markedCommands ? 'm' : '-')
            + (e.rowCommands ? 'r' : '-') + (e.undo ? 'u' : '-') + (e.markCounterShown ? 'c' : '-')
            + (e.link ? 'L' : '-');
        QCOMPARE(got, enabled);
    }

    void permissions()
    {
        // Nine characters give read, write and execute for owner, group and others, with '-' for
        // each missing bit.
        QCOMPARE(PermissionsText({}), QStringLiteral("---------"));
        QCOMPARE(PermissionsText(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                     | QFile::ExeGroup | QFile::WriteOther),
            QStringLiteral("rwxr-x-w-"));
    }

    void propertiesOfAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a file.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.close();
        // Fixed permissions and the C locale pin the expected permission and date texts.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QLocale locale(QLocale::C);
        const QFileInfo info(path);
        const QStringList lines = FilePropertiesText(path, info, locale).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QStringLiteral("Path : ") + path);
        // The size line gives FormatFileSize's text followed by the exact byte count.
        QCOMPARE(lines[1], QStringLiteral("Size : 5 Byte (5 bytes)"));
        QCOMPARE(lines[2],
            QStringLiteral("Modified : ") + locale.toString(info.lastModified(), QLocale::ShortFormat));
        QCOMPARE(lines[4], QStringLiteral("Owner : ") + info.owner());
        QCOMPARE(lines[6], QStringLiteral("Permissions : rw-r-----"));
        QCOMPARE(NotFoundText(path), path + QStringLiteral("\ncould not be found"));
    }
};

QTEST_GUILESS_MAIN(TestResultCommands)
#include "tst_resultcommands.moc"
