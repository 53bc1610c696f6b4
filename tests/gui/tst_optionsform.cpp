/*
 * Drives the main window's options dialog in a running Qt test application. Some tests build a
 * TformOptions by itself, fill its controls from options() with FillControls and press OK through
 * okBtnClick. Others use a Fixture that opens the dialog through the window's Options command and
 * acts on it from a zero-delay timer while the modal dialog runs. Results are checked in three
 * places: in the controls, in the window's live options, and in a fresh TApplicationOption loaded
 * back from the settings file. Colour and font choices come from replaced chooseColor/chooseFont
 * callbacks, and file choices and messages go through ScriptedPrompts.
 */
#include "config/OptionsText.h"
#include "gui/main/mainForm.h"
#include "gui/main/optionsForm.h"
#include "gui/results/checkContentMainForm.h"
#include "results/ResultListModel.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "TempTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace brx;

namespace {

// A control of the dialog by its object name.
template <typename T> T *control(const QWidget &dialog, const char *name)
{
    // findChild searches all descendants by object name. qFatal ends the whole run when a control
    // is missing, so a renamed control fails at once instead of leaving a null pointer for a later
    // line to dereference.
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Adds to MainWindowFixture an optional settings file written before the window opens, plus
// helpers that drive the Options dialog and reread the file.
struct Fixture : MainWindowFixture
{
    // Starts true, so a fixture built without a stored file reads as written; it takes SaveToIni's
    // result only when stored is given.
    bool storedWritten = true; // the settings file was written when one was given

    // stored: the settings file the program finds at start, if any.
    explicit Fixture(const TApplicationOption *stored = nullptr)
    {
        // Written before open() so the window finds the file at start, which
        // backgroundColourFromTheStart relies on.
        if (stored)
            storedWritten = stored->SaveToIni(settingsPath());
        open();
    }

    // The same path the window reads and writes, so reloaded() sees exactly what OK stored.
    QString settingsPath() const { return data.path(QLatin1String(SettingsFileName)); }

    // Opens "Options..." and runs act on the dialog while it is shown.
    void withOptions(const std::function<void(TformOptions &)> &act)
    {
        // Set only once the timer has found the dialog. If optionsActExecute returns without the
        // timer having run, the check after it fails the test.
        bool ran = false;
        // A zero-delay single shot fires from the event loop that runs while the modal dialog is
        // open, so by then the dialog is the active modal widget.
        QTimer::singleShot(0, window.get(), [&] {
            auto *dialog = qobject_cast<TformOptions *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            ran = true;
            // act may close the dialog itself with OK or Cancel, or leave it open.
            act(*dialog);
            // Whatever act left open is cancelled.
            if (dialog->isVisible())
                dialog->reject();
        });
        window->optionsActExecute();
        QVERIFY(ran);
    }

    // A fresh TApplicationOption read from the file with the fixture's clock shows what the next
    // start would load, separately from the live copy.
    TApplicationOption reloaded() const
    {
        TApplicationOption options;
        options.LoadFromIni(settingsPath(), clock);
        return options;
    }
};

// Returned by the replaced colour chooser and stored as a splitter colour; tests compare it after
// conversion through QColorToColor.
QColor pickedColor(0x20, 0x40, 0x60);

// Keeps only prompts of kind "error", in the order shown, so questions and file choosers in the
// same log do not disturb the comparison.
QStringList errors(const ScriptedPrompts &prompts)
{
    QStringList texts;
    for (const ScriptedPrompts::Shown &shown : prompts.shown)
        if (shown.kind == QLatin1String("error"))
            texts.append(shown.text);
    return texts;
}

} // namespace

class TestOptionsForm : public QObject
{
    Q_OBJECT
private slots:
    void controlsShowTheSettings();
    void roundTripThroughTheIni();
    void defaultResetsWhatTheDialogCopies();
    void digestCacheHasABoxOfItsOwn();
    void removeEmptyFoldersBox();
    void cancelChangesNothing();
    void sizeForSkippingIsChecked();
    void soundFileChooser();
    void colourAndFontDialogs();
    void unwritableSettingsAreSaid();
    void backgroundColourFromTheStart();
};

// The dialog is built without a main window. The program folder given here decides the path shown
// for the shipped sound.
void TestOptionsForm::controlsShowTheSettings()
{
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, QStringLiteral("/opt/brx/"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(control<QTabWidget>(dialog, "pages")->count(), 2);
    TApplicationOption &o = dialog.options();
    o.deleteMethod = 2; // anything but 1 shows the recycle bin
    o.allowSkip = false;
    // 1610612736 is 1.5 × 1073741824, so the edit shows 1.5 in the locale's number format with two
    // decimals, and the unit box shows GB.
    o.minFileSizeToSkip = 1610612736;
    o.isPlaySoundAfterSearch = false;
    o.isConfDelFileModified = false;
    o.isMinToTray = true;
    // 255 appears as the last field of the font text, 0000FF, next to the default name and size.
    o.VTFont.color = 255;
    // Changes made to options() after construction reach the controls only through this call.
    dialog.FillControls();
    QVERIFY(control<QCheckBox>(dialog, "recycleBinCK")->isChecked());
    QVERIFY(!control<QCheckBox>(dialog, "allowSkipCK")->isChecked());
    // With allowSkip false, both the size edit and its unit box are disabled, while they still
    // show the stored size.
    QVERIFY(!control<QLineEdit>(dialog, "skipSizeEdit")->isEnabled());
    QVERIFY(!control<QComboBox>(dialog, "skipUnitCmb")->isEnabled());
    QCOMPARE(control<QLineEdit>(dialog, "skipSizeEdit")->text(), QLocale().toString(1.5, 'f', 2));
    QCOMPARE(control<QComboBox>(dialog, "skipUnitCmb")->currentText(), QStringLiteral("GB"));
    // An empty sound file is the shipped one.
    QCOMPARE(control<QLineEdit>(dialog, "soundEdit")->text(), QStringLiteral("/opt/brx/tada.wav"));
    // The sound path edit follows the play-sound box, which is off here, but the browse button
    // stays enabled.
    QVERIFY(!control<QLineEdit>(dialog, "soundEdit")->isEnabled());
    QVERIFY(control<QPushButton>(dialog, "soundBtn")->isEnabled());
    // The modified-file confirmation box is independent of the plain delete confirmation box,
    // which stays checked.
    QVERIFY(!control<QCheckBox>(dialog, "confDelFileModifiedCK")->isChecked());
    QVERIFY(control<QCheckBox>(dialog, "confDelFileCK")->isChecked());
    QVERIFY(control<QCheckBox>(dialog, "minToTrayCK")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "fontEdit")->text(), QStringLiteral("Tahoma,8,0000FF"));
    QVERIFY(control<QLineEdit>(dialog, "fontEdit")->isReadOnly());

    // click() emits clicked, unlike setChecked, so the handlers that enable the dependent controls
    // run as they would for a user.
    control<QCheckBox>(dialog, "allowSkipCK")->click();
    QVERIFY(control<QLineEdit>(dialog, "skipSizeEdit")->isEnabled());
    control<QCheckBox>(dialog, "playSoundCK")->click();
    QVERIFY(control<QLineEdit>(dialog, "soundEdit")->isEnabled());
    // OK is the default button, so Enter accepts the dialog.
    QVERIFY(control<QPushButton>(dialog, "okBtn")->isDefault());
}

// OK copies the dialog back, the result window shows the new preferences at
// once, and the settings file keeps them for the next start.
void TestOptionsForm::roundTripThroughTheIni()
{
    Fixture f;
    f.withOptions([&](TformOptions &d) {
        // The callbacks are replaced before any click, so the swatch and the font button receive
        // these answers instead of opening a chooser.
        d.chooseColor = [](const QColor &, QWidget *) { return std::optional<QColor>(pickedColor); };
        d.chooseFont = [](const QFont &, QWidget *) {
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPointSize(13);
            font.setItalic(true);
            return std::optional<QFont>(font);
        };
        // The recycle bin box starts ticked (deleteMethod 0); this click unticks it, which OK
        // stores as deleteMethod 1.
        control<QCheckBox>(d, "recycleBinCK")->click();
        control<QLineEdit>(d, "skipSizeEdit")->setText(QStringLiteral("2"));
        // Index 1 of the unit box is GB, so "2" becomes 2 * GB after OK; index 0 is MB, as
        // sizeForSkippingIsChecked shows.
        control<QComboBox>(d, "skipUnitCmb")->setCurrentIndex(1);
        control<QCheckBox>(d, "minToTrayCK")->click();
        control<QCheckBox>(d, "unsavedSessionCK")->click();
        control<QCheckBox>(d, "confDelFileModifiedCK")->click();
        control<QCheckBox>(d, "confDelNetworkCK")->click();
        control<QCheckBox>(d, "playSoundCK")->click();
        // The colour swatches are on the second page, so that page is shown before the swatch is
        // clicked.
        control<QTabWidget>(d, "pages")->setCurrentIndex(1);
        QTest::mouseClick(control<QAbstractButton>(d, "groupColor1Swatch"), Qt::LeftButton);
        // Lets any work the click posted finish before the font button is pressed.
        QCoreApplication::processEvents();
        control<QPushButton>(d, "fontBtn")->click();
        QCoreApplication::processEvents();
        // The font edit takes the chosen family and point size at once, before OK.
        QCOMPARE(control<QLineEdit>(d, "fontEdit")->text(), QStringLiteral("DejaVu Serif,13,FF000008"));
        control<QPushButton>(d, "okBtn")->click();
        QVERIFY(!d.isVisible());
    });
    // The main window's own options, which OK replaced from the dialog's copy.
    const TApplicationOption &live = f.window->options();
    QCOMPARE(live.deleteMethod, quint8(1));
    QCOMPARE(live.minFileSizeToSkip, 2 * GB);

    // The result window took the colours and the font.
    QTreeView *list = f.resultWindow()->list();
    QCOMPARE(list->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(list->font().italic());

    // Both the live options and the ones read back from the file go through the same checks, so a
    // value the dialog sets but the file does not keep fails here.
    for (const TApplicationOption &o : { live, f.reloaded() }) {
        QCOMPARE(o.deleteMethod, quint8(1));
        QCOMPARE(o.minFileSizeToSkip, 2 * GB);
        QVERIFY(o.isMinToTray);
        // The unsaved-session box maps to isSaveSessionWarning.
        QVERIFY(!o.isSaveSessionWarning);
        QVERIFY(!o.isConfDelFileModified);
        QVERIFY(!o.isConfDelNetwork);
        // Left untouched in the dialog, so it keeps its default of true.
        QVERIFY(o.isConfDelFile);
        // Play sound starts on; one click turned it off.
        QVERIFY(!o.isPlaySoundAfterSearch);
        QCOMPARE(o.groupColor1, QColorToColor(pickedColor));
        // The second group colour was not touched and keeps its default value.
        QCOMPARE(o.groupColor2, TColor(16446961));
        QCOMPARE(o.VTFont.name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(o.VTFont.size, 13);
        QVERIFY(o.VTFont.italic);
        // The path shown for the shipped sound is what OK stores.
        QCOMPARE(o.soundFile, f.program.path(QStringLiteral("tada.wav")));
    }
    // No prompt at all, so writing the settings file raised no error.
    QVERIFY(f.prompts.shown.isEmpty());
}

// "Default" then "OK" also resets what the dialog copies but does not show.
void TestOptionsForm::defaultResetsWhatTheDialogCopies()
{
    Fixture f;
    TApplicationOption &live = f.window->options();
    // Each of these is set away from its default so that "Default" has something to reset for
    // every one of them.
    live.forceShutdown = true;
    live.CthreadCount = 7;
    live.minFileSizeToMultithreading = 1234;
    live.deleteIfNoPair = false;
    live.isShowGrid = false;
    live.deleteMethod = 1;
    live.groupColor2 = 255;
    live.isMinToTray = true;
    live.viewMode = 0; // not part of the dialog's copy
    f.withOptions([](TformOptions &d) {
        // deleteMethod 1 shows the recycle bin box unticked before "Default" ticks it again.
        QVERIFY(!control<QCheckBox>(d, "recycleBinCK")->isChecked());
        control<QPushButton>(d, "defaultBtn")->click();
        QVERIFY(control<QCheckBox>(d, "recycleBinCK")->isChecked());
        QVERIFY(!control<QCheckBox>(d, "minToTrayCK")->isChecked());
        // Default puts the font text back to the default name and size.
        QCOMPARE(control<QLineEdit>(d, "fontEdit")->text(), QStringLiteral("Tahoma,8,FF000008"));
        QCOMPARE(control<QLineEdit>(d, "skipSizeEdit")->text(), QStringLiteral("100"));
        control<QPushButton>(d, "okBtn")->click();
    });
    for (const TApplicationOption &o : { TApplicationOption(live), f.reloaded() }) {
        QVERIFY(!o.forceShutdown);
        // These are the defaults that "Default" followed by OK restores, both in memory and in the
        // file.
        QCOMPARE(o.CthreadCount, 100);
        QCOMPARE(o.minFileSizeToMultithreading, qint64(5242880));
        QVERIFY(o.deleteIfNoPair);
        QVERIFY(o.isShowGrid);
        QCOMPARE(o.deleteMethod, quint8(0));
        QCOMPARE(o.groupColor2, TColor(16446961));
        QVERIFY(!o.isMinToTray);
        // The whole font spec equals a default-constructed TFontSpec, not only the fields shown in
        // the edit.
        QCOMPARE(o.VTFont, TFontSpec());
        QCOMPARE(o.viewMode, quint8(0));
    }
}

// "Remove folders left empty": off at first, OK stores a tick, "Default"
// leaves it as it is.
void TestOptionsForm::removeEmptyFoldersBox()
{
    Fixture f;
    QVERIFY(!f.window->options().removeEmptyFolders);
    f.withOptions([](TformOptions &d) {
        auto *box = control<QCheckBox>(d, "removeEmptyFoldersCK");
        QCOMPARE(box->text(), QStringLiteral("Remove folders left empty"));
        QVERIFY(!box->isChecked());
        box->click();
        // "Default" is pressed after the tick so the check below shows that it leaves this box
        // alone.
        control<QPushButton>(d, "defaultBtn")->click();
        QVERIFY(box->isChecked());
        control<QPushButton>(d, "okBtn")->click();
    });
    QVERIFY(f.window->options().removeEmptyFolders);
    // The tick also reaches the file, not only the live options.
    QVERIFY(f.reloaded().removeEmptyFolders);
}

// The digest cache is not among the settings the dialog copies: its own box
// shows it and OK stores it, and "Default" leaves it as it is.
void TestOptionsForm::digestCacheHasABoxOfItsOwn()
{
    TApplicationOption stored;
    // A stored false is needed, because the default would make the unchanged box ticked and hide
    // whether the file was read.
    stored.useDigestCache = false;
    Fixture f(&stored);
    // If the file were not written, the window would start from defaults and the checks below
    // would test nothing stored.
    QVERIFY(f.storedWritten);
    QVERIFY(!f.window->options().useDigestCache);
    f.withOptions([](TformOptions &d) {
        QCOMPARE(control<QCheckBox>(d, "digestCacheCK")->text(),
            QStringLiteral("Remember file contents between searches"));
        QVERIFY(!control<QCheckBox>(d, "digestCacheCK")->isChecked());
        control<QPushButton>(d, "defaultBtn")->click();
        // "Default" leaves this box as it is, unlike the settings the dialog copies.
        QVERIFY(!control<QCheckBox>(d, "digestCacheCK")->isChecked());
        control<QPushButton>(d, "okBtn")->click();
    });
    QVERIFY(!f.window->options().useDigestCache);
    QVERIFY(!f.reloaded().useDigestCache);

    f.withOptions([](TformOptions &d) {
        control<QCheckBox>(d, "digestCacheCK")->click();
        control<QPushButton>(d, "okBtn")->click();
    });
    QVERIFY(f.window->options().useDigestCache);
    // The raw file is read to check which section the key went into, which reloaded() cannot show.
    QFile ini(f.settingsPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(ini.readAll());
    // The pattern needs the "[Check Content]" header, then any run of characters without "[" so
    // the match cannot cross into another section, then a line useDigestCache=1.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\[Check Content\\][^[]*\\nuseDigestCache=1"))));

    // Cancel keeps the setting.
    f.withOptions([](TformOptions &d) {
        control<QCheckBox>(d, "digestCacheCK")->click();
        // The tick is changed before Cancel so that keeping the old value proves Cancel dropped
        // it.
        control<QPushButton>(d, "cancelBtn")->click();
    });
    QVERIFY(f.window->options().useDigestCache);
}

// Cancel keeps the settings; the file is still written.
void TestOptionsForm::cancelChangesNothing()
{
    Fixture f;
    // Opening the window alone writes no settings file; it appears only once the dialog has run.
    QVERIFY(!QFile::exists(f.settingsPath()));
    const TApplicationOption before = f.window->options();
    f.withOptions([](TformOptions &d) {
        control<QCheckBox>(d, "recycleBinCK")->click();
        control<QCheckBox>(d, "allowSkipCK")->click();
        control<QCheckBox>(d, "confDelFileCK")->click();
        // Both a tick change and "Default" happen before Cancel, so neither may reach the live
        // options or the file.
        control<QPushButton>(d, "defaultBtn")->click();
        control<QPushButton>(d, "cancelBtn")->click();
    });
    const TApplicationOption &after = f.window->options();
    QCOMPARE(after.deleteMethod, before.deleteMethod);
    QCOMPARE(after.allowSkip, before.allowSkip);
    QCOMPARE(after.isConfDelFile, before.isConfDelFile);
    QCOMPARE(after.forceShutdown, before.forceShutdown);
    QVERIFY(QFile::exists(f.settingsPath()));
    const TApplicationOption saved = f.reloaded();
    QCOMPARE(saved.deleteMethod, before.deleteMethod);
    QCOMPARE(saved.isConfDelFile, before.isConfDelFile);
    QCOMPARE(saved.allowSkip, before.allowSkip);
}

void TestOptionsForm::sizeForSkippingIsChecked()
{
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, QStringLiteral("/opt/brx/"));
    // Filled before the controls are read, so the edits start from 300 MB rather than the default.
    dialog.options().minFileSizeToSkip = 300 * MB;
    dialog.FillControls();
    dialog.show();
    // 0.5 in the MB unit is below the minimum, so OK shows MinimumSkipSizeText and leaves the
    // dialog open.
    control<QLineEdit>(dialog, "skipSizeEdit")->setText(QLocale().toString(0.5));
    control<QComboBox>(dialog, "skipUnitCmb")->setCurrentIndex(0);
    // okBtnClick is called directly and runs the same checks as the button.
    dialog.okBtnClick();
    QCOMPARE(prompts.texts(), QStringList { QLatin1String(MinimumSkipSizeText) });
    QVERIFY(dialog.isVisible());
    // The dialog was never closed, so result() still holds QDialog's initial Rejected.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Text that is not a number gets a separate message, InvalidSkipSizeText.
    control<QLineEdit>(dialog, "skipSizeEdit")->setText(QStringLiteral("lots"));
    dialog.okBtnClick();
    QCOMPARE(prompts.texts().last(), QLatin1String(InvalidSkipSizeText));
    QVERIFY(dialog.isVisible());

    // 1 in the MB unit (index 0) is accepted and stored as exactly MB.
    control<QLineEdit>(dialog, "skipSizeEdit")->setText(QStringLiteral("1"));
    dialog.okBtnClick();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.options().minFileSizeToSkip, MB);

    // Unticked, the edit is not read at all.
    TformOptions unticked(prompts, QStringLiteral("/opt/brx/"));
    unticked.options().minFileSizeToSkip = 300 * MB;
    unticked.FillControls();
    // allowSkip starts ticked, so this click unticks it and disables the size edit.
    control<QCheckBox>(unticked, "allowSkipCK")->click();
    control<QLineEdit>(unticked, "skipSizeEdit")->setText(QStringLiteral("nonsense"));
    // No prompt is expected, because an unticked box means the text "nonsense" is never parsed.
    unticked.okBtnClick();
    QCOMPARE(unticked.result(), int(QDialog::Accepted));
    // The size keeps its old value, because the unread edit cannot change it.
    QCOMPARE(unticked.options().minFileSizeToSkip, 300 * MB);
    QVERIFY(!unticked.options().allowSkip);
}

void TestOptionsForm::soundFileChooser()
{
    // The temporary folder is used as the program folder, so the shipped path root/tada.wav does
    // not exist, while bell.wav does.
    TempTree folder;
    const QString wave = folder.file(QStringLiteral("bell.wav"), "RIFF");
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, folder.root());
    dialog.FillControls();
    const QString shipped = folder.path(QStringLiteral("tada.wav"));
    QCOMPARE(control<QLineEdit>(dialog, "soundEdit")->text(), shipped);

    // One answer is used per browse click: first a file that does not exist, then an empty answer
    // for a cancelled chooser, then the real wave file.
    prompts.openFiles = { folder.path(QStringLiteral("gone.wav")), QString(), wave };
    control<QPushButton>(dialog, "soundBtn")->click();
    QCoreApplication::processEvents();
    // The missing file gives exactly one error, "<path> not found", and the edit keeps the shipped
    // path.
    QCOMPARE(errors(prompts),
        QStringList { folder.path(QStringLiteral("gone.wav")) + QStringLiteral(" not found") });
    // The chooser's caption field holds the file filter "Wave (*.wav)".
    QCOMPARE(prompts.shown.first().caption, QStringLiteral("Wave (*.wav)"));
    QCOMPARE(control<QLineEdit>(dialog, "soundEdit")->text(), shipped);
    QCOMPARE(prompts.shown.first().kind, QStringLiteral("chooseOpenFile"));
    control<QPushButton>(dialog, "soundBtn")->click();
    QCoreApplication::processEvents(); // cancelled
    QCOMPARE(control<QLineEdit>(dialog, "soundEdit")->text(), shipped);
    // Unticking play sound leaves the browse button enabled, as the construction check in
    // controlsShowTheSettings also showed.
    control<QCheckBox>(dialog, "playSoundCK")->setChecked(false);
    QVERIFY(control<QPushButton>(dialog, "soundBtn")->isEnabled());
    control<QPushButton>(dialog, "soundBtn")->click();
    QCoreApplication::processEvents();
    QCOMPARE(control<QLineEdit>(dialog, "soundEdit")->text(), wave);
    // Three chooser prompts, one for each click, and no scripted answer left over.
    const auto choices = std::count_if(prompts.shown.begin(), prompts.shown.end(),
        [](const ScriptedPrompts::Shown &s) { return s.kind == QLatin1String("chooseOpenFile"); });
    QCOMPARE(choices, 3);
    QVERIFY(prompts.unanswered().isEmpty());
    dialog.okBtnClick();
    // OK stores the chosen file path as the sound file.
    QCOMPARE(dialog.options().soundFile, wave);
}

void TestOptionsForm::colourAndFontDialogs()
{
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, QStringLiteral("/opt/brx/"));
    // TColor 255 is offered to the chooser as red, so its low byte is red. The green 0x00FF00
    // checked below reads the same in either byte order.
    dialog.options().selColor = 255;
    dialog.FillControls();
    dialog.show();
    control<QTabWidget>(dialog, "pages")->setCurrentIndex(1);
    QColor offered;
    bool confirm = false;
    // The callback records the colour it was offered, and returns nullopt, as a cancelled chooser
    // does, while confirm is false.
    dialog.chooseColor = [&](const QColor &initial, QWidget *) -> std::optional<QColor> {
        offered = initial;
        if (!confirm)
            return std::nullopt;
        return QColor(Qt::green);
    };
    QCOMPARE(control<QAbstractButton>(dialog, "selColorSwatch")->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(control<QAbstractButton>(dialog, "selColorSwatch"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The first click was cancelled and only recorded the offered colour; the second returns
    // green.
    QCOMPARE(offered, QColor(Qt::red));
    confirm = true;
    QTest::mouseClick(control<QAbstractButton>(dialog, "selColorSwatch"), Qt::LeftButton);
    QCoreApplication::processEvents();
    bool fontCancelled = true;
    dialog.chooseFont = [&](const QFont &initial, QWidget *) -> std::optional<QFont> {
        // QCOMPARE returns from the function it is in on failure. The immediately called void
        // lambda gives it such a function, because this callback must return std::optional<QFont>.
        [&] { QCOMPARE(initial.family(), QStringLiteral("Tahoma")); }();
        if (fontCancelled)
            return std::nullopt;
        QFont font(QStringLiteral("Liberation Mono"));
        font.setPointSize(10);
        font.setBold(true);
        return font;
    };
    control<QPushButton>(dialog, "fontBtn")->click();
    QCoreApplication::processEvents();
    // A cancelled font chooser leaves the edit exactly as it was.
    QCOMPARE(control<QLineEdit>(dialog, "fontEdit")->text(), QStringLiteral("Tahoma,8,FF000008"));
    fontCancelled = false;
    control<QPushButton>(dialog, "fontBtn")->click();
    QCoreApplication::processEvents();
    // The new family and size replace the first two fields; the last field is unchanged, because
    // no colour was chosen.
    QCOMPARE(control<QLineEdit>(dialog, "fontEdit")->text(), QStringLiteral("Liberation Mono,10,FF000008"));
    dialog.okBtnClick();
    QCOMPARE(dialog.options().selColor, TColor(0x00FF00));
    QVERIFY(dialog.options().VTFont.bold);
    // The first group colour was not touched and keeps its default.
    QCOMPARE(dialog.options().groupColor1, TColor(16777215));
}

// The settings stay in memory when the file cannot be written, and the user
// is told.
void TestOptionsForm::unwritableSettingsAreSaid()
{
    ScriptedPrompts prompts;
    TApplicationOption options;
    TempTree folder;
    // The parent folder "missing" is never created, so writing the settings file there has to
    // fail.
    const QString path = folder.path(QStringLiteral("missing/pair2Gon 1.0.ini"));
    // TOptionsContext gives the free function optionsActExecute its options, file path, program
    // folder and prompts without a main window.
    TOptionsContext context;
    context.options = &options;
    context.settingsPath = path;
    context.programFolder = folder.root();
    context.prompts = &prompts;
    // No context object is given, so this timer is not tied to any window's lifetime and fires
    // from the modal dialog's event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TformOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        control<QCheckBox>(*dialog, "recycleBinCK")->click();
        control<QPushButton>(*dialog, "okBtn")->click();
    });
    // The dialog was accepted, so the call returns true although the file could not be written.
    QVERIFY(optionsActExecute(context));
    QCOMPARE(options.deleteMethod, quint8(1));
    // The only error is "Unable to write to " followed by the full path.
    QCOMPARE(errors(prompts), QStringList { QStringLiteral("Unable to write to ") + path });
}

// The background colour of the settings is the windows' from the start, not only after "OK".
void TestOptionsForm::backgroundColourFromTheStart()
{
    TApplicationOption stored;
    stored.splitterColor = QColorToColor(pickedColor);
    Fixture f(&stored);
    QVERIFY(f.storedWritten);
    // The stored splitter colour becomes the Window palette colour of both the main window and the
    // result window right after the window opens.
    QCOMPARE(f.window->palette().color(QPalette::Window), pickedColor);
    QCOMPARE(f.resultWindow()->palette().color(QPalette::Window), pickedColor);
}

QTEST_MAIN(TestOptionsForm)
#include "tst_optionsform.moc"
