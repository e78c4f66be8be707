// The settings file parser on any file: a file it takes is written again, and that text parses
// into the same sections, entries and values; a value that holds one text keeps it when it is
// encoded again.

#include "fuzz/fuzz_support.h"
#include "platform/ini_document.h"

namespace {

/// Every section, entry and value of the document, in order.
QList<QByteArray> Contents(const IniDocument& document)
{
    QList<QByteArray> contents;
    for (const QString& section : document.SectionsWithPrefix({})) {
        contents.append(section.toUtf8());
        for (const QString& entry : document.EntryNames(section)) {
            const QByteArray* raw = document.RawValue(section, entry);
            if (!raw) {
                fuzz::Fail("a listed entry has a value");
            }
            contents.append(entry.toUtf8());
            contents.append(*raw);
        }
    }
    return contents;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::Rest(data, size, 0);
    IniDocument::Limits limits;
    limits.maxBytes = 1 << 20;
    limits.maxEntries = 10'000;
    IniDocument::ParseError error = IniDocument::ParseError::None;
    const std::optional<IniDocument> document = IniDocument::Parse(bytes, limits, error);
    if (!document) {
        if (error == IniDocument::ParseError::None) {
            fuzz::Fail("a refused file says why");
        }
        return 0;
    }
    const QByteArray written = document->Serialize();
    const std::optional<IniDocument> again = IniDocument::Parse(written, limits, error);
    if (!again) {
        fuzz::Fail("a written file parses");
    }
    if (Contents(*again) != Contents(*document)) {
        std::fprintf(stderr, "written:\n%s\n", written.toPercentEncoding(" =[]\n").constData());
        fuzz::Fail("the contents of a written file");
    }
    if (again->Serialize() != written) {
        fuzz::Fail("a written file written again");
    }
    for (const QByteArray& value : Contents(*document)) {
        if (const std::optional<QString> text = IniDocument::DecodeValue(value)) {
            if (IniDocument::DecodeValue(IniDocument::EncodeValue(*text)) != text) {
                fuzz::Fail("a text encoded again");
            }
        }
    }
    return 0;
}
