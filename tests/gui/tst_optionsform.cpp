#include "config/OptionsText.h"
#include "gui/main/mainForm.h"
#include "gui/main/optionsForm.h"
#include "gui/results/checkContentMainForm.h"
#include "results/ResultListModel.h"

#include "FakePlatformServices.h"
#include "FixedClock.h"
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
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace brx;

namespace {

// One main window over fakes, with its own data and program folders.
struct Fixture
{
    TempTree data;
    TempTree program;
    FakePlatformServices platform;
    ScriptedPrompts prompts;
    FixedClock clock { QDate(2026, 12, 13) };
    std::unique_ptr<TformName> window;
    bool storedWritten = true; // the settings file was written when one was given

    // stored: the settings file the program finds at start, if any.
    explicit Fixture(const TApplicationOption *stored = nullptr)
    {
        if (stored)
            storedWritten = stored->SaveToIni(settingsPath());
        platform.systemFolderList = QStringList {};
        program.file(QStringLiteral("tada.wav"), "RIFF");
        TMainWindowEnv env;
        env.platform = &platform;
        env.prompts = &prompts;
        env.clock = &clock;
        env.dataFolder = data.root();
        env.programFolder = program.root();
        window = std::make_unique<TformName>(env);
    }

    QString settingsPath() const { return data.path(QLatin1String(SettingsFileName)); }

    // Opens "Options..." and runs act on the dialog while it is shown.
    void withOptions(const std::function<void(TformOptions &)> &act)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto *dialog = qobject_cast<TformOptions *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            ran = true;
            act(*dialog);
            // Whatever act left open is cancelled.
            if (dialog->isVisible())
                dialog->reject();
        });
        window->optionsActExecute();
        QVERIFY(ran);
    }

    TApplicationOption reloaded() const
    {
        TApplicationOption options;
        options.LoadFromIni(settingsPath(), clock);
        return options;
    }
};

QColor pickedColor(0x20, 0x40, 0x60);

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
    void cancelChangesNothing();
    void sizeForSkippingIsChecked();
    void soundFileChooser();
    void colourAndFontDialogs();
    void unwritableSettingsAreSaid();
    void backgroundColourFromTheStart();
};

void TestOptionsForm::controlsShowTheSettings()
{
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, QStringLiteral("/opt/brx/"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(dialog.pages()->count(), 2);
    TApplicationOption &o = dialog.options();
    o.deleteMethod = 2; // anything but 1 shows the recycle bin
    o.allowSkip = false;
    o.minFileSizeToSkip = 1610612736;
    o.isPlaySoundAfterSearch = false;
    o.isConfDelFileModified = false;
    o.isMinToTray = true;
    o.VTFont.color = 255;
    dialog.FillControls();
    QVERIFY(dialog.recycleBinCK()->isChecked());
    QVERIFY(!dialog.allowSkipCK()->isChecked());
    QVERIFY(!dialog.skipSizeEdit()->isEnabled());
    QVERIFY(!dialog.skipUnitCmb()->isEnabled());
    QCOMPARE(dialog.skipSizeEdit()->text(), QLocale().toString(1.5, 'f', 2));
    QCOMPARE(dialog.skipUnitCmb()->currentText(), QStringLiteral("GB"));
    // An empty sound file is the shipped one.
    QCOMPARE(dialog.soundEdit()->text(), QStringLiteral("/opt/brx/tada.wav"));
    QVERIFY(!dialog.soundEdit()->isEnabled());
    QVERIFY(dialog.soundBtn()->isEnabled());
    QVERIFY(!dialog.confDelFileModifiedCK()->isChecked());
    QVERIFY(dialog.confDelFileCK()->isChecked());
    QVERIFY(dialog.minToTrayCK()->isChecked());
    QCOMPARE(dialog.fontEdit()->text(), QStringLiteral("Tahoma,8,0000FF"));
    QVERIFY(dialog.fontEdit()->isReadOnly());

    dialog.allowSkipCK()->click();
    QVERIFY(dialog.skipSizeEdit()->isEnabled());
    dialog.playSoundCK()->click();
    QVERIFY(dialog.soundEdit()->isEnabled());
    QVERIFY(dialog.okBtn()->isDefault());
}

// OK copies the dialog back, the result window shows the new preferences at
// once, and the settings file keeps them for the next start.
void TestOptionsForm::roundTripThroughTheIni()
{
    Fixture f;
    f.withOptions([&](TformOptions &d) {
        d.chooseColor = [](const QColor &, QWidget *) { return std::optional<QColor>(pickedColor); };
        d.chooseFont = [](const QFont &, QWidget *) {
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPointSize(13);
            font.setItalic(true);
            return std::optional<QFont>(font);
        };
        d.recycleBinCK()->click();
        d.skipSizeEdit()->setText(QStringLiteral("2"));
        d.skipUnitCmb()->setCurrentIndex(1);
        d.minToTrayCK()->click();
        d.unsavedSessionCK()->click();
        d.confDelFileModifiedCK()->click();
        d.confDelNetworkCK()->click();
        d.playSoundCK()->click();
        d.pages()->setCurrentIndex(1);
        QTest::mouseClick(d.groupColor1Swatch(), Qt::LeftButton);
        QCoreApplication::processEvents();
        d.fontBtn()->click();
        QCoreApplication::processEvents();
        QCOMPARE(d.fontEdit()->text(), QStringLiteral("DejaVu Serif,13,FF000008"));
        d.okBtn()->click();
        QVERIFY(!d.isVisible());
    });
    const TApplicationOption &live = f.window->options();
    QCOMPARE(live.deleteMethod, quint8(1));
    QCOMPARE(live.minFileSizeToSkip, 2 * GB);

    // The result window took the colours and the font.
    QTreeView *list = f.window->resultWindow()->list();
    QCOMPARE(list->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(list->font().italic());

    for (const TApplicationOption &o : { live, f.reloaded() }) {
        QCOMPARE(o.deleteMethod, quint8(1));
        QCOMPARE(o.minFileSizeToSkip, 2 * GB);
        QVERIFY(o.isMinToTray);
        QVERIFY(!o.isSaveSessionWarning);
        QVERIFY(!o.isConfDelFileModified);
        QVERIFY(!o.isConfDelNetwork);
        QVERIFY(o.isConfDelFile);
        QVERIFY(!o.isPlaySoundAfterSearch);
        QCOMPARE(o.groupColor1, QColorToColor(pickedColor));
        QCOMPARE(o.groupColor2, TColor(16446961));
        QCOMPARE(o.VTFont.name, QStringLiteral("DejaVu Serif"));
        QCOMPARE(o.VTFont.size, 13);
        QVERIFY(o.VTFont.italic);
        QCOMPARE(o.soundFile, f.program.path(QStringLiteral("tada.wav")));
    }
    QVERIFY(f.prompts.shown.isEmpty());
}

// "Default" then "OK" also resets what the dialog copies but does not show.
void TestOptionsForm::defaultResetsWhatTheDialogCopies()
{
    Fixture f;
    TApplicationOption &live = f.window->options();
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
        QVERIFY(!d.recycleBinCK()->isChecked());
        d.defaultBtn()->click();
        QVERIFY(d.recycleBinCK()->isChecked());
        QVERIFY(!d.minToTrayCK()->isChecked());
        QCOMPARE(d.fontEdit()->text(), QStringLiteral("Tahoma,8,FF000008"));
        QCOMPARE(d.skipSizeEdit()->text(), QStringLiteral("100"));
        d.okBtn()->click();
    });
    for (const TApplicationOption &o : { TApplicationOption(live), f.reloaded() }) {
        QVERIFY(!o.forceShutdown);
        QCOMPARE(o.CthreadCount, 100);
        QCOMPARE(o.minFileSizeToMultithreading, qint64(5242880));
        QVERIFY(o.deleteIfNoPair);
        QVERIFY(o.isShowGrid);
        QCOMPARE(o.deleteMethod, quint8(0));
        QCOMPARE(o.groupColor2, TColor(16446961));
        QVERIFY(!o.isMinToTray);
        QCOMPARE(o.VTFont, TFontSpec());
        QCOMPARE(o.viewMode, quint8(0));
    }
}

// The digest cache is not among the settings the dialog copies: its own box
// shows it and OK stores it, and "Default" leaves it as it is.
void TestOptionsForm::digestCacheHasABoxOfItsOwn()
{
    TApplicationOption stored;
    stored.useDigestCache = false;
    Fixture f(&stored);
    QVERIFY(f.storedWritten);
    QVERIFY(!f.window->options().useDigestCache);
    f.withOptions([](TformOptions &d) {
        QCOMPARE(d.digestCacheCK()->text(), QStringLiteral("Remember file contents between searches"));
        QVERIFY(!d.digestCacheCK()->isChecked());
        d.defaultBtn()->click();
        QVERIFY(!d.digestCacheCK()->isChecked());
        d.okBtn()->click();
    });
    QVERIFY(!f.window->options().useDigestCache);
    QVERIFY(!f.reloaded().useDigestCache);

    f.withOptions([](TformOptions &d) {
        d.digestCacheCK()->click();
        d.okBtn()->click();
    });
    QVERIFY(f.window->options().useDigestCache);
    QFile ini(f.settingsPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(ini.readAll());
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\[Check Content\\][^[]*\\nuseDigestCache=1"))));

    // Cancel keeps the setting.
    f.withOptions([](TformOptions &d) {
        d.digestCacheCK()->click();
        d.cancelBtn()->click();
    });
    QVERIFY(f.window->options().useDigestCache);
}

// Cancel keeps the settings; the file is still written.
void TestOptionsForm::cancelChangesNothing()
{
    Fixture f;
    QVERIFY(!QFile::exists(f.settingsPath()));
    const TApplicationOption before = f.window->options();
    f.withOptions([](TformOptions &d) {
        d.recycleBinCK()->click();
        d.allowSkipCK()->click();
        d.confDelFileCK()->click();
        d.defaultBtn()->click();
        d.cancelBtn()->click();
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
    dialog.options().minFileSizeToSkip = 300 * MB;
    dialog.FillControls();
    dialog.show();
    dialog.skipSizeEdit()->setText(QLocale().toString(0.5));
    dialog.skipUnitCmb()->setCurrentIndex(0);
    dialog.okBtnClick();
    QCOMPARE(prompts.texts(), QStringList { QLatin1String(MinimumSkipSizeText) });
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.skipSizeEdit()->setText(QStringLiteral("lots"));
    dialog.okBtnClick();
    QCOMPARE(prompts.texts().last(), QLatin1String(InvalidSkipSizeText));
    QVERIFY(dialog.isVisible());

    dialog.skipSizeEdit()->setText(QStringLiteral("1"));
    dialog.okBtnClick();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.options().minFileSizeToSkip, MB);

    // Unticked, the edit is not read at all.
    TformOptions unticked(prompts, QStringLiteral("/opt/brx/"));
    unticked.options().minFileSizeToSkip = 300 * MB;
    unticked.FillControls();
    unticked.allowSkipCK()->click();
    unticked.skipSizeEdit()->setText(QStringLiteral("nonsense"));
    unticked.okBtnClick();
    QCOMPARE(unticked.result(), int(QDialog::Accepted));
    QCOMPARE(unticked.options().minFileSizeToSkip, 300 * MB);
    QVERIFY(!unticked.options().allowSkip);
}

void TestOptionsForm::soundFileChooser()
{
    TempTree folder;
    const QString wave = folder.file(QStringLiteral("bell.wav"), "RIFF");
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, folder.root());
    dialog.FillControls();
    const QString shipped = folder.path(QStringLiteral("tada.wav"));
    QCOMPARE(dialog.soundEdit()->text(), shipped);

    prompts.openFiles = { folder.path(QStringLiteral("gone.wav")), QString(), wave };
    dialog.soundBtn()->click();
    QCoreApplication::processEvents();
    QCOMPARE(errors(prompts),
        QStringList { folder.path(QStringLiteral("gone.wav")) + QStringLiteral(" not found") });
    QCOMPARE(prompts.shown.first().caption, QStringLiteral("Wave (*.wav)"));
    QCOMPARE(dialog.soundEdit()->text(), shipped);
    QCOMPARE(prompts.shown.first().kind, QStringLiteral("chooseOpenFile"));
    dialog.soundBtn()->click();
    QCoreApplication::processEvents(); // cancelled
    QCOMPARE(dialog.soundEdit()->text(), shipped);
    dialog.playSoundCK()->setChecked(false);
    QVERIFY(dialog.soundBtn()->isEnabled());
    dialog.soundBtn()->click();
    QCoreApplication::processEvents();
    QCOMPARE(dialog.soundEdit()->text(), wave);
    const auto choices = std::count_if(prompts.shown.begin(), prompts.shown.end(),
        [](const ScriptedPrompts::Shown &s) { return s.kind == QLatin1String("chooseOpenFile"); });
    QCOMPARE(choices, 3);
    QVERIFY(prompts.unanswered().isEmpty());
    dialog.okBtnClick();
    QCOMPARE(dialog.options().soundFile, wave);
}

void TestOptionsForm::colourAndFontDialogs()
{
    ScriptedPrompts prompts;
    TformOptions dialog(prompts, QStringLiteral("/opt/brx/"));
    dialog.options().selColor = 255;
    dialog.FillControls();
    dialog.show();
    dialog.pages()->setCurrentIndex(1);
    QColor offered;
    bool confirm = false;
    dialog.chooseColor = [&](const QColor &initial, QWidget *) -> std::optional<QColor> {
        offered = initial;
        if (!confirm)
            return std::nullopt;
        return QColor(Qt::green);
    };
    QCOMPARE(dialog.selColorSwatch()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(dialog.selColorSwatch(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(offered, QColor(Qt::red));
    confirm = true;
    QTest::mouseClick(dialog.selColorSwatch(), Qt::LeftButton);
    QCoreApplication::processEvents();
    bool fontCancelled = true;
    dialog.chooseFont = [&](const QFont &initial, QWidget *) -> std::optional<QFont> {
        [&] { QCOMPARE(initial.family(), QStringLiteral("Tahoma")); }();
        if (fontCancelled)
            return std::nullopt;
        QFont font(QStringLiteral("Liberation Mono"));
        font.setPointSize(10);
        font.setBold(true);
        return font;
    };
    dialog.fontBtn()->click();
    QCoreApplication::processEvents();
    QCOMPARE(dialog.fontEdit()->text(), QStringLiteral("Tahoma,8,FF000008"));
    fontCancelled = false;
    dialog.fontBtn()->click();
    QCoreApplication::processEvents();
    QCOMPARE(dialog.fontEdit()->text(), QStringLiteral("Liberation Mono,10,FF000008"));
    dialog.okBtnClick();
    QCOMPARE(dialog.options().selColor, TColor(0x00FF00));
    QVERIFY(dialog.options().VTFont.bold);
    QCOMPARE(dialog.options().groupColor1, TColor(16777215));
}

// The settings stay in memory when the file cannot be written, and the user
// is told.
void TestOptionsForm::unwritableSettingsAreSaid()
{
    ScriptedPrompts prompts;
    TApplicationOption options;
    TempTree folder;
    const QString path = folder.path(QStringLiteral("missing/pair2Gon 1.0.ini"));
    TOptionsContext context;
    context.options = &options;
    context.settingsPath = path;
    context.programFolder = folder.root();
    context.prompts = &prompts;
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TformOptions *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->recycleBinCK()->click();
        dialog->okBtn()->click();
    });
    QVERIFY(optionsActExecute(context));
    QCOMPARE(options.deleteMethod, quint8(1));
    QCOMPARE(errors(prompts), QStringList { QStringLiteral("Unable to write to ") + path });
}

// The background colour of the settings is the windows' from the start, not only after "OK".
void TestOptionsForm::backgroundColourFromTheStart()
{
    TApplicationOption stored;
    stored.splitterColor = QColorToColor(pickedColor);
    Fixture f(&stored);
    QVERIFY(f.storedWritten);
    QCOMPARE(f.window->palette().color(QPalette::Window), pickedColor);
    QCOMPARE(f.window->resultWindow()->palette().color(QPalette::Window), pickedColor);
}

QTEST_MAIN(TestOptionsForm)
#include "tst_optionsform.moc"
