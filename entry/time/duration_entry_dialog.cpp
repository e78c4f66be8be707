/*
 * Asks for a duration in hours and minutes and writes it into the caller's scratch record. DoModal
 * builds the handheld or the desktop dialog and passes its controls to Run, which handles both
 * alike. Combo choices are copied into the edits, and on acceptance DurationEntryRules turns texts
 * and combo positions into the record's new duration. OK and Clear both end in acceptance and
 * differ by one flag; Cancel leaves the record untouched.
 */
#include "entry/time/duration_entry_dialog.h"

#include "core/config/app_config.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/values/time_rounder.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/window_helpers.h"
#include "entry/time/duration_entry_rules.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_duration_entry_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// Keeps a reference to the scratch record, which therefore has to outlive this object.
DurationEntryDlg::DurationEntryDlg(QWidget* owner, CTRecord& scratch)
    : m_owner(owner)
    , m_scratch(scratch)
{
}

// Gives the minute spacing for the rules. With rounding on and set to 15 minutes the step is 15;
// without a configuration, with rounding off, or with a value of 0 or less it is 5, so the step is
// always positive.
int DurationEntryDlg::GetMinuteStep()
{
    const CHLMAppCfg* config = GetAppCfg();
    if (!config || config->m_nDurationRoundMode == TimeRounder::kNone ||
        config->m_nDurationRoundMinutes <= 0) {
        return 5;
    }
    return config->m_nDurationRoundMinutes;
}

int DurationEntryDlg::DoModal()
{
    // The handheld shows its own full-screen layout of the dialog, with the same controls.
    if (GetBuildVariant() == BuildVariant::Handheld) {
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(kDialogId, m_owner);
        if (!dialog)
            return Cancel;
        QWidget* client = dialog->Client();
        // A control the layout lacks arrives as a null pointer, which Run answers with Cancel
        // before showing anything. The dialog is owned here and so outlives the call that uses its
        // controls.
        return Run(*dialog, {FindCtl<QComboBox>(client, kHoursComboId),
                             FindCtl<QComboBox>(client, kMinutesComboId),
                             FindCtl<QLineEdit>(client, kHoursEditId),
                             FindCtl<QLineEdit>(client, kMinutesEditId),
                             FindCtl<QAbstractButton>(client, kHandheldClearButtonId)});
    }
    QDialog dialog(m_owner);
    Ui::DurationEntryDialog ui;
    ui.setupUi(&dialog);
    dialog.setWindowTitle(GetResString(ids::IDS_DURATION));
    ui.hoursLabel->setText(GetResString(ids::IDS_DURATION_HOURS_LABEL));
    ui.minutesLabel->setText(GetResString(ids::IDS_DURATION_MINUTES_LABEL));
    ui.clearButton->setText(GetResString(ids::IDS_CLEAR_TIME_BUTTON));
    MakeWindowFontBold(ui.clearButton);
    QPushButton* okButton = ui.buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancelButton = ui.buttons->button(QDialogButtonBox::Cancel);
    SetCtlId(okButton, Ok);
    SetCtlId(cancelButton, Cancel);
    QObject::connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    return Run(dialog,
               {ui.hoursCombo, ui.minutesCombo, ui.hoursEdit, ui.minutesEdit, ui.clearButton});
}

int DurationEntryDlg::Run(QDialog& dialog, const Controls& controls)
{
    if (!controls.hours || !controls.minutes || !controls.hoursEdit || !controls.minutesEdit ||
        !controls.clear)
        return Cancel;
    const DurationEntryRules rules(GetMinuteStep());
    controls.hours->addItems(rules.HourItems());
    controls.minutes->addItems(rules.MinuteItems());
    controls.hours->setCurrentIndex(0);
    controls.minutes->setCurrentIndex(0);

    // The lambdas hold controls, rules and cleared by reference. That works because exec returns
    // before Run does; the dialog must not be accepted again afterwards.
    const auto showCombos = [&controls, &rules] {
        // When the rules give no texts for the two positions, the edits keep what they show.
        if (const auto texts =
                rules.EditTexts(controls.hours->currentIndex(), controls.minutes->currentIndex())) {
            controls.hoursEdit->setText(texts->first);
            controls.minutesEdit->setText(texts->second);
        }
    };
    showCombos();
    // The initial values replace the texts just taken from the combos, while both combos stay on
    // their first entry. With 1 and 30 the edits open as 1 and 30 whatever the combos show, and
    // Accept receives both the texts and the positions.
    controls.hoursEdit->setText(DurationEntryRules::NumberText(m_nInitialHours));
    controls.minutesEdit->setText(DurationEntryRules::NumberText(m_nInitialMinutes));

    // Only the user's choices fill the edits; filling the combos above must not.
    QObject::connect(controls.hours, &QComboBox::activated, &dialog, showCombos);
    QObject::connect(controls.minutes, &QComboBox::activated, &dialog, showCombos);
    bool cleared = false;
    QObject::connect(controls.clear, &QAbstractButton::clicked, &dialog, [&] {
        // The flag has to be set before accept, which emits accepted at once; the handler below
        // would otherwise store the edits instead of clearing.
        cleared = true;
        dialog.accept();
    });
    // Runs inside exec, so the scratch record is already changed when DoModal returns Ok. Clearing
    // returns Ok as well, and the caller cannot tell the two apart by the result.
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [&] {
        if (cleared) {
            DurationEntryRules::Clear(m_scratch);
        } else {
            rules.Accept(m_scratch, controls.hoursEdit->text(), controls.minutesEdit->text(),
                         controls.hours->currentIndex(), controls.minutes->currentIndex());
        }
    });

    // Escape and closing the window count as Cancel.
    return dialog.exec() == QDialog::Accepted ? Ok : Cancel;
}
