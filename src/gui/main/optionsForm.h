#pragma once

#include "config/ApplicationOption.h"

#include <QColor>
#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace Ui {
class TformOptions;
}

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
    ~TformOptions() override;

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
    // Kept apart from the settings Default resets, as the digest cache is.
    void setRemoveEmptyFolders(bool on);
    bool removeEmptyFolders() const;
    // The ".." buttons and the colour swatches.
    void soundBtnClick();
    void fontBtnClick();
    void colorSwatchClick(QAbstractButton *swatch);

    // The colour and font dialogs; nullopt when the user cancels. Tests
    // replace them.
    std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)> chooseColor;
    std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)> chooseFont;

private:
    void refreshEnabling();

    std::unique_ptr<Ui::TformOptions> m_ui;
    IPrompts &m_prompts;
    QString m_programFolder;
    TApplicationOption m_options;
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
