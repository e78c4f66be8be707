// hl-desktop-icons: writes the program icon, drawn as the resource library draws it, as PNG
// files for the desktop's icon theme: "<out>/<size>x<size>/apps/hourloom.png". Run by the
// build; the files are installed with the program.
//
//   hl-desktop-icons <out folder>

#include "resources/command_ids.h"
#include "resources/drawn_images.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "Usage: hl-desktop-icons <out folder>\n");
        return 2;
    }
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[1]).arg(size);
        const QImage icon = drawn_images::Icon(ids::IDI_MAIN_WINDOW, size);
        if (icon.isNull() || !QDir().mkpath(folder) ||
            !icon.save(folder + QStringLiteral("/hourloom.png"), "PNG")) {
            std::fprintf(stderr, "The %dx%d icon cannot be written to %s.\n", size, size,
                         qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
