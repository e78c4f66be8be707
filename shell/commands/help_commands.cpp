#include "shell/commands/help_commands.h"

#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "platform/program_folder.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

HelpViewer& InstalledViewer()
{
    static HelpViewer viewer;
    return viewer;
}

} // namespace

bool OpenHelpFile(QWidget* owner, const QString& path)
{
    const HelpViewer& viewer = InstalledViewer();
    const QUrl page = QUrl::fromLocalFile(path);
    // The desktop's opener reports success before it looks at the file, so a missing manual
    // is found here; a manual that is there but cannot be shown says what is missing instead.
    const bool installed = QFileInfo(path).isFile();
    if (installed && (viewer ? viewer(page) : QDesktopServices::openUrl(page)))
        return true;
    const int text = installed ? ids::IDS_HELP_VIEWER_MISSING : ids::IDS_HELP_FILE_NOT_INSTALLED;
    AppMessageBox(owner, FormatText(GetResString(static_cast<quint32>(text)), {path}),
                  GetResString(ids::IDS_HELP_23606), MB_OK | MB_ICONINFORMATION);
    return false;
}

HelpViewer SetHelpViewer(HelpViewer viewer)
{
    return std::exchange(InstalledViewer(), std::move(viewer));
}

QString HelpFilePath()
{
    QString folder;
    GetProgramFolder(folder);
    return QDir(folder).filePath(QStringLiteral("manual/index.html"));
}

int DoMainWndHelpContents(QWidget* owner)
{
    OpenHelpFile(owner, HelpFilePath());
    return 0;
}

int DoMainWndHelpIndex(QWidget* owner)
{
    OpenHelpFile(owner, HelpFilePath());
    return 0;
}
