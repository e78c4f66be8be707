// The record reader and the time and expense line parsers on any import file: every record the
// reader gives is parsed, and a record that parses is written as the export writes it and read
// again, which must give the same line (for spans the file's decimal hours hold to the minute).
//
// Input: a byte choosing the format, then the file.

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/record_csv_layout.h"
#include "exchange/csv/record_csv_parse.h"
#include "fuzz/csv_fuzz_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/string_table.h"

#include <QBuffer>

namespace {

/// Records of a file past this many are not looked at: the reader's cost per record is what
/// matters, not the file's length.
constexpr int kMaxRecords = 2000;

QString WithoutRecordDelimiter(QString row, const CsvFormatSettings& settings)
{
    if (row.endsWith(settings.RecordDelimiter)) {
        row.chop(settings.RecordDelimiter.size());
    }
    return row;
}

/// Decimal hours are 32-bit floats: from 2^16 hours on, a span's exported hours no longer tell
/// its minute, and such a span does not come back whole from its line.
constexpr int kHoursToTheMinute = 65536;

bool SpansFitTheFile(const CTRecord& record)
{
    return record.Spans().Duration().Hours() < kHoursToTheMinute &&
           record.Spans().Break().Hours() < kHoursToTheMinute;
}

bool SpansFitTheFile(const CERecord&)
{
    return true;
}

/// Parses `line` into a new record and, when it parses, values are qualified and its spans are
/// ones the file holds, checks that the exported line of the record parses into a record
/// exported the same way.
template <typename Record, typename Parse, typename Build>
void ParseAndWriteBack(const QString& line, const CsvFormatSettings& settings, Parse parse,
                       Build build)
{
    Record first;
    if (parse(line, first, kCsvVersionCurrent, settings) != 0 || settings.Qualifier.isEmpty() ||
        !SpansFitTheFile(first)) {
        return;
    }
    const QString written = WithoutRecordDelimiter(build(first, settings), settings);
    Record second;
    if (parse(written, second, kCsvVersionCurrent, settings) != 0) {
        fuzz::Fail("an exported line parses");
    }
    if (WithoutRecordDelimiter(build(second, settings), settings) != written) {
        fuzz::Fail("an exported line read and exported again");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::UsePrivateHome();
    // The yes and no of the flags and the other texts the parsers compare come from the
    // program's string table beside the fuzzer.
    return fuzz::UseStringTable(argc, argv) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const CsvFormatSettings settings = fuzz::CsvSettingsOf(data[0]);
    QByteArray bytes = fuzz::Rest(data, size, 1);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    ImportRecordReader reader(file);
    QByteArray record;
    for (int count = 0; count < kMaxRecords && reader.Read(record, settings); ++count) {
        const QString line = reader.Decode(record);
        ParseAndWriteBack<CTRecord>(line, settings, ParseTimeRecordLine, BuildTimeCsvRow);
        ParseAndWriteBack<CERecord>(line, settings, ParseExpenseRecordLine, BuildExpenseCsvRow);
        if (reader.AtEnd()) {
            break;
        }
    }
    return 0;
}
