/*
 * Turns the elements of a QuickBooks list file, or the plain names of a Timeslips list, into names
 * paired with the pulldown list they belong to. Finding the header, storing its values and
 * collecting the names are separate steps, which the caller puts in order. AddNewPulldownNames
 * then changes the cache, and QuickBooksListRows lays the elements out as rows of text.
 */
#include "exchange/accounting/accounting_list_import.h"

#include "core/config/app_config.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/values/resource_strings.h"
#include "core/widgets/registry_app_profile.h"
#include "resources/string_ids.h"

#include <utility>

namespace {

// Element types and fields of the IIF list format.
constexpr QLatin1StringView kName("NAME");
constexpr QLatin1StringView kItemType("INVITEMTYPE");
constexpr QLatin1StringView kServiceItem("SERV");
constexpr QLatin1StringView kItem("INVITEM");
constexpr QLatin1StringView kAccount("ACCNT");

// Pulldown lists the names go to.
constexpr int kClients = 16;
constexpr int kProjects = 17;
constexpr int kSubprojects = 32;
constexpr int kTasks = 33;
constexpr int kExpenseDescriptions = 68;

// Links a field of the header element to the string resource that holds the name its value is
// stored under.
struct HeaderValue {
    QLatin1StringView field;
    int registryNameId;
};

// The Timer export reads these four values back through the same string ids in ReadTimerHeader, so
// a change here has to be made there as well.
constexpr HeaderValue kTimerHeader[] = {
    {QLatin1StringView("VER"), ids::IDS_QB_REG_VER},
    {QLatin1StringView("REL"), ids::IDS_QB_REG_REL},
    {QLatin1StringView("COMPANYNAME"), ids::IDS_QB_REG_COMPANYNAME},
    {QLatin1StringView("COMPANYCREATETIME"), ids::IDS_QB_REG_COMPANYCREATETIME},
};

// VER and REL occur in the Timer header too, but go to other string ids here, so each kind keeps
// its own entries.
constexpr HeaderValue kAccountHeader[] = {
    {QLatin1StringView("PROD"), ids::IDS_QB_REG_TNXPROD},
    {QLatin1StringView("VER"), ids::IDS_QB_REG_TNXVER},
    {QLatin1StringView("REL"), ids::IDS_QB_REG_TNXREL},
    {QLatin1StringView("IIFVER"), ids::IDS_QB_REG_TNXIIFVER},
    {QLatin1StringView("ACCNTNT"), ids::IDS_QB_REG_TNXACCNTNT},
    {QLatin1StringView("ACCNTNTSPLITTIME"), ids::IDS_QB_REG_TNXACCNTNTSPLITTIME},
};

/// The pulldown list of an element's name in a kind's import; 0 when it is not taken.
int ListOfElement(QuickBooksListKind kind, const CQuickBooksObject& element)
{
    const QString type = element.GetType();
    if (type == u"OTHERNAME" || type == u"VEND" || type == u"EMP")
        return kClients;
    if (type == u"CUST")
        return kProjects;
    if (type == u"CLASS")
        return kSubprojects;
    // The types above count for both kinds, while items and accounts depend on the kind. An
    // INVITEM whose INVITEMTYPE is SERV goes to list 33 in a Timer import and gives 0 in an
    // account import; an ACCNT goes to 68 in an account import only.
    if (kind == QuickBooksListKind::Timer && type == kItem &&
        element.GetValue(kItemType) == kServiceItem)
        return kTasks;
    if (kind == QuickBooksListKind::Accounts && type == kAccount)
        return kExpenseDescriptions;
    return 0;
}

} // namespace

// Returns the first element of the header's type, or null when there is none. The pointer leads
// into `elements`, so the list must outlive it and stay unchanged.
const CQuickBooksObject* FindQuickBooksHeader(QuickBooksListKind kind,
                                              const QList<CQuickBooksObject>& elements)
{
    const QString& type = GetResString(kind == QuickBooksListKind::Timer ? ids::IDS_QB_IIF_TIMERHDR
                                                                         : ids::IDS_QB_IIF_HDR);
    for (const CQuickBooksObject& element : elements) {
        if (element.GetType() == type)
            return &element;
    }
    return nullptr;
}

void StoreQuickBooksHeader(QuickBooksListKind kind, const CQuickBooksObject& header,
                           CHLMAppCfg& config)
{
    // The header's values go to the settings file in one save, which says when the file did
    // not take it.
    RegistryBatch batch(config.Profile().Store());
    // Generic because the two tables differ in length and so in type. The batch above has to exist
    // before the first value is stored.
    const auto store = [&](const auto& values) {
        for (const HeaderValue& value : values) {
            config.StoreRegistryKey(GetResString(static_cast<quint32>(value.registryNameId)),
                                    header.GetValue(value.field), false);
        }
    };
    if (kind == QuickBooksListKind::Timer)
        store(kTimerHeader);
    else
        store(kAccountHeader);
    if (!batch.Commit())
        ReportSettingsNotSaved(config.Profile().Store());
}

// Keeps the order of the file. Elements without a list or without a name are left out; repeated
// names stay in, since AddNewPulldownNames does the checking.
QList<PulldownName> QuickBooksListNames(QuickBooksListKind kind,
                                        const QList<CQuickBooksObject>& elements)
{
    QList<PulldownName> names;
    for (const CQuickBooksObject& element : elements) {
        const int listId = ListOfElement(kind, element);
        const QString name = element.GetValue(kName);
        if (listId != 0 && !name.isEmpty())
            names.append({name, listId});
    }
    return names;
}

QList<PulldownName> TimeslipsListNames(const QStringList& names, int listId)
{
    QList<PulldownName> taken;
    for (const QString& name : names) {
        if (!name.isEmpty())
            taken.append({name, listId});
    }
    return taken;
}

int AddNewPulldownNames(const QList<PulldownName>& names, PulldownInfoCache& cache)
{
    int added = 0;
    for (const PulldownName& name : names) {
        // Each name is checked when its turn comes, after the ones before it were added. A name
        // that is not new never reaches AddItem, and one that AddItem refuses is not counted.
        if (cache.CheckValueInList(name.listId, name.text) != PulldownInfoCache::ValueNotNew &&
            cache.AddItem(name.text, name.listId, false))
            ++added;
    }
    return added;
}

// Gives three columns: an element's type stands alone in the first, and its fields follow with
// name and value in the other two. An element with two fields makes three rows, one without fields
// a single row.
QList<QStringList> QuickBooksListRows(const QList<CQuickBooksObject>& elements)
{
    QList<QStringList> rows;
    for (const CQuickBooksObject& element : elements) {
        rows.append({element.GetType(), QString(), QString()});
        for (int i = 0; i < element.GetFieldCount(); ++i) {
            const CQuickBooksObject::Field field = element.GetField(i);
            rows.append({QString(), field.first, field.second});
        }
    }
    return rows;
}
