#include "core/command_terms.h"

#include "core/res_string.h"
#include "resources/string_ids.h"

namespace {

struct DefaultTerm {
    int fieldId;
    quint32 stringId;
};

// Desktop fields 99-108, expense fields 119-130 and the display-only "Exported" ids.
constexpr DefaultTerm kDefaultTerms[] = {
    {99, ids::IDS_CLIENT},
    {100, ids::IDS_PROJECT},
    {101, ids::IDS_SUBPROJECT},
    {102, ids::IDS_TASK},
    {103, ids::IDS_RATE},
    {104, ids::IDS_CURRENCY},
    {105, ids::IDS_AMOUNT},
    {106, ids::IDS_NOTE},
    {107, ids::IDS_BILLABLE_25194},
    {108, ids::IDS_BILLED_25195},
    {119, ids::IDS_CLIENT},
    {120, ids::IDS_PROJECT},
    {121, ids::IDS_DESCRIPTION},
    {122, ids::IDS_PAYMENT},
    {123, ids::IDS_CURRENCY},
    {124, ids::IDS_AMOUNT},
    {125, ids::IDS_NOTE},
    {126, ids::IDS_BILLABLE_25194},
    {127, ids::IDS_BILLED_25195},
    {128, ids::IDS_RECEIPT_25198},
    {129, ids::IDS_REIMBURSABLE_25196},
    {130, ids::IDS_REIMBURSED_25197},
    {145, ids::IDS_EXPORTED},
    {147, ids::IDS_EXPORTED},
};

} // namespace

QString DefaultCommandTerms::GetTermText(int fieldId) const
{
    for (const DefaultTerm& term : kDefaultTerms) {
        if (term.fieldId == fieldId) {
            return GetResString(term.stringId);
        }
    }
    return {};
}
