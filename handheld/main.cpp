#include "core/values/build_variant.h"
#include "core/values/locale_source.h"
#include "handheld/handheld_app.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    SetBuildVariant(BuildVariant::Handheld);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HourloomCE"));
    // Dates in the controls read as the rest of the program writes them.
    QLocale::setDefault(ProgramLocale());
    // Numbers in files, SQL and reports never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    HandheldApp app;
    if (const std::optional<int> code = app.Start(QApplication::arguments()))
        return *code;
    return QApplication::exec();
}
