/*
 * Turns time and expense records into the text of IIF files, held in memory as one string.
 * TimerFileText and TransactionFileText are the entry points: they write the definition rows
 * first, then convert each record into a plain struct of strings and append its rows. The bridge's
 * write methods only append to the caller's text, so the order of calls is the order in the file.
 * The one state is the Timer header, which has to be set with SetHeaderValue before TimerFileText
 * runs.
 */
#include "exchange/accounting/quickbooks_data_bridge.h"

#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/quickbooks_transaction.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "exchange/accounting/accounting_text.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QStringList>

namespace {

// Timer activities are never sent on to payroll.
constexpr QLatin1StringView kNoPayrollTransfer("N");

/// One row: the fields joined by tabs, each kept on its row, and the line end.
void AppendRow(QString& text, const QStringList& fields)
{
    // The fields are cleaned before the join, because a tab inside a value would shift the later
    // columns: "A", tab, "B" in one field becomes "A B" and remains one column.
    QStringList kept;
    kept.reserve(fields.size());
    for (const QString& field : fields)
        kept.append(AccountingField(field));
    text += kept.join(u'\t') + AccountingLineEnd();
}

QString ClockText(int hours, int minutes)
{
    return FormatText(GetResString(ids::IDS_02D_02D_21172), {hours, minutes});
}

QString NegatedAmount(const QString& amount)
{
    // The sign is changed in the text without reading a number, so the digits and their format
    // stay as they are: "12.50" gives "-12.50", and "-3.00" gives "3.00".
    if (amount.startsWith(u'-'))
        return amount.mid(1);
    return u'-' + amount;
}

/// The two sides of a split text; a text that is no split goes whole on the transaction side.
std::pair<QString, QString> Sides(const QString& text)
{
    QString first;
    QString second;
    if (ParseSplitName(first, second, text))
        return {first, second};
    // With the second side empty, the split row gets an empty account, name or class.
    return {text, QString()};
}

} // namespace

void QuickBooksDataBridge::SetHeaderValue(HeaderValue which, const QString& value)
{
    // The enum value is the index into the array, and WriteTimerHeader writes the array from front
    // to back. Reordering HeaderValue therefore moves values to other columns.
    m_header.at(static_cast<size_t>(which)) = value;
}

bool QuickBooksDataBridge::WriteTimerHeader(QString& text) const
{
    text += AccountingLineEnd();
    text += GetResString(ids::IDS_QB_IIF_TIMERHDR_FIELDS) + AccountingLineEnd();
    QStringList row{GetResString(ids::IDS_QB_IIF_TIMERHDR)};
    row.append(QStringList(m_header.begin(), m_header.end()));
    AppendRow(text, row);
    return true;
}

bool QuickBooksDataBridge::WriteTimeActivityHeader(QString& text) const
{
    text += GetResString(ids::IDS_QB_IIF_TIMEACT_FIELDS) + AccountingLineEnd();
    return true;
}

bool QuickBooksDataBridge::WriteTimeActivity(QString& text, const TimeActivity& activity) const
{
    // 0 is not billable, 1 billable but not yet billed, 2 billed. The billed flag counts only
    // together with billable: a record with billed alone gives 0.
    const int billingStatus = !activity.billable ? 0 : (activity.billed ? 2 : 1);
    // The fields must stand in the column order of the definition row from
    // WriteTimeActivityHeader, since they are matched by position. The empty one holds the place
    // of a column that gets no value.
    AppendRow(text,
              {GetResString(ids::IDS_QB_IIF_TIMEACT), activity.date, activity.job,
               activity.employee, activity.item, QString(),
               ClockText(activity.hours, activity.minutes), activity.project,
               EscapeNewlines(activity.note), kNoPayrollTransfer, QString::number(billingStatus)});
    return true;
}

bool QuickBooksDataBridge::WriteTransactionHeader(QString& text) const
{
    for (const int id :
         {ids::IDS_QB_IIF_TRNS_FIELDS, ids::IDS_QB_IIF_SPL_FIELDS, ids::IDS_QB_IIF_ENDTRNS_FIELDS})
        text += GetResString(static_cast<quint32>(id)) + AccountingLineEnd();
    return true;
}

bool QuickBooksDataBridge::WriteTransaction(QString& text, const TransactionEntry& entry) const
{
    // Both rows end with an empty field, so with a tab before the line end.
    const QString memo = EscapeNewlines(entry.memo);
    // Both rows carry the same type, date and memo, and their amounts cancel out: 12.50 here and
    // -12.50 in the split. The end row closes the pair, so the three must stay together in this
    // order.
    AppendRow(text,
              {GetResString(ids::IDS_QB_IIF_TRNS), entry.type, entry.date, entry.transactionAccount,
               entry.transactionName, entry.transactionClass, entry.amount, memo, QString()});
    AppendRow(text, {GetResString(ids::IDS_QB_IIF_SPL), entry.type, entry.date,
                     entry.distributionAccount, entry.distributionName, entry.distributionClass,
                     NegatedAmount(entry.amount), memo, QString()});
    AppendRow(text, {GetResString(ids::IDS_QB_IIF_ENDTRNS)});
    return true;
}

QString QuickBooksDataBridge::EscapeNewlines(const QString& text)
{
    // This has to happen before AppendRow, which would turn a line feed into a blank and lose the
    // break. "a", CR, LF, "b" comes out as a, backslash, n, b.
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == u'\n')
            escaped += QStringLiteral("\\n");
        else if (ch != u'\r')
            escaped += ch;
    }
    return escaped;
}

QString GetTransactionType(const QString& payment)
{
    for (const QuickBooksTransactionType& type : QuickBooksTransactionTypes) {
        const QString keyword = TransactionTypeKeyword(type);
        // The closing bracket and the blank after it belong to the match, so a longer word that
        // merely begins with a keyword is not taken for it.
        if (payment.startsWith(u'(' + keyword + QStringLiteral(") ")))
            return keyword;
    }
    return payment;
}

TimeActivity TimeActivityOf(const CTRecord& record)
{
    // The names change sides here: the record's client becomes the employee, its project the job,
    // its task the item and its subproject the project.
    const CTSpan& effective = record.Spans().Effective();
    TimeActivity activity;
    activity.date = IifDateText(record.m_Date);
    activity.job = record.m_strProject;
    activity.employee = record.m_strClient;
    activity.item = record.m_strTask;
    // A duration that is not set leaves both numbers at 0, and the row is still written.
    if (effective.IsSet()) {
        activity.hours = effective.Hours();
        activity.minutes = effective.Minutes();
    }
    activity.project = record.m_strSubproject;
    // The cut comes before escaping, so the written field can exceed 1000 characters: each line
    // feed in the note grows to two.
    activity.note = record.m_strNote.Text().left(kIifNoteLength);
    activity.billable = record.m_bBillable;
    activity.billed = record.m_bBilled;
    return activity;
}

int BuildTransactionEntry(const QuickBooksDataBridge& writer, QString& text, const CERecord* record)
{
    if (!record)
        return 0;
    TransactionEntry entry;
    // Each of the three texts is split on its own, so an expense may name two accounts but a
    // single client.
    std::tie(entry.transactionAccount, entry.distributionAccount) = Sides(record->m_strDescription);
    std::tie(entry.transactionName, entry.distributionName) = Sides(record->m_strClient);
    std::tie(entry.transactionClass, entry.distributionClass) = Sides(record->m_strProject);
    entry.type = GetTransactionType(record->m_strPayment);
    entry.date = IifDateText(record->m_Date);
    entry.amount = record->GetAmountText();
    entry.memo = record->m_strNote.left(kIifNoteLength);
    writer.WriteTransaction(text, entry);
    return 1;
}

QString TimerFileText(const QuickBooksDataBridge& writer, const QList<const CTRecord*>& records)
{
    // The records are dereferenced without a test, so the list must not hold null pointers. An
    // empty list gives the header rows alone.
    QString text;
    writer.WriteTimerHeader(text);
    writer.WriteTimeActivityHeader(text);
    for (const CTRecord* record : records)
        writer.WriteTimeActivity(text, TimeActivityOf(*record));
    return text;
}

QString TransactionFileText(const QuickBooksDataBridge& writer,
                            const QList<const CERecord*>& records)
{
    // A null record adds no rows here, because BuildTransactionEntry returns before writing.
    QString text;
    writer.WriteTransactionHeader(text);
    for (const CERecord* record : records)
        BuildTransactionEntry(writer, text, record);
    return text;
}
