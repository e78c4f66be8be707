#pragma once

#include "data_access/record_base.h"

#include <QString>
#include <QtGlobal>

/// One item of a pulldown (pick) list: the list it belongs to and its value, a text or a
/// number. All items of all lists share the configuration table. The content kind decides which
/// value counts: a new item takes the kind of the first value given to it, and an item that has a
/// kind converts later values to it, so a numeric list never holds a text nor the reverse.
class CPRecord : public CVORec {
public:
    enum ContentKind : qint32 {
        ContentUndecided = 0,
        ContentText = 1,
        ContentNumber = 2,
    };

    CPRecord();
    ~CPRecord() override;

    const VORuntimeClass* GetRuntimeClass() const override;
    const _VORECCOL* GetSchema() override;
    int GetSchemaSize() override;
    /// Writes list id, content, text, number and identifier; an undecided item is stored as a
    /// text item with an empty text. 0 at the first column the set refuses.
    int Store(CVORecordset* set) const override;
    /// Reads columns 0 to 4 by position through the conversion rules; 0 only when the row
    /// cannot be read.
    int Load(const CVORowArray& rows, long row) override;
    /// Reads the current row by position through the conversion rules; 0, with the reason in
    /// the set, when a stored value cannot be converted.
    int Load(CVORecordset* set) override;
    /// Blob items: content kind (int), the value (text or float), list id (int); the caller
    /// frees `*data` with `delete[]`.
    bool Serialize(unsigned char** data, int* size) override;
    /// False for a null buffer, a content other than text or number, or a damaged blob.
    bool Deserialize(unsigned char* data, int size) override;

    /// Kind 0 or 1: the item becomes a text item holding `text`. Kind 2: the text is read as
    /// a locale number and given to `SetNumber`; a text that does not parse changes nothing.
    /// A null text changes nothing.
    void SetText(const QString& text);
    /// Kind 0 or 2: the item becomes a number item holding `number`. Kind 1: the text becomes
    /// the number in the locale's number format.
    void SetNumber(float number);

    int GetContentKind() const { return m_nContent; }
    /// For callers that know the list type before filling the item; a value other than 1 or 2
    /// leaves the kind undecided.
    void SetContentKind(int kind);
    int GetListId() const { return m_nPulldownId; }
    void SetListId(int listId) { m_nPulldownId = listId; }
    const QString& GetText() const { return m_strText; }
    float GetNumber() const { return m_fNumber; }
    /// The text the item shows: its text for a text item, its number in the user's locale form
    /// for a number item (`NumberText`), else empty.
    void GetDisplayText(QString& text) const;
    /// The same text as a value.
    QString GetDisplayText() const;

    /// A number of list `listId` in the user's locale form: a distance rate with the decimals it
    /// needs (up to four), any other number with the locale's decimals.
    static QString NumberText(int listId, float number);

    /// The list of distance rates, whose numbers keep up to four decimals.
    static constexpr int kDistanceRateList = 70;
    /// Longest text a blob item gives an item.
    static constexpr int kMaxTextLength = 255;

    static const VORuntimeClass classCPRecord;

private:
    qint32 m_nContent = ContentUndecided;
    qint32 m_nPulldownId = 0;
    QString m_strText;
    float m_fNumber = 0;
};

/// Splits a split item's text "(SPLIT) first ~ second" into its two names; 1 for a split text,
/// else 0 with both outputs empty.
int ParseSplitName(QString& first, QString& second, const QString& text);
