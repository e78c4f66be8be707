#pragma once

#include <QString>

class DropDownComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QWidget;

/// The distance dialog of an expense: start and end odometer readings that give the distance,
/// and the distance rate and distance picked from their pulldown lists. It works on texts: the
/// caller fills the seven texts, runs `DoModal`, and after 1 reads back the readings, the rate
/// and the distance. OK also keeps the end reading as the start of the next distance
/// (configuration item 33).
class DistanceDlg {
public:
    static constexpr int kDialogId = 217;
    static constexpr int kStartReadingId = 2018;
    static constexpr int kEndReadingId = 2017;
    static constexpr int kDescriptionId = 2016;
    static constexpr int kRateId = 1070;
    static constexpr int kDistanceId = 1071;
    static constexpr int kUnitLabelId = 1013;
    /// Longest text OK reads from a control.
    static constexpr int kMaxChars = 254;
    enum Result { Ok = 1, Cancel = 2 };

    explicit DistanceDlg(QWidget* owner);

    /// The expense dialog's texts when it opened the dialog: the dependency path of the rate
    /// and the distance; the description is shown.
    QString m_strClient;
    QString m_strProject;
    QString m_strDescription;
    /// Changed only by OK.
    QString m_strStartReading;
    QString m_strEndReading;
    QString m_strRate;
    QString m_strDistance;

    /// 1 after OK, 2 after Cancel.
    int DoModal();

private:
    struct Controls {
        QLineEdit* startEdit;
        QLineEdit* endEdit;
        /// An edit or a label.
        QWidget* description;
        DropDownComboBox* rateCombo;
        DropDownComboBox* distanceCombo;
        /// Null where the layout has none by id.
        QLabel* unitLabel;
    };
    /// Runs `dialog` over its controls; its accepting reads them back.
    int Run(QDialog& dialog, const Controls& ui);

    QWidget* m_owner;
};
