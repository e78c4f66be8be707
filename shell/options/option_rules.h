#pragma once

// The rules of the option dialogs, apart from their windows: which configuration item each
// control shows and stores, the rounding settings and the texts of the combos.

#include <QList>
#include <QString>

class CHLMAppCfg;
class TerminologyMap;

/// A check box bound to a flag of the configuration.
struct OptionCheck {
    int control;
    bool CHLMAppCfg::*item;
};

/// A check box of the pulldown auto-save dialog: its default label, the terminology field whose
/// assigned term replaces it (0 for none) and its flag.
struct AutoSaveCheck {
    int control;
    int label;
    int term;
    bool CHLMAppCfg::*item;
};

/// One rounding setting of the Basic page: its mode combo, its minutes edit and its two items.
struct RoundingSetting {
    int combo;
    int edit;
    int CHLMAppCfg::*mode;
    int CHLMAppCfg::*minutes;
};

/// The Options sheet's controls: the desktop's, or the handheld's (`device`), whose Basic page
/// has no tray check box and whose Advanced page has its own check boxes, a time span combo in
/// place of the time display combo and no user name.
struct OptionsControls {
    QList<OptionCheck> basicChecks;
    int weekStart;
    QList<RoundingSetting> rounding;
    QList<OptionCheck> advancedChecks;
    /// The combo of the durations' display, decimal or HH:MM.
    int timeDisplay;
    /// The export's user name edit; 0 when the page has none.
    int userName;
};
const OptionsControls& OptionsPageControls(bool device);
const QList<AutoSaveCheck>& AutoSaveChecks();

/// The label of an auto-save check box: the user's term for its field when the cache is there
/// and a term is assigned, "Km" or "Miles" for the distance, else its default text.
QString AutoSaveLabel(const AutoSaveCheck& check, const TerminologyMap* terms, bool metric);

/// Rounding minutes as typed: the leading integer of at most 128 characters; 1 to 30 stay,
/// larger values become 30 and anything else 0.
int ParseRoundMinutes(const QString& text);
/// The combo texts "none", "expansion" and "nearest" in the order of the modes 0, 16 and 32.
QList<QString> RoundModeTexts();
/// The mode of a combo text; 0 for no or an unknown text.
int RoundModeFromText(const QString& text);
QString RoundModeText(int mode);

/// The week start or time display stored for a combo index: the index when it is in range,
/// else 0.
int StoredComboIndex(int index, int count);

/// The user name edit shows the stored name unless it is the placeholder for none.
QString UserNameForEdit(const QString& stored);
/// The stored name of the edit's text: at most 255 characters, the placeholder when empty.
QString UserNameFromEdit(const QString& text);
