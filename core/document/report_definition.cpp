/*
 * Keeps report definitions by name in the configuration store, translating the fields of a
 * `ReportDefinition` to texts and little-endian byte lists and back. `Store` gathers all values
 * and hands them over in one call. `Load` reads them one by one and replaces what is missing or
 * damaged by defaults. The listing, finding, deleting and renaming of entries work in the section
 * that `GetRegistrySection` derives from `ReportType` and the global record kind at the moment of
 * the call, so `ReportType` must be set before any of them.
 */
#include "core/document/report_definition.h"

#include "core/config/app_config.h"
#include "core/records/record_mode.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/registry_app_profile.h"
#include "resources/string_ids.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Value names and texts of a stored definition. They are part of the stored format.
const QString kReportTypeValue = QStringLiteral("ReportType");
const QString kRecordColTypeValue = QStringLiteral("RecordColType");
const QString kFindThrSavedValue = QStringLiteral("FindThrSaved");
const QString kSavedQueryNameValue = QStringLiteral("SavedQueryName");
const QString kCmpIdsValue = QStringLiteral("CmpIds");
const QString kSumIdsValue = QStringLiteral("SumIds");
const QString kTitleValue = QStringLiteral("Title");
const QString kHeaderValue = QStringLiteral("Header");
const QString kFooterValue = QStringLiteral("Footer");
const QString kReportLayoutValue = QStringLiteral("ReportLayout");
const QString kChartStyleValue = QStringLiteral("ChartStyle");
const QString kSortIdsValue = QStringLiteral("SortIds");

// The configuration store refuses empty values, so an empty text is kept as this marker.
const QString kUndefinedText = QStringLiteral("...undefined...");
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// Indexed by report type and by record choice.
const std::array<QString, 4> kReportTypeTexts = {
    QStringLiteral("ReportType_Summary"), QStringLiteral("ReportType_RecordList"),
    QStringLiteral("ReportType_Advanced"), QStringLiteral("ReportType_Chart")};
const std::array<QString, 3> kRecordColTypeTexts = {
    QStringLiteral("ReportRecordColTypeEnum_Checked"),
    QStringLiteral("ReportRecordColTypeEnum_View"), QStringLiteral("ReportRecordColTypeEnum_Find")};

struct SectionNames {
    const char* time;
    const char* expense;
};
// Indexed by report type; the last row serves every other type.
constexpr std::array<SectionNames, 5> kSections = {{
    {"SumReportsTime", "SumReportsExp"},
    {"RecReportsTime", "RecReportsExp"},
    {"AdvReportsTime", "AdvReportsExp"},
    {"ChartReportsTime", "ChartReportsExp"},
    {"UnknownTime", "UnknownExpense"},
}};

// Byte sizes in the packed lists: the leading count, one id, and one sort key, which is a column
// followed by a direction of four bytes each.
constexpr qsizetype kCountSize = 4;
constexpr qsizetype kIdSize = 4;
constexpr qsizetype kSortKeySize = 8;

/// The index of `text` among `texts`, compared byte for byte.
template <size_t N>
std::optional<qint32> IndexOf(const std::array<QString, N>& texts, const QString& text)
{
    const auto found = std::find(texts.begin(), texts.end(), text);
    if (found == texts.end()) {
        return std::nullopt;
    }
    // The position equals the constant of the same meaning: "ReportType_Advanced" is found at 2,
    // which is `kAdvanced`. Reordering a table would change what stored entries mean.
    return static_cast<qint32>(found - texts.begin());
}

// Writes the low byte first on every host, so the stored lists do not depend on the machine: 258
// becomes the bytes 02 01 00 00.
void AppendU32(QByteArray& bytes, quint32 value)
{
    std::array<uchar, 4> buffer{};
    qToLittleEndian(value, buffer.data());
    bytes.append(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Does not check bounds. `ItemCount` makes sure of the four count bytes before it calls this, and
// the unpacking loops rely on the length it has verified.
quint32 U32At(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Writes the count and then one number per id, so three ids take 4 + 3 * 4 = 16 bytes. An empty
// list still gives four zero bytes and is therefore never an empty value, which the store would
// refuse.
QByteArray PackIds(const CReportIdCol& ids)
{
    QByteArray bytes;
    AppendU32(bytes, static_cast<quint32>(ids.size()));
    for (const IdEnum id : ids) {
        AppendU32(bytes, static_cast<quint32>(StoredReportColumnNumber(id)));
    }
    return bytes;
}

/// The stored number of a sort key's column; a column that is no report column as it is.
qint64 SortKeyNumber(quint32 column)
{
    return IsReportColumn(column) ? StoredReportColumnNumber(static_cast<IdEnum>(column)) : column;
}

QByteArray PackSortKeys(const CReportSortIdCol& keys)
{
    QByteArray bytes;
    AppendU32(bytes, static_cast<quint32>(keys.size()));
    for (const SortOrderSpec& key : keys) {
        AppendU32(bytes, static_cast<quint32>(SortKeyNumber(key.m_nColumnId)));
        // The cast keeps the bit pattern of a negative direction: -1 is written as FF FF FF FF,
        // and `UnpackSortKeys` casts it back to -1.
        AppendU32(bytes, static_cast<quint32>(key.m_nDirection));
    }
    return bytes;
}

/// The stored count when `bytes` holds exactly a count and that many items of `itemSize`.
std::optional<qint64> ItemCount(const QByteArray& bytes, qsizetype itemSize)
{
    if (bytes.size() < kCountSize) {
        return std::nullopt;
    }
    const qint64 count = U32At(bytes, 0);
    // The length must match exactly, so both a cut-off list and one with extra bytes are rejected.
    // Two ids need 12 bytes, two sort keys 20. The product is formed in 64 bits, so even the
    // largest stored count cannot overflow it.
    if (bytes.size() != kCountSize + count * itemSize) {
        return std::nullopt;
    }
    return count;
}

/// A list of ids, used only when it holds at least one id and its length fits its count;
/// ids that are no report columns are dropped.
CReportIdCol UnpackIds(const QByteArray& bytes)
{
    CReportIdCol ids;
    const std::optional<qint64> count = ItemCount(bytes, kIdSize);
    if (!count || *count == 0) {
        return ids;
    }
    for (qint64 index = 0; index < *count; ++index) {
        if (const std::optional<IdEnum> id =
                ReportColumnFromStoredNumber(U32At(bytes, kCountSize + index * kIdSize))) {
            ids.append(*id);
        }
    }
    return ids;
}

/// Sort keys, used only when the length fits the count; keys on other columns are dropped and
/// the directions kept as stored.
CReportSortIdCol UnpackSortKeys(const QByteArray& bytes)
{
    CReportSortIdCol keys;
    const std::optional<qint64> count = ItemCount(bytes, kSortKeySize);
    if (!count) {
        return keys;
    }
    for (qint64 index = 0; index < *count; ++index) {
        // The key at index 1 starts at 4 + 1 * 8 = 12, with its column at 12 and its direction at
        // 16.
        const qsizetype offset = kCountSize + index * kSortKeySize;
        if (const std::optional<IdEnum> id = ReportColumnFromStoredNumber(U32At(bytes, offset))) {
            keys.append(ReportSortKey(*id, static_cast<qint32>(U32At(bytes, offset + 4))));
        }
    }
    return keys;
}

bool IsHandheld()
{
    return GetBuildVariant() == BuildVariant::Handheld;
}

QString StoredText(const QString& text)
{
    return text.isEmpty() ? kUndefinedText : text;
}

} // namespace

void ReportDefinition::Reset()
{
    // This also moves the definition to the record list section, because the section follows the
    // type.
    ReportType = kRecordList;
    RecordColType = kViewRecords;
    FindThrSaved = 0;
    SavedQueryName.clear();
    RecordGuids = {};
    CmpIds = {};
    SumIds = {};
    SortIds = {};
    Title.clear();
    Header.clear();
    Footer.clear();
    ReportLayout.clear();
    ChartStyle.clear();
}

QString ReportDefinition::GetRegistrySection() const
{
    // The handheld knows summaries and record lists only.
    const qint32 lastKnown = IsHandheld() ? kRecordList : kChart;
    // The range is checked before the cast, since a negative type would turn into a huge index.
    // Type 3 uses row 3 on the desktop, but on the handheld it falls to the last row, 4.
    const size_t row = ReportType >= kSummary && ReportType <= lastKnown
                           ? static_cast<size_t>(ReportType)
                           : kSections.size() - 1;
    return QString::fromLatin1(g_nRecordKind == 1 ? kSections[row].time : kSections[row].expense);
}

bool ReportDefinition::IsReportColumnId(qint64 id)
{
    return IsReportColumn(id);
}

// The section is fixed once from the type held before the call, so the type found in the entry
// does not redirect the remaining reads. It does change the section that later calls on this
// object use. `RecordGuids` and `Name` are left alone.
bool ReportDefinition::Load(const QString& name)
{
    CHLMAppCfg* config = GetAppCfg();
    if (config == nullptr || name.isEmpty()) {
        return false;
    }
    const QString section = GetRegistrySection();
    const auto readText = [&](const QString& valueName) -> std::optional<QString> {
        QString text;
        if (!config->ReadSubkeyString(section, name, valueName, text, false)) {
            return std::nullopt;
        }
        return text;
    };
    // A value that cannot be read, an empty one and the marker all give an empty text.
    const auto readStoredText = [&](const QString& valueName) {
        const QString text = readText(valueName).value_or(QString());
        return text == kUndefinedText ? QString() : text;
    };
    const auto readBinary = [&](const QString& valueName) {
        QByteArray bytes;
        config->ReadSubkeyBinary(section, name, valueName, bytes, false);
        return bytes;
    };

    // Read before any field is assigned, so a missing entry leaves the definition as it was. Past
    // this point nothing makes the load fail.
    const std::optional<QString> type = readText(kReportTypeValue);
    if (!type) {
        return false;
    }
    if (IsHandheld()) {
        // On the handheld every type but the summary becomes a record list, so a stored chart
        // loads as `kRecordList`. The desktop does this only for a text it does not know.
        ReportType = *type == kReportTypeTexts[kSummary] ? kSummary : kRecordList;
    } else {
        ReportType = IndexOf(kReportTypeTexts, *type).value_or(kRecordList);
    }
    // A missing choice is looked up as an empty text, which matches no table entry and so gives
    // `kViewRecords`.
    RecordColType = IndexOf(kRecordColTypeTexts, readText(kRecordColTypeValue).value_or(QString()))
                        .value_or(kViewRecords);
    FindThrSaved = readText(kFindThrSavedValue) == kYes ? 1 : 0;
    SavedQueryName = readStoredText(kSavedQueryNameValue);
    CmpIds = UnpackIds(readBinary(kCmpIdsValue));
    SumIds = UnpackIds(readBinary(kSumIdsValue));
    Title = readStoredText(kTitleValue);
    Header = readStoredText(kHeaderValue);
    Footer = readStoredText(kFooterValue);
    // On the handheld these two fields keep the values they had before the load.
    if (!IsHandheld()) {
        ReportLayout = readStoredText(kReportLayoutValue);
        ChartStyle = readStoredText(kChartStyleValue);
    }
    SortIds = UnpackSortKeys(readBinary(kSortIdsValue));
    return true;
}

bool ReportDefinition::Store(const QString& name)
{
    CHLMAppCfg* config = GetAppCfg();
    if (config == nullptr || name.isEmpty()) {
        return false;
    }
    QList<SubkeyValue> values;
    // A type or record choice out of range is left out; the rest is still written.
    if (ReportType >= 0 && ReportType < static_cast<qint32>(kReportTypeTexts.size())) {
        values.append({kReportTypeValue, kReportTypeTexts[static_cast<size_t>(ReportType)]});
    }
    // When the choice is left out, `Load` falls back to `kViewRecords`.
    if (RecordColType >= 0 && RecordColType < static_cast<qint32>(kRecordColTypeTexts.size())) {
        values.append(
            {kRecordColTypeValue, kRecordColTypeTexts[static_cast<size_t>(RecordColType)]});
    }
    // Only exactly 1 is kept as "Yes"; any other number loads again as 0.
    values.append({kFindThrSavedValue, FindThrSaved == 1 ? kYes : kNo});
    values.append({kSavedQueryNameValue, StoredText(SavedQueryName)});
    values.append({kCmpIdsValue, PackIds(CmpIds)});
    values.append({kSumIdsValue, PackIds(SumIds)});
    values.append({kTitleValue, StoredText(Title)});
    values.append({kHeaderValue, StoredText(Header)});
    values.append({kFooterValue, StoredText(Footer)});
    // The handheld has neither advanced reports nor charts.
    if (!IsHandheld()) {
        values.append({kReportLayoutValue, StoredText(ReportLayout)});
        values.append({kChartStyleValue, StoredText(ChartStyle)});
    }
    values.append({kSortIdsValue, PackSortKeys(SortIds)});
    return config->StoreSubkeyEntry(GetRegistrySection(), name, values, true);
}

void ReportDefinition::SetChartStyle(bool custom, const QString& text)
{
    ChartStyle = QLatin1String(custom ? kCustomStylePrefix : kBuiltInStylePrefix) + text;
}

const QString& ReportDefinition::LastRunName()
{
    return GetResString(ids::IDS_LAST);
}

bool ReportDefinition::IsLastRunName(const QString& name)
{
    return name.compare(LastRunName(), Qt::CaseInsensitive) == 0;
}

bool ReportDefinition::ListStored(QStringList& names) const
{
    CHLMAppCfg* config = GetAppCfg();
    if (config == nullptr) {
        names.clear();
        return false;
    }
    return config->EnumSubkeys(GetRegistrySection(), names);
}

// Searches only the section of the current type. An empty result also stands for a list that could
// not be read.
QString ReportDefinition::FindStored(const QString& name) const
{
    QStringList names;
    if (name.isEmpty() || !ListStored(names)) {
        return {};
    }
    const auto found = std::find_if(names.begin(), names.end(), [&name](const QString& stored) {
        return stored.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == names.end() ? QString() : *found;
}

ReportDefinition::EntryResult ReportDefinition::DeleteStored(const QString& name) const
{
    if (IsLastRunName(name)) {
        return EntryResult::Reserved;
    }
    CHLMAppCfg* config = GetAppCfg();
    if (config == nullptr || name.isEmpty()) {
        return EntryResult::Failed;
    }
    return config->DeleteSubkey(GetRegistrySection(), name) ? EntryResult::Done
                                                            : EntryResult::Failed;
}

// Writes the fields this object holds now and does not copy the old entry, so the definition must
// already contain what is to be kept. Both names are looked up in the section of the current
// `ReportType`.
ReportDefinition::EntryResult ReportDefinition::RenameStored(const QString& oldName,
                                                             const QString& newName)
{
    if (IsLastRunName(oldName) || IsLastRunName(newName)) {
        return EntryResult::Reserved;
    }
    CHLMAppCfg* config = GetAppCfg();
    if (config == nullptr || newName.isEmpty() || FindStored(oldName).isEmpty()) {
        return EntryResult::Failed;
    }
    // The new entry is complete before the old one goes, so a failure never loses both.
    if (!Store(newName)) {
        return EntryResult::Failed;
    }
    // An entry that existed under another letter case took the values; give it the new
    // spelling.
    const QString stored = FindStored(newName);
    // If "Weekly" was stored and `newName` is "weekly", `FindStored` returns "Weekly" here and the
    // key is renamed. An empty result means the entry just written could not be found.
    if (stored != newName) {
        RegistryStore& store = config->Profile().Store();
        const RegistryPath key =
            RegistryPath::Parse(config->KeyPath()).Child(GetRegistrySection()).Child(stored);
        if (stored.isEmpty()) {
            return EntryResult::Failed;
        }
        // On a refusal the values stay under the earlier spelling, and `oldName` has not been
        // removed yet.
        if (!store.RenameKey(key, newName)) {
            ReportSettingsNotSaved(store);
            return EntryResult::Failed;
        }
    }
    // Names that differ only in letter case mean the same entry, so deleting the old one would
    // remove the values just stored.
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0 &&
        !config->DeleteSubkey(GetRegistrySection(), oldName)) {
        return EntryResult::Failed;
    }
    return EntryResult::Done;
}
