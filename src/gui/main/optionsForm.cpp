/*
 * Shows and edits the program's settings in a dialog that works on its own copy of
 * TApplicationOption. FillControls moves the copy into the widgets, okBtnClick moves the widgets
 * back and accepts, and defaultBtnClick resets the copy and fills the widgets again. The
 * digest-cache and empty-folder boxes sit outside that copy, so the caller sets and reads them
 * separately. optionsActExecute drives the whole round trip for the main window: it seeds the
 * copy, runs the dialog modally, copies the result back, applies the list and colour preferences
 * to the open windows and writes the settings file.
 */
#include "gui/main/optionsForm.h"

#include "config/OptionsText.h"
#include "config/Prompts.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/widgets/ColorSwatch.h"
#include "gui/widgets/VSTPreferences.h"
#include "ui_optionsForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace brx {

namespace {

TColorSwatch *swatch(QAbstractButton *button)
{
    // Precondition: button must really be a TColorSwatch; the constructor connects only the three
    // swatch buttons to colorSwatchClick.
    return static_cast<TColorSwatch *>(button);
}

// A ".." button is three dots wide.
void fitBrowseButton(QPushButton *button)
{
    // The advance of "..." taken three times, so the button grows and shrinks with its font.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
}

} // namespace

TformOptions::TformOptions(IPrompts &prompts, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TformOptions>())
    , m_prompts(prompts)
    , m_programFolder(programFolder)
{
    m_ui->setupUi(this);
    // Widths that follow the font.
    m_ui->skipSizeEdit->setMaximumWidth(
        m_ui->skipSizeEdit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12);
    // The sound path edit keeps room for at least forty 'x' advances in its current font.
    m_ui->soundEdit->setMinimumWidth(m_ui->soundEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    fitBrowseButton(m_ui->soundBtn);
    fitBrowseButton(m_ui->fontBtn);
    // The pages measured again with these widths, before the dialog takes
    // its fixed size from them.
    for (QWidget *page : { m_ui->generalPage, m_ui->resultListPage })
        page->layout()->activate();

    // An invalid colour from QColorDialog means the user cancelled, and it is reported as nullopt;
    // a test replacement must keep the same contract.
    chooseColor = [](const QColor &initial, QWidget *owner) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, owner);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    // QFontDialog reports a cancel through ok rather than through the returned font, so ok
    // decides.
    chooseFont = [](const QFont &initial, QWidget *owner) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, owner);
        if (!ok)
            return std::nullopt;
        return chosen;
    };

    connect(m_ui->okBtn, &QPushButton::clicked, this, &TformOptions::okBtnClick);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->defaultBtn, &QPushButton::clicked, this, &TformOptions::defaultBtnClick);
    connect(m_ui->allowSkipCK, &QCheckBox::toggled, this, &TformOptions::refreshEnabling);
    connect(m_ui->playSoundCK, &QCheckBox::toggled, this, &TformOptions::refreshEnabling);
    // Queued: the file, font and colour dialogs run their own event loop,
    // which must not run inside the click (a screen reader's "press" waits
    // for its answer).
    connect(m_ui->soundBtn, &QPushButton::clicked, this, &TformOptions::soundBtnClick, Qt::QueuedConnection);
    connect(m_ui->fontBtn, &QPushButton::clicked, this, &TformOptions::fontBtnClick, Qt::QueuedConnection);
    // Each connection captures its own button, so one handler serves all three swatches; it is
    // queued for the same reason as the buttons above.
    for (QAbstractButton *button : { m_ui->groupColor1Swatch, m_ui->groupColor2Swatch, m_ui->selColorSwatch })
        connect(
            button, &QAbstractButton::clicked, this, [this, button] { colorSwatchClick(button); },
            Qt::QueuedConnection);

    // Fills from the default-constructed copy; optionsActExecute later copies the real settings in
    // and calls FillControls again.
    FillControls();
    // m_options still holds defaults here, so the box shows the default until the caller calls
    // setUseDigestCache.
    setUseDigestCache(m_options.useDigestCache);
}

TformOptions::~TformOptions() = default;

void TformOptions::refreshEnabling()
{
    m_ui->skipSizeEdit->setEnabled(m_ui->allowSkipCK->isChecked());
    m_ui->skipUnitCmb->setEnabled(m_ui->allowSkipCK->isChecked());
    // The ".." button stays usable.
    m_ui->soundEdit->setEnabled(m_ui->playSoundCK->isChecked());
}

void TformOptions::FillControls()
{
    const TApplicationOption &o = m_options;
    // Only deleteMethod 1 leaves the recycle-bin box unticked; any other value shows as ticked,
    // and okBtnClick writes back 0 or 1.
    m_ui->recycleBinCK->setChecked(o.deleteMethod != 1);
    m_ui->allowSkipCK->setChecked(o.allowSkip);
    // The byte limit is split into a number and a unit; GB selects combo index 1 and any other
    // unit index 0, which okBtnClick reads back as MB.
    const TSkipSizeText size = SkipSizeToText(o.minFileSizeToSkip);
    m_ui->skipSizeEdit->setText(size.number);
    m_ui->skipUnitCmb->setCurrentIndex(size.unit == suGB ? 1 : 0);
    m_ui->groupColor1Swatch->setColor(o.groupColor1);
    m_ui->groupColor2Swatch->setColor(o.groupColor2);
    m_ui->selColorSwatch->setColor(o.selColor);
    m_ui->fontEdit->setText(FontText(o.VTFont));
    m_ui->confDelFileCK->setChecked(o.isConfDelFile);
    m_ui->confDelFileModifiedCK->setChecked(o.isConfDelFileModified);
    m_ui->confDelFileAllCK->setChecked(o.isConfDelFileAll);
    m_ui->confRemItemCK->setChecked(o.isConfRemItem);
    m_ui->confDelNetworkCK->setChecked(o.isConfDelNetwork);
    m_ui->playSoundCK->setChecked(o.isPlaySoundAfterSearch);
    m_ui->unsavedSessionCK->setChecked(o.isSaveSessionWarning);
    m_ui->minToTrayCK->setChecked(o.isMinToTray);
    // An empty sound path becomes tada.wav in the program folder; okBtnClick saves whatever the
    // edit shows, so pressing OK stores this default.
    if (m_options.soundFile.isEmpty())
        m_options.soundFile = m_programFolder + QStringLiteral("tada.wav");
    m_ui->soundEdit->setText(m_options.soundFile);
    refreshEnabling();
}

void TformOptions::okBtnClick()
{
    TApplicationOption &o = m_options;
    // Ticked stores 0 and unticked stores 1, the reverse of the reading in FillControls.
    o.deleteMethod = m_ui->recycleBinCK->isChecked() ? 0 : 1;
    o.allowSkip = m_ui->allowSkipCK->isChecked();
    // The size is parsed only while skipping is on; with it off, the copy keeps its previous
    // minFileSizeToSkip.
    if (o.allowSkip) {
        const int unit = m_ui->skipUnitCmb->currentIndex() == 1 ? suGB : suMB;
        const TSizeValue size = SkipSizeFromText(m_ui->skipSizeEdit->text(), unit);
        // A refused size returns without accept(), so the dialog stays open on page 0 with focus
        // on the size edit. deleteMethod and allowSkip have already been written to the copy by
        // then.
        if (!size.ok()) {
            m_prompts.error(size.error);
            m_ui->pages->setCurrentIndex(0);
            m_ui->skipSizeEdit->setFocus();
            return;
        }
        o.minFileSizeToSkip = size.bytes;
    }
    // The font has no control to read here, because fontBtnClick already wrote it into the copy.
    o.groupColor1 = m_ui->groupColor1Swatch->color();
    o.groupColor2 = m_ui->groupColor2Swatch->color();
    o.selColor = m_ui->selColorSwatch->color();
    o.isConfDelFile = m_ui->confDelFileCK->isChecked();
    o.isConfDelFileModified = m_ui->confDelFileModifiedCK->isChecked();
    o.isConfDelFileAll = m_ui->confDelFileAllCK->isChecked();
    o.isConfRemItem = m_ui->confRemItemCK->isChecked();
    o.isConfDelNetwork = m_ui->confDelNetworkCK->isChecked();
    o.isPlaySoundAfterSearch = m_ui->playSoundCK->isChecked();
    o.soundFile = m_ui->soundEdit->text();
    o.isSaveSessionWarning = m_ui->unsavedSessionCK->isChecked();
    o.isMinToTray = m_ui->minToTrayCK->isChecked();
    accept();
}

void TformOptions::defaultBtnClick()
{
    // Resets the whole copy, font and sound file included; the digest-cache and empty-folder boxes
    // keep their state because they are not part of it. FillControls then puts the tada.wav
    // default path back.
    m_options = TApplicationOption();
    FillControls();
}

void TformOptions::setUseDigestCache(bool on)
{
    m_ui->digestCacheCK->setChecked(on);
}

bool TformOptions::useDigestCache() const
{
    return m_ui->digestCacheCK->isChecked();
}

void TformOptions::setRemoveEmptyFolders(bool on)
{
    m_ui->removeEmptyFoldersCK->setChecked(on);
}

bool TformOptions::removeEmptyFolders() const
{
    return m_ui->removeEmptyFoldersCK->isChecked();
}

void TformOptions::soundBtnClick()
{
    // Browsing starts in the folder of the current path; a picked file that does not exist is
    // rejected with an error, and the edit keeps its old text.
    const QString start = QFileInfo(m_ui->soundEdit->text()).absolutePath();
    const QString picked
        = m_prompts.chooseOpenFile(QStringLiteral("Open"), QStringLiteral("Wave (*.wav)"), start);
    // Empty means the user cancelled the file dialog.
    if (picked.isEmpty())
        return;
    if (!QFileInfo(picked).isFile()) {
        m_prompts.error(picked + QStringLiteral(" not found"));
        return;
    }
    m_ui->soundEdit->setText(picked);
}

void TformOptions::fontBtnClick()
{
    // Writes into the copy at once; a font chosen before the dialog is cancelled is still not
    // kept, because the caller copies the settings back only on OK.
    const std::optional<QFont> chosen = chooseFont(m_options.VTFont.toQFont(), this);
    if (!chosen)
        return;
    m_options.VTFont.assignFrom(*chosen);
    m_ui->fontEdit->setText(FontText(m_options.VTFont));
}

void TformOptions::colorSwatchClick(QAbstractButton *button)
{
    TColorSwatch *target = swatch(button);
    // The swatch's colour is converted with the dialog's palette and the answer converted back; a
    // cancel or an invalid colour leaves the swatch unchanged.
    const std::optional<QColor> chosen = chooseColor(ColorToQColor(target->color(), palette()), this);
    if (chosen && chosen->isValid())
        target->setColor(QColorToColor(*chosen));
}

void applySplitterColor(QWidget *window, const TApplicationOption &options)
{
    // A null window is ignored, so callers may pass a result window that does not exist.
    if (!window)
        return;
    QPalette palette = window->palette();
    // Only the Window role changes; every other role keeps the window's current palette.
    palette.setColor(QPalette::Window, ColorToQColor(options.splitterColor, QPalette()));
    window->setPalette(palette);
}

bool optionsActExecute(const TOptionsContext &context)
{
    // Precondition: context.options and context.prompts must be non-null, while resultForm and
    // mainWindow may be null.
    TApplicationOption &options = *context.options;
    // The list's font as the user sees it now.
    if (context.resultForm)
        options.VTFont.assignFrom(context.resultForm->list()->font());
    // The list's font goes into the real settings before the dialog opens, so a cancelled dialog
    // still leaves that font in the settings saved below.
    TformOptions dialog(*context.prompts, context.programFolder, context.mainWindow);
    // Copied in and shown again, because the constructor filled the controls from default values.
    dialog.options().CopyFrom(options);
    dialog.FillControls();
    dialog.setUseDigestCache(options.useDigestCache);
    dialog.setRemoveEmptyFolders(options.removeEmptyFolders);
    // Centred on the screen.
    dialog.adjustSize();
    // Uses the main window's screen, or the primary screen when there is no main window; the move
    // is skipped when neither gives a screen.
    if (const QScreen *screen
        = context.mainWindow ? context.mainWindow->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    // A rejected dialog leaves options as they were, except for the font taken from the list
    // above.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        options.CopyFrom(dialog.options());
        // These two boxes are outside the copy that CopyFrom brings back, so they are read on
        // their own.
        options.useDigestCache = dialog.useDigestCache();
        options.removeEmptyFolders = dialog.removeEmptyFolders();
        if (context.resultForm)
            context.resultForm->RefreshPref();
        // The main window's own lists follow the list preferences too.
        if (context.mainWindow)
            for (QTreeView *list : context.mainWindow->findChildren<QTreeView *>(QStringLiteral("VET")))
                applyVSTPreferences(list, options);
        // Both windows get the new background colour; applySplitterColor skips a null result
        // window.
        applySplitterColor(context.mainWindow, options);
        applySplitterColor(context.resultForm, options);
        if (context.resultForm)
            context.resultForm->update();
    }
    // Written on both outcomes, so a cancel still saves the list font; a failed write is shown as
    // an error but does not change the return value.
    QString error;
    if (!options.SaveToIni(context.settingsPath, &error))
        context.prompts->error(error);
    return accepted;
}

} // namespace brx
