/*
 * Holds the tables and conversions that the option dialogs rely on, without touching a widget. The
 * tables tie control numbers to configuration members, one set for the desktop and one for the
 * handheld. The conversions come in pairs, one towards the control and one back to the stored
 * value, and replace input they can't use with a default instead of reporting an error.
 */
#include "shell/options/option_rules.h"

#include "core/config/app_config.h"
#include "core/pulldowns/terminology_map.h"
#include "core/values/resource_strings.h"
#include "core/values/time_rounder.h"
#include "core/widgets/text_input_dialog.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kRoundMinutesChars = 128;
constexpr int kUserNameChars = 255;
constexpr int kMaxRoundMinutes = 30;
// Used in the table and in AutoSaveLabel(), which must agree on which check box gets the unit as
// its label.
constexpr int kDistanceControl = 1054;

/// The leading "%d" of `text`, or nothing when it has none. Values past the int range are
/// held at its ends, which the callers treat as too large or too small alike.
std::optional<long long> ScanInt(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    bool negative = false;
    // The sign is stepped over whether it is plus or minus; only minus sets the flag.
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        negative = text.at(at++) == u'-';
    const qsizetype digits = at;
    long long value = 0;
    while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9') {
        // Capping after each digit keeps the next multiplication by ten well inside long long,
        // however many digits follow.
        value = std::min<long long>(value * 10 + (text.at(at).unicode() - u'0'), 1LL << 40);
        ++at;
    }
    // No digit was read, as for "abc" or a lone "-". Text after the digits is ignored, so "12.5"
    // gives 12.
    if (at == digits)
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

const QList<AutoSaveCheck>& AutoSaveChecks()
{
    using namespace ids;
    // Columns are control, default label, terminology field and flag. The two distance entries
    // have field 0 and thus never take a user's term.
    static const QList<AutoSaveCheck> checks = {
        {1041, IDS_CLIENT, 99, &CHLMAppCfg::m_bAutoAddTimeClient},
        {1043, IDS_PROJECT, 100, &CHLMAppCfg::m_bAutoAddTimeProject},
        {1045, IDS_SUBPROJECT, 101, &CHLMAppCfg::m_bAutoAddTimeSubproject},
        {1044, IDS_TASK, 102, &CHLMAppCfg::m_bAutoAddTimeTask},
        {1042, IDS_AMOUNT, 105, &CHLMAppCfg::m_bAutoAddTimeAmount},
        {1046, IDS_RATE, 103, &CHLMAppCfg::m_bAutoAddTimeRate},
        {1047, IDS_CURRENCY, 104, &CHLMAppCfg::m_bAutoAddTimeCurrency},
        {1048, IDS_CLIENT, 119, &CHLMAppCfg::m_bAutoAddExpClient},
        {1050, IDS_PROJECT, 120, &CHLMAppCfg::m_bAutoAddExpProject},
        {1052, IDS_DESCRIPTION, 121, &CHLMAppCfg::m_bAutoAddExpDescription},
        {1051, IDS_PAYMENT, 122, &CHLMAppCfg::m_bAutoAddExpPayment},
        {1049, IDS_AMOUNT, 124, &CHLMAppCfg::m_bAutoAddExpAmount},
        {1053, IDS_CURRENCY, 123, &CHLMAppCfg::m_bAutoAddExpCurrency},
        {kDistanceControl, IDS_MILES_25891, 0, &CHLMAppCfg::m_bAutoAddDistance},
        {1055, IDS_DISTANCE_RATE, 0, &CHLMAppCfg::m_bAutoAddDistanceRate},
    };
    return checks;
}

// The tables are static because the pages keep references to them, and to single rounding entries,
// for as long as they live.
const OptionsControls& OptionsPageControls(bool device)
{
    using C = CHLMAppCfg;
    // Both programs ask the same confirmation questions.
    static const QList<OptionCheck> confirmations = {
        {1041, &C::m_bConfirmDuplicate},
        {1042, &C::m_bConfirmDelete},
        {1043, &C::m_bConfirmMark},
        {1045, &C::m_bConfirmAddPulldownItem},
        {1046, &C::m_bConfirmDeletePulldownItem},
    };
    static const OptionsControls desktop = {
        confirmations + QList<OptionCheck>{{1047, &C::m_bMinimizeToTray}},
        1038,
        {{1048, 1009, &C::m_nStartRoundMode, &C::m_nStartRoundMinutes},
         {1049, 2016, &C::m_nEndRoundMode, &C::m_nEndRoundMinutes},
         {1050, 2017, &C::m_nDurationRoundMode, &C::m_nDurationRoundMinutes}},
        {{2028, &C::m_bPrefillStartOdometer},
         {2039, &C::m_bDurationMovesEnd},
         {2040, &C::m_bStopPreviousTimer},
         {2036, &C::m_bQBTwoDigitYear},
         {2037, &C::m_bQBDateMDY}},
        1012,
        2042,
    };
    // The handheld has no tray and no QuickBooks or export user name settings; it refreshes
    // after a synchronisation when asked to.
    static const OptionsControls handheld = {
        confirmations,
        1024,
        {{1004, 1007, &C::m_nStartRoundMode, &C::m_nStartRoundMinutes},
         {1005, 2016, &C::m_nEndRoundMode, &C::m_nEndRoundMinutes},
         {1006, 2017, &C::m_nDurationRoundMode, &C::m_nDurationRoundMinutes}},
        {{2028, &C::m_bPrefillStartOdometer},
         {2036, &C::m_bDurationMovesEnd},
         {2037, &C::m_bStopPreviousTimer},
         {2038, &C::m_bRefreshAfterSync}},
        1009,
        0,
    };
    // The table must fit the form in use, since numbers are reused: 2036 is the two-digit year
    // flag on the desktop but "duration moves end" on the handheld.
    return device ? handheld : desktop;
}

QString AutoSaveLabel(const AutoSaveCheck& check, const TerminologyMap* terms, bool metric)
{
    // Tested first, so the unit wins over the entry's own label, which is always miles.
    if (check.control == kDistanceControl)
        return GetResString(metric ? ids::IDS_KM : ids::IDS_MILES_25891);
    QString term;
    // `term` counts only when the lookup succeeds; otherwise the default label is used.
    if (terms && check.term != 0 && terms->LookupAssignedTerm(term, check.term))
        return term;
    return GetResString(check.label);
}

// Traced: "45 min" scans as 45 and becomes 30, "7" stays 7, and "-3", "0" or blank text give 0.
int ParseRoundMinutes(const QString& text)
{
    const std::optional<long long> value = ScanInt(text.left(kRoundMinutesChars));
    if (!value || *value < 1)
        return 0;
    // Limiting to 30 before the cast matters, as the scanned value can be too large for an int.
    return static_cast<int>(std::min<long long>(*value, kMaxRoundMinutes));
}

QList<QString> RoundModeTexts()
{
    return {GetResString(ids::IDS_ROUND_NONE), GetResString(ids::IDS_ROUND_EXPANSION),
            GetResString(ids::IDS_ROUND_NEAREST)};
}

// Compares with the same resource strings that fill the combo, so the mode doesn't depend on the
// row order.
int RoundModeFromText(const QString& text)
{
    if (text == GetResString(ids::IDS_ROUND_EXPANSION))
        return TimeRounder::kUp;
    if (text == GetResString(ids::IDS_ROUND_NEAREST))
        return TimeRounder::kNearest;
    return TimeRounder::kNone;
}

QString RoundModeText(int mode)
{
    switch (mode) {
    case TimeRounder::kUp:
        return GetResString(ids::IDS_ROUND_EXPANSION);
    case TimeRounder::kNearest:
        return GetResString(ids::IDS_ROUND_NEAREST);
    // Any mode other than the two above is shown as "none", and is stored as such once the page is
    // applied.
    default:
        return GetResString(ids::IDS_ROUND_NONE);
    }
}

int StoredComboIndex(int index, int count)
{
    // With a count of 7, index 6 stays 6, while 7 and the -1 of an empty selection become 0.
    return index >= 0 && index < count ? index : 0;
}

QString UserNameForEdit(const QString& stored)
{
    // Reverse of UserNameFromEdit(): the placeholder turns into a blank edit, and a blank edit is
    // stored as the placeholder again.
    return stored == GetResString(ids::IDS_QUILLBROOK_USERNAME_UNSET) ? QString() : stored;
}

QString UserNameFromEdit(const QString& text)
{
    const QString name = CutDialogText(text, kUserNameChars);
    return name.isEmpty() ? GetResString(ids::IDS_QUILLBROOK_USERNAME_UNSET) : name;
}
