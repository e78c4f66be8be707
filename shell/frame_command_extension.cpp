/*
 * Keeps one process-wide extension in a function-local static, made on first use, which the setter
 * swaps out and the runner calls unless empty.
 */
#include "shell/frame_command_extension.h"

#include <utility>

namespace {

FrameCommandExtension& Slot()
{
    static FrameCommandExtension extension;
    return extension;
}

} // namespace

FrameCommandExtension SetFrameCommandExtension(FrameCommandExtension extension)
{
    return std::exchange(Slot(), std::move(extension));
}

void ExtendFrameCommands(CommandTable& table, CMainFrame& frame)
{
    if (const FrameCommandExtension& extension = Slot())
        extension(table, frame);
}
