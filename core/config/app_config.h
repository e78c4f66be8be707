#pragma once

// The program's configuration: the typed settings every part of the program reads as members,
// the column sets of the record list and the context tree, the list font and the main window's
// placement, and the registry operations through which other parts keep record templates,
// saved searches, report definitions and exchange settings below the configuration's key.
//
// The settings are profile entries "VirtualCfgObj0000" ... in the section "CoreRuntime"; the
// binary settings and the named entries live below the configuration key
// "Software\Quillbrook\HourloomKQ\RuntimeCfg821" of the same registry file.

#include "core/config/column_set.h"
#include "core/config/config_item.h"
#include "core/values/display_settings.h"
#include "core/values/log_font_spec.h"
#include "core/values/window_placement.h"
#include "platform/registry_profile.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// A value of a named entry, with its name, for `CHLMAppCfg::StoreSubkeyEntry`.
using SubkeyValue = std::pair<QString, RegistryValue>;

class CHLMAppCfg final : public DisplaySettings {
public:
    /// The settings the desktop program keeps; the handheld program keeps kHandheldItemCount
    /// of them, numbered in the same order without those it has no use for (see
    /// IsDesktopOnlyItem), and no window placement.
    static constexpr int kItemCount = 61;
    static constexpr int kHandheldItemCount = 51;
    /// Whether the desktop's setting at `index` is one the handheld program does without: the
    /// user name, the alternative list drawing, a reserved flag, the tray, the QuickBooks
    /// settings, the archive start, the synchronisation offer and the printer warning.
    static bool IsDesktopOnlyItem(int index);
    static constexpr int kMaxValueLength = 4096;

    /// When a configuration that is not stored yet is written: at once, or only when
    /// StoreHeldFirstRun says so (a start that may still end before it has begun).
    enum class FirstRunStore { AtOnce, Held };

    /// Binds the settings to their defaults and opens the configuration key `keyPath` of the
    /// profile's file: a new key receives the complete default configuration (at once, or
    /// held until StoreHeldFirstRun), an existing one is read. The column sets default to the
    /// record list's and the context tree's sets.
    CHLMAppCfg(RegistryProfile profile, const QString& keyPath,
               std::unique_ptr<CColSet> colSet = nullptr,
               std::unique_ptr<CColSet> treeColSet = nullptr,
               FirstRunStore firstRun = FirstRunStore::AtOnce);
    /// Stores everything, unless DiscardChanges was called.
    ~CHLMAppCfg() override;
    CHLMAppCfg(const CHLMAppCfg&) = delete;
    CHLMAppCfg& operator=(const CHLMAppCfg&) = delete;

    /// Writes the column sets, the font, the window placement and every setting. A failed
    /// value does not stop the others; the first failure is reported and the result is false.
    bool StoreSelf();
    /// Reads everything, falling back to defaults for what is missing or damaged; always true.
    bool RestoreSelf();
    /// Writes the default configuration of a first run that was held; true when there was
    /// none to write or it was stored.
    bool StoreHeldFirstRun();
    /// Nothing of this configuration is written any more, at its end neither: for a start
    /// that the user ended before it began, which leaves the settings file as it was.
    void DiscardChanges();
    /// Both column sets, every setting and the font to their defaults; true.
    bool SetDefaults();

    /// Run over the settings in index order: 1 when every setting was handled (for StoreAll:
    /// stored), else 0.
    int StoreAll();
    int LoadAll();
    int ResetAll();

    /// The setting of an index, 0 to ItemCount() - 1, in this program's numbering.
    CVirtualCfgObj& Item(int index) { return *m_items.at(static_cast<size_t>(index)); }
    int ItemCount() const { return static_cast<int>(m_items.size()); }

    CColSet* GetColSet() { return m_colSet.get(); }
    CColSet* GetTreeColSet() { return m_treeColSet.get(); }

    /// The stored form of `m_font`: what was read, or `m_font` as it will be written.
    const LogFontSpec& FontSpec() const { return m_fontSpec; }
    /// Gives the font "Tahoma" at 8.5 points.
    void CreateDefaultFont();

    // Registry values of the configuration key. Failures set the length or value to empty and,
    // when `report` is set, show their message.
    bool ReadRegistryKey(const QString& valueName, QByteArray& blob, bool report);
    bool ReadRegistryKey(const QString& valueName, QString& value, bool report);
    bool StoreRegistryKey(const QString& valueName, const QByteArray& data, bool report);
    bool StoreRegistryKey(const QString& valueName, const QString& value, bool report);
    /// A 4-byte binary value; failures are always reported.
    bool StoreRegistryInt(const QString& valueName, int value);
    /// The first 4 bytes of a binary value; a shorter value is refused and `value` kept.
    bool ReadRegistryInt(const QString& valueName, int& value, bool report);
    /// True for lengths 1 to 4096; a refusal is always reported.
    bool ValidateRegistryKey(const QString& valueName, qsizetype length);
    /// True only for a stored font record of exactly 60 bytes; `spec` is reset otherwise.
    bool ReadFontSpec(const QString& valueName, LogFontSpec& spec);

    // Named entries: the subkey `name` of the section `section` below the configuration key.
    // A name is always one key, whatever characters it holds; an empty name is refused.
    /// The names of the section's entries, ordered without regard to case; the section is
    /// created when missing.
    bool EnumSubkeys(const QString& section, QStringList& names);
    /// Deletes an entry; an entry with subkeys of its own is refused. A delete that the file
    /// does not take is said, with the file and the reason.
    bool DeleteSubkey(const QString& section, const QString& name);
    /// Replaces the whole entry by `values` in one write, so nothing of an earlier entry of
    /// that name survives. Each value must be 1 to 4096 bytes (characters for a text); with
    /// `keepEmptyTexts` an empty text is stored as it is, for entries where "empty" is a value
    /// of its own and not a missing one.
    bool StoreSubkeyEntry(const QString& section, const QString& name,
                          const QList<SubkeyValue>& values, bool report,
                          bool keepEmptyTexts = false);
    bool ReadTemplateData(QByteArray& blob, const QString& section, const QString& name);
    /// Writes a template as the entry's only value "TemplateData", of any length but 0;
    /// reports failures.
    bool StoreTemplateData(const QString& section, const QString& name, const QByteArray& data);
    bool StoreSubkeyBinary(const QString& section, const QString& name, const QString& valueName,
                           const QByteArray& data, bool report);
    bool StoreSubkeyString(const QString& section, const QString& name, const QString& valueName,
                           const QString& value, bool report);
    bool StoreSubkeyInt(const QString& section, const QString& name, const QString& valueName,
                        int value);
    bool StoreSubkeyFloat(const QString& section, const QString& name, const QString& valueName,
                          float value);
    bool ReadSubkeyBinary(const QString& section, const QString& name, const QString& valueName,
                          QByteArray& blob, bool report);
    bool ReadSubkeyString(const QString& section, const QString& name, const QString& valueName,
                          QString& value, bool report);
    bool ReadSubkeyInt(const QString& section, const QString& name, const QString& valueName,
                       int& value, bool report);
    bool ReadSubkeyFloat(const QString& section, const QString& name, const QString& valueName,
                         float& value, bool report);

    /// The 4-byte forms in which int and float values are stored.
    static QByteArray IntBytes(qint32 value);
    static QByteArray FloatBytes(float value);

    const QString& KeyPath() const { return m_keyPath; }
    RegistryProfile& Profile() { return m_profile; }

    // DisplaySettings: the locale's clock and measurement system, taken at construction.
    bool Is24Hour() const override { return m_b24Hour; }
    bool IsMetric() const override { return m_bMetric; }

    // The settings, read and changed directly by the rest of the program. The number after
    // each is its index, which names its profile entry.
    QString m_strSection;
    int m_nStartRoundMode = 0;                // 27: 0 none, 16 up, 32 nearest
    int m_nEndRoundMode = 0;                  // 28
    int m_nDurationRoundMode = 0;             // 29
    int m_nStartRoundMinutes = 0;             // 30
    int m_nEndRoundMinutes = 0;               // 31
    int m_nDurationRoundMinutes = 0;          // 32
    bool m_bConfirmDuplicate = true;          // 0
    bool m_bConfirmDelete = true;             // 1
    bool m_bConfirmMark = true;               // 2
    bool m_bConfirmAddPulldownItem = false;   // 3
    bool m_bConfirmDeletePulldownItem = true; // 4
    bool m_bAlwaysShowTemplates = false;      // 5
    bool m_bReserved6 = false;                // 6
    bool m_bReserved7 = true;                 // 7
    bool m_bStartInTimeMode = true;           // 8
    bool m_bPrefillStartOdometer = true;      // 9
    bool m_bReserved10 = true;                // 10
    bool m_bReserved11 = false;               // 11
    bool m_bStartInArchive = false;           // 50
    bool m_bAutoAddTimeClient = true;         // 12
    bool m_bAutoAddTimeProject = true;        // 13
    bool m_bAutoAddTimeSubproject = true;     // 14
    bool m_bAutoAddTimeTask = true;           // 15
    bool m_bAutoAddTimeAmount = false;        // 16
    bool m_bAutoAddTimeRate = true;           // 17
    bool m_bAutoAddTimeCurrency = true;       // 18
    bool m_bAutoAddExpClient = true;          // 19
    bool m_bAutoAddExpProject = true;         // 20
    bool m_bAutoAddExpDescription = true;     // 21
    bool m_bAutoAddExpPayment = true;         // 22
    bool m_bAutoAddExpAmount = false;         // 23
    bool m_bAutoAddExpCurrency = true;        // 24
    bool m_bAutoAddDistance = true;           // 25
    bool m_bAutoAddDistanceRate = true;       // 26
    bool m_bMinimizeToTray = true;            // 48
    bool m_bQBTwoDigitYear = false;           // 49
    bool m_bQBDateMDY = true;                 // 59
    bool m_bQBListImportOption = false;       // 60
    bool m_b24Hour = false;                   // from the locale, never stored
    bool m_bMetric = false;                   // from the locale, never stored
    int m_nLastOdometer = -1;                 // 33
    int m_nFirstDayOfWeek = 0;                // 34: 0 Sunday ... 6 Saturday
    int m_nCheckColumnWidth = 40;             // 35
    int m_nReserved36 = -1;                   // 36
    int m_nReserved37 = -1;                   // 37
    bool m_bTimeSortDirection = false;        // 38
    bool m_bExpSortDirection = false;         // 39
    int m_nReserved40 = 30;                   // 40
    bool m_bReserved41 = true;                // 41
    bool m_bAddToExistingTime = false;        // 42
    bool m_bKeepDuration = false;             // 43
    bool m_bDurationMovesEnd = true;          // 44
    bool m_bUseDependencies = false;          // 45
    bool m_bStopPreviousTimer = true;         // 52
    bool m_bAltListDrawing = false;           // 46
    bool m_bReserved47 = false;               // 47
    QString m_strUserName;                    // 51
    bool m_bSyncSetupOffered = false;         // 53
    int m_nPrinterWarningOff = 0;             // 56
    int m_nTimeDisplayFormat = 0;             // 57: 0 decimal hours, 1 HH:MM
    QFont m_font;                             ///< list font of the record list and tree
    WindowPlacement m_wndPlacement;           ///< zeroed when none is known
    int m_nTimeSortColumn = 0;                // 54
    int m_nExpSortColumn = 17;                // 55
    bool m_bRefreshAfterSync = true;          // 58

private:
    template <typename T>
    void Bind(T* member, T defaultValue);
    void BindItems();
    void OpenKey();
    void RestoreColumnSet(CColSet& set, const QString& valueName, int missingText, int corruptText);
    static void ShowColumnSetProblem(int textId);
    bool StoreColumnSet(const CColSet& set, const QString& valueName, int internalErrorText,
                        bool report);

    RegistryPath SubkeyPath(const QString& section, const QString& name) const;
    bool ReadBinaryAt(const RegistryPath& key, const QString& valueName, QByteArray& blob,
                      bool report);
    bool ReadStringAt(const RegistryPath& key, const QString& valueName, QString& value,
                      bool report);
    bool ReadIntAt(const RegistryPath& key, const QString& valueName, int& value, bool report);
    bool StoreAt(const RegistryPath& key, const QString& valueName, const RegistryValue& value,
                 bool report);
    bool ValidateValue(const QString& valueName, const RegistryValue& value);
    bool StoreItems(bool report);
    void SyncFontSpec();
    void ReportReadFailure(const QString& valueName, RegistryError error);
    void ReportStoreFailure(const QString& keyPath, const QString& valueName, RegistryError error);
    static QString EntryName(int index);
    static qreal ScreenDotsPerInch();

    RegistryProfile m_profile;
    QString m_keyPath;
    RegistryPath m_key;
    std::vector<std::unique_ptr<CVirtualCfgObj>> m_items;
    std::unique_ptr<CColSet> m_colSet;
    std::unique_ptr<CColSet> m_treeColSet;
    LogFontSpec m_fontSpec;
    FirstRunStore m_firstRunStore = FirstRunStore::AtOnce;
    bool m_firstRunHeld = false;
    bool m_discarded = false;
};

/// The program's configuration, or null before start-up made one.
CHLMAppCfg* GetAppCfg();
/// Makes `config` the program's configuration and the source of the display settings; null
/// removes it. Returns the one it replaces; the caller keeps ownership.
CHLMAppCfg* SetAppCfg(CHLMAppCfg* config);
