#include "entry/expense/distance_dialog.h"

#include "core/config/app_config.h"
#include "core/values/build_variant.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/widgets/drop_down_combo_box.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/expense/distance_presenter.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/control_id.h"
#include "ui_distance_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

namespace {

constexpr int kDistanceList = 69;
constexpr int kDistanceRateList = 70;
constexpr int kExpenseSeries = 66;

void LabelControls(QDialog& dialog, const Ui::DistanceDlg& ui)
{
    SetCtlId(&dialog, DistanceDlg::kDialogId);
    SetCtlId(ui.startEdit, DistanceDlg::kStartReadingId);
    SetCtlId(ui.endEdit, DistanceDlg::kEndReadingId);
    SetCtlId(ui.descriptionEdit, DistanceDlg::kDescriptionId);
    SetCtlId(ui.rateCombo, DistanceDlg::kRateId);
    SetCtlId(ui.distanceCombo, DistanceDlg::kDistanceId);
    SetCtlId(ui.unitLabel, DistanceDlg::kUnitLabelId);
    SetCtlId(ui.buttons->button(QDialogButtonBox::Ok), DistanceDlg::Ok);
    SetCtlId(ui.buttons->button(QDialogButtonBox::Cancel), DistanceDlg::Cancel);
}

/// The handheld form's unit label, which has no id: the label made showing "Miles".
QLabel* HandheldUnitLabel(const QWidget* client)
{
    const QString miles = GetResString(DistancePresenter::UnitLabelId(false));
    for (QLabel* label : client->findChildren<QLabel*>()) {
        if (!label->property(kCtlIdProperty).isValid() && label->text() == miles)
            return label;
    }
    return nullptr;
}

QString ReadControl(const QString& text)
{
    return CutDialogText(text, DistanceDlg::kMaxChars);
}

} // namespace

DistanceDlg::DistanceDlg(QWidget* owner)
    : m_owner(owner)
{
}

int DistanceDlg::DoModal()
{
    // The handheld shows its own full-screen layout of the dialog: the description there is a
    // label, and its unit label carries no id.
    if (GetBuildVariant() == BuildVariant::Handheld) {
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(kDialogId, m_owner);
        if (!dialog)
            return Cancel;
        QWidget* client = dialog->Client();
        return Run(*dialog,
                   {FindCtl<QLineEdit>(client, kStartReadingId),
                    FindCtl<QLineEdit>(client, kEndReadingId), FindCtl(client, kDescriptionId),
                    FindCtl<DropDownComboBox>(client, kRateId),
                    FindCtl<DropDownComboBox>(client, kDistanceId), HandheldUnitLabel(client)});
    }
    QDialog dialog(m_owner);
    Ui::DistanceDlg ui;
    ui.setupUi(&dialog);
    LabelControls(dialog, ui);
    QObject::connect(ui.buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(ui.buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return Run(dialog, {ui.startEdit, ui.endEdit, ui.descriptionEdit, ui.rateCombo,
                        ui.distanceCombo, ui.unitLabel});
}

int DistanceDlg::Run(QDialog& dialog, const Controls& ui)
{
    if (!ui.startEdit || !ui.endEdit || !ui.rateCombo || !ui.distanceCombo)
        return Cancel;
    CHLMAppCfg* config = GetAppCfg();
    const CLocaleFormat format;
    const DistancePresenter presenter(format);

    // Every change of a reading, typed or set, recalculates the distance; so does setting the
    // readings as the dialog opens (after the distance), and the distance then shown is the one
    // they give.
    const auto recalculate = [&] {
        QString distance = ui.distanceCombo->currentText();
        if (presenter.Recalculate(ui.startEdit->text(), ui.endEdit->text(), distance)) {
            ui.distanceCombo->setEditText(distance);
        }
    };
    QObject::connect(ui.startEdit, &QLineEdit::textChanged, &dialog, recalculate);
    QObject::connect(ui.endEdit, &QLineEdit::textChanged, &dialog, recalculate);
    // A distance the user types or picks replaces the readings. Both are emptied before the
    // recalculation: with one reading left it would put a distance over the one the user gave.
    const auto dropReadings = [&] {
        {
            const QSignalBlocker quietStart(ui.startEdit);
            const QSignalBlocker quietEnd(ui.endEdit);
            ui.startEdit->clear();
            ui.endEdit->clear();
        }
        recalculate();
    };
    QObject::connect(ui.distanceCombo->lineEdit(), &QLineEdit::textEdited, &dialog, dropReadings);
    QObject::connect(ui.distanceCombo, &QComboBox::activated, &dialog, dropReadings);
    QObject::connect(ui.rateCombo, &DropDownComboBox::droppingDown, &dialog, [&] {
        RefillComboOnDropDown(
            ui.rateCombo, kDistanceRateList, kExpenseSeries,
            DistancePresenter::RatePath(m_strClient, m_strProject, m_strDescription));
    });
    QObject::connect(ui.distanceCombo, &DropDownComboBox::droppingDown, &dialog, [&] {
        RefillComboOnDropDown(ui.distanceCombo, kDistanceList, kExpenseSeries,
                              DistancePresenter::DistancePath(m_strClient, m_strProject,
                                                              m_strDescription,
                                                              ui.rateCombo->currentText()));
    });
    QObject::connect(&dialog, &QDialog::accepted, &dialog, [&] {
        m_strStartReading = ReadControl(ui.startEdit->text());
        m_strEndReading = ReadControl(ui.endEdit->text());
        m_strRate = ReadControl(ui.rateCombo->currentText());
        m_strDistance = ReadControl(ui.distanceCombo->currentText());
        if (config) {
            config->m_nLastOdometer =
                DistancePresenter::LastEndReadingAfterOk(m_strEndReading, config->m_nLastOdometer);
        }
    });

    ui.distanceCombo->setEditText(m_strDistance);
    const bool prefill = config ? config->m_bPrefillStartOdometer : true;
    const int lastEnd = config ? config->m_nLastOdometer : -1;
    ui.startEdit->setText(DistancePresenter::InitialStartReading(m_strStartReading, m_strEndReading,
                                                                 m_strDistance, prefill, lastEnd));
    ui.endEdit->setText(m_strEndReading);
    if (auto* edit = qobject_cast<QLineEdit*>(ui.description)) {
        edit->setText(m_strDescription);
    } else if (auto* label = qobject_cast<QLabel*>(ui.description)) {
        label->setText(m_strDescription);
    }
    ui.rateCombo->setEditText(m_strRate);
    if (ui.unitLabel) {
        ui.unitLabel->setText(GetResString(
            DistancePresenter::UnitLabelId(DistancePresenter::UsesMetricUnits(format))));
    }

    // The readings come first: the dialog opens in the start reading, and the keys go on to the
    // end reading, the rate and the distance.
    QWidget::setTabOrder(ui.startEdit, ui.endEdit);
    QWidget::setTabOrder(ui.endEdit, ui.rateCombo);
    QWidget::setTabOrder(ui.rateCombo, ui.distanceCombo);
    ui.startEdit->setFocus();

    return dialog.exec() == QDialog::Accepted ? Ok : Cancel;
}
