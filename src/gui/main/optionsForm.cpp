#include "gui/main/optionsForm.h"

#include "config/OptionsText.h"
#include "config/Prompts.h"
#include "gui/results/checkContentMainForm.h"
#include "gui/widgets/VSTPreferences.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace brx {

namespace {

// A colour swatch: a framed rectangle in its colour, opened with a click
// (on release of the mouse button, as buttons do) or the space key.
class TColorSwatch final : public QAbstractButton
{
public:
    explicit TColorSwatch(const QString &name, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name);
        setToolTip(name);
        setMinimumSize(60, 22);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    TColor color() const { return m_color; }
    void setColor(TColor color)
    {
        m_color = color;
        setAccessibleDescription(QColor(ColorToQColor(color, palette())).name());
        update();
    }

    QSize sizeHint() const override { return { 80, 22 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect box = rect().adjusted(1, 1, -2, -2);
        painter.fillRect(box, ColorToQColor(m_color, palette()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(box);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect();
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

private:
    TColor m_color = 0;
};

TColorSwatch *swatch(QAbstractButton *button)
{
    return static_cast<TColorSwatch *>(button);
}

QCheckBox *checkBox(const QString &caption, const char *name)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(caption);
    return box;
}

QLabel *boldLabel(const QString &caption)
{
    auto *label = new QLabel(caption);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A ".." button: its hint names what it chooses.
QPushButton *browseButton(const QString &hint, const char *name)
{
    auto *button = new QPushButton(QStringLiteral(".."));
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 3);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TformOptions::TformOptions(IPrompts &prompts, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("formOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setAccessibleName(QStringLiteral("Options"));

    chooseColor = [](const QColor &initial, QWidget *owner) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, owner);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    chooseFont = [](const QFont &initial, QWidget *owner) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, owner);
        if (!ok)
            return std::nullopt;
        return chosen;
    };

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setAccessibleName(QStringLiteral("Pages"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_pages->addTab(buildResultListPage(), QStringLiteral("Result List"));

    m_defaultBtn = new QPushButton(QStringLiteral("Default"));
    m_defaultBtn->setObjectName(QStringLiteral("defaultBtn"));
    m_defaultBtn->setAccessibleName(QStringLiteral("Default"));
    m_defaultBtn->setAutoDefault(false);
    m_okBtn = new QPushButton(QStringLiteral("OK"));
    m_okBtn->setObjectName(QStringLiteral("okBtn"));
    m_okBtn->setAccessibleName(QStringLiteral("OK"));
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QStringLiteral("Cancel"));
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setAccessibleName(QStringLiteral("Cancel"));
    m_cancelBtn->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_defaultBtn);
    bottom->addStretch();
    bottom->addWidget(m_okBtn);
    bottom->addWidget(m_cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(bottom);
    // A fixed size: the pages' own.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_okBtn, &QPushButton::clicked, this, &TformOptions::okBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_defaultBtn, &QPushButton::clicked, this, &TformOptions::defaultBtnClick);
    connect(m_allowSkipCK, &QCheckBox::toggled, this, &TformOptions::refreshEnabling);
    connect(m_playSoundCK, &QCheckBox::toggled, this, &TformOptions::refreshEnabling);
    // Queued: the file, font and colour dialogs run their own event loop,
    // which must not run inside the click (a screen reader's "press" waits
    // for its answer).
    connect(m_soundBtn, &QPushButton::clicked, this, &TformOptions::soundBtnClick, Qt::QueuedConnection);
    connect(m_fontBtn, &QPushButton::clicked, this, &TformOptions::fontBtnClick, Qt::QueuedConnection);
    for (QAbstractButton *button : { m_groupColor1, m_groupColor2, m_selColor })
        connect(
            button, &QAbstractButton::clicked, this, [this, button] { colorSwatchClick(button); },
            Qt::QueuedConnection);

    FillControls();
    setUseDigestCache(m_options.useDigestCache);
}

QWidget *TformOptions::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("generalPage"));
    auto *layout = new QVBoxLayout(page);

    m_allowSkipCK = checkBox(QStringLiteral("Allow skipping when checking content"), "allowSkipCK");
    auto *sizeLabel = new QLabel(QStringLiteral("Minimum file size allowed for skipping"));
    m_skipSizeEdit = new QLineEdit;
    m_skipSizeEdit->setObjectName(QStringLiteral("skipSizeEdit"));
    m_skipSizeEdit->setAccessibleName(sizeLabel->text());
    m_skipSizeEdit->setMaximumWidth(
        m_skipSizeEdit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 12);
    sizeLabel->setBuddy(m_skipSizeEdit);
    m_skipUnitCmb = new QComboBox;
    m_skipUnitCmb->setObjectName(QStringLiteral("skipUnitCmb"));
    m_skipUnitCmb->setAccessibleName(QStringLiteral("Unit"));
    m_skipUnitCmb->addItems({ QStringLiteral("MB"), QStringLiteral("GB") });
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(20, 0, 0, 0);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(m_skipSizeEdit);
    sizeRow->addWidget(m_skipUnitCmb);
    sizeRow->addStretch();

    m_playSoundCK = checkBox(QStringLiteral("Play sound after search"), "playSoundCK");
    m_soundEdit = new QLineEdit;
    m_soundEdit->setObjectName(QStringLiteral("soundEdit"));
    m_soundEdit->setToolTip(QStringLiteral("Sound file"));
    m_soundEdit->setAccessibleName(QStringLiteral("Sound file"));
    m_soundEdit->setMinimumWidth(m_soundEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    m_soundBtn = browseButton(QStringLiteral("Choose the sound file"), "soundBtn");
    auto *soundRow = new QHBoxLayout;
    soundRow->setContentsMargins(20, 0, 0, 0);
    soundRow->addWidget(m_soundEdit, 1);
    soundRow->addWidget(m_soundBtn);

    m_digestCacheCK = checkBox(QStringLiteral("Remember file contents between searches"), "digestCacheCK");
    const QString digestHint = QStringLiteral(
        "Keep digests of the files read by a search in the data folder, so that a later search does not "
        "read an unchanged file again");
    m_digestCacheCK->setToolTip(digestHint);
    m_digestCacheCK->setAccessibleDescription(digestHint);

    m_minToTrayCK = checkBox(QStringLiteral("Minimize to tray"), "minToTrayCK");
    m_unsavedSessionCK = checkBox(QStringLiteral("Unsaved session"), "unsavedSessionCK");
    auto *warningRow = new QHBoxLayout;
    warningRow->setContentsMargins(20, 0, 0, 0);
    warningRow->addWidget(m_unsavedSessionCK);

    layout->addWidget(m_allowSkipCK);
    layout->addLayout(sizeRow);
    layout->addWidget(m_digestCacheCK);
    layout->addSpacing(8);
    layout->addWidget(m_playSoundCK);
    layout->addLayout(soundRow);
    layout->addSpacing(8);
    layout->addWidget(m_minToTrayCK);
    layout->addSpacing(8);
    layout->addWidget(boldLabel(QStringLiteral("Show warning on")));
    layout->addLayout(warningRow);
    layout->addStretch();
    return page;
}

QWidget *TformOptions::buildResultListPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("resultListPage"));
    auto *layout = new QVBoxLayout(page);

    m_recycleBinCK = checkBox(QStringLiteral("Use recycle bin on delete"), "recycleBinCK");

    auto *colours = new QGridLayout;
    auto addSwatch = [&](const QString &caption, const char *name, int row) {
        auto *button = new TColorSwatch(caption);
        button->setObjectName(QLatin1String(name));
        auto *label = new QLabel(caption);
        label->setBuddy(button);
        colours->addWidget(label, row, 0);
        colours->addWidget(button, row, 1);
        return button;
    };
    m_groupColor1 = addSwatch(QStringLiteral("Group color1"), "groupColor1Swatch", 0);
    m_groupColor2 = addSwatch(QStringLiteral("Group color2"), "groupColor2Swatch", 1);
    m_selColor = addSwatch(QStringLiteral("Selection color"), "selColorSwatch", 2);
    auto *fontLabel = new QLabel(QStringLiteral("Font"));
    m_fontEdit = new QLineEdit;
    m_fontEdit->setObjectName(QStringLiteral("fontEdit"));
    m_fontEdit->setReadOnly(true);
    m_fontEdit->setAccessibleName(QStringLiteral("Font"));
    fontLabel->setBuddy(m_fontEdit);
    m_fontBtn = browseButton(QStringLiteral("Choose the font"), "fontBtn");
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontEdit, 1);
    fontRow->addWidget(m_fontBtn);
    colours->addWidget(fontLabel, 3, 0);
    colours->addLayout(fontRow, 3, 1, 1, 2);
    colours->setColumnStretch(2, 1);

    m_confDelFileCK = checkBox(QStringLiteral("Delete file"), "confDelFileCK");
    m_confDelFileModifiedCK = checkBox(QStringLiteral("Delete modified file"), "confDelFileModifiedCK");
    m_confDelFileAllCK = checkBox(QStringLiteral("Delete all file in a group"), "confDelFileAllCK");
    m_confRemItemCK = checkBox(QStringLiteral("Remove item from list"), "confRemItemCK");
    m_confDelNetworkCK
        = checkBox(QStringLiteral("Delete file on network to recycle bin"), "confDelNetworkCK");
    auto *confirmations = new QVBoxLayout;
    confirmations->setContentsMargins(20, 0, 0, 0);
    for (QCheckBox *box :
        { m_confDelFileCK, m_confDelFileModifiedCK, m_confDelFileAllCK, m_confRemItemCK, m_confDelNetworkCK })
        confirmations->addWidget(box);

    layout->addWidget(m_recycleBinCK);
    layout->addSpacing(8);
    layout->addLayout(colours);
    layout->addSpacing(8);
    layout->addWidget(boldLabel(QStringLiteral("Show confirmation when")));
    layout->addLayout(confirmations);
    layout->addStretch();
    return page;
}

void TformOptions::refreshEnabling()
{
    m_skipSizeEdit->setEnabled(m_allowSkipCK->isChecked());
    m_skipUnitCmb->setEnabled(m_allowSkipCK->isChecked());
    // The ".." button stays usable.
    m_soundEdit->setEnabled(m_playSoundCK->isChecked());
}

void TformOptions::FillControls()
{
    const TApplicationOption &o = m_options;
    m_recycleBinCK->setChecked(o.deleteMethod != 1);
    m_allowSkipCK->setChecked(o.allowSkip);
    const TSkipSizeText size = SkipSizeToText(o.minFileSizeToSkip);
    m_skipSizeEdit->setText(size.number);
    m_skipUnitCmb->setCurrentIndex(size.unit == suGB ? 1 : 0);
    swatch(m_groupColor1)->setColor(o.groupColor1);
    swatch(m_groupColor2)->setColor(o.groupColor2);
    swatch(m_selColor)->setColor(o.selColor);
    m_fontEdit->setText(FontText(o.VTFont));
    m_confDelFileCK->setChecked(o.isConfDelFile);
    m_confDelFileModifiedCK->setChecked(o.isConfDelFileModified);
    m_confDelFileAllCK->setChecked(o.isConfDelFileAll);
    m_confRemItemCK->setChecked(o.isConfRemItem);
    m_confDelNetworkCK->setChecked(o.isConfDelNetwork);
    m_playSoundCK->setChecked(o.isPlaySoundAfterSearch);
    m_unsavedSessionCK->setChecked(o.isSaveSessionWarning);
    m_minToTrayCK->setChecked(o.isMinToTray);
    if (m_options.soundFile.isEmpty())
        m_options.soundFile = m_programFolder + QStringLiteral("tada.wav");
    m_soundEdit->setText(m_options.soundFile);
    refreshEnabling();
}

void TformOptions::okBtnClick()
{
    TApplicationOption &o = m_options;
    o.deleteMethod = m_recycleBinCK->isChecked() ? 0 : 1;
    o.allowSkip = m_allowSkipCK->isChecked();
    if (o.allowSkip) {
        const int unit = m_skipUnitCmb->currentIndex() == 1 ? suGB : suMB;
        const TSizeValue size = SkipSizeFromText(m_skipSizeEdit->text(), unit);
        if (!size.ok()) {
            m_prompts.error(size.error);
            m_pages->setCurrentIndex(0);
            m_skipSizeEdit->setFocus();
            return;
        }
        o.minFileSizeToSkip = size.bytes;
    }
    o.groupColor1 = swatch(m_groupColor1)->color();
    o.groupColor2 = swatch(m_groupColor2)->color();
    o.selColor = swatch(m_selColor)->color();
    o.isConfDelFile = m_confDelFileCK->isChecked();
    o.isConfDelFileModified = m_confDelFileModifiedCK->isChecked();
    o.isConfDelFileAll = m_confDelFileAllCK->isChecked();
    o.isConfRemItem = m_confRemItemCK->isChecked();
    o.isConfDelNetwork = m_confDelNetworkCK->isChecked();
    o.isPlaySoundAfterSearch = m_playSoundCK->isChecked();
    o.soundFile = m_soundEdit->text();
    o.isSaveSessionWarning = m_unsavedSessionCK->isChecked();
    o.isMinToTray = m_minToTrayCK->isChecked();
    accept();
}

void TformOptions::defaultBtnClick()
{
    m_options = TApplicationOption();
    FillControls();
}

void TformOptions::setUseDigestCache(bool on)
{
    m_digestCacheCK->setChecked(on);
}

bool TformOptions::useDigestCache() const
{
    return m_digestCacheCK->isChecked();
}

void TformOptions::soundBtnClick()
{
    const QString start = QFileInfo(m_soundEdit->text()).absolutePath();
    const QString picked
        = m_prompts.chooseOpenFile(QStringLiteral("Open"), QStringLiteral("Wave (*.wav)"), start);
    if (picked.isEmpty())
        return;
    if (!QFileInfo(picked).isFile()) {
        m_prompts.error(picked + QStringLiteral(" not found"));
        return;
    }
    m_soundEdit->setText(picked);
}

void TformOptions::fontBtnClick()
{
    const std::optional<QFont> chosen = chooseFont(m_options.VTFont.toQFont(), this);
    if (!chosen)
        return;
    m_options.VTFont.assignFrom(*chosen);
    m_fontEdit->setText(FontText(m_options.VTFont));
}

void TformOptions::colorSwatchClick(QAbstractButton *button)
{
    TColorSwatch *target = swatch(button);
    const std::optional<QColor> chosen = chooseColor(ColorToQColor(target->color(), palette()), this);
    if (chosen && chosen->isValid())
        target->setColor(QColorToColor(*chosen));
}

void applySplitterColor(QWidget *window, const TApplicationOption &options)
{
    if (!window)
        return;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ColorToQColor(options.splitterColor, QPalette()));
    window->setPalette(palette);
}

bool optionsActExecute(const TOptionsContext &context)
{
    TApplicationOption &options = *context.options;
    // The list's font as the user sees it now.
    if (context.resultForm)
        options.VTFont.assignFrom(context.resultForm->list()->font());
    TformOptions dialog(*context.prompts, context.programFolder, context.mainWindow);
    dialog.options().CopyFrom(options);
    dialog.FillControls();
    dialog.setUseDigestCache(options.useDigestCache);
    // Centred on the screen.
    dialog.adjustSize();
    if (const QScreen *screen
        = context.mainWindow ? context.mainWindow->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        options.CopyFrom(dialog.options());
        options.useDigestCache = dialog.useDigestCache();
        if (context.resultForm)
            context.resultForm->RefreshPref();
        // The main window's own lists follow the list preferences too.
        if (context.mainWindow)
            for (QTreeView *list : context.mainWindow->findChildren<QTreeView *>(QStringLiteral("VET")))
                applyVSTPreferences(list, options);
        applySplitterColor(context.mainWindow, options);
        applySplitterColor(context.resultForm, options);
        if (context.resultForm)
            context.resultForm->update();
    }
    QString error;
    if (!options.SaveToIni(context.settingsPath, &error))
        context.prompts->error(error);
    return accepted;
}

} // namespace brx
