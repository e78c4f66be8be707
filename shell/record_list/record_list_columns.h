#pragma once

// The column ids of the record list: 0 to 16 show a time record's values, 17 to 33 an
// expense record's (the ids of the list column set, `CColSet`).

namespace listcol {

enum TimeColumn : int {
    kTimeDate = 0,
    kTimeDuration = 1,
    kTimeEffective = 2,
    kTimeBreak = 3,
    kTimeClient = 4,
    kTimeProject = 5,
    kTimeStart = 6,
    kTimeEnd = 7,
    kTimeRate = 8,
    kTimeSubproject = 9,
    kTimeTask = 10,
    kTimeCurrency = 11,
    kTimeAmount = 12,
    kTimeBillable = 13,
    kTimeBilled = 14,
    kTimeNotes = 15,
    kTimeExported = 16,
};

enum ExpenseColumn : int {
    kExpDate = 17,
    kExpAmount = 18,
    kExpClient = 19,
    kExpProject = 20,
    kExpDescription = 21,
    kExpDistance = 22,
    kExpMiles = 23,
    kExpRate = 24,
    kExpPayment = 25,
    kExpCurrency = 26,
    kExpBillable = 27,
    kExpBilled = 28,
    kExpReimbursable = 29,
    kExpReimbursed = 30,
    kExpReceipt = 31,
    kExpNotes = 32,
    kExpExported = 33,
};

} // namespace listcol
