#include "shell/commands/about_box.h"

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "platform/memory_status.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "ui_about_box.h"

#include <QDialog>
#include <QLabel>

namespace {

constexpr int kMajorVersion = 8;
constexpr int kMinorVersion = 0;
constexpr int kBuildNumber = 412;
constexpr int kDialogId = 105;
constexpr int kVersionControl = 1010;
/// The handheld's box shows the version in a control of its own.
constexpr int kDeviceVersionControl = 1008;
constexpr quint64 kKilobyte = 1024;

/// "<size>KB (<free part>%)", or without the share when the total is 0.
QString FreeLine(quint64 available, quint64 total, int withShare, int withoutShare)
{
    const quint64 kilobytes = available / kKilobyte;
    if (total == 0)
        return FormatText(GetResString(withoutShare), {kilobytes});
    // Free memory never passes its total, so available * 100 stays far inside 64 bits.
    return FormatText(GetResString(withShare), {kilobytes, available * 100 / total});
}

} // namespace

QString GetVersionText()
{
    return FormatText(GetResString(ids::IDS_VERSION_FORMAT),
                      {kMajorVersion, kMinorVersion, kBuildNumber});
}

QList<std::pair<int, QString>> AboutMemoryLines(const MemoryStatus& status)
{
    using namespace ids;
    return {
        {1000, FormatText(GetResString(IDS_MEMORY_LOAD), {status.memoryLoad})},
        {1001, FormatText(GetResString(IDS_PHYSICAL_MEMORY_KB), {status.totalPhys / kKilobyte})},
        {1002, FreeLine(status.availPhys, status.totalPhys, IDS_FREE_PHYSICAL_MEMORY_KB_25289,
                        IDS_FREE_PHYSICAL_MEMORY_KB_25290)},
        {1004, FormatText(GetResString(IDS_PAGING_FILE_KB), {status.totalPageFile / kKilobyte})},
        {1005, FreeLine(status.availPageFile, status.totalPageFile, IDS_FREE_PAGING_FILE_KB_25292,
                        IDS_FREE_PAGING_FILE_KB_25293)},
        {1006, FormatText(GetResString(IDS_VIRTUAL_MEMORY_KB), {status.totalVirtual / kKilobyte})},
        {1003, FreeLine(status.availVirtual, status.totalVirtual, IDS_FREE_VIRTUAL_MEMORY_KB_25295,
                        IDS_FREE_VIRTUAL_MEMORY_KB_25296)},
    };
}

int DoMainWndAbout(QWidget* owner)
{
    QDialog dialog(owner);
    // The handheld's full-screen box: its template's texts, "ok" in its title strip.
    const bool device = BuildHandheldDialog(kDialogId, &dialog) != nullptr;
    if (!device) {
        Ui::AboutBox ui;
        ui.setupUi(&dialog);
    }
    FindCtl<QLabel>(&dialog, device ? kDeviceVersionControl : kVersionControl)
        ->setText(GetVersionText());
    for (const auto& [control, text] : AboutMemoryLines(ReadMemoryStatus())) {
        auto* line = FindCtl<QLabel>(&dialog, control);
        line->setText(text);
        // On the device's narrow screen a line wraps, from the top of its place, rather than
        // being cut where its place ends.
        if (device) {
            line->setWordWrap(true);
            line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
    }
    dialog.exec();
    return 0;
}
