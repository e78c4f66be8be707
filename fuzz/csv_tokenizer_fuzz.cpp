// The delimited-text tokenizer on any line: both forms of the split give the same fields, and
// texts written as the exports write them (qualified, qualifiers doubled, a formula behind an
// apostrophe) split back into the same texts.
//
// Input: a byte choosing the format, a byte bounding the fields, then the line as UTF-8.

#include "exchange/csv/delimited_tokenizer.h"
#include "fuzz/csv_fuzz_settings.h"
#include "fuzz/fuzz_support.h"

#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const CsvFormatSettings settings = fuzz::CsvSettingsOf(data[0]);
    const int maxFields = data[1] % 24;
    const QString line = QString::fromUtf8(fuzz::Rest(data, size, 2));

    DelimitedFieldList list;
    const int listResult = TokenizeDelimitedLine(list, line, maxFields, settings);
    DelimitedFieldViews views;
    const int viewResult = TokenizeDelimitedViews(views, line, maxFields, settings);
    if (listResult != viewResult || list.Count() != views.size()) {
        fuzz::Fail("both splits give as many fields");
    }
    for (qsizetype i = 0; i < list.Count(); ++i) {
        if (list.At(i) != views[i]) {
            fuzz::Fail("both splits give the same fields");
        }
    }

    // The line's pieces as the texts of a new line.
    if (settings.Qualifier.isEmpty()) {
        return 0;
    }
    const QStringList values = line.split(QLatin1Char('\x01'));
    QStringList written;
    for (const QString& value : values) {
        written.append(settings.Qualifier + QualifierDoubled(FormulaGuarded(value), settings) +
                       settings.Qualifier);
    }
    DelimitedFieldList back;
    if (TokenizeDelimitedLine(back, written.join(settings.FieldDelimiter), 0, settings) !=
            kTokenizeOk ||
        back.Fields() != values) {
        fuzz::Fail("qualified values split back");
    }
    return 0;
}
