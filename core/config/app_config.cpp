/*
 * Holds the settings, column sets, list font and window placement in memory and moves them to and
 * from the registry. Each setting is a member bound to an item in m_items, and the item's position
 * there names its profile entry. Construction binds and resets the items, removes some for the
 * handheld and then opens the key, which restores what is stored or falls back to the defaults.
 * StoreSelf gathers its writes in one batch and also runs from the destructor. The configuration
 * registered through SetAppCfg is borrowed, not owned, and doubles as the source of the display
 * settings.
 */
#include "core/config/app_config.h"

#include "core/config/app_config_parts.h"
#include "core/values/build_variant.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <iterator>

using namespace app_config_parts;

namespace {

// Existing configurations are found under these value names. After a rename a stored column set
// would read as missing, and the user would get a warning and the default columns.
const QString kColumnInfoValue = QStringLiteral("RuntimeColumnInfo");
const QString kTreeNodeInfoValue = QStringLiteral("RuntimeTreeNodeInfo");
const QString kFontValue = QStringLiteral("AppFontBinSpec");
constexpr qreal kDefaultFontPoints = 8.5;
// Stands in when there is no GUI application or no primary screen to ask.
constexpr qreal kDefaultDotsPerInch = 96.0;

CHLMAppCfg* g_config = nullptr;

} // namespace

// The order of the steps matters. ResetAll does nothing without a section name, so that is
// initialised first; the reset precedes the handheld's removal so that dropped settings get their
// defaults too; OpenKey comes last because it may replace or store the values set before it.
CHLMAppCfg::CHLMAppCfg(RegistryProfile profile, const QString& keyPath,
                       std::unique_ptr<CColSet> colSet, std::unique_ptr<CColSet> treeColSet,
                       FirstRunStore firstRun)
    : m_strSection(QStringLiteral("CoreRuntime"))
    , m_profile(std::move(profile))
    , m_keyPath(keyPath)
    , m_key(RegistryPath::Parse(keyPath))
    , m_colSet(colSet ? std::move(colSet) : std::make_unique<CColSet>())
    , m_treeColSet(treeColSet ? std::move(treeColSet) : std::make_unique<CTreeColSet>())
    , m_firstRunStore(firstRun)
{
    BindItems();
    ResetAll();
    // The handheld program keeps only its own settings, renumbered; the others keep their
    // defaults in memory and are never stored.
    if (GetBuildVariant() == BuildVariant::Handheld) {
        // Runs downwards so that an erase shifts only items already visited and index still means
        // the desktop's number. Ten of the 61 items go, which leaves 51.
        for (int index = kItemCount - 1; index >= 0; --index) {
            if (IsDesktopOnlyItem(index))
                m_items.erase(m_items.begin() + index);
        }
    }
    const CLocaleFormat locale;
    m_b24Hour = locale.Is24Hour();
    m_bMetric = locale.IsMetric();
    m_wndPlacement = {};
    OpenKey();
}

CHLMAppCfg::~CHLMAppCfg()
{
    // This also writes a first run that is still held, so a start that must leave no trace has to
    // call DiscardChanges before the object goes.
    if (!m_discarded)
        StoreSelf();
    // Also clears the display settings, which would otherwise keep pointing to a destroyed object.
    // Another configuration registered in the meantime is left in place.
    if (g_config == this) {
        SetAppCfg(nullptr);
    }
}

// Appends, so the position of the call in BindItems becomes the setting's index. T is deduced from
// both arguments, so the default must have exactly the member's type.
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
    // Index 52 on the desktop. The handheld drops the six settings 46 to 51 before it and stores
    // it as VirtualCfgObj0046, the entry the desktop uses for m_bAltListDrawing, so the two
    // programs' entries are not interchangeable.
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

// Expects the desktop's numbering; a position in the handheld's shortened m_items gives a wrong
// answer.
bool CHLMAppCfg::IsDesktopOnlyItem(int index)
{
    constexpr int kDesktopOnly[] = {46, 47, 48, 49, 50, 51, 53, 56, 59, 60};
    return std::find(std::begin(kDesktopOnly), std::end(kDesktopOnly), index) !=
           std::end(kDesktopOnly);
}

void CHLMAppCfg::OpenKey()
{
    if (m_firstRunStore == FirstRunStore::Held) {
        // Only read: a missing key is made, with the defaults, by StoreHeldFirstRun.
        RegistryStore& store = m_profile.Store();
        if (store.KeyExists(m_key)) {
            RestoreSelf();
            return;
        }
        // Any other error falls through to CreateKey below, whose failure is shown to the user.
        if (store.LastError() == RegistryError::NotFound) {
            SetDefaults();
            m_firstRunHeld = true;
            return;
        }
    }
    bool created = false;
    // When the key cannot be opened or made, the program still runs, on defaults held in memory.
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

bool CHLMAppCfg::StoreHeldFirstRun()
{
    if (!m_firstRunHeld || m_discarded)
        return true;
    // Cleared before the write, so a second call does nothing and returns true even if this write
    // failed; the destructor still stores everything again.
    m_firstRunHeld = false;
    // The values' writes make the key, all in the one save of StoreSelf.
    return StoreSelf();
}

void CHLMAppCfg::DiscardChanges()
{
    m_discarded = true;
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
    // Commit stands first so that it runs even when an item failed; with the operands swapped, one
    // failure would skip it.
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
        // stored is still true only at the first failure, so a run over many failing items shows
        // one message. LastError is read at once, before the next item's write can change it.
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
    // Tells only that there was a section to read from, not that each entry was found.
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

// Changes memory only and leaves the window placement as it is.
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
    // The base supplies the fields that a QFont does not carry, here the default character set.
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
    // Runs after the set was either read or reset, so both outcomes pass through the repair.
    m_colSet->RepairColumns();
    if (LoadAll() != 1) {
        ResetAll();
    }
    // The handheld's window fills the screen: it keeps no placement.
    QByteArray placement;
    // The variant is tested first, so the handheld never reads the value. Bytes that do not form a
    // placement end as a zeroed one, just like a missing value.
    const bool read = GetBuildVariant() != BuildVariant::Handheld &&
                      ReadRegistryKey(GetResString(ids::IDS_MAINWINDOWSTATE), placement, false);
    m_wndPlacement = read ? WindowPlacement::FromBytes(placement).value_or(WindowPlacement{})
                          : WindowPlacement{};
    return true;
}

void CHLMAppCfg::RestoreColumnSet(CColSet& set, const QString& valueName, int missingText,
                                  int corruptText)
{
    QByteArray blob;
    // Read without a report, so that the user sees only the message chosen by the caller for this
    // set.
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
    ShowWarning(GetResString(textId), ids::IDS_SETTINGS_PROBLEM);
}

bool CHLMAppCfg::StoreColumnSet(const CColSet& set, const QString& valueName, int internalErrorText,
                                bool report)
{
    // A set that cannot be serialized is announced even when report is false, since this is an
    // internal error and not a failed write.
    const std::optional<QByteArray> blob = set.Serialize();
    if (!blob) {
        ShowWarning(GetResString(internalErrorText), ids::IDS_OPTIONS_ERROR);
        return false;
    }
    // An empty blob counts as success and writes nothing, so an earlier stored value stays.
    return blob->isEmpty() || StoreRegistryKey(valueName, *blob, report);
}

bool CHLMAppCfg::StoreSelf()
{
    // Every value is written even after one failed, so one bad value never costs the rest;
    // the first failure is the one reported. The file is rewritten once, for all of them.
    RegistryBatch batch(m_profile.Store());
    bool stored = true;
    // The argument is evaluated before the call, so each store runs whatever came before. Each
    // store also receives the current stored as its report flag: if the column set fails with a
    // message, the font is still written but its own failure stays silent.
    const auto step = [&stored](bool ok) { stored = stored && ok; };
    step(StoreColumnSet(*m_colSet, kColumnInfoValue,
                        ids::IDS_CHLMAPPCFG_STORESELF_INTERNAL_ERROR_FAILED_25787, stored));
    step(StoreColumnSet(*m_treeColSet, kTreeNodeInfoValue,
                        ids::IDS_CHLMAPPCFG_STORESELF_INTERNAL_ERROR_FAILED_25970, stored));
    // Must precede ToBytes, or a font changed through m_font would be stored in its old form.
    SyncFontSpec();
    step(StoreRegistryKey(kFontValue, m_fontSpec.ToBytes(), stored));
    if (GetBuildVariant() != BuildVariant::Handheld)
        step(StoreRegistryKey(GetResString(ids::IDS_MAINWINDOWSTATE), m_wndPlacement.ToBytes(),
                              stored));
    step(StoreItems(stored));
    if (!batch.Commit()) {
        // A failed commit concerns the whole key, so no value name is given, and it is reported
        // only if no earlier step failed.
        if (stored)
            ReportStoreFailure(m_keyPath, QString(), m_profile.Store().LastError());
        stored = false;
    }
    return stored;
}

CHLMAppCfg* GetAppCfg()
{
    return g_config;
}

CHLMAppCfg* SetAppCfg(CHLMAppCfg* config)
{
    // Both registrations change together, so the display settings follow the configuration,
    // including back to null.
    CHLMAppCfg* previous = std::exchange(g_config, config);
    SetDisplaySettings(config);
    return previous;
}
