/*
 * Declares DialogPrompts, the IPrompts implementation that shows its messages and file choosers as
 * dialogs over a parent window held by a guarded pointer.
 */
#pragma once

#include "config/Prompts.h"

#include <QPointer>
#include <QWidget>

namespace brx {

// The prompts of the desktop program: message boxes and the desktop's file
// and folder dialogs, over the given window.
class DialogPrompts final : public IPrompts
{
public:
    explicit DialogPrompts(QWidget *parent = nullptr);
    // Later prompts use the new window; a dialog already open keeps the parent it was made with.
    void setParentWindow(QWidget *parent) { m_parent = parent; }

    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    PromptButton ask(
        const QString &text, const QString &caption, PromptButtons buttons, PromptIcon icon) override;
    AlwaysAnswer askWithAlways(const QString &text, const QString &caption, const QString &alwaysCaption,
        PromptButtons buttons, PromptIcon icon) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &startFolder) override;

private:
    // QPointer becomes null when the window is destroyed, so later dialogs open without a parent
    // rather than over a deleted widget.
    QPointer<QWidget> m_parent;
};

} // namespace brx
