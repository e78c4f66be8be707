/*
 * Collects item names from a comma-separated list file. Lines come from
 * `QuickBooksEngine::ReadLine`, `CStringParser` splits them, and the first field of each is
 * decoded into a name. The names wait in a local list and reach the caller's only after the last
 * line, so a fault halfway adds nothing.
 */
#include "exchange/accounting/timeslips_list_reader.h"

#include "core/values/resource_strings.h"
#include "exchange/accounting/quickbooks_list_reader.h"
#include "exchange/accounting/string_parser.h"
#include "exchange/csv/import_record_reader.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>

int TimeslipsListReader::Parse(QStringList& names, QIODevice& file, QString& status) const
{
    status = GetResString(ids::IDS_QB_LIST_PARSE_COMPLETED);
    // Comma, double quote, no escape, no collapsing: the line "Smith, J",5 gives the name Smith,
    // J, and a leading comma gives an empty first field.
    const StringParserOptions options{',', '"', 0, 0};
    CStringParser parser;
    QStringList read;
    for (int lineNumber = 1;; ++lineNumber) {
        const ListFileLine line = QuickBooksEngine::ReadLine(file);
        // Tested before the split, since an overlong line holds only its start and could yield a
        // cut name.
        if (line.tooLong) {
            status = FormatText(GetResString(ids::IDS_LIST_FILE_LINE_TOO_LONG),
                                {lineNumber, QuickBooksEngine::kMaxLineBytes});
            return 0;
        }
        if (line.bytes.isEmpty())
            break;
        if (parser.Split(line.bytes, options) == 0)
            continue;
        // An open quote would take the rest of the line, commas and all, into the name.
        if (parser.EndedInQuotes()) {
            status = ListFileLineError(ids::IDS_LIST_FILE_UNCLOSED_QUOTE, lineNumber);
            return 0;
        }
        read.append(DecodeImportText(parser.fields().first()));
    }
    names.append(read);
    return 1;
}

int TimeslipsListReader::ReadListFile(const QString& fileName, QStringList& names,
                                      QString& status) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // `Parse` overwrites its status text, so it gets a local one, and the file name is put in
    // front afterwards.
    QString parsed;
    const int result = Parse(names, file, parsed);
    status = fileName + u' ' + parsed;
    return result;
}
