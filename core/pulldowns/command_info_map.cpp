/*
 * Turns a fixed table of command ids into display names and descriptions, looked up by id. Texts
 * pass through two stages: ResolveTableTexts loads the raw strings into the shared table once, and
 * Build copies them into the map of one object, putting the user's terms into the rows that name a
 * field. Build must have run before the getters give anything but empty strings. The table and its
 * flag are shared by all maps and changed without a lock, so construction and Build belong on one
 * thread.
 */
#include "core/pulldowns/command_info_map.h"

#include "core/pulldowns/command_terms.h"
#include "core/values/resource_strings.h"
#include "platform/text_format.h"

#include <array>

namespace {

// Tells Build whether a row's strings are finished texts or formats that still need the term of a
// field.
enum CommandTextKind { kPlainTexts = 0, kTermFormats = 1 };

// The table's rows are brace-initialised by position, so a new member has to be added at the same
// place in each row. The array's size is written out as well: more rows than 95 won't compile, and
// fewer would leave zeroed rows at the end whose id 0 replaces the entry of the real row with id
// 0.
struct CommandRow {
    // Unsigned 16 bits, like the map's key: an id such as 59393 wouldn't fit a signed 16-bit
    // value.
    quint16 commandId;
    // May equal descriptionId, as in the row of command 32860, where 23096 serves as both name and
    // description.
    quint32 nameId;
    quint32 descriptionId;
    int kind;
    quint16 fieldId; ///< terminology field of a kTermFormats row
    // Empty in the table and filled by ResolveTableTexts. In a kTermFormats row it remains the
    // unfilled format, so each Build can put in the terms of that moment.
    QString name;
    QString description;
};

// Command id, name and description string ids, kind, terminology field. The field-naming rows
// format both texts with the term of their field (Billed 108, Client 99, Project 100,
// Subproject 101, Task 102, Description 121, Payment 122, Billable 107, Reimbursable 129,
// Reimbursed 130, Receipt 128).
std::array<CommandRow, 95> g_commandTable = {{
    {40077, 23400, 23097, kPlainTexts, 0, {}, {}},
    {40144, 23546, 23362, kPlainTexts, 0, {}, {}},
    {40134, 23442, 23361, kPlainTexts, 0, {}, {}},
    {40135, 23320, 23399, kPlainTexts, 0, {}, {}},
    {115, 23212, 23246, kPlainTexts, 0, {}, {}},
    {32861, 23133, 23172, kPlainTexts, 0, {}, {}},
    {32860, 23096, 23096, kPlainTexts, 0, {}, {}},
    {32859, 23360, 23360, kPlainTexts, 0, {}, {}},
    {40102, 23606, 23035, kPlainTexts, 0, {}, {}},
    {32927, 23514, 23513, kPlainTexts, 0, {}, {}},
    {32933, 23066, 23581, kPlainTexts, 0, {}, {}},
    {32929, 23171, 23245, kPlainTexts, 0, {}, {}},
    {32935, 23545, 23605, kPlainTexts, 0, {}, {}},
    {32936, 23580, 23359, kPlainTexts, 0, {}, {}},
    {32937, 23244, 23579, kPlainTexts, 0, {}, {}},
    {32793, 23512, 23544, kPlainTexts, 0, {}, {}},
    {40019, 26125, 26104, kPlainTexts, 0, {}, {}},
    {32868, 26105, 26105, kPlainTexts, 0, {}, {}},
    {32858, 26106, 26106, kPlainTexts, 0, {}, {}},
    {32857, 26107, 26107, kPlainTexts, 0, {}, {}},
    {32856, 26108, 26108, kPlainTexts, 0, {}, {}},
    {32855, 26109, 26109, kPlainTexts, 0, {}, {}},
    {32854, 26110, 26110, kPlainTexts, 0, {}, {}},
    {32864, 26111, 26111, kPlainTexts, 0, {}, {}},
    {32865, 26112, 26112, kPlainTexts, 0, {}, {}},
    {32909, 26113, 26113, kPlainTexts, 0, {}, {}},
    {32910, 26114, 26114, kPlainTexts, 0, {}, {}},
    {32911, 26115, 26115, kPlainTexts, 0, {}, {}},
    {32912, 26116, 26116, kPlainTexts, 0, {}, {}},
    {32913, 26117, 26117, kPlainTexts, 0, {}, {}},
    {32914, 26118, 26118, kPlainTexts, 0, {}, {}},
    {32915, 26119, 26119, kPlainTexts, 0, {}, {}},
    {32916, 26120, 26120, kPlainTexts, 0, {}, {}},
    {32918, 26121, 26121, kPlainTexts, 0, {}, {}},
    {32917, 26122, 26122, kPlainTexts, 0, {}, {}},
    {32919, 26123, 26123, kPlainTexts, 0, {}, {}},
    {32851, 26124, 26124, kPlainTexts, 0, {}, {}},
    {32866, 23319, 23034, kPlainTexts, 0, {}, {}},
    {32931, 23441, 23604, kPlainTexts, 0, {}, {}},
    {32907, 23358, 23476, kPlainTexts, 0, {}, {}},
    {32873, 23511, 23398, kPlainTexts, 0, {}, {}},
    {32932, 23603, 23602, kPlainTexts, 0, {}, {}},
    {32908, 23543, 23510, kPlainTexts, 0, {}, {}},
    {32879, 23440, 23439, kPlainTexts, 0, {}, {}},
    {32880, 23033, 23170, kPlainTexts, 0, {}, {}},
    {40132, 23286, 23065, kPlainTexts, 0, {}, {}},
    {32881, 23032, 23064, kPlainTexts, 0, {}, {}},
    {32882, 23095, 23211, kPlainTexts, 0, {}, {}},
    {40055, 23475, 23438, kTermFormats, 108, {}, {}},
    {32840, 23210, 23474, kTermFormats, 99, {}, {}},
    {32841, 23210, 23474, kTermFormats, 100, {}, {}},
    {32842, 23210, 23474, kTermFormats, 101, {}, {}},
    {32843, 23210, 23474, kTermFormats, 102, {}, {}},
    {32844, 23210, 23474, kTermFormats, 121, {}, {}},
    {32845, 23210, 23474, kTermFormats, 122, {}, {}},
    {32898, 23210, 23397, kTermFormats, 107, {}, {}},
    {32899, 23210, 23397, kTermFormats, 108, {}, {}},
    {32900, 23210, 23397, kTermFormats, 129, {}, {}},
    {32901, 23210, 23397, kTermFormats, 130, {}, {}},
    {32902, 23210, 23397, kTermFormats, 128, {}, {}},
    {0, 23031, 23094, kPlainTexts, 0, {}, {}},
    {40003, 23209, 23243, kPlainTexts, 0, {}, {}},
    {101, 23093, 23169, kPlainTexts, 0, {}, {}},
    {102, 23437, 23357, kPlainTexts, 0, {}, {}},
    {103, 23318, 23396, kPlainTexts, 0, {}, {}},
    {114, 23317, 23030, kPlainTexts, 0, {}, {}},
    {40068, 23578, 23509, kPlainTexts, 0, {}, {}},
    {40005, 23029, 23316, kPlainTexts, 0, {}, {}},
    {40111, 23028, 23168, kPlainTexts, 0, {}, {}},
    {40112, 23542, 23063, kPlainTexts, 0, {}, {}},
    {40113, 23577, 23395, kPlainTexts, 0, {}, {}},
    {40011, 23508, 23507, kPlainTexts, 0, {}, {}},
    {40012, 23062, 23436, kPlainTexts, 0, {}, {}},
    {32808, 23285, 23356, kPlainTexts, 0, {}, {}},
    {59393, 23167, 23394, kPlainTexts, 0, {}, {}},
    {32832, 23242, 23435, kPlainTexts, 0, {}, {}},
    {32804, 23208, 23284, kPlainTexts, 0, {}, {}},
    {32806, 23132, 23061, kPlainTexts, 0, {}, {}},
    {32807, 23576, 23393, kPlainTexts, 0, {}, {}},
    {32874, 23392, 23131, kPlainTexts, 0, {}, {}},
    {32876, 23241, 23283, kPlainTexts, 0, {}, {}},
    {32877, 23601, 23240, kPlainTexts, 0, {}, {}},
    {32847, 23027, 23541, kPlainTexts, 0, {}, {}},
    {32848, 23092, 23434, kPlainTexts, 0, {}, {}},
    {40067, 23540, 23473, kPlainTexts, 0, {}, {}},
    {32834, 23472, 23315, kPlainTexts, 0, {}, {}},
    {32835, 23130, 23314, kPlainTexts, 0, {}, {}},
    {32836, 23433, 23060, kPlainTexts, 0, {}, {}},
    {32839, 23506, 23355, kPlainTexts, 0, {}, {}},
    {32837, 23539, 23391, kPlainTexts, 0, {}, {}},
    {32838, 23091, 23575, kPlainTexts, 0, {}, {}},
    {32905, 23207, 23432, kPlainTexts, 0, {}, {}},
    {32904, 23574, 23166, kPlainTexts, 0, {}, {}},
    {32903, 23471, 23573, kPlainTexts, 0, {}, {}},
    {32846, 23354, 23600, kPlainTexts, 0, {}, {}},
}};

// Shared by all maps and never set back, so the strings loaded first stay in use until the program
// ends.
bool g_bTableTextsResolved = false;

void ResolveTableTexts()
{
    // Without the resource library every text would be empty; they are read once it is there.
    if (g_bTableTextsResolved || !GetResourceModule()) {
        return;
    }
    // Set only once the resource module is there. An attempt made too early leaves it false, and
    // the next constructor or Build call tries again.
    g_bTableTextsResolved = true;
    for (CommandRow& row : g_commandTable) {
        row.name = GetResString(row.nameId);
        row.description = GetResString(row.descriptionId);
    }
}

} // namespace

// Loads the raw strings if that is possible yet, but leaves this map empty: without terms the
// field-naming rows can't be completed.
CCommandInfoMap::CCommandInfoMap()
{
    ResolveTableTexts();
}

// Rebuilds the whole map from the table. The term source is used only during the call and its
// pointer isn't kept, so terms that change later show up only after another Build.
int CCommandInfoMap::Build(const CommandTermSource* terms)
{
    if (!terms) {
        return 0;
    }
    // Repeated here because the resource module may have been missing when the object was
    // constructed. If it still is, the map is filled with empty texts and the result is still 1; a
    // later Build can then pick up the strings.
    ResolveTableTexts();
    // Comes after the null check, so a call without terms keeps the earlier entries and the built
    // state.
    m_map.clear();
    for (const CommandRow& row : g_commandTable) {
        _CIM_NAMEINFO info;
        if (row.kind == kTermFormats) {
            // One pair of strings serves several commands: 32840 puts the term of field 99 into
            // strings 23210 and 23474, and 32841 puts that of field 100 into the same two.
            const QString term = terms->GetTermText(row.fieldId);
            info.name = FormatText(row.name, {term});
            info.description = FormatText(row.description, {term});
        } else {
            info.name = row.name;
            info.description = row.description;
        }
        // Inserting under an id that is already present replaces its entry, so the order of the
        // rows decides which one wins.
        m_map.insert(row.commandId, info);
    }
    m_bBuilt = true;
    return 1;
}

QString CCommandInfoMap::GetName(unsigned short commandId) const
{
    if (!m_bBuilt) {
        return {};
    }
    // For an id that isn't there, value() returns a default entry with empty texts and, unlike
    // operator[] on a hash that can be changed, adds nothing, so GetCount is not altered by
    // lookups. Id 0 has a row of its own and is not an unknown id.
    return m_map.value(commandId).name;
}

// Works as GetName does, on the same entry, so both texts come from the same Build and carry the
// same term.
QString CCommandInfoMap::GetDescription(unsigned short commandId) const
{
    if (!m_bBuilt) {
        return {};
    }
    return m_map.value(commandId).description;
}

// Counts table rows and not map entries, so it is 95 even before Build, when GetCount is still 0.
int CCommandInfoMap::GetTableSize()
{
    return static_cast<int>(g_commandTable.size());
}
