#pragma once

// Printing a list: the record list asks for a job over its rows and columns; the printing code
// installs the factory that makes one. Until it does, nothing is printed.

#include <functional>
#include <memory>

class QAbstractItemView;

/// A print job.
class GPrintJob {
public:
    enum Result : int {
        kPrinted = 0,
        kDialogCancelled = 1,
        kPrinterFailed = 2,
        kDocumentFailed = 3,
    };
    virtual ~GPrintJob() = default;
    virtual int Print() = 0;
};

/// Makes the print job over a list's rows and columns; `showDialog` 0 prints to the default
/// printer without asking.
using ListPrintJobFactory =
    std::function<std::unique_ptr<GPrintJob>(QAbstractItemView* list, int showDialog)>;

/// The installed factory (empty until the printing code installs one); installing returns the
/// one replaced.
ListPrintJobFactory SetListPrintJobFactory(ListPrintJobFactory factory);
/// Whether printing code has installed a factory.
bool HasListPrintJobFactory();
/// A job from the installed factory, or null when none is installed.
std::unique_ptr<GPrintJob> MakeListPrintJob(QAbstractItemView* list, int showDialog);
