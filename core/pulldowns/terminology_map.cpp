/*
 * Finds the name to show for a record field and writes such names into dialog controls.
 * LoadFromCache copies the user's terms into a hash keyed by field id, and LookupAssignedTerm
 * reads that hash. GetDefaultTerm works from a static table and needs no loading, so before a load
 * the names are the built-in ones. GetTerm chains the two lookups, and ApplyToDialog does the same
 * for the controls that a table pairs with field ids.
 */
#include "core/pulldowns/terminology_map.h"

#include "core/pulldowns/pulldown_cache.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <span>
#include <utility>

namespace {

struct DefaultTerm {
    int fieldId;
    int text;
};

// Searched from the top by id, so the order of rows carries no meaning. Time and expense fields
// may share a text, as 99 and 119 do, yet remain separate ids that can be renamed apart. Ids 145
// and 147 lie above kLastStoredId, so LoadFromCache never reads a term for them.
const DefaultTerm kDefaultTerms[] = {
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
    {129, ids::IDS_REIMBURSABLE_25196},
    {130, ids::IDS_REIMBURSED_25197},
    {128, ids::IDS_RECEIPT_25198},
    {145, ids::IDS_EXPORTED},
    {147, ids::IDS_EXPORTED},
};

// Control ids repeat across dialogs, so a control id says nothing without its dialog: on the
// desktop 2067 shows field 99 in dialog 120 but field 119 in dialog 125.
struct DialogTerm {
    int dialogId;
    int controlId;
    int fieldId;
};

/// The desktop program's record and search dialogs.
const DialogTerm kDesktopDialogTerms[] = {
    {120, 2067, 99},  {120, 2068, 100}, {120, 2069, 101}, {120, 2070, 102}, {120, 1018, 103},
    {120, 2071, 104}, {120, 2072, 105}, {120, 1073, 107}, {120, 1024, 108},

    {122, 2067, 99},  {122, 2068, 100}, {122, 2069, 101}, {122, 2070, 102}, {122, 2071, 104},
    {122, 1073, 107}, {122, 1024, 108},

    {125, 2067, 119}, {125, 2068, 120}, {125, 2016, 121}, {125, 2073, 122}, {125, 2071, 123},
    {125, 2072, 124}, {125, 1073, 126}, {125, 1024, 127}, {125, 1038, 128}, {125, 1022, 129},
    {125, 1025, 130},

    {123, 2067, 119}, {123, 2068, 120}, {123, 2016, 121}, {123, 2073, 122}, {123, 2071, 123},
    {123, 2072, 124}, {123, 1073, 126}, {123, 1024, 127}, {123, 1026, 128}, {123, 1022, 129},
    {123, 1025, 130},
};

/// The handheld program's dialogs take the device terms. Its dialogs are numbered apart from
/// the desktop's, but for the expense search, 125 in both.
const DialogTerm kHandheldDialogTerms[] = {
    // The time search ...
    {121, 2067, 109},
    {121, 2068, 110},
    {121, 2069, 111},
    {121, 2070, 112},
    {121, 2071, 114},
    {121, 1073, 117},
    {121, 1024, 118},

    // ... and the expense search.
    {125, 2067, 131},
    {125, 2068, 132},
    {125, 2016, 133},
    {125, 2073, 134},
    {125, 2071, 135},
    {125, 2072, 136},
    {125, 1073, 138},
    {125, 1024, 139},
    {125, 1038, 140},
    {125, 1022, 141},
    {125, 1025, 142},

    // The time record's "Advanced" page ...
    {280, 2067, 109},
    {280, 2068, 110},
    {280, 2069, 111},
    {280, 2070, 112},
    {280, 1018, 113},
    {280, 2071, 114},
    {280, 2072, 115},
    {280, 1073, 117},
    {280, 1024, 118},

    // ... and the expense record's "Basic" and "Advanced" pages.
    {282, 2071, 135},
    {282, 2072, 136},
    {283, 2067, 131},
    {283, 2068, 132},
    {283, 2016, 133},
    {283, 2073, 134},
    {283, 1073, 138},
    {283, 1024, 139},
    {283, 1026, 140},
    {283, 1022, 141},
    {283, 1025, 142},
};

// Each widget kind holds its caption under a different setter, hence the chain of casts. A null
// pointer or another kind of widget fails every cast and nothing happens.
void SetControlText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
        box->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    }
}

} // namespace

bool TerminologyMap::LoadFromCache(const PulldownInfoCache* cache)
{
    // The loop below only inserts, so without this a term whose list was deleted would survive a
    // reload.
    m_terms.clear();
    if (!cache) {
        return false;
    }
    // Both ends are included: 99 to 142 makes 44 lists, desktop and device terms alike.
    for (int id = kFirstStoredId; id <= kLastStoredId; ++id) {
        const PulldownItemList* list = cache->GetList(id);
        if (list && !list->isEmpty() && list->first()) {
            // An item with empty text is stored too; LookupAssignedTerm then treats the field as
            // unassigned.
            m_terms.insert(static_cast<quint16>(id), list->first()->GetDisplayText());
        }
    }
    m_bLoaded = true;
    return true;
}

bool TerminologyMap::LookupAssignedTerm(QString& term, int fieldId) const
{
    // Keys are 16 bits wide, with the same narrowing as in LoadFromCache and SetAssigned, so field
    // ids must stay within 0 to 65535 to remain distinct.
    const auto found = m_terms.constFind(static_cast<quint16>(fieldId));
    if (found == m_terms.constEnd() || found->isEmpty()) {
        return false;
    }
    term = *found;
    return true;
}

bool TerminologyMap::GetDefaultTerm(QString& term, int fieldId)
{
    for (const DefaultTerm& entry : kDefaultTerms) {
        if (entry.fieldId == fieldId) {
            term = GetResString(entry.text);
            return true;
        }
    }
    // GetTerm ignores the result, so the text must be cleared here or the caller's earlier content
    // would pass for a term.
    term.clear();
    return false;
}

// An unassigned device field such as 109 has no default either: the result is an empty text and
// still true.
bool TerminologyMap::GetTerm(QString& term, int fieldId) const
{
    if (!LookupAssignedTerm(term, fieldId)) {
        GetDefaultTerm(term, fieldId);
    }
    return true;
}

QString TerminologyMap::GetTermText(int fieldId) const
{
    QString term;
    GetTerm(term, fieldId);
    return term;
}

bool TerminologyMap::ApplyToDialog(QWidget* dialog, int dialogId) const
{
    const bool handheld = GetBuildVariant() == BuildVariant::Handheld;
    // The two arrays differ in length and so in type; the spans give both branches of the choice
    // one type to loop over.
    for (const DialogTerm& entry : handheld ? std::span<const DialogTerm>(kHandheldDialogTerms)
                                            : std::span<const DialogTerm>(kDesktopDialogTerms)) {
        if (entry.dialogId != dialogId) {
            continue;
        }
        // A device term has no default: unassigned, the control keeps its own short text.
        QString term;
        // GetTerm would not do here: it returns true even without a term, and the control's
        // caption would be blanked.
        if (!LookupAssignedTerm(term, entry.fieldId) && !GetDefaultTerm(term, entry.fieldId)) {
            continue;
        }
        // A listed control that is not found in this dialog is skipped, and the rest are still
        // filled.
        if (QWidget* control = FindCtl(dialog, entry.controlId)) {
            SetControlText(control, term);
        }
    }
    return true;
}
