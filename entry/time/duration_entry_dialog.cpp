#include "entry/time/duration_entry_dialog.h"

#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "core/values/time_rounder.h"
#include "core/widgets/window_helpers.h"
#include "entry/time/duration_entry_rules.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_duration_entry_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

DurationEntryDlg::DurationEntryDlg(QWidget* owner, CTRecord& scratch)
    : m_owner(owner)
    , m_scratch(scratch)
{
}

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

    const DurationEntryRules rules(GetMinuteStep());
    ui.hoursCombo->addItems(rules.HourItems());
    ui.minutesCombo->addItems(rules.MinuteItems());
    ui.hoursCombo->setCurrentIndex(0);
    ui.minutesCombo->setCurrentIndex(0);

    const auto showCombos = [&ui, &rules] {
        if (const auto texts =
                rules.EditTexts(ui.hoursCombo->currentIndex(), ui.minutesCombo->currentIndex())) {
            ui.hoursEdit->setText(texts->first);
            ui.minutesEdit->setText(texts->second);
        }
    };
    showCombos();
    ui.hoursEdit->setText(DurationEntryRules::NumberText(m_nInitialHours));
    ui.minutesEdit->setText(DurationEntryRules::NumberText(m_nInitialMinutes));

    // Only the user's choices fill the edits; filling the combos above must not.
    QObject::connect(ui.hoursCombo, &QComboBox::activated, &dialog, showCombos);
    QObject::connect(ui.minutesCombo, &QComboBox::activated, &dialog, showCombos);
    QObject::connect(okButton, &QPushButton::clicked, &dialog, [&] {
        rules.Accept(m_scratch, ui.hoursEdit->text(), ui.minutesEdit->text(),
                     ui.hoursCombo->currentIndex(), ui.minutesCombo->currentIndex());
        dialog.done(Ok);
    });
    QObject::connect(ui.clearButton, &QPushButton::clicked, &dialog, [&] {
        DurationEntryRules::Clear(m_scratch);
        dialog.done(Ok);
    });
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(Cancel); });

    // Escape and closing the window count as Cancel.
    return dialog.exec() == Ok ? Ok : Cancel;
}
