/*
 * Answers a lone help or version argument and leaves other command lines to the caller.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <cstring>

const char* ProgramVersion()
{
    return HOURLOOM_VERSION;
}

std::optional<int> AnswerInfoRequest(int argc, char** argv, const char* program, const char* usage)
{
    if (argc != 2)
        return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(usage, stdout);
    else if (std::strcmp(argv[1], "--version") == 0)
        std::printf("%s %s\n", program, ProgramVersion());
    else
        return std::nullopt;
    // Flushing here lets a failed write of buffered output show as exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
