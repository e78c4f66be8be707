#pragma once

// The QuickBooks, Quicken and Timeslips exports of the checked records. Each checks every
// character before it writes (the files are Windows-1252), and ends in the post-export
// processing only when every record reached the file without a write error.

#include "core/records/record_id_lists.h"

#include <QList>

#include <functional>

class CHourloomDoc;
class CVORec;
class QWidget;

/// What an export needs of the main window: the owner of its dialogs and messages, the document
/// that holds the records, and the post-export processing of the records written.
struct ExportHost {
    QWidget* owner = nullptr;
    const CHourloomDoc* document = nullptr;
    std::function<int(const UnivDataRefCol&)> processAfterExport;
};

/// The records of `ids` in list order, up to the first one the document no longer holds.
struct FoundRecords {
    QList<const CVORec*> records;
    bool complete = true;
};
FoundRecords FindExportRecords(const CHourloomDoc& document, const UnivDataRefCol& ids);

/// The Quicken export: its options, the file, the records, the post-export processing. 1 when
/// it ran or was cancelled, 0 when the file could not be created.
int DoMainWndExportQuicken(const ExportHost& host, const UnivDataRefCol& records);
/// The QuickBooks Timer export of time records.
void DoMainWndExportQuickBooksTimer(const ExportHost& host, const UnivDataRefCol& records);
/// The QuickBooks transaction export of expense records.
void DoMainWndExportQuickBooksTransactions(const ExportHost& host, const UnivDataRefCol& records);
/// The Timeslips export of time or expense records.
void DoMainWndExportTimeslips(const ExportHost& host, const UnivDataRefCol& records);
