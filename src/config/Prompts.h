#pragma once

#include <QString>
#include <QStringList>

namespace brx {

// Buttons and answers of a message box.
enum class PromptButton { Ok, Cancel, Yes, No, YesToAll, NoToAll, Abort, Retry, Ignore };
enum class PromptButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    YesNoCancelNoToAllYesToAll, // Yes, No, Cancel, No to All, Yes to All
};
enum class PromptIcon { None, Information, Warning, Error, Question };

// What a confirmation box with an "Always answer ..." check box returned.
struct AlwaysAnswer
{
    PromptButton button = PromptButton::Cancel;
    bool alwaysTicked = false;
};

// Every message box, confirmation and file or folder dialog goes through this
// seam. The desktop answers with real dialogs; tests and the command line
// answer with scripted answers.
class IPrompts
{
public:
    virtual ~IPrompts() = default;

    virtual void information(const QString &text, const QString &caption = {}) = 0;
    virtual void warning(const QString &text, const QString &caption = {}) = 0;
    virtual void error(const QString &text, const QString &caption = {}) = 0;
    virtual PromptButton ask(
        const QString &text, const QString &caption, PromptButtons buttons, PromptIcon icon)
        = 0;
    // A message box with an extra check box captioned alwaysCaption.
    virtual AlwaysAnswer askWithAlways(const QString &text, const QString &caption,
        const QString &alwaysCaption, PromptButtons buttons, PromptIcon icon)
        = 0;
    // Empty when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &startFolder) = 0;
    virtual QString chooseOpenFile(const QString &title, const QString &filter, const QString &startFolder)
        = 0;
    virtual QString chooseSaveFile(const QString &title, const QString &filter, const QString &startFolder)
        = 0;
};

// The shared confirmation box. When flag is given and false, returns
// defaultAnswer without asking. Otherwise asks, and afterwards sets *flag to
// the negation of the "Always answer ..." check box.
PromptButton ConfirmWithAlways(IPrompts &prompts, const QString &text, const QString &caption,
    const QString &alwaysCaption, PromptButton defaultAnswer, bool *flag, PromptButtons buttons,
    PromptIcon icon);

} // namespace brx
