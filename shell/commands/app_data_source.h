#pragma once

// What the main window's commands use of the application's data source.

#include <QString>

class CVOSrcMgr;

/// The program's database as the commands change it: its data-source manager, the user whose
/// tables are shown, and another database chosen by the user.
class AppDataSource {
public:
    virtual ~AppDataSource() = default;
    virtual CVOSrcMgr& GetDataSrcMgr() = 0;
    /// Makes `user` the table-name suffix, creating that user's tables when missing; false,
    /// changing nothing, for a name that cannot name tables or tables that cannot be made.
    virtual bool UseUserTables(const QString& user) = 0;
    /// Lets the user choose another database; `changed` is 0 when the user cancelled.
    virtual bool EditDataSource(int& changed) = 0;
};
