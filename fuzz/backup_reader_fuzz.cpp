// The backup file reader on any file, in both text forms: what it reads (header, entries, block
// ends) written again by the backup writer reads back the same with a matching digest, and a
// record blob's texts turned into the other form and back come out as they went in.
//
// Input: a byte choosing the text form, then the file. The stored digest is not required to
// match, so that the fuzzer reaches the entries.

#include "exchange/backup/backup_file.h"
#include "fuzz/fuzz_support.h"

#include <QBuffer>

#include <vector>

using namespace backup_file;

namespace {

/// What the reader gave, in order: an entry, or a block end when `blockEnd` is set.
struct Step {
    bool blockEnd = false;
    QString id;
    QByteArray data;

    bool operator==(const Step&) const = default;
};

std::vector<Step> ReadSteps(BackupFileReader& reader)
{
    std::vector<Step> steps;
    for (;;) {
        BackupEntry entry;
        int fault = 0;
        const BackupFileReader::Next next = reader.ReadEntry(entry, fault);
        if (next == BackupFileReader::Next::Fault) {
            if (fault == 0) {
                fuzz::Fail("a fault names its text");
            }
            return steps;
        }
        if (next == BackupFileReader::Next::BlockEnd) {
            steps.push_back({true, {}, {}});
        } else {
            steps.push_back({false, entry.id, entry.data.toByteArray()});
        }
        if (reader.Remaining() == 0) {
            return steps;
        }
    }
}

/// The blob's texts in the other form and back: once turned, turning again changes nothing.
void CheckTextForms(const QByteArray& blob, TextForm form)
{
    if (form == TextForm::Narrow) {
        const QByteArray wide = WidenBlobTexts(blob);
        if (const std::optional<QByteArray> narrow = NarrowBlobTexts(wide)) {
            if (WidenBlobTexts(*narrow) != wide) {
                fuzz::Fail("narrow texts widened again");
            }
        }
    } else if (const std::optional<QByteArray> narrow = NarrowBlobTexts(blob)) {
        const std::optional<QByteArray> again = NarrowBlobTexts(WidenBlobTexts(*narrow));
        if (!again || *again != *narrow) {
            fuzz::Fail("wide texts narrowed again");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const TextForm form = data[0] % 2 == 0 ? TextForm::Narrow : TextForm::Wide;
    const QByteArray file = fuzz::Rest(data, size, 1);
    BackupFileReader reader(file, form);
    (void)reader.CheckDigest();
    BackupHeader header;
    if (reader.ReadHeader(header) != 0) {
        return 0;
    }
    const std::vector<Step> steps = ReadSteps(reader);

    QByteArray rewritten;
    {
        QBuffer out(&rewritten);
        out.open(QIODevice::WriteOnly);
        BackupFileWriter writer(out, form);
        bool written = writer.WriteHeader(header.created, header.versionId);
        for (const Step& step : steps) {
            written =
                written && (step.blockEnd ? writer.WriteBlockEnd()
                                          : writer.WriteEntry(IdBytes(step.id, form), step.data));
            if (!step.blockEnd) {
                CheckTextForms(step.data, form);
            }
        }
        if (!written || !writer.Finish()) {
            fuzz::Fail("writing what was read");
        }
    }
    BackupFileReader again(rewritten, form);
    BackupHeader headerAgain;
    if (again.CheckDigest() != 0) {
        fuzz::Fail("the digest of a written file");
    }
    if (again.ReadHeader(headerAgain) != 0 || headerAgain.versionId != header.versionId ||
        headerAgain.created != header.created) {
        fuzz::Fail("the header read again");
    }
    if (!steps.empty() && ReadSteps(again) != steps) {
        fuzz::Fail("the entries read again");
    }
    return 0;
}
