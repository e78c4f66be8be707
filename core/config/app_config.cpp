#include "core/config/app_config.h"

#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>

#include <cstring>

namespace {

const QString kColumnInfoValue = QStringLiteral("RuntimeColumnInfo");
const QString kTreeNodeInfoValue = QStringLiteral("RuntimeTreeNodeInfo");
const QString kFontValue = QStringLiteral("AppFontBinSpec");
constexpr qreal kDefaultFontPoints = 8.5;
constexpr qreal kDefaultDotsPerInch = 96.0;

CHLMAppCfg* g_config = nullptr;

void ShowWarning(const QString& text, int captionId)
{
    AppMessageBox(nullptr, text, GetResString(captionId), MB_OK | MB_ICONEXCLAMATION);
}

long ErrorCode(RegistryError error)
{
    return static_cast<long>(error);
}

/// The length the size limit applies to: bytes of binary data, characters of a text (not
/// counting the terminator), four bytes of a number.
qsizetype StoredLength(const RegistryValue& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return static_cast<qsizetype>(text->toUcs4().size());
    }
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        return bytes->size();
    }
    return sizeof(quint32);
}

} // namespace

CHLMAppCfg::CHLMAppCfg(RegistryProfile profile, const QString& keyPath,
                       std::unique_ptr<CColSet> colSet, std::unique_ptr<CColSet> treeColSet)
    : m_strSection(QStringLiteral("CoreRuntime"))
    , m_profile(std::move(profile))
    , m_keyPath(keyPath)
    , m_key(RegistryPath::Parse(keyPath))
    , m_colSet(colSet ? std::move(colSet) : std::make_unique<CColSet>())
    , m_treeColSet(treeColSet ? std::move(treeColSet) : std::make_unique<CTreeColSet>())
{
    BindItems();
    ResetAll();
    const CLocaleFormat locale;
    m_b24Hour = locale.Is24Hour();
    m_bMetric = locale.IsMetric();
    m_wndPlacement = {};
    OpenKey();
}

CHLMAppCfg::~CHLMAppCfg()
{
    StoreSelf();
    if (g_config == this) {
        SetAppCfg(nullptr);
    }
}

template <typename T>
void CHLMAppCfg::Bind(T* member, T defaultValue)
{
    m_items.push_back(std::make_unique<CCfgObj<T>>(member, std::move(defaultValue)));
}

void CHLMAppCfg::BindItems()
{
    // The order is the index of each setting, which names its profile entry: never reorder.
    Bind(&m_bConfirmDuplicate, true);
    Bind(&m_bConfirmDelete, true);
    Bind(&m_bConfirmMark, true);
    Bind(&m_bConfirmAddPulldownItem, false);
    Bind(&m_bConfirmDeletePulldownItem, true);
    Bind(&m_bAlwaysShowTemplates, false);
    Bind(&m_bReserved6, false);
    Bind(&m_bReserved7, true);
    Bind(&m_bStartInTimeMode, true);
    Bind(&m_bPrefillStartOdometer, true);
    Bind(&m_bReserved10, true); // 10
    Bind(&m_bReserved11, false);
    Bind(&m_bAutoAddTimeClient, true);
    Bind(&m_bAutoAddTimeProject, true);
    Bind(&m_bAutoAddTimeSubproject, true);
    Bind(&m_bAutoAddTimeTask, true);
    Bind(&m_bAutoAddTimeAmount, false);
    Bind(&m_bAutoAddTimeRate, true);
    Bind(&m_bAutoAddTimeCurrency, true);
    Bind(&m_bAutoAddExpClient, true);
    Bind(&m_bAutoAddExpProject, true); // 20
    Bind(&m_bAutoAddExpDescription, true);
    Bind(&m_bAutoAddExpPayment, true);
    Bind(&m_bAutoAddExpAmount, false);
    Bind(&m_bAutoAddExpCurrency, true);
    Bind(&m_bAutoAddDistance, true);
    Bind(&m_bAutoAddDistanceRate, true);
    Bind(&m_nStartRoundMode, 0);
    Bind(&m_nEndRoundMode, 0);
    Bind(&m_nDurationRoundMode, 0);
    Bind(&m_nStartRoundMinutes, 0); // 30
    Bind(&m_nEndRoundMinutes, 0);
    Bind(&m_nDurationRoundMinutes, 0);
    Bind(&m_nLastOdometer, -1);
    Bind(&m_nFirstDayOfWeek, 0);
    Bind(&m_nCheckColumnWidth, 40);
    Bind(&m_nReserved36, -1);
    Bind(&m_nReserved37, -1);
    Bind(&m_bTimeSortDirection, false);
    Bind(&m_bExpSortDirection, false);
    Bind(&m_nReserved40, 30); // 40
    Bind(&m_bReserved41, true);
    Bind(&m_bAddToExistingTime, false);
    Bind(&m_bKeepDuration, false);
    Bind(&m_bDurationMovesEnd, true);
    Bind(&m_bUseDependencies, false);
    Bind(&m_bAltListDrawing, false);
    Bind(&m_bReserved47, false);
    Bind(&m_bMinimizeToTray, true);
    Bind(&m_bQBTwoDigitYear, false);
    Bind(&m_bStartInArchive, false); // 50
    Bind(&m_strUserName, GetResString(ids::IDS_QUILLBROOK_USERNAME_UNSET));
    Bind(&m_bStopPreviousTimer, true);
    Bind(&m_bSyncSetupOffered, false);
    Bind(&m_nTimeSortColumn, 0);
    Bind(&m_nExpSortColumn, 17);
    Bind(&m_nPrinterWarningOff, 0);
    Bind(&m_nTimeDisplayFormat, 0);
    Bind(&m_bRefreshAfterSync, true);
    Bind(&m_bQBDateMDY, true);
    Bind(&m_bQBListImportOption, false); // 60
}

void CHLMAppCfg::OpenKey()
{
    bool created = false;
    if (!m_profile.Store().CreateKey(m_key, &created)) {
        const QString text = FormatText(GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_ACCESS),
                                        {m_keyPath, ErrorCode(m_profile.Store().LastError())});
        ShowWarning(text, ids::IDS_OPTIONS_ERROR);
        SetDefaults();
    } else if (created) {
        // A first run: the registry receives the whole default configuration at once.
        SetDefaults();
        StoreSelf();
    } else {
        RestoreSelf();
    }
}

QString CHLMAppCfg::EntryName(int index)
{
    return FormatText(u"VirtualCfgObj%04d", {index});
}

qreal CHLMAppCfg::ScreenDotsPerInch()
{
    const QScreen* screen = qGuiApp != nullptr ? QGuiApplication::primaryScreen() : nullptr;
    return screen != nullptr ? screen->logicalDotsPerInchY() : kDefaultDotsPerInch;
}

int CHLMAppCfg::StoreAll()
{
    RegistryBatch batch(m_profile.Store());
    const bool stored = StoreItems(false);
    return batch.Commit() && stored ? 1 : 0;
}

bool CHLMAppCfg::StoreItems(bool report)
{
    if (m_strSection.isEmpty()) {
        return false;
    }
    bool stored = true;
    for (int index = 0; index < static_cast<int>(m_items.size()); ++index) {
        const QString entry = EntryName(index);
        if (m_items[index]->Store(m_profile, m_strSection, entry)) {
            continue;
        }
        if (report && stored) {
            ReportStoreFailure(m_profile.SectionKey(m_strSection).ToString(), entry,
                               m_profile.Store().LastError());
        }
        stored = false;
    }
    return stored;
}

int CHLMAppCfg::LoadAll()
{
    if (m_strSection.isEmpty()) {
        return 0;
    }
    for (int index = 0; index < static_cast<int>(m_items.size()); ++index) {
        m_items[index]->Load(m_profile, m_strSection, EntryName(index));
    }
    return 1;
}

int CHLMAppCfg::ResetAll()
{
    if (m_strSection.isEmpty()) {
        return 0;
    }
    for (const auto& item : m_items) {
        item->Reset();
    }
    return 1;
}

bool CHLMAppCfg::SetDefaults()
{
    m_colSet->SetDefaults();
    m_treeColSet->SetDefaults();
    ResetAll();
    CreateDefaultFont();
    return true;
}

void CHLMAppCfg::CreateDefaultFont()
{
    m_font = QFont(GetResString(ids::IDS_TAHOMA_23322));
    m_font.setPointSizeF(kDefaultFontPoints);
    LogFontSpec base;
    base.charSet = LogFontSpec::kDefaultCharSet;
    m_fontSpec = LogFontSpec::FromFont(m_font, ScreenDotsPerInch(), base);
}

void CHLMAppCfg::SyncFontSpec()
{
    // Rebuilt only when the font was changed, so fields a font does not carry survive.
    if (m_font != m_fontSpec.ToFont()) {
        m_fontSpec = LogFontSpec::FromFont(m_font, ScreenDotsPerInch(), m_fontSpec);
    }
}

bool CHLMAppCfg::RestoreSelf()
{
    LogFontSpec spec;
    if (ReadFontSpec(kFontValue, spec)) {
        m_fontSpec = spec;
        m_font = spec.ToFont();
    } else {
        CreateDefaultFont();
    }
    RestoreColumnSet(*m_colSet, kColumnInfoValue,
                     ids::IDS_HOURLOOM_COLUMN_CONFIGURATION_DID_NOT_25788,
                     ids::IDS_HOURLOOM_COLUMN_CONFIGURATION_DID_NOT_25790);
    RestoreColumnSet(*m_treeColSet, kTreeNodeInfoValue,
                     ids::IDS_HOURLOOM_TREE_NODE_CONFIGURATION_DID_25971,
                     ids::IDS_HOURLOOM_TREE_NODE_CONFIGURATION_DID_25972);
    m_colSet->RepairColumns();
    if (LoadAll() != 1) {
        ResetAll();
    }
    QByteArray placement;
    const bool read = ReadRegistryKey(GetResString(ids::IDS_MAINWINDOWSTATE), placement, false);
    m_wndPlacement = read ? WindowPlacement::FromBytes(placement).value_or(WindowPlacement{})
                          : WindowPlacement{};
    return true;
}

void CHLMAppCfg::RestoreColumnSet(CColSet& set, const QString& valueName, int missingText,
                                  int corruptText)
{
    QByteArray blob;
    if (!ReadRegistryKey(valueName, blob, false)) {
        set.SetDefaults();
        ShowColumnSetProblem(missingText);
    } else if (!set.Deserialize(blob)) {
        set.SetDefaults();
        ShowColumnSetProblem(corruptText);
    }
}

void CHLMAppCfg::ShowColumnSetProblem(int textId)
{
    // The next store writes the defaults back, which repairs the registry.
    ShowWarning(GetResString(textId), ids::IDS_WINDOWS_REGISTRY_PROBLEM);
}

bool CHLMAppCfg::StoreColumnSet(const CColSet& set, const QString& valueName, int internalErrorText,
                                bool report)
{
    const std::optional<QByteArray> blob = set.Serialize();
    if (!blob) {
        ShowWarning(GetResString(internalErrorText), ids::IDS_OPTIONS_ERROR);
        return false;
    }
    return blob->isEmpty() || StoreRegistryKey(valueName, *blob, report);
}

bool CHLMAppCfg::StoreSelf()
{
    // Every value is written even after one failed, so one bad value never costs the rest;
    // the first failure is the one reported. The file is rewritten once, for all of them.
    RegistryBatch batch(m_profile.Store());
    bool stored = true;
    const auto step = [&stored](bool ok) { stored = stored && ok; };
    step(StoreColumnSet(*m_colSet, kColumnInfoValue,
                        ids::IDS_CHLMAPPCFG_STORESELF_INTERNAL_ERROR_FAILED_25787, stored));
    step(StoreColumnSet(*m_treeColSet, kTreeNodeInfoValue,
                        ids::IDS_CHLMAPPCFG_STORESELF_INTERNAL_ERROR_FAILED_25970, stored));
    SyncFontSpec();
    step(StoreRegistryKey(kFontValue, m_fontSpec.ToBytes(), stored));
    step(
        StoreRegistryKey(GetResString(ids::IDS_MAINWINDOWSTATE), m_wndPlacement.ToBytes(), stored));
    step(StoreItems(stored));
    if (!batch.Commit()) {
        if (stored)
            ReportStoreFailure(m_keyPath, QString(), m_profile.Store().LastError());
        stored = false;
    }
    return stored;
}

// Reading and writing values.

void CHLMAppCfg::ReportReadFailure(const QString& valueName, RegistryError error)
{
    if (error == RegistryError::Corrupt) {
        ShowWarning(FormatText(GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_READ),
                               {m_keyPath, valueName, ErrorCode(error)}),
                    ids::IDS_OPTIONS_ERROR);
    } else {
        ShowWarning(FormatText(GetResString(ids::IDS_HOURLOOM_READREGISTRYKEY_UNABLE_TO_QUERY),
                               {m_keyPath, valueName, ErrorCode(error)}),
                    ids::IDS_HOURLOOM_ERROR_25170);
    }
}

void CHLMAppCfg::ReportStoreFailure(const QString& keyPath, const QString& valueName,
                                    RegistryError error)
{
    ShowWarning(FormatText(GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_STORE),
                           {keyPath, valueName, ErrorCode(error)}),
                ids::IDS_OPTIONS_ERROR);
}

bool CHLMAppCfg::ReadBinaryAt(const RegistryPath& key, const QString& valueName, QByteArray& blob,
                              bool report)
{
    blob.clear();
    const RegistryStore& store = m_profile.Store();
    const std::optional<QByteArray> value = store.ReadBinary(key, valueName);
    if (!value) {
        if (report) {
            ReportReadFailure(valueName, store.LastError());
        }
        return false;
    }
    if (value->isEmpty()) {
        if (report) {
            ShowWarning(
                FormatText(GetResString(ids::IDS_HOURLOOM_READREGISTRYKEY_DEVICE_REGISTRY_KEY),
                           {m_keyPath, valueName}),
                ids::IDS_HOURLOOM_ERROR_25170);
        }
        return false;
    }
    blob = *value;
    return true;
}

bool CHLMAppCfg::ReadStringAt(const RegistryPath& key, const QString& valueName, QString& value,
                              bool report)
{
    value.clear();
    const RegistryStore& store = m_profile.Store();
    const std::optional<QString> text = store.ReadString(key, valueName);
    if (!text) {
        if (report) {
            ReportReadFailure(valueName, store.LastError());
        }
        return false;
    }
    value = *text;
    return true;
}

bool CHLMAppCfg::ReadIntAt(const RegistryPath& key, const QString& valueName, int& value,
                           bool report)
{
    QByteArray bytes;
    if (!ReadBinaryAt(key, valueName, bytes, report)) {
        return false;
    }
    if (bytes.size() < static_cast<qsizetype>(sizeof(qint32))) {
        // Too short to hold a number: the value is damaged.
        if (report) {
            ReportReadFailure(valueName, RegistryError::Corrupt);
        }
        return false;
    }
    qint32 number = 0;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> number;
    value = number;
    return true;
}

bool CHLMAppCfg::ValidateRegistryKey(const QString& valueName, qsizetype length)
{
    if (length == 0) {
        ShowWarning(
            FormatText(GetResString(ids::IDS_CHLMAPPCFG_VALIDATEREGISTRYKEY_INTERNAL_ERRO_25799),
                       {m_keyPath, valueName}),
            ids::IDS_OPTIONS_ERROR);
        return false;
    }
    if (length > kMaxValueLength) {
        ShowWarning(
            FormatText(GetResString(ids::IDS_CHLMAPPCFG_VALIDATEREGISTRYKEY_INTERNAL_ERRO_25800),
                       {m_keyPath, valueName, kMaxValueLength, static_cast<qint64>(length)}),
            ids::IDS_OPTIONS_ERROR);
        return false;
    }
    return true;
}

bool CHLMAppCfg::ValidateValue(const QString& valueName, const RegistryValue& value)
{
    return ValidateRegistryKey(valueName, StoredLength(value));
}

bool CHLMAppCfg::StoreAt(const RegistryPath& key, const QString& valueName,
                         const RegistryValue& value, bool report)
{
    if (!ValidateValue(valueName, value)) {
        return false;
    }
    RegistryStore& store = m_profile.Store();
    if (store.WriteValue(key, valueName, value)) {
        return true;
    }
    if (report) {
        ReportStoreFailure(m_keyPath, valueName, store.LastError());
    }
    return false;
}

bool CHLMAppCfg::ReadRegistryKey(const QString& valueName, QByteArray& blob, bool report)
{
    return ReadBinaryAt(m_key, valueName, blob, report);
}

bool CHLMAppCfg::ReadRegistryKey(const QString& valueName, QString& value, bool report)
{
    return ReadStringAt(m_key, valueName, value, report);
}

bool CHLMAppCfg::StoreRegistryKey(const QString& valueName, const QByteArray& data, bool report)
{
    return StoreAt(m_key, valueName, data, report);
}

bool CHLMAppCfg::StoreRegistryKey(const QString& valueName, const QString& value, bool report)
{
    return StoreAt(m_key, valueName, value, report);
}

bool CHLMAppCfg::StoreRegistryInt(const QString& valueName, int value)
{
    return StoreAt(m_key, valueName, IntBytes(value), true);
}

bool CHLMAppCfg::ReadRegistryInt(const QString& valueName, int& value, bool report)
{
    return ReadIntAt(m_key, valueName, value, report);
}

bool CHLMAppCfg::ReadFontSpec(const QString& valueName, LogFontSpec& spec)
{
    QByteArray bytes;
    const std::optional<LogFontSpec> read =
        ReadRegistryKey(valueName, bytes, false) ? LogFontSpec::FromBytes(bytes) : std::nullopt;
    spec = read.value_or(LogFontSpec{});
    return read.has_value();
}

QByteArray CHLMAppCfg::IntBytes(qint32 value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << value;
    return bytes;
}

QByteArray CHLMAppCfg::FloatBytes(float value)
{
    quint32 bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    return IntBytes(static_cast<qint32>(bits));
}

// Named entries below the configuration key.

RegistryPath CHLMAppCfg::SubkeyPath(const QString& section, const QString& name) const
{
    return m_key.Child(section).Child(name);
}

bool CHLMAppCfg::EnumSubkeys(const QString& section, QStringList& names)
{
    names.clear();
    RegistryStore& store = m_profile.Store();
    const RegistryPath key = m_key.Child(section);
    if (!store.CreateKey(key)) {
        return false;
    }
    const std::optional<QStringList> found = store.SubkeyNames(key);
    if (!found) {
        return false;
    }
    names = *found;
    return true;
}

bool CHLMAppCfg::DeleteSubkey(const QString& section, const QString& name)
{
    RegistryStore& store = m_profile.Store();
    const RegistryPath key = SubkeyPath(section, name);
    const std::optional<QStringList> subkeys = store.SubkeyNames(key);
    if (!subkeys || !subkeys->isEmpty()) {
        return false;
    }
    return store.DeleteKey(key);
}

bool CHLMAppCfg::StoreSubkeyEntry(const QString& section, const QString& name,
                                  const QList<SubkeyValue>& values, bool report,
                                  bool keepEmptyTexts)
{
    for (const auto& [valueName, value] : values) {
        const auto* text = std::get_if<QString>(&value);
        if (keepEmptyTexts && text && text->isEmpty()) {
            continue;
        }
        if (!ValidateValue(valueName, value)) {
            return false;
        }
    }
    RegistryStore& store = m_profile.Store();
    const RegistryPath key = SubkeyPath(section, name);
    if (store.ReplaceValues(key, values)) {
        return true;
    }
    if (report) {
        ReportStoreFailure(m_keyPath, section + QLatin1Char('\\') + name, store.LastError());
    }
    return false;
}

bool CHLMAppCfg::ReadTemplateData(QByteArray& blob, const QString& section, const QString& name)
{
    return ReadBinaryAt(SubkeyPath(section, name), GetResString(ids::IDS_TEMPLATEDATA), blob,
                        false);
}

bool CHLMAppCfg::StoreTemplateData(const QString& section, const QString& name,
                                   const QByteArray& data)
{
    // A template keeps its record's note whole, so its blob is not held to the length limit
    // of a single setting; only an empty one is refused.
    const QString valueName = GetResString(ids::IDS_TEMPLATEDATA);
    if (!ValidateRegistryKey(valueName, data.isEmpty() ? 0 : 1)) {
        return false;
    }
    RegistryStore& store = m_profile.Store();
    if (store.ReplaceValues(SubkeyPath(section, name), {{valueName, data}})) {
        return true;
    }
    ReportStoreFailure(m_keyPath, section + QLatin1Char('\\') + name, store.LastError());
    return false;
}

bool CHLMAppCfg::StoreSubkeyBinary(const QString& section, const QString& name,
                                   const QString& valueName, const QByteArray& data, bool report)
{
    return StoreAt(SubkeyPath(section, name), valueName, data, report);
}

bool CHLMAppCfg::StoreSubkeyString(const QString& section, const QString& name,
                                   const QString& valueName, const QString& value, bool report)
{
    return StoreAt(SubkeyPath(section, name), valueName, value, report);
}

bool CHLMAppCfg::StoreSubkeyInt(const QString& section, const QString& name,
                                const QString& valueName, int value)
{
    return StoreAt(SubkeyPath(section, name), valueName, IntBytes(value), true);
}

bool CHLMAppCfg::StoreSubkeyFloat(const QString& section, const QString& name,
                                  const QString& valueName, float value)
{
    return StoreAt(SubkeyPath(section, name), valueName, FloatBytes(value), true);
}

bool CHLMAppCfg::ReadSubkeyBinary(const QString& section, const QString& name,
                                  const QString& valueName, QByteArray& blob, bool report)
{
    return ReadBinaryAt(SubkeyPath(section, name), valueName, blob, report);
}

bool CHLMAppCfg::ReadSubkeyString(const QString& section, const QString& name,
                                  const QString& valueName, QString& value, bool report)
{
    return ReadStringAt(SubkeyPath(section, name), valueName, value, report);
}

bool CHLMAppCfg::ReadSubkeyInt(const QString& section, const QString& name,
                               const QString& valueName, int& value, bool report)
{
    return ReadIntAt(SubkeyPath(section, name), valueName, value, report);
}

bool CHLMAppCfg::ReadSubkeyFloat(const QString& section, const QString& name,
                                 const QString& valueName, float& value, bool report)
{
    int bits = 0;
    if (!ReadSubkeyInt(section, name, valueName, bits, report)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

CHLMAppCfg* GetAppCfg()
{
    return g_config;
}

CHLMAppCfg* SetAppCfg(CHLMAppCfg* config)
{
    CHLMAppCfg* previous = std::exchange(g_config, config);
    SetDisplaySettings(config);
    return previous;
}
