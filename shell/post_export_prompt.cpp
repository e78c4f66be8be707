/*
 * Keeps the prompt in one function-local static, created on first use, so it can be installed
 * whatever the initialisation order.
 */
#include "shell/post_export_prompt.h"

#include <utility>

namespace {

PostExportPrompt& Slot()
{
    static PostExportPrompt prompt;
    return prompt;
}

} // namespace

PostExportPrompt SetPostExportPrompt(PostExportPrompt prompt)
{
    return std::exchange(Slot(), std::move(prompt));
}

int AskPostExportAction()
{
    const PostExportPrompt& prompt = Slot();
    return prompt ? prompt() : 1;
}
