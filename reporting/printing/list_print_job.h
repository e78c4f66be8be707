#pragma once

// Printing a list: the record list asks for a job over its rows and columns; the printing code
// installs the factory that makes one. Until it does, nothing is printed.

#include <QtCore/qnamespace.h>

#include <functional>
#include <memory>

class QAbstractItemView;

/// Roles a list's model may answer for its printing.
namespace list_print {
/// A cell's text on paper, where the list shows something other than its display text (a mark
/// for a tick, the note's text for a note icon); a cell without it prints its display text.
inline constexpr int kCellTextRole = Qt::UserRole + 64;
/// Of the horizontal header: how many leading columns every group of a list wider than the page
/// repeats (1 when the model does not say), so that each printed row keeps the columns that tell
/// which row it is.
inline constexpr int kRepeatedColumnsRole = Qt::UserRole + 65;
} // namespace list_print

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
