#pragma once

// The pulldown lists and the terms as a two-column delimited file: a heading that names the
// list and a value, one line per item. The pulldown map translates between headings and list
// ids in both directions.

#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/import_record_reader.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QWidget;

struct CPulldownMapItem {
    QString heading;
    quint16 listId;
};

/// The 55 headings: the 44 term keys 99 to 142, then the 11 pulldown lists.
class CPulldownMap {
public:
    CPulldownMap();
    /// The heading of the first entry with the list id; nothing when no entry has it.
    std::optional<QString> FindHeading(int listId) const;
    /// The list id of the first entry whose heading equals the text exactly (case matters).
    bool FindListId(int& listId, const QString& heading) const;
    const QList<CPulldownMapItem>& Items() const { return m_items; }

private:
    QList<CPulldownMapItem> m_items;
};

/// Q heading Q D Q value Q D R, the qualifiers inside the value doubled.
QString BuildPulldownCsvLine(const QString& heading, const QString& value,
                             const CsvFormatSettings& settings);

/// 0 with the list id and value of a line; 6 for fewer than two fields, 3 for more, 20 for an
/// unknown heading, or the tokenizer's code.
int ParsePulldownLine(QStringView line, int& listId, QString& value,
                      const CsvFormatSettings& settings);

/// The items of every list with a heading written to a new file; the number of lines written,
/// or nothing when the pulldown table could not be read (the file then stays empty).
std::optional<int> WritePulldownsCsv(QWidget* owner, class ExportTextWriter& writer);

/// Adds the new values of an open file to their lists, all in one transaction: a failure (shown)
/// adds none. An empty line ends the import.
ImportResult ImportPulldownLines(QWidget* owner, ImportRecordReader& reader);

/// Asks for the file, imports it, reports the count and reloads the terminology. False when
/// the file could not be opened.
bool ImportPulldownsFromFile(QWidget* owner);

/// The commands: the format dialog, then the import or the export. The import is false when the
/// format dialog was cancelled or the file could not be opened.
bool DoMainWndImportPulldowns(QWidget* owner);
void DoMainWndExportPulldowns(QWidget* owner);
