/*
 * Normalises the executable's folder path, which Qt derives once an application object exists.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>

void GetProgramFolder(QString& folder)
{
    folder = QDir::cleanPath(QCoreApplication::applicationDirPath());
}
