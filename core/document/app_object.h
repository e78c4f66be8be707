#pragma once

class CCommandInfoMap;
class CERecord;
class CTRecord;
class CHourloomDoc;
class PulldownInfoCache;
class TerminologyMap;

/// What the running program offers the shared services: its pulldown cache with the
/// terminology map, the command information map, and the document of the active view. The
/// desktop program's application object is the one installed while the program runs.
class HourloomAppObject {
public:
    virtual ~HourloomAppObject() = default;

    /// Null before start-up made the cache and again after closing freed it.
    virtual PulldownInfoCache* GetPulldownCache() = 0;
    /// The map that names the record fields; null without a pulldown cache.
    virtual TerminologyMap* GetTerminologyMap() = 0;
    virtual CCommandInfoMap& GetCommandInfoMap() = 0;
    /// The document of the main window's active view; null without one.
    virtual CHourloomDoc* GetActiveDocument() = 0;

    /// The records the record dialogs edit in place, made at start-up and kept until exit: the
    /// working time record, the time picker's and the duration entry's scratch records, and the
    /// working expense record. Null where the program keeps none.
    virtual CTRecord* GetWorkingTimeRecord() const { return nullptr; }
    virtual CTRecord* GetTimePickerRecord() const { return nullptr; }
    virtual CTRecord* GetDurationEntryRecord() const { return nullptr; }
    virtual CERecord* GetWorkingExpenseRecord() const { return nullptr; }
};

/// The running application object; null before it exists and after it is gone.
HourloomAppObject* GetAppObject();
/// Installs `app` (null removes it) and returns the one it replaces; the caller keeps ownership.
HourloomAppObject* SetAppObject(HourloomAppObject* app);

/// The document of the main window's active view; null without an application object or
/// without an active view.
CHourloomDoc* GetActiveRecordDoc();

/// Labels the controls of `dialog` with the program's terms when a pulldown cache exists;
/// always true.
bool ApplyTermsToDialog(class QWidget* dialog, int dialogId);

/// Gives the configuration's record-list column set and then its context-tree column set
/// `terms` and renames their captions; false at the first set that is missing or refuses (the
/// other is then left as it was), and false without a configuration.
bool RenameColumnSets(const TerminologyMap* terms);

/// After the terms changed: reloads the terminology map from the pulldown lists, rebuilds the
/// command information map with the new terms, and renames the columns of the record list's
/// and then the context tree's column set. True when both column sets took the new captions;
/// false without a pulldown cache or a configuration.
bool RefreshTerminology();
