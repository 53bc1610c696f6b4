#pragma once

#include "config/ApplicationOption.h"

#include <QColor>
#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace brx {

class IPrompts;
class TformCheckContentMain;

// The "Options" dialog: edits a private copy of the settings and fills it
// from its controls on "OK"; the caller copies it back.
class TformOptions : public QDialog
{
    Q_OBJECT
public:
    TformOptions(IPrompts &prompts, const QString &programFolder, QWidget *parent = nullptr);

    // The dialog's copy; it starts with the constructor defaults.
    TApplicationOption &options() { return m_options; }
    // Shows the copy in the controls (done before the dialog is shown, and
    // again by "Default").
    void FillControls();

    // "OK": the controls into the copy, then closes with the OK result; a
    // size for skipping that is refused shows its error and keeps the dialog.
    void okBtnClick();
    // "Default": the copy back to the constructor defaults, shown again.
    void defaultBtnClick();
    // The digest cache has a box of its own, outside the copy: "Default"
    // leaves it as it is.
    void setUseDigestCache(bool on);
    bool useDigestCache() const;
    // The ".." buttons and the colour swatches.
    void soundBtnClick();
    void fontBtnClick();
    void colorSwatchClick(QAbstractButton *swatch);

    // The colour and font dialogs; nullopt when the user cancels. Tests
    // replace them.
    std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)> chooseColor;
    std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)> chooseFont;

    QTabWidget *pages() const { return m_pages; }
    QCheckBox *allowSkipCK() const { return m_allowSkipCK; }
    QLineEdit *skipSizeEdit() const { return m_skipSizeEdit; }
    QComboBox *skipUnitCmb() const { return m_skipUnitCmb; }
    QCheckBox *playSoundCK() const { return m_playSoundCK; }
    QLineEdit *soundEdit() const { return m_soundEdit; }
    QPushButton *soundBtn() const { return m_soundBtn; }
    QCheckBox *minToTrayCK() const { return m_minToTrayCK; }
    QCheckBox *digestCacheCK() const { return m_digestCacheCK; }
    QCheckBox *unsavedSessionCK() const { return m_unsavedSessionCK; }
    QCheckBox *recycleBinCK() const { return m_recycleBinCK; }
    QAbstractButton *groupColor1Swatch() const { return m_groupColor1; }
    QAbstractButton *groupColor2Swatch() const { return m_groupColor2; }
    QAbstractButton *selColorSwatch() const { return m_selColor; }
    QLineEdit *fontEdit() const { return m_fontEdit; }
    QPushButton *fontBtn() const { return m_fontBtn; }
    QCheckBox *confDelFileCK() const { return m_confDelFileCK; }
    QCheckBox *confDelFileModifiedCK() const { return m_confDelFileModifiedCK; }
    QCheckBox *confDelFileAllCK() const { return m_confDelFileAllCK; }
    QCheckBox *confRemItemCK() const { return m_confRemItemCK; }
    QCheckBox *confDelNetworkCK() const { return m_confDelNetworkCK; }
    QPushButton *defaultBtn() const { return m_defaultBtn; }
    QPushButton *okBtn() const { return m_okBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }

private:
    QWidget *buildGeneralPage();
    QWidget *buildResultListPage();
    void refreshEnabling();

    IPrompts &m_prompts;
    QString m_programFolder;
    TApplicationOption m_options;

    QTabWidget *m_pages = nullptr;
    QCheckBox *m_allowSkipCK = nullptr;
    QLineEdit *m_skipSizeEdit = nullptr;
    QComboBox *m_skipUnitCmb = nullptr;
    QCheckBox *m_playSoundCK = nullptr;
    QLineEdit *m_soundEdit = nullptr;
    QPushButton *m_soundBtn = nullptr;
    QCheckBox *m_minToTrayCK = nullptr;
    QCheckBox *m_digestCacheCK = nullptr;
    QCheckBox *m_unsavedSessionCK = nullptr;
    QCheckBox *m_recycleBinCK = nullptr;
    QAbstractButton *m_groupColor1 = nullptr;
    QAbstractButton *m_groupColor2 = nullptr;
    QAbstractButton *m_selColor = nullptr;
    QLineEdit *m_fontEdit = nullptr;
    QPushButton *m_fontBtn = nullptr;
    QCheckBox *m_confDelFileCK = nullptr;
    QCheckBox *m_confDelFileModifiedCK = nullptr;
    QCheckBox *m_confDelFileAllCK = nullptr;
    QCheckBox *m_confRemItemCK = nullptr;
    QCheckBox *m_confDelNetworkCK = nullptr;
    QPushButton *m_defaultBtn = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};

// What the main window's "Options" action works with.
struct TOptionsContext
{
    TApplicationOption *options = nullptr; // the program's settings
    QString settingsPath; // DataFolder + "pair2Gon 1.0.ini"
    QString programFolder;
    IPrompts *prompts = nullptr;
    TformCheckContentMain *resultForm = nullptr;
    QWidget *mainWindow = nullptr;
};

// The "Options" action: the result list's font into the settings, the
// dialog on a copy; on "OK" the copy back with the digest cache's box, the
// result window's preferences and the background colour applied. The settings file is written however
// the dialog closed. True when closed with "OK".
bool optionsActExecute(const TOptionsContext &context);

// The settings' background colour (splitterColor) for a window.
void applySplitterColor(QWidget *window, const TApplicationOption &options);

} // namespace brx
