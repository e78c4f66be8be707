#pragma once

#include "core/records/column_record.h"
#include "core/values/record_date.h"

#include <QString>

#include <cstddef>

/// One expense record: date, client, project, description, payment type, amount and currency,
/// an optional distance part (flag, distance and odometer readings as typed, rate per distance
/// unit), six state flags and a note. One row of an expense table, keyed by its identifier.
/// Nothing is derived: the amount and the distance rate are entered values, -1.0 when unset.
class CERecord : public CColumnRecord<CERecord> {
public:
    static constexpr int kSchemaSize = 22;
    static constexpr float kNoMoney = kUnsetMoney;

    CERecord();
    CERecord(const CERecord& other) = default;
    /// Copies every field and the identifier.
    CERecord& operator=(const CERecord& other);
    ~CERecord() override;

    /// Every field to its unset value; the identifier stays.
    void Reset();

    const VORuntimeClass* GetRuntimeClass() const override;

    /// Records of this class come from one pool (RecordPool): a loaded table makes many.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size);
    // Storage (CColumnRecord): 22 columns; the blob has 21 items, the identifier not among them.

    /// The distance as a number in the user's locale: 0 and true for an empty text, 0 and
    /// false for a text that is not a number.
    bool GetMiles(float& miles) const;
    /// The amount and true, or 0 and false when it is not set.
    bool GetAmount(float& value) const;
    /// The amount as a number in the user's locale; empty when not set.
    QString GetAmountText() const;
    /// The distance rate in the user's locale with the decimals it needs, up to four, so that
    /// the text reads back as the rate stored; empty when not set.
    QString GetMileageRateText() const;

    static const VORuntimeClass classCERecord;

    CRecordDate m_Date;
    QString m_strClient;
    QString m_strProject;
    QString m_strDescription;
    bool m_bMileage = false; ///< a distance (mileage) expense
    QString m_strPayment;
    QString m_strCurrency;
    QString m_strMiles; ///< the distance, as typed
    float m_fAmount = kNoMoney;
    float m_fMileageRate = kNoMoney;
    QString m_strStartMileage;
    QString m_strEndMileage;
    bool m_bBillable = false;
    bool m_bBilled = false;
    bool m_bReimbursable = false;
    bool m_bReimbursed = false;
    bool m_bReceipt = false;
    bool m_bExported = false;
    QString m_strNote;

private:
    friend class CColumnRecord<CERecord>;
    static _VORECCOL* NamedSchema();
    void WriteColumns(RecordFieldWriter& out) const;
    /// Reads the columns in schema order; gives the identifier's text.
    template <class Reader>
    QString ReadColumns(Reader& in);
    void WriteItems(BlobFieldWriter& out) const;
    void ReadItems(BlobFieldReader& in);
    /// Every field but the identifier.
    void CopyValues(const CERecord& other);
    /// Date, client, project and description: the first fields in both orders.
    template <class Writer>
    void WriteWhatFields(Writer& out) const;
    template <class Reader>
    void ReadWhatFields(Reader& in);
    /// Distance part, payment, amount, the six flags and the note, in this order in both.
    template <class Writer>
    void WriteExpenseFields(Writer& out) const;
    template <class Reader>
    void ReadExpenseFields(Reader& in);
};
