/*
 * Keeps one process-wide factory behind a function-local static and makes list print jobs through
 * it; with none installed, a request yields null.
 */
#include "reporting/printing/list_print_job.h"

#include <utility>

namespace {

ListPrintJobFactory& installedPrintFactory()
{
    static ListPrintJobFactory factory;
    return factory;
}

} // namespace

ListPrintJobFactory SetListPrintJobFactory(ListPrintJobFactory factory)
{
    // Passing an empty factory uninstalls the current one.
    return std::exchange(installedPrintFactory(), std::move(factory));
}

bool HasListPrintJobFactory()
{
    return static_cast<bool>(installedPrintFactory());
}

std::unique_ptr<GPrintJob> MakeListPrintJob(QAbstractItemView* list, int showDialog)
{
    const ListPrintJobFactory& factory = installedPrintFactory();
    return factory ? factory(list, showDialog) : nullptr;
}
