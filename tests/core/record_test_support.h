/*
 * Supplies filled sample records, comparisons for them and a way to spell out expected blob bytes.
 * A round trip takes a filled record through SerializeToBytes, feeds the result to
 * DeserializeBytes on a second record and compares the two; BlobBytes gives an independent
 * expectation for the bytes in between. The comparisons use non-fatal checks, so a single run
 * shows each field that differs.
 */
#pragma once

// Field-by-field comparison of records and the byte layout of record blobs, shared by the
// record tests.

#include "core/records/expense_record.h"
#include "core/records/time_record.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <bit>
#include <memory>

namespace recordtest {

/// Every stored and recomputed value of two time records; the identifier when `withId`.
inline void ExpectSameTimeRecord(const CTRecord& a, const CTRecord& b, bool withId = true)
{
    EXPECT_EQ(a.StartHour(), b.StartHour());
    EXPECT_EQ(a.StartMinute(), b.StartMinute());
    EXPECT_EQ(a.StartPM(), b.StartPM());
    EXPECT_EQ(a.EndHour(), b.EndHour());
    EXPECT_EQ(a.EndMinute(), b.EndMinute());
    EXPECT_EQ(a.EndPM(), b.EndPM());
    EXPECT_EQ(a.m_strClient, b.m_strClient);
    EXPECT_EQ(a.m_strProject, b.m_strProject);
    EXPECT_EQ(a.m_strSubproject, b.m_strSubproject);
    EXPECT_EQ(a.m_strTask, b.m_strTask);
    // Floats are compared exactly, with no tolerance, so the value has to travel without any
    // rounding.
    EXPECT_EQ(a.m_fRate, b.m_fRate);
    EXPECT_EQ(a.m_strCurrency, b.m_strCurrency);
    EXPECT_EQ(a.m_fAmount, b.m_fAmount);
    EXPECT_EQ(a.m_bBillable, b.m_bBillable);
    EXPECT_EQ(a.m_bBilled, b.m_bBilled);
    EXPECT_EQ(a.m_bExported, b.m_bExported);
    // The index shown in a failure is 0 for duration, 1 for break and 2 for effective time. The
    // pointers refer into the two records.
    const CTSpan* spansA[] = {&a.Spans().Duration(), &a.Spans().Break(), &a.Spans().Effective()};
    const CTSpan* spansB[] = {&b.Spans().Duration(), &b.Spans().Break(), &b.Spans().Effective()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(spansA[i]->Hours(), spansB[i]->Hours()) << "span " << i;
        EXPECT_EQ(spansA[i]->Minutes(), spansB[i]->Minutes()) << "span " << i;
        EXPECT_EQ(spansA[i]->ClockText(), spansB[i]->ClockText()) << "span " << i;
        EXPECT_EQ(spansA[i]->DecimalText(), spansB[i]->DecimalText()) << "span " << i;
    }
    EXPECT_EQ(a.m_Date.Month(), b.m_Date.Month());
    EXPECT_EQ(a.m_Date.Day(), b.m_Date.Day());
    EXPECT_EQ(a.m_Date.Year(), b.m_Date.Year());
    // The text is checked besides the parts, so a difference in how the date is written shows even
    // for the same day.
    EXPECT_EQ(a.m_Date.Text(), b.m_Date.Text());
    EXPECT_EQ(a.m_strNote, b.m_strNote);
    // Pass false when the two records were given identifiers separately, as two calls of a Filled
    // function do through GenUnique.
    if (withId) {
        EXPECT_EQ(a.GetId(), b.GetId());
    }
}

inline void ExpectSameExpenseRecord(const CERecord& a, const CERecord& b, bool withId = true)
{
    EXPECT_EQ(a.m_Date.Month(), b.m_Date.Month());
    EXPECT_EQ(a.m_Date.Day(), b.m_Date.Day());
    EXPECT_EQ(a.m_Date.Year(), b.m_Date.Year());
    EXPECT_EQ(a.m_Date.Text(), b.m_Date.Text());
    EXPECT_EQ(a.m_strClient, b.m_strClient);
    EXPECT_EQ(a.m_strProject, b.m_strProject);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_bMileage, b.m_bMileage);
    EXPECT_EQ(a.m_strPayment, b.m_strPayment);
    EXPECT_EQ(a.m_strCurrency, b.m_strCurrency);
    // Mileage values are texts and are compared as such: "123.4" and "123.40" would differ.
    EXPECT_EQ(a.m_strMiles, b.m_strMiles);
    EXPECT_EQ(a.m_fAmount, b.m_fAmount);
    EXPECT_EQ(a.m_fMileageRate, b.m_fMileageRate);
    EXPECT_EQ(a.m_strStartMileage, b.m_strStartMileage);
    EXPECT_EQ(a.m_strEndMileage, b.m_strEndMileage);
    EXPECT_EQ(a.m_bBillable, b.m_bBillable);
    EXPECT_EQ(a.m_bBilled, b.m_bBilled);
    EXPECT_EQ(a.m_bReimbursable, b.m_bReimbursable);
    EXPECT_EQ(a.m_bReimbursed, b.m_bReimbursed);
    EXPECT_EQ(a.m_bReceipt, b.m_bReceipt);
    EXPECT_EQ(a.m_bExported, b.m_bExported);
    EXPECT_EQ(a.m_strNote, b.m_strNote);
    if (withId) {
        EXPECT_EQ(a.GetId(), b.GetId());
    }
}

/// A long note with text beyond Latin-1, to show that notes travel whole.
inline QString LongNote()
{
    // Each repeat is 15 UTF-16 units but 24 UTF-8 bytes, so the note has 400 × 15 + 3 = 6003 units
    // and 400 × 24 + 3 = 9603 bytes. A length counted in the wrong unit would cut it, and the
    // closing "end" makes a lost tail visible.
    return QStringLiteral("Zürich – 東京 ✓\r\n").repeated(400) + QStringLiteral("end");
}

/// A time record with every value set: 9:15 AM to 5:45 PM, a 0:30 break, billable at 42.5.
inline CTRecord FilledTimeRecord()
{
    CTRecord record;
    record.GenUnique();
    // The arguments are month, day, year; the date is a leap day, valid only because 2024 is a
    // leap year.
    record.m_Date.Set(2, 29, 2024);
    record.m_strClient = QStringLiteral("Ostrander & Sons");
    record.m_strProject = QStringLiteral("Audit 'Q3'");
    record.m_strSubproject = QStringLiteral("Sub \"one\"");
    record.m_strTask = QStringLiteral("Fieldwork");
    record.m_strCurrency = QStringLiteral("EUR");
    record.SetBillable(true);
    record.m_bBilled = true;
    record.m_bExported = true;
    // The flag marks PM, so the times span 9:15 to 17:45, which is 8:30; the break of 0:30 leaves
    // 8:00.
    record.SetStartTime(9, 15, false);
    record.SetEndTime(5, 45, true);
    record.SetBreak(0, 30);
    record.SetRate(42.5f);
    record.m_strNote = LongNote();
    return record;
}

/// An expense record with every value set.
inline CERecord FilledExpenseRecord()
{
    CERecord record;
    record.GenUnique();
    record.m_Date.Set(12, 31, 2025);
    record.m_strClient = QStringLiteral("Ostrander & Sons");
    record.m_strProject = QStringLiteral("Audit");
    record.m_strDescription = QStringLiteral("Drive to site");
    record.m_bMileage = true;
    record.m_strPayment = QStringLiteral("Card");
    record.m_strCurrency = QStringLiteral("USD");
    record.m_strMiles = QStringLiteral("123.4");
    record.m_fAmount = 80.17f;
    record.m_fMileageRate = 0.65f;
    // The two readings agree with the miles above: 10323.4 − 10200 = 123.4.
    record.m_strStartMileage = QStringLiteral("10200");
    record.m_strEndMileage = QStringLiteral("10323.4");
    record.m_bBillable = true;
    record.m_bBilled = true;
    record.m_bReimbursable = true;
    record.m_bReimbursed = true;
    record.m_bReceipt = true;
    record.m_bExported = true;
    record.m_strNote = LongNote();
    return record;
}

/// Builds the bytes a blob of known items must have: tag, length, data, little-endian.
class BlobBytes {
public:
    // Int(5) appends twelve bytes: 01 00 00 00, 04 00 00 00, 05 00 00 00.
    BlobBytes& Int(qint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        return Item(1, QByteArray(bytes, 4));
    }
    // A flag takes nine bytes, the eight of the header and a single 0 or 1.
    BlobBytes& Byte(bool value) { return Item(0, QByteArray(1, value ? '\1' : '\0')); }
    BlobBytes& Float(float value)
    {
        char bytes[4];
        // The bit pattern is written, not a converted number: 1.0f is 0x3F800000 and becomes 00 00
        // 80 3F.
        qToLittleEndian(std::bit_cast<quint32>(value), bytes);
        return Item(5, QByteArray(bytes, 4));
    }
    // The length counts UTF-8 bytes, not characters, and no terminator is added: "Zürich" has six
    // characters and length 7.
    BlobBytes& Text(const QString& text) { return Item(2, text.toUtf8()); }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    // Items are appended in call order, so a chain of calls must follow the order in which the
    // record writes its values.
    BlobBytes& Item(quint32 tag, const QByteArray& data)
    {
        char header[8];
        qToLittleEndian(tag, header);
        qToLittleEndian(static_cast<quint32>(data.size()), header + 4);
        m_bytes.append(header, 8).append(data);
        return *this;
    }
    QByteArray m_bytes;
};

/// The record's blob; a record that gives none fails the test and yields an empty array. The
/// buffer is freed with `delete[]`, as the records hand it over.
template <class Record>
QByteArray SerializeToBytes(Record& record)
{
    unsigned char* data = nullptr;
    int size = -1;
    if (!record.Serialize(&data, &size)) {
        ADD_FAILURE() << "Serialize refused";
        return {};
    }
    // Ownership is taken only after success. QByteArray copies the bytes before the buffer is
    // released on return.
    const std::unique_ptr<unsigned char[]> owned(data);
    return QByteArray(reinterpret_cast<const char*>(data), size);
}

/// Deserializes from a copy of the bytes (the record must not keep the buffer).
template <class Record>
bool DeserializeBytes(Record& record, QByteArray bytes)
{
    return record.Deserialize(reinterpret_cast<unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()));
}

} // namespace recordtest
