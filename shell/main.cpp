#include "shell/hourloom_app.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hourloom"));
    // Numbers in files, SQL and reports never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    CHourloomApp app;
    if (!app.InitApplication())
        return 1;
    if (!app.InitInstance())
        return 0;
    return QApplication::exec();
}
