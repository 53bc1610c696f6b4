/*
 * Every prompt is appended to shown with its kind, texts, buttons and icon. Questions and file
 * choosers take their answers from queues the test fills, front first, so answers must be queued
 * in the order the prompts come. A prompt that finds its queue empty is noted as unanswered and
 * gets a fallback.
 */
#include "ScriptedPrompts.h"

using namespace brx;

QStringList ScriptedPrompts::texts() const
{
    QStringList all;
    for (const Shown &item : shown)
        all << item.text;
    return all;
}

void ScriptedPrompts::information(const QString &text, const QString &caption)
{
    shown.append(
        { QStringLiteral("information"), text, caption, {}, PromptButtons::Ok, PromptIcon::Information });
}

void ScriptedPrompts::warning(const QString &text, const QString &caption)
{
    shown.append({ QStringLiteral("warning"), text, caption, {}, PromptButtons::Ok, PromptIcon::Warning });
}

void ScriptedPrompts::error(const QString &text, const QString &caption)
{
    shown.append({ QStringLiteral("error"), text, caption, {}, PromptButtons::Ok, PromptIcon::Error });
}

PromptButton ScriptedPrompts::ask(
    const QString &text, const QString &caption, PromptButtons buttons, PromptIcon icon)
{
    shown.append({ QStringLiteral("ask"), text, caption, {}, buttons, icon });
    // With no scripted answer left, the text is noted and fallbackAnswer is returned.
    if (answers.isEmpty()) {
        m_unanswered << text;
        return fallbackAnswer;
    }
    return answers.takeFirst();
}

AlwaysAnswer ScriptedPrompts::askWithAlways(const QString &text, const QString &caption,
    const QString &alwaysCaption, PromptButtons buttons, PromptIcon icon)
{
    shown.append({ QStringLiteral("askWithAlways"), text, caption, alwaysCaption, buttons, icon });
    if (alwaysAnswers.isEmpty()) {
        m_unanswered << text;
        // The fallback never sets the always choice.
        return { fallbackAnswer, false };
    }
    return alwaysAnswers.takeFirst();
}

QString ScriptedPrompts::takePath(QStringList &queue, const QString &title)
{
    if (queue.isEmpty()) {
        m_unanswered << title;
        return {}; // cancelled
    }
    return queue.takeFirst();
}

QString ScriptedPrompts::chooseFolder(const QString &title, const QString &startFolder)
{
    shown.append(
        { QStringLiteral("chooseFolder"), title, startFolder, {}, PromptButtons::Ok, PromptIcon::None });
    return takePath(folders, title);
}

QString ScriptedPrompts::chooseOpenFile(
    const QString &title, const QString &filter, const QString &startFolder)
{
    shown.append(
        { QStringLiteral("chooseOpenFile"), title, filter, {}, PromptButtons::Ok, PromptIcon::None });
    return takePath(openFiles, title);
}

QString ScriptedPrompts::chooseSaveFile(
    const QString &title, const QString &filter, const QString &startFolder)
{
    shown.append(
        { QStringLiteral("chooseSaveFile"), title, filter, {}, PromptButtons::Ok, PromptIcon::None });
    return takePath(saveFiles, title);
}
