/*
 * Turns QuickBooks transaction types into display texts and converts between the seven split
 * fields and the four texts of an expense. The type table holds only string-table ids; keyword and
 * description are looked up on each call, so the results follow the string table. TakeApart and
 * PutTogether pair the same fields with the same texts, transaction side first, so a change to one
 * needs the matching change in the other.
 */
#include "core/records/quickbooks_transaction.h"

#include "core/records/pulldown_item_record.h"
#include "core/values/resource_strings.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

// The size stands here and in the extern declaration, and both must change with the list; a
// missing entry would still compile and leave a pair of zero ids at the end. JOURNAL comes before
// INVOICE, so the order is not alphabetical and does not suit a binary search.
const std::array<QuickBooksTransactionType, 19> QuickBooksTransactionTypes = {{
    {ids::IDS_QB_TYPE_BEGINBALCHECK, ids::IDS_QB_TYPE_BEGINBALCHECK_DESCRIPTION},
    {ids::IDS_QB_TYPE_BILL, ids::IDS_QB_TYPE_BILL_DESCRIPTION},
    {ids::IDS_QB_TYPE_BILLCCARD, ids::IDS_QB_TYPE_BILLCCARD_DESCRIPTION},
    {ids::IDS_QB_TYPE_BILLPMT, ids::IDS_QB_TYPE_BILLPMT_DESCRIPTION},
    {ids::IDS_QB_TYPE_BILL_REFUND, ids::IDS_QB_TYPE_BILL_REFUND_DESCRIPTION},
    {ids::IDS_QB_TYPE_CASH_REFUND, ids::IDS_QB_TYPE_CASH_REFUND_DESCRIPTION},
    {ids::IDS_QB_TYPE_CASH_SALE, ids::IDS_QB_TYPE_CASH_SALE_DESCRIPTION},
    {ids::IDS_QB_TYPE_CCARD_REFUND, ids::IDS_QB_TYPE_CCARD_REFUND_DESCRIPTION},
    {ids::IDS_QB_TYPE_CHECK, ids::IDS_QB_TYPE_CHECK_DESCRIPTION},
    {ids::IDS_QB_TYPE_CREDIT_CARD, ids::IDS_QB_TYPE_CREDIT_CARD_DESCRIPTION},
    {ids::IDS_QB_TYPE_CREDIT_MEMO, ids::IDS_QB_TYPE_CREDIT_MEMO_DESCRIPTION},
    {ids::IDS_QB_TYPE_DEPOSIT, ids::IDS_QB_TYPE_DEPOSIT_DESCRIPTION},
    {ids::IDS_QB_TYPE_ESTIMATES, ids::IDS_QB_TYPE_ESTIMATES_DESCRIPTION},
    {ids::IDS_QB_TYPE_GENERAL, ids::IDS_QB_TYPE_GENERAL_DESCRIPTION},
    {ids::IDS_QB_TYPE_JOURNAL, ids::IDS_QB_TYPE_JOURNAL_DESCRIPTION},
    {ids::IDS_QB_TYPE_INVOICE, ids::IDS_QB_TYPE_INVOICE_DESCRIPTION},
    {ids::IDS_QB_TYPE_PAYMENT, ids::IDS_QB_TYPE_PAYMENT_DESCRIPTION},
    {ids::IDS_QB_TYPE_PURCHORD, ids::IDS_QB_TYPE_PURCHORD_DESCRIPTION},
    {ids::IDS_QB_TYPE_TRANSFER, ids::IDS_QB_TYPE_TRANSFER_DESCRIPTION},
}};

QString TransactionTypeKeyword(const QuickBooksTransactionType& type)
{
    return GetResString(type.keywordId);
}

QString TransactionTypeEntry(const QuickBooksTransactionType& type)
{
    return FormatText(GetResString(ids::IDS_QB_TYPE_ENTRY_FORMAT),
                      {GetResString(type.keywordId), GetResString(type.descriptionId)});
}

QString FormatSplitName(const QString& first, const QString& second)
{
    // Two empty sides must not reach the format, whose fixed characters would make a text that is
    // not empty. One empty side does go through, so the other keeps its place.
    if (first.isEmpty() && second.isEmpty()) {
        return {};
    }
    return FormatText(GetResString(ids::IDS_SPLIT_21278), {first, second});
}

void QuickBooksTransactionTexts::TakeApart(const QString& payment, const QString& description,
                                           const QString& client, const QString& project)
{
    TransactionType = payment;
    ParseSplitName(TransactionAccount, DistributionAccount, description);
    ParseSplitName(TransactionName, DistributionName, client);
    ParseSplitName(TransactionClass, DistributionClass, project);
}

// Overwrites all four arguments. A plain description becomes two empty sides in TakeApart and so
// comes back from here as an empty text.
void QuickBooksTransactionTexts::PutTogether(QString& payment, QString& description,
                                             QString& client, QString& project) const
{
    payment = TransactionType;
    description = FormatSplitName(TransactionAccount, DistributionAccount);
    client = FormatSplitName(TransactionName, DistributionName);
    project = FormatSplitName(TransactionClass, DistributionClass);
}
