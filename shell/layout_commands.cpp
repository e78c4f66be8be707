/*
 * Binds the two layout commands to one routine that checks the printer drivers and then opens the
 * designer, with or without a new name.
 */
#include "shell/layout_commands.h"

#include "reporting/advanced_report.h"
#include "resources/command_ids.h"
#include "shell/command_table.h"
#include "shell/main_frame.h"

#include <QString>

int DoMainWndDesignReportLayout(QWidget* owner, bool allowNew)
{
    // A failed check ends here with 0, before the designer opens.
    if (!CheckPrinterDrivers(owner))
        return 0;
    QString path;
    return DesignReportLayout(owner, path, allowNew);
}

void AddLayoutCommands(CommandTable& commands, CMainFrame& frame)
{
    using namespace ids;
    commands.On(ID_REPORT_LAYOUT_NEW, [&frame](int) { DoMainWndDesignReportLayout(&frame, true); });
    commands.On(ID_REPORT_LAYOUT_EDIT,
                [&frame](int) { DoMainWndDesignReportLayout(&frame, false); });
}
