/*
 * MakeRecordSet fills six records on the heap; RecordSet owns them, and Times and Expenses lend
 * them out as plain pointers. Moving a set keeps those pointers good, since only the owning
 * pointers move, but they must not be used after the set is gone. Whatever MakeRecordSet does not
 * assign keeps the value its constructor gave it.
 */
#pragma once

// A fixed set of time and expense records for the accounting file tests, made under the
// pinned U.S. locale: their texts (dates, amounts) are formatted when they are set.

#include "core/records/expense_record.h"
#include "core/records/quickbooks_transaction.h"
#include "core/records/time_record.h"

#include <QList>

#include <memory>

namespace accounting_records {

struct RecordSet {
    std::unique_ptr<CTRecord> design = std::make_unique<CTRecord>();
    std::unique_ptr<CTRecord> testing = std::make_unique<CTRecord>();
    std::unique_ptr<CTRecord> review = std::make_unique<CTRecord>();
    std::unique_ptr<CERecord> taxi = std::make_unique<CERecord>();
    std::unique_ptr<CERecord> lunch = std::make_unique<CERecord>();
    std::unique_ptr<CERecord> software = std::make_unique<CERecord>();

    // Both lists run in date order: 5, 6 and 31 March here, 5, 8 and 9 March for the expenses.
    QList<const CTRecord*> Times() const { return {design.get(), testing.get(), review.get()}; }
    QList<const CERecord*> Expenses() const { return {taxi.get(), lunch.get(), software.get()}; }
};

/// Three time records and three expenses with what the files must carry: split sides,
/// transaction types, unset and zero amounts, notes with line breaks and tabs, a character
/// beyond ASCII.
inline RecordSet MakeRecordSet()
{
    RecordSet set;
    CTRecord& design = *set.design;
    // The arguments are month, day, year.
    design.m_Date.Set(3, 5, 2004);
    design.m_strClient = QStringLiteral("Acme");
    design.m_strProject = QStringLiteral("Web");
    design.m_strTask = QStringLiteral("Design");
    // From 9:00 to 10:30 less a break of 15 minutes leaves 1:15, which at a rate of 80 makes 100.
    design.SetStartTime(9, 0, false);
    design.SetEndTime(10, 30, false);
    design.SetBreak(0, 15);
    design.SetBillable(true);
    design.SetRate(80);
    design.m_strNote = QStringLiteral("Call\r\nFollow up");

    // No times, rate, amount or note are set, so this record stands for the unset values. Its
    // client has the character beyond ASCII.
    CTRecord& testing = *set.testing;
    testing.m_Date.Set(3, 6, 2004);
    testing.m_strClient = QStringLiteral("Beta Caf\u00e9");
    testing.m_strProject = QStringLiteral("Mobile");
    testing.m_strSubproject = QStringLiteral("Phase 1");
    testing.m_strTask = QStringLiteral("Testing");

    CTRecord& review = *set.review;
    review.m_Date.Set(3, 31, 2004);
    review.m_strClient = QStringLiteral("Acme");
    review.m_strProject = QStringLiteral("Web");
    review.m_strSubproject = QStringLiteral("Backend");
    // In a tab-separated file this tab would split the value in two unless the writer deals with
    // it.
    review.m_strTask = QStringLiteral("Code\treview");
    review.SetStartTime(1, 30, true);
    // Length and amount are given directly here, where the design record has an end time and a
    // rate.
    review.SetDuration(2, 0, false);
    review.SetBillable(true);
    review.m_bBilled = true;
    review.SetAmount(150);
    review.m_strNote = QStringLiteral("Merged");

    CERecord& taxi = *set.taxi;
    taxi.m_Date.Set(3, 5, 2004);
    taxi.m_strPayment = QStringLiteral("(CHECK) Check");
    // FormatSplitName builds the two-sided text, so the separator is not spelled out here. This
    // expense splits its description; lunch splits client and project.
    taxi.m_strDescription = FormatSplitName(QStringLiteral("Travel"), QStringLiteral("Office"));
    taxi.m_strClient = QStringLiteral("Acme");
    // 12.5 is exact in a float, so no rounding gets into the formatted text.
    taxi.m_fAmount = 12.5f;
    taxi.m_bBillable = true;
    taxi.m_strNote = QStringLiteral("Taxi to client");

    CERecord& lunch = *set.lunch;
    lunch.m_Date.Set(3, 8, 2004);
    lunch.m_strPayment = QStringLiteral("Cash");
    lunch.m_strDescription = QStringLiteral("Meals");
    lunch.m_strClient = FormatSplitName(QStringLiteral("Acme"), QStringLiteral("Beta"));
    lunch.m_strProject = FormatSplitName(QStringLiteral("Web"), QStringLiteral("Internal"));
    // A lone LF, where the design note has CR LF.
    lunch.m_strNote = QStringLiteral("Lunch\nwith team");

    CERecord& software = *set.software;
    software.m_Date.Set(3, 9, 2004);
    software.m_strPayment = QStringLiteral("(CREDIT CARD) Charge on a credit card");
    software.m_strDescription = QStringLiteral("Software");
    software.m_strClient = QStringLiteral("Gamma");
    software.m_strProject = QStringLiteral("Web");
    // Set to zero on purpose, while the amount of lunch is never assigned.
    software.m_fAmount = 0;
    return set;
}

} // namespace accounting_records
