// The report layout reader on any text: a text it takes as a layout is written again as JSON,
// which reads back into a layout that writes the same JSON.

#include "fuzz/fuzz_support.h"
#include "reporting/advanced/report_layout.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReportLayout layout;
    QString error;
    if (!ReportLayout::FromJson(fuzz::Rest(data, size, 0), layout, &error)) {
        if (error.isEmpty()) {
            fuzz::Fail("a refused text says why");
        }
        return 0;
    }
    const QByteArray written = layout.ToJson();
    ReportLayout again;
    if (!ReportLayout::FromJson(written, again)) {
        fuzz::Fail("a written layout reads");
    }
    if (again.ToJson() != written) {
        fuzz::Fail("a written layout read and written again");
    }
    return 0;
}
