/*
 * Tests IconThemeToUse, which picks an icon theme from the desktop's named theme and the themes
 * found in a list of search folders, in the order InstalledIconThemeCandidates gives. Each row
 * creates its installed themes under the second of two temporary folders. The first folder stays
 * empty, so the search has to look past it.
 */
#include "gui/widgets/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace brx;

class TestIconTheme : public QObject
{
    Q_OBJECT

private slots:
    void themeToUse_data();
    void themeToUse();
};

void TestIconTheme::themeToUse_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the desktop's own") << "Papirus" << QStringList { "Adwaita" } << "Papirus";
    QTest::newRow("none named: an installed one") << "" << QStringList { "Adwaita" } << "Adwaita";
    QTest::newRow("hicolor is no theme for actions") << "hicolor" << QStringList { "Adwaita" } << "Adwaita";
    QTest::newRow("breeze before Adwaita") << "" << QStringList { "Adwaita", "breeze" } << "breeze";
    // A trailing slash in the data means the folder is created without an index.theme file.
    QTest::newRow("a folder without index.theme is no theme") << "" << QStringList { "breeze/" } << "";
    QTest::newRow("nothing installed") << "" << QStringList() << "";
}

void TestIconTheme::themeToUse()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    QTemporaryDir first, second;
    for (const QString &theme : installed) {
        // chopped drops the trailing slash, so mkpath gets a plain folder name.
        const QString folder = second.filePath(theme.chopped(theme.endsWith('/') ? 1 : 0));
        QVERIFY(QDir().mkpath(folder));
        if (!theme.endsWith('/')) {
            // An empty index.theme is enough for the folder to count as a theme.
            QFile index(folder + "/index.theme");
            QVERIFY(index.open(QIODevice::WriteOnly));
        }
    }
    QCOMPARE(
        IconThemeToUse(desktop, { first.path(), second.path() }, InstalledIconThemeCandidates()), expected);
}

QTEST_GUILESS_MAIN(TestIconTheme)
#include "tst_icontheme.moc"
