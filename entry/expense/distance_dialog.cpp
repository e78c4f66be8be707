#include "entry/expense/distance_dialog.h"

#include "core/config/app_config.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/expense/distance_presenter.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/control_id.h"
#include "ui_distance_dialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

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
    QDialog dialog(m_owner);
    Ui::DistanceDlg ui;
    ui.setupUi(&dialog);
    LabelControls(dialog, ui);
    CHLMAppCfg* config = GetAppCfg();
    const CLocaleFormat format;
    const DistancePresenter presenter(format);

    // Every change of a reading, typed or set, recalculates the distance; so does setting the
    // readings as the dialog opens, and the distance then shown is the one they give.
    QString distance = m_strDistance;
    const auto recalculate = [&] {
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
    QObject::connect(ui.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        m_strStartReading = ReadControl(ui.startEdit->text());
        m_strEndReading = ReadControl(ui.endEdit->text());
        m_strRate = ReadControl(ui.rateCombo->currentText());
        m_strDistance = ReadControl(ui.distanceCombo->currentText());
        if (config) {
            config->m_nLastOdometer =
                DistancePresenter::LastEndReadingAfterOk(m_strEndReading, config->m_nLastOdometer);
        }
        dialog.done(Ok);
    });
    QObject::connect(ui.buttons, &QDialogButtonBox::rejected, &dialog,
                     [&dialog] { dialog.done(Cancel); });

    const bool prefill = config ? config->m_bPrefillStartOdometer : true;
    const int lastEnd = config ? config->m_nLastOdometer : -1;
    ui.startEdit->setText(DistancePresenter::InitialStartReading(m_strStartReading, m_strEndReading,
                                                                 prefill, lastEnd));
    ui.endEdit->setText(m_strEndReading);
    ui.descriptionEdit->setText(m_strDescription);
    ui.rateCombo->setEditText(m_strRate);
    ui.distanceCombo->setEditText(distance);
    const bool metric = config ? config->IsMetric() : format.IsMetric();
    ui.unitLabel->setText(GetResString(DistancePresenter::UnitLabelId(metric)));

    return dialog.exec() == Ok ? Ok : Cancel;
}
