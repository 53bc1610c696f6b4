/*
 * Drives the result window's preview modes in a Qt test, over a gated thumbnail maker, a Fixture
 * that wires a TformCheckContentMain to a fake platform, scripted prompts and a temporary previews
 * folder, and two helpers that count pixels of a given colour in grabbed viewport images. Each
 * test fills the model with rows, shows and paints the form, then checks the preview queue, the
 * rows' ThumbId and IconIndex, the model's signals and the colours actually painted. GatedSource
 * lets a test hold the previews worker inside a request, so the queue's contents can be read at a
 * known moment. The Fixture's destructor stops the previews worker, and the tests declare their
 * GatedSource before the Fixture so the source outlives it.
 */
#include "config/ApplicationOption.h"
#include "gui/results/ResultView.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/results/previewsWidget.h"
#include "results/Info.h"
#include "results/Previews.h"
#include "results/ResultListModel.h"
#include "results/ShellImageExtract.h"
#include "results/ThumbnailGeometry.h"

#include "FakePlatformServices.h"
#include "ScriptedPrompts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <condition_variable>
#include <mutex>

using namespace brx;

namespace {

// Makes every thumbnail one solid colour; records the files asked for and can
// hold the worker inside a call until the test opens the gate.
class GatedSource final : public IThumbnailSource
{
public:
    // Every thumbnail made is filled with this colour. The tests find painted thumbnails by
    // counting pixels within a tolerance of it, usually 8, so a frame or a grey placeholder does
    // not count.
    static inline const QColor Colour { 20, 40, 230 };

    // Runs on the previews worker. The path is recorded and m_entered is signalled before the gate
    // wait, so waitAsked sees which file the worker took even while the worker is held here. The
    // result is a ThumbnailSize image in Colour.
    QImage MakeThumbnail(const QString &path) override
    {
        std::unique_lock lock(m_mutex);
        m_asked.append(path);
        m_entered.notify_all();
        // wait() releases the mutex while blocked, which lets open() take it. The predicate is
        // checked again on every wake-up, so a spurious wake-up does not let the worker through,
        // and a gate that is already open does not block at all.
        m_gate.wait(lock, [this] { return m_open; });
        QImage image(ThumbnailSize, QImage::Format_RGB888);
        image.fill(Colour);
        return image;
    }
    // Holds only later calls. A call already past the wait goes on. Nothing needs waking here,
    // because waiters only have to wake when the gate opens.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // The flag is set and notify_all is called under the same lock, so a worker that is about to
    // wait cannot miss the opening.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_gate.notify_all();
    }
    // Returns false after ten seconds without the count being reached. The QVERIFY around the call
    // then fails instead of hanging. Every MakeThumbnail call notifies m_entered.
    bool waitAsked(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_entered.wait_for(lock, std::chrono::seconds(10), [&] { return m_asked.size() >= count; });
    }
    // A copy taken under the lock, in the order the worker asked for the files.
    QStringList asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    // Guards m_asked and m_open for both threads. It is mutable so that the const asked() can lock
    // it.
    mutable std::mutex m_mutex;
    std::condition_variable m_gate;
    std::condition_variable m_entered;
    QStringList m_asked;
    // Starts open, so requests made while the rows are filled are not held. The tests close the
    // gate after fill and before the first paint.
    bool m_open = true;
};

// Members are built in declaration order. The form is last because it takes references to model,
// platform and prompts; for the same reason it is destroyed before them.
struct Fixture
{
    QTemporaryDir data;
    FakePlatformServices platform;
    ScriptedPrompts prompts;
    TApplicationOption options;
    ResultListModel model;
    TInfo info;
    TformCheckContentMain form { model, platform, prompts };

    // The view mode is written into options before setActionContext hands the form a pointer to
    // options. realPicturesAndPlaceholders passes no source and expects thumbnails decoded from
    // the files themselves.
    explicit Fixture(IThumbnailSource *source = nullptr, quint8 viewMode = vmThumbnail)
    {
        options.viewMode = viewMode;
        TResultActionContext context;
        context.options = &options;
        form.setActionContext(context);
        form.setInfo(&info);
        // The previews store goes in the temporary data folder. storeGoesWithTheWindow shows that
        // the store file is removed with the form.
        form.setPreviewsFolder(data.path(), source);
    }
    TResultView *resultView() const { return form.findChild<TResultView *>(); }
    // The Name column's delegate, which the view holds.
    TNameCellDelegate *nameDelegate() const
    {
        // qobject_cast yields null if the delegate of column 0 is not a TNameCellDelegate.
        return qobject_cast<TNameCellDelegate *>(form.list()->itemDelegateForColumn(0));
    }
    ~Fixture()
    {
        // The worker stops before a gated source goes.
        form.stopPreviews();
    }
    // Mirrors the end of a search. It appends one batch of rows of size 1000, with groups of 100
    // by position: rows 0–99 are group 1, 100–199 group 2, and row 250 is in group 3. It then
    // hides the search state, resets the previews and updates the actions.
    // viewMenuSetsModeAndRowHeight expects viewAct to be disabled before fill and enabled after
    // it.
    void fill(const QStringList &paths)
    {
        std::vector<TResultNodeRec> batch;
        int n = 0;
        for (const QString &path : paths) {
            TResultNodeRec rec;
            rec.Path = path;
            rec.Size = 1000;
            rec.GroupId = 1 + n++ / 100;
            batch.push_back(std::move(rec));
        }
        model.list().appendGroupingResult(std::move(batch), true);
        form.showPerformSearch(false);
        form.resetPreviews(); // as at the end of a search
        form.updateAllAction();
    }
    // A fixed width of 700 and a chosen height make the number of visible rows predictable; the
    // gated tests use 300. Waiting for the window to be exposed makes the geometry and painting
    // real.
    void show(int height = 400)
    {
        form.resize(700, height);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    QTreeView *view() const { return form.list(); }
    // Paints the list now, as the event loop would.
    QImage paint() const { return view()->viewport()->grab().toImage(); }
    // The cell in viewport coordinates, which match the coordinates of the image that paint()
    // returns.
    QRect nameCell(int row) const { return view()->visualRect(model.index(row, 0)); }
    // -1 while no thumbnail has been made for the row, as the tests expect.
    qint64 thumbId(int row) const { return model.list().row(row).ThumbId; }
};

// For example, numbered("/nowhere", 3) gives /nowhere/picture0000.png, picture0001.png and
// picture0002.png, with the index zero-padded to four digits.
QStringList numbered(const QString &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("%1/picture%2.png").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
    return paths;
}

// The area is first clipped to the image. Each channel must differ by less than tolerance,
// strictly, so a tolerance of 8 admits differences up to 7 per channel.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 30)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += qAbs(p.red() - colour.red()) < tolerance && qAbs(p.green() - colour.green()) < tolerance
                && qAbs(p.blue() - colour.blue()) < tolerance;
        }
    return n;
}

// Counts strongly red pixels (red above 180, green and blue below 120) whatever their exact shade.
// The tests use it to find the red text of the File Not Found placeholder.
int redPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += p.red() > 180 && p.green() < 120 && p.blue() < 120;
        }
    return n;
}

} // namespace

class TestResultPreviews : public QObject
{
    Q_OBJECT
private slots:
    void viewMenuSetsModeAndRowHeight();
    void paintedRowGetsItsThumbnail();
    void realPicturesAndPlaceholders();
    void rowsScrolledAwayAreDropped();
    void iconViewAsksThePlatformOutsidePainting();
    void storeGoesWithTheWindow();
};

void TestResultPreviews::viewMenuSetsModeAndRowHeight()
{
    Fixture f(nullptr, vmThumbnail);
    QAction *view = f.form.findChild<QAction *>(QStringLiteral("viewAct"));
    QCOMPARE(view->text(), QStringLiteral("List View"));
    QCOMPARE(view->toolTip(), QStringLiteral("List view mode"));
    QVERIFY(!view->isEnabled()); // no rows yet
    // The Views tool button drops down the ViewPopup menu.
    QVERIFY(f.form.findChild<QToolButton *>(QStringLiteral("ViewsBtn"))->menu()
        == f.form.findChild<QMenu *>(QStringLiteral("ViewPopup")));

    f.fill(numbered(QStringLiteral("/nowhere"), 6));
    f.show();
    QVERIFY(view->isEnabled());
    // The menu holds Text Only, Icon and Thumbnail in that order. Each item's index equals the
    // view mode value it sets, which is what the loop below compares options.viewMode with.
    const QList<QAction *> items = f.form.findChild<QMenu *>(QStringLiteral("ViewPopup"))->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->text(), QStringLiteral("Text Only"));
    QCOMPARE(items[1]->text(), QStringLiteral("Icon"));
    QCOMPARE(items[2]->text(), QStringLiteral("Thumbnail"));
    QVERIFY(items[2]->isChecked());

    // The font's line height, which RowHeightForViewMode takes when deriving a row height.
    const int letterW = QFontMetrics(f.view()->font()).height();
    const struct
    {
        int item;
        int atLeast;
    } cases[] = { { 1, 22 }, { 0, 0 }, { 2, 75 }, { 1, 22 }, { 2, 75 } };
    for (const auto &c : cases) {
        f.view()->setCurrentIndex(f.model.index(4, 0));
        items[c.item]->trigger();
        QCOMPARE(f.options.viewMode, quint8(c.item));
        QCOMPARE(f.resultView()->viewMode(), quint8(c.item));
        QCOMPARE(f.resultView()->previews()->ViewMode(), quint8(c.item));
        QVERIFY(items[c.item]->isChecked());
        // Lets the view lay itself out again after the mode change, before any geometry is read.
        QCoreApplication::processEvents();
        const int height = RowHeightForViewMode(quint8(c.item), letterW);
        QVERIFY(height >= c.atLeast);
        for (int row : { 0, 5 })
            QCOMPARE(f.nameCell(row).height(), height);
        // A second column has the same height, so the whole row changes, not just the Name cell.
        QCOMPARE(f.view()->visualRect(f.model.index(3, 1)).height(), height); // every column
    }

    // The checked item follows the setting whenever the window is shown.
    f.form.hide();
    // The setting is changed behind the form's back while it is hidden. The menu check and the row
    // height must follow it when the form is shown again.
    f.options.viewMode = vmTextOnly;
    f.form.show();
    QVERIFY(items[0]->isChecked());
    QCOMPARE(f.nameCell(0).height(), RowHeightForViewMode(vmTextOnly, letterW));
}

void TestResultPreviews::paintedRowGetsItsThumbnail()
{
    GatedSource source;
    // Opens the gate when the function is left, including when a failed QVERIFY returns early, so
    // no worker stays held inside MakeThumbnail.
    const auto openAtEnd = qScopeGuard([&source] { source.open(); });
    Fixture f(&source);
    const QStringList paths = numbered(QStringLiteral("/pictures"), 40);
    f.fill(paths);
    // The gate is closed only after fill, so what happens while the rows are filled is not held.
    // From here on, each request waits in MakeThumbnail.
    source.close();
    f.show(300);
    f.paint();
    // The rows painted ask, the last painted first; the worker took one of them.
    QVERIFY(source.waitAsked(1));
    // The row under the viewport's last pixel line, which is the last visible row and may be cut
    // off. With a height of 300 it must lie between 2 and 9.
    const int onScreen = f.view()->indexAt(QPoint(0, f.view()->viewport()->height() - 1)).row();
    QVERIFY(onScreen >= 2 && onScreen < 10);
    // The first request is the one the worker is held on, so it has already left the queue.
    const QString taken = source.asked().first();
    QStringList expected;
    // The pending queue lists the painted rows from last to first, without the taken one. For
    // example, with onScreen 5 and picture0005 taken, the queue is rows 4, 3, 2, 1 and 0.
    for (int row = onScreen; row >= 0; --row)
        if (paths[row] != taken)
            expected << paths[row];
    QCOMPARE(f.resultView()->previews()->Queue().Pending(), expected);
    for (int row = 0; row <= onScreen; ++row)
        QCOMPARE(f.thumbId(row), qint64(-1));

    // Thumbnails arrive: the rows are repainted through changes of their data, never a reset.
    QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&f.model, &QAbstractItemModel::dataChanged);
    source.open();
    // QTRY_VERIFY keeps processing events until it times out, which lets the results cross over
    // from the worker thread.
    QTRY_VERIFY(f.thumbId(0) > 0 && f.thumbId(onScreen) > 0);
    QCOMPARE(resets.count(), 0);
    QVERIFY(changes.count() >= 1);
    // Argument 0 of dataChanged is the top-left index and argument 1 the bottom-right. Every
    // change must lie within the rows that were painted.
    for (const QList<QVariant> &change : changes) {
        QVERIFY(change[0].toModelIndex().row() >= 0);
        QVERIFY(change[1].toModelIndex().row() <= onScreen);
    }
    // The first row below the viewport was never painted, so it was never asked for.
    QCOMPARE(f.thumbId(onScreen + 1), qint64(-1));

    f.view()->selectionModel()->clear(); // colours unchanged by a highlight
    const QImage shot = f.paint();
    for (int row = 0; row <= onScreen; ++row) {
        const QRect cell = f.nameCell(row).intersected(shot.rect());
        if (cell.height() < ThumbnailSize.height())
            continue; // the last row may be cut by the viewport
        // More than 60 × 60 pixels of Colour in the cell means the thumbnail image itself was
        // drawn, not just a tint. The row number is the failure message.
        QVERIFY2(pixelsNear(shot, cell, GatedSource::Colour, 8) > 60 * 60, qPrintable(QString::number(row)));
        // The picture lies in the image area in front of the name, in its frame.
        QVERIFY2(pixelsNear(shot, cell, ThumbnailFrameColor(), 4) > 100, qPrintable(QString::number(row)));
    }
    // Painted again: the thumbnails come from memory, nothing more is made.
    QCOMPARE(source.asked().size(), onScreen + 1);
    // Nothing is left waiting after the repaint.
    QCOMPARE(f.resultView()->previews()->Queue().Count(), 0);

    // Text Only keeps the thumbnails; back in Thumbnail view they show at once.
    source.close();
    // Runs the delegate's deferred work now, so that pendingCount starts from zero before the view
    // switches.
    f.nameDelegate()->catchUp();
    f.resultView()->viewClick(vmTextOnly);
    const QImage text = f.paint();
    // Text Only paints no thumbnail, yet the row keeps its ThumbId.
    QCOMPARE(pixelsNear(text, f.nameCell(0), GatedSource::Colour, 8), 0);
    QVERIFY(f.thumbId(0) > 0);
    f.resultView()->viewClick(vmThumbnail);
    const QImage again = f.paint();
    QVERIFY(pixelsNear(again, f.nameCell(1), GatedSource::Colour, 8) > 60 * 60);
    // The request count is unchanged, so Thumbnail view showed the kept images without making new
    // ones.
    QCOMPARE(source.asked().size(), onScreen + 1);
    QCOMPARE(f.nameDelegate()->pendingCount(), 0); // nothing read from the store
}

void TestResultPreviews::realPicturesAndPlaceholders()
{
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("green.png"));
    // A picture with a 2:1 aspect ratio. Scaled into 65 × 33 it fills about 2145 pixels, which is
    // why the bound below lies between 60 × 30 and 66 × 36, allowing for blended edges.
    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    QVERIFY(green.save(picture));
    // Text, not an image; the row is expected to get the grey No Thumbnail placeholder.
    const QString text = files.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture\n");
    file.close();
    // Only a path. The file is never written, so the row is expected to get the red File Not Found
    // placeholder.
    const QString gone = files.filePath(QStringLiteral("gone.png"));

    Fixture f; // the platform's thumbnails, decoded from the files
    f.fill({ picture, text, gone });
    f.show();
    f.paint();
    // The placeholder rows get a ThumbId too, not just the real picture.
    QTRY_VERIFY(f.thumbId(0) > 0 && f.thumbId(1) > 0 && f.thumbId(2) > 0);
    const QImage shot = f.paint();

    // The picture, scaled into 65 x 33 and kept whole.
    const int greenPixels = pixelsNear(shot, f.nameCell(0), QColor(0, 200, 0));
    QVERIFY2(greenPixels > 60 * 30 && greenPixels < 66 * 36, qPrintable(QString::number(greenPixels)));
    // No picture: the light grey "No" / "Thumbnail"; a missing file: the red "File" / "Not Found".
    QCOMPARE(redPixels(shot, f.nameCell(1)), 0);
    // The frame colour at a tolerance of 12 also covers the placeholder's grey text, so more than
    // 300 such pixels shows that both were drawn.
    QVERIFY(pixelsNear(shot, f.nameCell(1), ThumbnailFrameColor(), 12) > 300); // frame and text
    QVERIFY(redPixels(shot, f.nameCell(2)) > 30);
    QCOMPARE(redPixels(shot, f.nameCell(0)), 0);
    // Both images are converted to RGB32 before comparing, so only a difference in pixels, not in
    // image format, fails the check.
    const QImage notFound = PlaceholderThumbnail(TPlaceholder::FileNotFound);
    QCOMPARE(f.resultView()->previews()->Thumbnail(2).convertToFormat(QImage::Format_RGB32),
        notFound.convertToFormat(QImage::Format_RGB32));
}

void TestResultPreviews::rowsScrolledAwayAreDropped()
{
    GatedSource source;
    const auto openAtEnd = qScopeGuard([&source] { source.open(); });
    Fixture f(&source);
    // 300 rows, so fill puts them into groups 1 to 3.
    const QStringList paths = numbered(QStringLiteral("/pictures"), 300);
    f.fill(paths);
    source.close();
    f.show(300);
    f.paint();
    QVERIFY(source.waitAsked(1)); // one of the top rows is being made
    const QString taken = source.asked().first();
    const int topRows = f.view()->indexAt(QPoint(0, f.view()->viewport()->height() - 1)).row();
    // Rows 0 to topRows make topRows + 1 painted rows. One of them was taken by the worker, which
    // leaves topRows waiting.
    QCOMPARE(f.resultView()->previews()->Queue().Count(), topRows); // all the others wait

    // A fling to the end: the top rows left the screen before the worker got to them.
    f.view()->scrollToBottom();
    const QImage bottomShot = f.paint();
    // Only the painting's side effect, the requests for the bottom rows, is wanted here.
    Q_UNUSED(bottomShot);
    const int first = f.view()->indexAt(QPoint(0, 0)).row();
    QVERIFY(first > 250);
    source.open();
    QTRY_VERIFY(f.thumbId(paths.size() - 1) > 0 && f.thumbId(first) > 0);
    QTRY_COMPARE(f.resultView()->previews()->Queue().Count(), 0);
    const QStringList asked = source.asked();
    // The worker still finishes the file it was held on.
    QCOMPARE(asked.first(), taken);
    // Holds the last top row that was never made. It is used after scrolling back up.
    int again = -1; // a top row never made
    for (int row = 0; row <= topRows; ++row) {
        if (paths[row] == taken) {
            QVERIFY(f.thumbId(row) > 0); // made before it left: kept
            continue;
        }
        again = row;
        QVERIFY2(!asked.contains(paths[row]), qPrintable(paths[row]));
        QCOMPARE(f.thumbId(row), qint64(-1));
    }
    // Then exactly the rows now on screen were made.
    QCOMPARE(asked.size(), 1 + paths.size() - first);
    for (int i = 1; i < asked.size(); ++i)
        QVERIFY2(paths.indexOf(asked[i]) >= first, qPrintable(asked[i]));

    // Back at the top: those rows ask again when painted.
    f.view()->scrollToTop();
    f.paint();
    // Dropped rows are asked for again once they are painted again.
    QTRY_VERIFY(f.thumbId(again) > 0);
}

void TestResultPreviews::iconViewAsksThePlatformOutsidePainting()
{
    Fixture f(nullptr, vmIcon);
    // a.txt, b.TXT and c.txt share an extension when case is ignored. The two .exe files are
    // expected to get icons of their own.
    const QStringList paths = { QStringLiteral("/files/a.txt"), QStringLiteral("/files/b.TXT"),
        QStringLiteral("/files/one.exe"), QStringLiteral("/files/two.exe"), QStringLiteral("/files/c.txt") };
    QPixmap red(16, 16), blue(16, 16), grey(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    grey.fill(Qt::darkGray);
    // The fake platform answers icons by path. b.TXT and c.txt have no icon of their own here, yet
    // c.txt is expected to show the grey icon found for a.txt.
    f.platform.icons.insert(paths[0], QIcon(grey));
    f.platform.icons.insert(paths[2], QIcon(red));
    f.platform.icons.insert(paths[3], QIcon(blue));
    f.fill(paths);
    // The form starts in Text Only, so the later switch to Icon is what starts the look-ups.
    f.resultView()->viewClick(vmTextOnly);
    f.show();
    auto *delegate = f.nameDelegate();

    // Painting in Icon view asks no one: the look-ups wait for the step after it.
    f.platform.calls.clear();
    f.resultView()->viewClick(vmIcon);
    f.paint();
    // Painting made no fileIcon call, but it left look-ups waiting in the delegate.
    QVERIFY(f.platform.callsOf(QStringLiteral("fileIcon")).isEmpty());
    QVERIFY(delegate->pendingCount() > 0);
    // Runs the waiting look-ups outside painting.
    delegate->catchUp();
    // One question for the ".txt" files, one for each ".exe".
    QStringList asked;
    for (const auto &call : f.platform.callsOf(QStringLiteral("fileIcon")))
        asked << call.path;
    // The .txt group is asked for once, through its first row, a.txt. Each .exe is asked for on
    // its own.
    QCOMPARE(asked, QStringList({ paths[0], paths[2], paths[3] }));
    QCOMPARE(f.model.list().row(1).IconIndex, f.model.list().row(0).IconIndex);
    QCOMPARE(f.model.list().row(4).IconIndex, f.model.list().row(0).IconIndex);
    QVERIFY(f.model.list().row(2).IconIndex != f.model.list().row(3).IconIndex);

    // After catchUp, a repaint uses the icons already found: no call to the platform and nothing
    // pending.
    f.platform.calls.clear();
    const QImage shot = f.paint();
    QCOMPARE(delegate->pendingCount(), 0);
    QVERIFY(f.platform.calls.isEmpty());
    // At least 200 of the 256 pixels of a 16 × 16 icon.
    QVERIFY(pixelsNear(shot, f.nameCell(2), Qt::red, 10) >= 200);
    QVERIFY(pixelsNear(shot, f.nameCell(3), Qt::blue, 10) >= 200);
    QCOMPARE(pixelsNear(shot, f.nameCell(2), Qt::blue, 10), 0);
    QVERIFY(pixelsNear(shot, f.nameCell(4), Qt::darkGray, 10) >= 200);
    // No thumbnails in Icon view.
    QCOMPARE(f.resultView()->previews()->Queue().Count(), 0);
    QCOMPARE(f.thumbId(0), qint64(-1));
}

void TestResultPreviews::storeGoesWithTheWindow()
{
    QTemporaryDir data;
    // Declared outside the inner scope so that the path can still be checked after the form is
    // gone.
    QString store;
    {
        FakePlatformServices platform;
        ScriptedPrompts prompts;
        ResultListModel model;
        TformCheckContentMain form(model, platform, prompts);
        form.setPreviewsFolder(data.path());
        store = form.findChild<TResultView *>()->previews()->CachePath();
        // The store's name ends in .bxc.
        QVERIFY(store.endsWith(QStringLiteral(".bxc")));
        QVERIFY(!QFileInfo::exists(store)); // made by the first reset
        // The store file is created by the first resetPreviews, not by setPreviewsFolder.
        form.resetPreviews();
        QVERIFY(QFileInfo(store).isFile());
        // The store lies directly in the data folder.
        QCOMPARE(QFileInfo(store).absolutePath(), QFileInfo(data.path()).absoluteFilePath());
    }
    // The form was destroyed at the closing brace, and its store file went with it while the data
    // folder remained.
    QVERIFY(!QFileInfo::exists(store));
}

QTEST_MAIN(TestResultPreviews)
#include "tst_resultpreviews.moc"
