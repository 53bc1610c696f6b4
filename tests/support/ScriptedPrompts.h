#pragma once

#include "config/Prompts.h"

#include <QList>
#include <QStringList>

// Answers every message box and dialog from queues the test fills, and records
// everything shown. When a queue is empty the fallback answer is given and the
// text is also recorded in unanswered(), so a test can tell that an
// unexpected question was asked.
class ScriptedPrompts : public brx::IPrompts
{
public:
    struct Shown
    {
        QString kind; // "information", "warning", "error", "ask", "askWithAlways", "chooseFolder", ...
        QString text; // the message, or the dialog's title
        QString caption; // for file dialogs: the start folder or the filter
        QString alwaysCaption; // askWithAlways only
        brx::PromptButtons buttons = brx::PromptButtons::Ok;
        brx::PromptIcon icon = brx::PromptIcon::None;
    };

    // --- what the test scripts ---
    QList<brx::PromptButton> answers; // for ask()
    QList<brx::AlwaysAnswer> alwaysAnswers; // for askWithAlways()
    QStringList folders; // for chooseFolder()
    QStringList openFiles; // for chooseOpenFile()
    QStringList saveFiles; // for chooseSaveFile()
    brx::PromptButton fallbackAnswer = brx::PromptButton::Cancel;

    // --- what the test reads ---
    QList<Shown> shown;
    QStringList texts() const; // every text shown, in order
    bool wasShown(const QString &text) const { return texts().contains(text); }
    const QStringList &unanswered() const { return m_unanswered; }

    void information(const QString &text, const QString &caption = {}) override;
    void warning(const QString &text, const QString &caption = {}) override;
    void error(const QString &text, const QString &caption = {}) override;
    brx::PromptButton ask(const QString &text, const QString &caption, brx::PromptButtons buttons,
        brx::PromptIcon icon) override;
    brx::AlwaysAnswer askWithAlways(const QString &text, const QString &caption, const QString &alwaysCaption,
        brx::PromptButtons buttons, brx::PromptIcon icon) override;
    QString chooseFolder(const QString &title, const QString &startFolder) override;
    QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder) override;
    QString chooseSaveFile(const QString &title, const QString &filter, const QString &startFolder) override;

private:
    QString takePath(QStringList &queue, const QString &title);

    QStringList m_unanswered;
};
