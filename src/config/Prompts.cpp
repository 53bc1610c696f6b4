#include "config/Prompts.h"

namespace brx {

PromptButton ConfirmWithAlways(IPrompts &prompts, const QString &text, const QString &caption,
    const QString &alwaysCaption, PromptButton defaultAnswer, bool *flag, PromptButtons buttons,
    PromptIcon icon)
{
    // A switched-off confirmation answers for the user without showing anything.
    if (flag && !*flag)
        return defaultAnswer;
    const AlwaysAnswer answer = prompts.askWithAlways(text, caption, alwaysCaption, buttons, icon);
    if (flag)
        *flag = !answer.alwaysTicked;
    return answer.button;
}

} // namespace brx
