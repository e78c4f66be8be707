#pragma once

#include "entry/time/time_record_rules.h"

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class TimeRecordDialog;
}

/// The time record dialog window: its controls bound to `TimeRecordDlgRules`. It edits the
/// record it is given in place and stores nothing; OK ends it with 1 and Cancel with 2.
class TimeRecordDialog : public QDialog, public TimeRecordView {
    Q_OBJECT

public:
    TimeRecordDialog(QWidget* parent, CTRecord& record, CTRecord& pickerScratch,
                     CTRecord& durationScratch, int mode, bool editsTemplate);
    ~TimeRecordDialog() override;

    TimeRecordDlgRules& Rules() { return m_rules; }

    void accept() override;
    void reject() override;

    // TimeRecordView
    QWidget* Window() override { return this; }
    void SetControlText(int controlId, const QString& text) override;
    QString ControlText(int controlId) const override;
    void EnableControl(int controlId, bool enable) override;
    void SetChecked(int controlId, bool checked) override;
    bool IsChecked(int controlId) const override;
    void ShowControl(int controlId, bool show) override;
    void RepaintControl(int controlId) override;
    void FocusControl(int controlId) override;
    QComboBox* Combo(int controlId) override;
    bool SetDate(const QDate& date) override;
    QDate Date() const override;
    bool StartClockTimer(long& error) override;
    void StopClockTimer() override;
    int PickTime(CTRecord& scratch, int which, int variant) override;
    int EnterDuration(CTRecord& scratch, int hours, int minutes) override;

private:
    void ConnectControls();
    void SetStateIndicators();

    std::unique_ptr<Ui::TimeRecordDialog> m_ui;
    TimeRecordDlgRules m_rules;
    QTimer* m_clock;
};

/// Runs the time record dialog modally over the program's working time record in `mode` (1 to
/// 7); a template being edited gets no stopwatch. 1 after OK, 2 after Cancel (or when the
/// program has no working record).
int ShowTimeRecordDlg(QWidget* parent, int mode, bool editsTemplate = false);
