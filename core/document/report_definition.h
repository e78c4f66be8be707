#pragma once

// What one report or chart shows, and how definitions are kept by name in the registry: one
// entry per definition below the configuration key, in a section chosen by the report type and
// the program's current record kind.

#include "core/document/report_column_ids.h"
#include "core/records/record_id_lists.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ReportDefinition {
public:
    // Report types.
    static constexpr qint32 kSummary = 0;
    static constexpr qint32 kRecordList = 1;
    static constexpr qint32 kAdvanced = 2;
    static constexpr qint32 kChart = 3;
    // Record choices.
    static constexpr qint32 kCheckedRecords = 0;
    static constexpr qint32 kViewRecords = 1;
    static constexpr qint32 kFoundRecords = 2;

    /// Outcome of the removal and renaming of stored definitions.
    enum class EntryResult {
        Done,
        /// The reserved name "... last" (in any letter case) was given: nothing was changed.
        Reserved,
        /// An empty or unknown name, or the registry refused: see the operation.
        Failed,
    };

    ReportDefinition() { Reset(); }

    /// Type record list, record choice "all rows", no saved search, texts and lists emptied.
    /// `Name` keeps its value.
    void Reset();

    /// The registry section of the definition's type in the current record kind.
    QString GetRegistrySection() const;

    /// Reads the definition stored under `name` in its section. False, with nothing changed,
    /// when the entry has no readable report type. Damaged lists load empty, unknown column ids
    /// are dropped.
    bool Load(const QString& name);
    /// Writes the definition under `name` as one replacement of the whole entry, so no value
    /// of an earlier definition of that name survives. False, with the stored entry unchanged,
    /// when the name is empty, a value is refused by the configuration store (it shows why) or
    /// the write fails.
    bool Store(const QString& name);

    QString GetSavedQueryName() const { return SavedQueryName; }

    /// The prefixes of the chart style text: a built-in style name, or a chart template file.
    static constexpr char kBuiltInStylePrefix[] = "DEF:";
    static constexpr char kCustomStylePrefix[] = "CST:";
    /// Sets `ChartStyle` to a template file path (`custom`) or a built-in style name.
    void SetChartStyle(bool custom, const QString& text);

    /// True when `id` belongs to one of the report column groups.
    static bool IsReportColumnId(qint64 id);

    /// The name of the entry that keeps the last definition run of each section.
    static const QString& LastRunName();
    static bool IsLastRunName(const QString& name);

    /// The names stored in the definition's section, ordered without regard to case.
    bool ListStored(QStringList& names) const;
    /// The stored spelling of the entry whose whole name equals `name` without regard to case;
    /// empty when there is none. A name is never matched by a prefix.
    QString FindStored(const QString& name) const;
    /// Removes the stored definition `name` of the section. The reserved name is refused.
    EntryResult DeleteStored(const QString& name) const;
    /// Stores this definition under `newName`, spelled as given, and then removes the entry
    /// `oldName`; a change of letter case only respells the entry. Either name being the
    /// reserved one is refused. Fails with nothing changed when `oldName` is not stored or the
    /// new entry cannot be written; when the old entry cannot be removed both remain.
    EntryResult RenameStored(const QString& oldName, const QString& newName);

    qint32 ReportType = kRecordList;
    qint32 RecordColType = kViewRecords;
    qint32 FindThrSaved = 0;
    QString SavedQueryName;
    /// Records of the next run; never stored.
    UnivDataRefCol RecordGuids;
    CReportIdCol CmpIds;
    CReportIdCol SumIds;
    CReportSortIdCol SortIds;
    QString Title;
    QString Header;
    QString Footer;
    QString ReportLayout;
    QString ChartStyle;
    /// The name under which the definition was last saved or loaded by the report options.
    QString Name;
};
