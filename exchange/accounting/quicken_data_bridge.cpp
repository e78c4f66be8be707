/*
 * Turns time and expense records into Quicken transaction text. `BridgeRecordBlocks` picks the
 * write call by the dynamic type of each record and copies the text out before the next call. Both
 * write calls reduce their record to strings and hand them to `WriteRecord`, which rebuilds
 * `m_text`. The header flag outlives the single record, so a writer object serves one file; a
 * second file needs a new one to get its header.
 */
#include "exchange/accounting/quicken_data_bridge.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "exchange/accounting/accounting_text.h"
#include "resources/string_ids.h"

namespace {

/// The payee: each text that is not empty, followed by a comma except for the last of all.
QString Payee(std::initializer_list<QString> separated, const QString& last = QString())
{
    // Client "Acme", an empty project, subproject "Web" and task "Test" give "Acme,Web,Test".
    // Expenses pass no `last`, so "Acme" and "Taxi" give "Acme,Taxi,".
    QString payee;
    for (const QString& text : separated) {
        if (!text.isEmpty())
            payee += text + u',';
    }
    return payee + last;
}

} // namespace

// A pure virtual destructor still needs a body, because the destructor of a derived class calls
// it.
DataBridge::~DataBridge() = default;

QuickenDataBridge::QuickenDataBridge(unsigned char amountLetter, unsigned char positiveAmounts)
    : m_amountLetter(amountLetter)
    , m_positiveAmounts(positiveAmounts)
{
}

bool QuickenDataBridge::WriteTimeRecord(const CTRecord& record, QWidget*)
{
    float amount = 0;
    const bool hasAmount = record.GetAmount(amount);
    WriteRecord(
        record.m_Date.Text(), hasAmount, amount, record.GetAmountText(),
        Payee({record.m_strClient, record.m_strProject, record.m_strSubproject}, record.m_strTask),
        record.m_strNote);
    return true;
}

bool QuickenDataBridge::WriteExpenseRecord(const CERecord& record, QWidget*)
{
    // The expense's project has no place in a Quicken payee.
    float amount = 0;
    const bool hasAmount = record.GetAmount(amount);
    WriteRecord(record.m_Date.Text(), hasAmount, amount, record.GetAmountText(),
                Payee({record.m_strClient, record.m_strDescription}), record.m_strNote);
    return true;
}

void QuickenDataBridge::WriteRecord(const QString& date, bool hasAmount, float amount,
                                    const QString& amountText, const QString& payee,
                                    const QString& note)
{
    const QString& lineEnd = AccountingLineEnd();
    m_text.clear();
    // The header becomes part of the first record's block, so blocks must be joined in the order
    // they were written.
    if (!m_headerWritten) {
        m_text += GetResString(ids::IDS_TYPE_OTH_L) + lineEnd;
        m_headerWritten = true;
    }
    m_text += u'D' + AccountingField(date) + lineEnd;
    m_text += m_amountLetter == 1 ? u'T' : u'U';
    // The number only decides the case; the digits come from `amountText`. "12.50" becomes
    // "-12.50" unless `m_positiveAmounts` is 1, while a missing, zero or negative amount becomes a
    // plain "0".
    if (hasAmount && amount > 0)
        m_text += (m_positiveAmounts == 1 ? QString() : QStringLiteral("-")) + amountText;
    else
        m_text += u'0';
    m_text += lineEnd;
    m_text += u'P' + AccountingField(payee) + lineEnd;
    m_text += u'M' + AccountingField(note) + lineEnd;
    m_text += GetResString(ids::IDS_QUICKEN_RECORD_END);
}

QStringList BridgeRecordBlocks(DataBridge& writer, const QList<const CVORec*>& records,
                               QWidget* owner)
{
    QStringList blocks;
    for (const CVORec* record : records) {
        if (const auto* time = dynamic_cast<const CTRecord*>(record))
            writer.WriteTimeRecord(*time, owner);
        else if (const auto* expense = dynamic_cast<const CERecord*>(record))
            writer.WriteExpenseRecord(*expense, owner);
        else
            continue;
        // Records of other classes, and null pointers, add no block, so an index into `blocks`
        // need not match the one in `records`.
        blocks.append(writer.GetData());
    }
    return blocks;
}
