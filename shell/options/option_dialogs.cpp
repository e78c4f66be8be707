/*
 * Connects four option windows to the data they edit: auto-save check boxes, the two pages of the
 * Options sheet, and the column lists. Each window first tries the handheld's form and falls back
 * to the desktop's Ui form, then finds its controls by number, so one set of code serves both.
 * Tables from option_rules pair control numbers with members of CHLMAppCfg, and the constructors
 * and the accept or apply methods walk the same tables in opposite directions. The column dialog
 * keeps no list of its own: its buttons act on a ColumnChooser and the lists are refilled from it.
 */
#include "shell/options/option_dialogs.h"

#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/window_helpers.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "shell/options/column_chooser.h"
#include "shell/options/option_rules.h"
#include "ui_auto_save_options_dialog.h"
#include "ui_column_options_dialog.h"
#include "ui_options_advanced_page.h"
#include "ui_options_basic_page.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <functional>
#include <utility>

namespace {

// Both the number of rows in the week start combo and the upper bound for a stored day, so 0 to 6
// are valid.
constexpr int kDaysInWeek = 7;
constexpr int kTimeDisplayFormats = 2;

/// Escape and closing the window count as Cancel.
int RunDialog(QDialog& dialog)
{
    // exec() gives 1 for Accepted and 0 for Rejected; callers of DoModal() expect 2 for the
    // latter.
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

// Each entry holds a pointer to a bool member, so `config.*check.item` reaches the flag that
// belongs to the control. ReadChecks must be given the same table, or flags would be stored from
// the wrong boxes.
void ShowChecks(QWidget* page, const QList<OptionCheck>& checks, const CHLMAppCfg& config)
{
    for (const OptionCheck& check : checks)
        SetCheckBoxFlag(page, config.*check.item, check.control);
}

void ReadChecks(const QWidget* page, const QList<OptionCheck>& checks, CHLMAppCfg& config)
{
    for (const OptionCheck& check : checks)
        GetCheckBoxFlag(page, config.*check.item, check.control);
}

} // namespace

// `config` is held by reference and written in accept(), so it must outlive the dialog. Cancel
// goes to reject() and leaves it unchanged.
AutoSaveOptionsDlg::AutoSaveOptionsDlg(QWidget* owner, CHLMAppCfg& config,
                                       const TerminologyMap* terms)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::AutoSaveOptionsDialog>())
    , m_config(config)
{
    // The handheld's form has the same check boxes; "ok" in its title strip accepts it.
    if (!BuildHandheldDialog(kDialogId, this)) {
        m_ui->setupUi(this);
        connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    for (const AutoSaveCheck& check : AutoSaveChecks()) {
        // The result is used without a null check: every control number in AutoSaveChecks() has to
        // exist in the desktop form and in the handheld's.
        auto* box = FindCtl<QCheckBox>(this, check.control);
        box->setText(AutoSaveLabel(check, terms, m_config.m_bMetric));
        SetCheckBoxFlag(this, m_config.*check.item, check.control);
    }
}

AutoSaveOptionsDlg::~AutoSaveOptionsDlg() = default;

int AutoSaveOptionsDlg::DoModal()
{
    return RunDialog(*this);
}

void AutoSaveOptionsDlg::accept()
{
    // Any state but unchecked counts as set here, unlike the other option dialogs.
    for (const AutoSaveCheck& check : AutoSaveChecks())
        m_config.*check.item =
            FindCtl<QCheckBox>(this, check.control)->checkState() != Qt::Unchecked;
    // The base call ends exec() with Accepted, so the flags are stored before it and are up to
    // date when DoModal() returns.
    QDialog::accept();
}

// Member order matters here: `m_device` is set by trying the handheld's template, and `m_controls`
// then picks the table that matches the outcome. Swapping the two declarations in the class would
// choose the table from an uninitialised flag.
OptionsBasicPage::OptionsBasicPage(CHLMAppCfg& config, QWidget* parent)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::OptionsBasicPage>())
    , m_config(config)
    , m_device(BuildHandheldPage(kDialogId, this))
    , m_controls(OptionsPageControls(m_device))
{
    using namespace ids;
    // The handheld's page carries its texts in its template.
    if (!m_device) {
        m_ui->setupUi(this);
        m_ui->confirmGroup->setTitle(GetResString(IDS_CONFIRMATION_DIALOGS));
        m_ui->roundingGroup->setTitle(GetResString(IDS_ROUNDING));
        const std::pair<QCheckBox*, int> labels[] = {
            {m_ui->confirmCopyCheck, IDS_CONFIRM_COPY},
            {m_ui->confirmDeleteCheck, IDS_CONFIRM_DELETE},
            {m_ui->confirmMarkCheck, IDS_CONFIRM_MARK},
            {m_ui->confirmAddItemCheck, IDS_CONFIRM_ADD_PULLDOWN_ITEM},
            {m_ui->confirmDeleteItemCheck, IDS_CONFIRM_DELETE_PULLDOWN_ITEM}};
        for (const auto& [box, text] : labels)
            box->setText(GetResString(text));
    }
    auto* weekStart = FindCtl<QComboBox>(this, m_controls.weekStart);
    // Needs seven consecutive string ids starting at IDS_SUN. The row number is the stored value,
    // so Sunday is 0 and Saturday 6.
    for (int day = 0; day < kDaysInWeek; ++day)
        weekStart->addItem(GetResString(IDS_SUN + day));

    ShowChecks(this, m_controls.basicChecks, m_config);
    const int week = m_config.m_nFirstDayOfWeek;
    // A stored day outside 0 to 6 leaves the combo without a selection; for example 9 gives row
    // -1, which OnApply() turns into 0 unless the user picks a day.
    weekStart->setCurrentIndex(week >= 0 && week < kDaysInWeek ? week : -1);
    for (const RoundingSetting& setting : m_controls.rounding) {
        auto* combo = FindCtl<QComboBox>(this, setting.combo);
        // The texts have to be in the combo before ShowRounding(), which finds its row by text.
        combo->addItems(RoundModeTexts());
        ShowRounding(setting);
        // `setting` is an element of a static table, so capturing it by reference outlives the
        // page. The signal `activated` fires on user choices only, so the setCurrentIndex() inside
        // ReadRounding() does not call back into it.
        connect(combo, &QComboBox::activated, this, [this, &setting] { ReadRounding(setting); });
    }
}

OptionsBasicPage::~OptionsBasicPage() = default;

// Brings one combo and its edit in line with the configuration. The minutes can be edited only
// while a rounding mode is chosen; for "none" the edit is disabled and blank.
void OptionsBasicPage::ShowRounding(const RoundingSetting& setting)
{
    auto* combo = FindCtl<QComboBox>(this, setting.combo);
    auto* edit = FindCtl<QLineEdit>(this, setting.edit);
    const int mode = m_config.*setting.mode;
    combo->setCurrentIndex(combo->findText(RoundModeText(mode)));
    // The mode is taken back from the text on show, so an unknown stored mode, which
    // RoundModeText() shows as "none", also disables the edit.
    const bool rounds = RoundModeFromText(combo->currentText()) != 0;
    edit->setEnabled(rounds);
    edit->setText(rounds ? QString::number(m_config.*setting.minutes) : QString());
}

// Stores one combo and edit, then shows the stored result again so that the user sees the
// corrected minutes: "45" with "nearest" is stored and redisplayed as 30. Switching from "none" to
// "nearest" finds a blank edit, stores 0 and shows "0".
void OptionsBasicPage::ReadRounding(const RoundingSetting& setting)
{
    const auto* combo = FindCtl<QComboBox>(this, setting.combo);
    const auto* edit = FindCtl<QLineEdit>(this, setting.edit);
    // Without a selection the empty text maps to the mode for no rounding.
    m_config.*setting.mode =
        RoundModeFromText(combo->currentIndex() < 0 ? QString() : combo->currentText());
    m_config.*setting.minutes = ParseRoundMinutes(edit->text());
    ShowRounding(setting);
}

bool OptionsBasicPage::OnApply()
{
    ReadChecks(this, m_controls.basicChecks, m_config);
    m_config.m_nFirstDayOfWeek = StoredComboIndex(
        FindCtl<QComboBox>(this, m_controls.weekStart)->currentIndex(), kDaysInWeek);
    // Minutes typed after the last mode choice have not been stored yet, so every setting is read
    // once more.
    for (const RoundingSetting& setting : m_controls.rounding)
        ReadRounding(setting);
    return true;
}

OptionsAdvancedPage::OptionsAdvancedPage(CHLMAppCfg& config, QWidget* parent)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::OptionsAdvancedPage>())
    , m_config(config)
    , m_device(BuildHandheldPage(kDialogId, this))
    , m_controls(OptionsPageControls(m_device))
{
    if (!m_device)
        m_ui->setupUi(this);
    auto* timeDisplay = FindCtl<QComboBox>(this, m_controls.timeDisplay);
    // The row number is the stored format: 0 for decimal, 1 for HH:MM.
    timeDisplay->addItems(
        {GetResString(ids::IDS_TIME_DISPLAY_DECIMAL), GetResString(ids::IDS_TIME_DISPLAY_HHMM)});
    ShowChecks(this, m_controls.advancedChecks, m_config);
    // The handheld's table has no user name edit, so the lookup may find nothing; OnApply() then
    // leaves the stored name alone.
    if (auto* userName = FindCtl<QLineEdit>(this, m_controls.userName))
        userName->setText(UserNameForEdit(m_config.m_strUserName));
    const int format = m_config.m_nTimeDisplayFormat;
    timeDisplay->setCurrentIndex(format >= 0 && format < kTimeDisplayFormats ? format : -1);
}

OptionsAdvancedPage::~OptionsAdvancedPage() = default;

bool OptionsAdvancedPage::OnApply()
{
    ReadChecks(this, m_controls.advancedChecks, m_config);
    if (const auto* userName = FindCtl<QLineEdit>(this, m_controls.userName))
        m_config.m_strUserName = UserNameFromEdit(userName->text());
    m_config.m_nTimeDisplayFormat = StoredComboIndex(
        FindCtl<QComboBox>(this, m_controls.timeDisplay)->currentIndex(), kTimeDisplayFormats);
    return true;
}

// The page factories capture `config` by reference and the pages keep that reference, so it must
// outlive the returned sheet.
std::unique_ptr<PropertySheet> CreateOptionsSheet(QWidget* owner, CHLMAppCfg& config)
{
    auto sheet = std::make_unique<PropertySheet>(owner, GetResString(ids::IDS_OPTIONS));
    sheet->AddPage(GetResString(ids::IDS_BASIC),
                   [&config](QWidget* parent) { return new OptionsBasicPage(config, parent); });
    sheet->AddPage(GetResString(ids::IDS_ADVANCED),
                   [&config](QWidget* parent) { return new OptionsAdvancedPage(config, parent); });
    return sheet;
}

ColumnOptionsDlg::ColumnOptionsDlg(QWidget* owner, CColSet& columns, int mode)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::ColumnOptionsDialog>())
    , m_chooser(std::make_unique<ColumnChooser>(columns, mode))
{
    // The handheld's form has the same lists and buttons; "ok" in its title strip accepts it.
    if (!BuildHandheldDialog(kDialogId, this)) {
        m_ui->setupUi(this);
        connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // An empty caption keeps the title that the form brought along.
    if (const QString caption = m_chooser->Caption(); !caption.isEmpty())
        setWindowTitle(caption);
    m_shownList = FindCtl<QListWidget>(this, kShownListId);
    m_hiddenList = FindCtl<QListWidget>(this, kHiddenListId);
    // The table is local, but connect() copies each function, so the buttons keep working after
    // the constructor returns.
    const std::pair<int, std::function<void()>> buttons[] = {
        {kHideButtonId, [this] { HideSelected(); }},
        {kShowButtonId, [this] { ShowSelected(); }},
        {kUpButtonId, [this] { Move(false); }},
        {kDownButtonId, [this] { Move(true); }},
    };
    for (const auto& [id, press] : buttons)
        connect(FindCtl<QPushButton>(this, id), &QPushButton::clicked, this, press);
    // Comes last because it uses both list pointers set above.
    Fill();
}

ColumnOptionsDlg::~ColumnOptionsDlg() = default;

int ColumnOptionsDlg::DoModal()
{
    return RunDialog(*this);
}

// Rebuilds both lists from the chooser after each change. clear() deletes the items and drops the
// current row, so item pointers taken earlier are invalid afterwards.
void ColumnOptionsDlg::Fill()
{
    m_shownList->clear();
    m_shownList->addItems(m_chooser->ShownColumns());
    m_hiddenList->clear();
    m_hiddenList->addItems(m_chooser->HiddenColumns());
}

void ColumnOptionsDlg::HideSelected()
{
    // With no current row this passes -1; a false result leaves the lists as they are and brings
    // up the message.
    if (!m_chooser->Hide(m_shownList->currentRow())) {
        TellNoSelection(true);
        return;
    }
    Fill();
}

void ColumnOptionsDlg::ShowSelected()
{
    // Columns are shown by their text, not by row as in HideSelected(). The item is read before
    // Fill() deletes it.
    const QListWidgetItem* item = m_hiddenList->currentItem();
    if (!item || !m_chooser->Show(item->text())) {
        TellNoSelection(false);
        return;
    }
    Fill();
}

void ColumnOptionsDlg::Move(bool down)
{
    const int row = m_shownList->currentRow();
    // Three outcomes: no value means the move was refused and the user is told; a negative value
    // refills the lists without selecting a row; zero or more is the row to select.
    const std::optional<int> next = down ? m_chooser->MoveDown(row) : m_chooser->MoveUp(row);
    if (!next) {
        TellNoSelection(true);
        return;
    }
    Fill();
    // Selecting again after the refill lets the user press Up or Down repeatedly without choosing
    // the column anew.
    if (*next >= 0)
        m_shownList->setCurrentRow(*next);
}

// `right` stands for the list of shown columns, which Hide, Up and Down work on; false stands for
// the hidden columns on the left, used by Show.
void ColumnOptionsDlg::TellNoSelection(bool right)
{
    AppMessageBox(this,
                  GetResString(right ? ids::IDS_CHOOSE_RIGHT_COLUMN : ids::IDS_CHOOSE_LEFT_COLUMN),
                  GetResString(ids::IDS_INVALID_SELECTION), MB_OK | MB_ICONINFORMATION);
}
