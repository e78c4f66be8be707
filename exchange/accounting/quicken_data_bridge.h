#pragma once

// The per-record writers of the exports that go record by record, and the Quicken one.

#include <QList>
#include <QString>
#include <QStringList>

class CERecord;
class CTRecord;
class QWidget;

/// Turns one record into the text of its block in an export file. A writer keeps the text of
/// the record written last only; state across records (a file header) is its own.
class DataBridge {
public:
    virtual ~DataBridge() = 0;
    /// True when the record's text is ready.
    virtual bool WriteExpenseRecord(const CERecord& record, QWidget* owner) = 0;
    virtual bool WriteTimeRecord(const CTRecord& record, QWidget* owner) = 0;
    /// The text of the record written last, valid until the next write.
    virtual const QString& GetData() const = 0;
    virtual qsizetype GetLength() const = 0;
};

/// Writes records as transactions of a Quicken Interchange Format file: "!Type:Oth L" in front
/// of the first one, then per record a date, amount, payee, memo and end line, each ending in
/// CR LF.
class QuickenDataBridge : public DataBridge {
public:
    /// `amountLetter` 1: amount lines begin with "T", otherwise "U". `positiveAmounts` 1:
    /// amounts are written as they are, otherwise with a "-" in front.
    QuickenDataBridge(unsigned char amountLetter, unsigned char positiveAmounts);

    bool WriteExpenseRecord(const CERecord& record, QWidget* owner) override;
    bool WriteTimeRecord(const CTRecord& record, QWidget* owner) override;
    const QString& GetData() const override { return m_text; }
    qsizetype GetLength() const override { return m_text.size(); }

private:
    void WriteRecord(const QString& date, bool hasAmount, float amount, const QString& amountText,
                     const QString& payee, const QString& note);

    unsigned char m_amountLetter;
    unsigned char m_positiveAmounts;
    bool m_headerWritten = false;
    QString m_text;
};

class CVORec;

/// Runs `writer` over `records` in list order (time records through `WriteTimeRecord`, the
/// others through `WriteExpenseRecord`); the text of each record's block.
QStringList BridgeRecordBlocks(DataBridge& writer, const QList<const CVORec*>& records,
                               QWidget* owner);
