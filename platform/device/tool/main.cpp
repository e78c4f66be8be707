/*
 * Answers an information request, such as one for the usage text, before any Qt application object
 * exists; otherwise it hands the arguments, without the program's name, to device_tool::Run.
 */
#include "platform/device/tool/device_tool.h"
#include "platform/program_folder.h"
#include "platform/program_info.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (const std::optional<int> code =
            AnswerInfoRequest(argc, argv, "hl-device", device_tool::UsageText()))
        return *code;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString programFolder;
    GetProgramFolder(programFolder);
    return device_tool::Run(QCoreApplication::arguments().mid(1), out, err, programFolder);
}
