/*
 * Checks the icon cache that maps file paths to slots in a shared icon list, and the previews
 * object that stores those slots on result rows. Single-colour icons are built here and their
 * centre pixel is read back, so a test can tell which icon a slot holds by its colour. The fake
 * platform services supply one icon per path and record every "fileIcon" call, which lets the
 * tests count how often the cache asks. The cases cover extension parsing, one shared slot per
 * extension, files that keep icons of their own, and row indexes that are filled lazily and
 * cleared on reset.
 */
#include "FakePlatformServices.h"
#include "TempTree.h"

#include "results/IconCache.h"
#include "results/Previews.h"
#include "results/ResultListModel.h"
#include "results/ShellImageExtract.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

using namespace brx;

namespace {

// Fills the whole 16x16 pixmap, so any pixel of the resulting icon carries the colour that
// centreOf reads back.
QIcon coloured(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Pixel (8, 8) is the middle of a 16x16 rendering; for icons made by coloured it equals their fill
// colour.
QRgb centreOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

// Yields no thumbnail for any path, so the icons that rowsKeepTheirIndex checks come from the file
// icon cache.
class NoThumbnails final : public IThumbnailSource
{
public:
    QImage MakeThumbnail(const QString &) override { return {}; }
};

} // namespace

class TestIconCache : public QObject
{
    Q_OBJECT

private slots:
    void extensionOf_data();
    void extensionOf();
    void sharedPerExtension();
    void ownIcons();
    void rowsKeepTheirIndex();
};

// The extension is the text from the last dot of the final path component, dot and letter case
// kept: "/a/b.tar.GZ" gives ".GZ", while "/a.b/c" gives nothing because its only dot lies in a
// folder name.
void TestIconCache::extensionOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "/a/b.txt"
                           << ".txt";
    QTest::newRow("last dot") << "/a/b.tar.GZ"
                              << ".GZ";
    QTest::newRow("dot in a folder only") << "/a.b/c"
                                          << "";
    QTest::newRow("dot file") << "/home/u/.bashrc"
                              << ".bashrc";
    QTest::newRow("trailing dot") << "/a/b."
                                  << ".";
    QTest::newRow("colon is no separator") << "/a/x:y.txt"
                                           << ".txt";
    QTest::newRow("no folder") << "name"
                               << "";
}

void TestIconCache::extensionOf()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(TIconCachers::ExtensionOf(path), extension);
}

void TestIconCache::sharedPerExtension()
{
    FakePlatformServices services;
    services.icons.insert(QStringLiteral("/a/one.txt"), coloured(Qt::red));
    services.icons.insert(QStringLiteral("/b/two.TXT"), coloured(Qt::green));
    services.icons.insert(QStringLiteral("/a/none.xyz"), QIcon());
    TIconCachers icons(services);

    const int first = icons.IconIndexOf(QStringLiteral("/a/one.txt"));
    QCOMPARE(first, 0);
    // Another ".txt" file, in any letter case, gets the same entry without asking.
    QCOMPARE(icons.IconIndexOf(QStringLiteral("/b/two.TXT")), first);
    // Still one call: "/b/two.TXT" was served from the ".txt" entry that the first lookup created.
    QCOMPARE(services.callsOf(QStringLiteral("fileIcon")).size(), 1);
    QCOMPARE(centreOf(icons.Icon(first)), QColor(Qt::red).rgb());

    // No icon: -1, remembered for the extension too.
    QCOMPARE(icons.IconIndexOf(QStringLiteral("/a/none.xyz")), -1);
    QCOMPARE(icons.IconIndexOf(QStringLiteral("/b/other.xyz")), -1);
    // Two calls in total: "/b/other.xyz" did not ask again, so the failed ".xyz" lookup is cached
    // per extension too.
    QCOMPARE(services.callsOf(QStringLiteral("fileIcon")).size(), 2);
    QVERIFY(icons.Icon(-1).isNull());
    // An index past the end gives a null icon, like -1 does.
    QVERIFY(icons.Icon(7).isNull());
    // The failed ".xyz" lookup took no slot, so only the red ".txt" icon is counted.
    QCOMPARE(icons.IconCount(), 1);
}

void TestIconCache::ownIcons()
{
    FakePlatformServices services;
    const QStringList own { QStringLiteral("/p/setup.exe"), QStringLiteral("/p/other.EXE"),
        QStringLiteral("/p/app.ico"), QStringLiteral("/p/tool.desktop") };
    const QList<QColor> colours { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (int i = 0; i < own.size(); ++i)
        services.icons.insert(own[i], coloured(colours[i]));
    TIconCachers icons(services);

    // Each of these files shows its own icon.
    QList<int> indexes;
    for (int i = 0; i < own.size(); ++i) {
        indexes.append(icons.IconIndexOf(own[i]));
        QCOMPARE(centreOf(icons.Icon(indexes.last())), colours[i].rgb());
    }
    QCOMPARE(QSet<int>(indexes.begin(), indexes.end()).size(), own.size());
    QCOMPARE(services.callsOf(QStringLiteral("fileIcon")).size(), 4);

    // Asked again after a refresh, a file keeps its slot and shows its new icon.
    QCOMPARE(icons.IconIndexOf(own[0]), indexes[0]);
    // A repeated lookup without a refresh is answered from the cache, so the call count stays at
    // 4.
    QCOMPARE(services.callsOf(QStringLiteral("fileIcon")).size(), 4);
    services.icons.insert(own[0], coloured(Qt::magenta));
    // Only after RefreshFileIcons does the cache show the fake's new magenta icon; the count
    // staying at 4 shows the refresh replaces icons in their slots instead of appending.
    icons.RefreshFileIcons();
    QCOMPARE(icons.IconIndexOf(own[0]), indexes[0]);
    QCOMPARE(centreOf(icons.Icon(indexes[0])), QColor(Qt::magenta).rgb());
    QCOMPARE(icons.IconCount(), 4);
}

// Only "/a/2.txt" has an icon in the fake; "/a/1.txt" can still get one through its shared ".txt"
// entry.
void TestIconCache::rowsKeepTheirIndex()
{
    FakePlatformServices services;
    services.icons.insert(QStringLiteral("/a/2.txt"), coloured(Qt::red));
    ResultListModel model;
    std::vector<TResultNodeRec> rows(3);
    rows[0].Path = QStringLiteral("/a/1.txt");
    rows[1].Path = QStringLiteral("/a/2.txt");
    rows[2].Path = QStringLiteral("/a/3.exe");
    for (auto &r : rows)
        r.GroupId = 1;
    model.list().appendBatch(std::move(rows));
    NoThumbnails source;
    QTemporaryDir data;
    TPreviews previews(model, services, source, data.path());
    previews.SetViewMode(vmIcon);

    QCOMPARE(centreOf(previews.Icon(1)), QColor(Qt::red).rgb());
    // Fetching the icon for row 1 also writes slot 0 into that row's IconIndex.
    QCOMPARE(model.list().row(1).IconIndex, 0);
    QCOMPARE(model.list().row(0).IconIndex, -1); // looked up when painted
    previews.Icon(0);
    // Row 0 has no icon in the fake, yet it gets slot 0: its ".txt" extension already has an entry
    // from row 1.
    QCOMPARE(model.list().row(0).IconIndex, 0);
    QVERIFY(previews.Icon(5).isNull());

    // This reset puts IconIndex back to -1 on the rows, while the cache keeps its ".txt" entry.
    previews.ResetPreviewCache(true, false);
    QCOMPARE(model.list().row(0).IconIndex, -1);
    QCOMPARE(model.list().row(1).IconIndex, -1);
    previews.Icon(0);
    QCOMPARE(model.list().row(0).IconIndex, 0); // the same entry: still one ".txt" entry
}

// QTEST_MAIN, because QPixmap needs a GUI application object.
QTEST_MAIN(TestIconCache)
#include "tst_iconcache.moc"
