#pragma once

// Printing a list into recorded pages instead of on a printer: each page's drawing steps can be
// read back and their texts checked.

#include "reporting/printing/list_ctrl_print.h"
#include "reporting/printing/print_surface.h"

#include <QRect>

#include <memory>

namespace testsupport {

/// A list print job on pages of 8 by 10 inches (print units), kept in `recorded`.
class RecordedListJob : public CListCtrlPrintJob {
public:
    using CListCtrlPrintJob::CListCtrlPrintJob;
    RecordedPrintSurface* recorded = nullptr;

protected:
    bool PrintsToFile() const override { return false; }
    std::unique_ptr<PrintSurface> CreatePrinterDC() override
    {
        auto surface = std::make_unique<RecordedPrintSurface>(QRect(0, 0, 4800, 6000));
        recorded = surface.get();
        return surface;
    }
};

} // namespace testsupport
