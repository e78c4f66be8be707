#pragma once

// The writer of QuickBooks IIF files: Timer activities of time records and balanced
// transactions of expense records. Fields are separated by tabs, nothing is quoted, and every
// line ends in CR LF.

#include <QList>
#include <QString>

#include <array>

class CERecord;
class CTRecord;

/// One Timer activity row's values, as the record gives them.
struct TimeActivity {
    QString date;
    QString job;
    QString employee;
    QString item;
    int hours = 0;
    int minutes = 0;
    QString project;
    QString note;
    bool billable = false;
    bool billed = false;
};

/// One transaction's values: the type, date, both sides of account, name and class, amount
/// and memo.
struct TransactionEntry {
    QString type;
    QString date;
    QString transactionAccount;
    QString distributionAccount;
    QString transactionName;
    QString distributionName;
    QString transactionClass;
    QString distributionClass;
    QString amount;
    QString memo;
};

class QuickBooksDataBridge {
public:
    /// The Timer header values in file order: VER, REL, COMPANYNAME, IMPORTEDBEFORE,
    /// FROMTIMER, COMPANYCREATETIME.
    enum HeaderValue { Ver, Rel, CompanyName, ImportedBefore, FromTimer, CompanyCreateTime };

    virtual ~QuickBooksDataBridge() = default;

    void SetHeaderValue(HeaderValue which, const QString& value);

    /// An empty line, the Timer header's definition and its values.
    bool WriteTimerHeader(QString& text) const;
    /// The Timer activity definition.
    bool WriteTimeActivityHeader(QString& text) const;
    bool WriteTimeActivity(QString& text, const TimeActivity& activity) const;
    /// The definitions of the transaction, split and end rows.
    bool WriteTransactionHeader(QString& text) const;
    /// The transaction row, its split with the amount negated, and the end row.
    bool WriteTransaction(QString& text, const TransactionEntry& entry) const;

    /// Notes and memos on one line: each CR dropped, each LF written as backslash and "n".
    static QString EscapeNewlines(const QString& text);

private:
    std::array<QString, 6> m_header;
};

/// The longest note an IIF row takes, in characters, before escaping.
inline constexpr qsizetype kIifNoteLength = 1000;

/// The IIF type keyword of a payment text that begins with "(KEYWORD) " of a known type; the
/// payment text itself otherwise.
QString GetTransactionType(const QString& payment);

/// The activity row values of a time record: the date by the configuration's date rule, the
/// effective duration, and the note cut to its first 1000 characters.
TimeActivity TimeActivityOf(const CTRecord& record);

/// Writes the transaction of an expense record; 0 only for a null record, else 1.
int BuildTransactionEntry(const QuickBooksDataBridge& writer, QString& text,
                          const CERecord* record);

/// The whole Timer file of `records`: header, activity definition and one row per record.
QString TimerFileText(const QuickBooksDataBridge& writer, const QList<const CTRecord*>& records);
/// The whole transaction file of `records`: the three definitions and three rows per record.
QString TransactionFileText(const QuickBooksDataBridge& writer,
                            const QList<const CERecord*>& records);
