// Record blobs on any bytes: each kind of record reads the blob (as the desktop writes it and as
// the handheld does), and a blob it takes is written again, which reads into a record that
// writes the same blob. The blob's own item readers never read past its end.
//
// Input: a byte choosing the record kind and text form, then the blob.

#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_blob.h"
#include "core/records/time_record.h"
#include "core/records/user_record.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/string_table.h"

#include <memory>

namespace {

std::unique_ptr<CVORec> RecordOfKind(int kind)
{
    switch (kind) {
    case 0:
        return std::make_unique<CTRecord>();
    case 1:
        return std::make_unique<CERecord>();
    case 2:
        return std::make_unique<CPRecord>();
    case 3:
        return std::make_unique<CDRecord>();
    default:
        return std::make_unique<CURecord>();
    }
}

QByteArray Serialized(CVORec& record)
{
    unsigned char* bytes = nullptr;
    int size = 0;
    if (!record.Serialize(&bytes, &size)) {
        fuzz::Fail("a record read is written");
    }
    QByteArray blob(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    return blob;
}

/// Reads items by the kinds the input's bytes name until one does not fit; a failed read
/// leaves the position where it was.
void ReadItems(const QByteArray& bytes)
{
    CRecordBlob blob;
    blob.Attach(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const qsizetype before = blob.ReadPosition();
        bool read = false;
        switch (static_cast<unsigned char>(bytes[i]) % 6) {
        case 0: {
            char value = 0;
            read = blob.ReadByte(value);
            break;
        }
        case 1: {
            qint32 value = 0;
            read = blob.ReadInt(value);
            break;
        }
        case 2: {
            float value = 0;
            read = blob.ReadFloat(value);
            break;
        }
        case 3: {
            QString text;
            read = blob.ReadText(text, i % 2 == 1);
            break;
        }
        case 4: {
            QString text;
            read = blob.ReadTextInto(text, i % 40, i % 2 == 1);
            if (read && text.size() > i % 40) {
                fuzz::Fail("a text read within a bound");
            }
            break;
        }
        default: {
            QByteArray data;
            read = blob.ReadBytes(data);
            break;
        }
        }
        if (blob.ReadPosition() > blob.GetLength() || (!read && blob.ReadPosition() != before)) {
            fuzz::Fail("the read position of a blob");
        }
        if (!read) {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::UsePrivateHome();
    // A record's date keeps its text in the format the string table gives.
    return fuzz::UseStringTable(argc, argv) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    QByteArray bytes = fuzz::Rest(data, size, 1);
    ReadItems(bytes);

    const std::unique_ptr<CVORec> record = RecordOfKind(data[0] % 5);
    if (!record->Deserialize(reinterpret_cast<unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()))) {
        return 0;
    }
    QByteArray written = Serialized(*record);
    const std::unique_ptr<CVORec> again = RecordOfKind(data[0] % 5);
    if (!again->Deserialize(reinterpret_cast<unsigned char*>(written.data()),
                            static_cast<int>(written.size()))) {
        fuzz::Fail("a written record reads");
    }
    if (Serialized(*again) != written) {
        fuzz::Fail("a written record read and written again");
    }
    return 0;
}
