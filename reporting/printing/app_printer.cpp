/*
 * Keeps one printer object for the whole program and copies its selection to and from the printers
 * of single jobs. The copy covers output format, printer name, page layout, colour mode and
 * duplex; other settings, such as copies or an output file name, stay with each job.
 */
#include "reporting/printing/app_printer.h"

#include <QPageSetupDialog>
#include <QPrinter>

#include <memory>

namespace {

void CopyPrinterSelection(const QPrinter& from, QPrinter& to)
{
    if (from.outputFormat() == QPrinter::PdfFormat) {
        to.setOutputFormat(QPrinter::PdfFormat);
    } else {
        to.setOutputFormat(QPrinter::NativeFormat);
        to.setPrinterName(from.printerName());
    }
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
}

} // namespace

QPrinter& ApplicationPrinter()
{
    // Created on the first call, which must come after the application object exists, as QPrinter
    // requires one.
    static const std::unique_ptr<QPrinter> printer =
        std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void UseApplicationPrinter(QPrinter& job)
{
    CopyPrinterSelection(ApplicationPrinter(), job);
}

void KeepApplicationPrinter(const QPrinter& chosen)
{
    // A dialog may have worked on the application's printer itself, which then already holds the
    // choice.
    if (&chosen != &ApplicationPrinter())
        CopyPrinterSelection(chosen, ApplicationPrinter());
}

bool ShowApplicationPageSetup(QWidget* owner)
{
    QPageSetupDialog dialog(&ApplicationPrinter(), owner);
    return dialog.exec() == QDialog::Accepted;
}
