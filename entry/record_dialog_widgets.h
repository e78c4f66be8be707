#pragma once

// Controls of the record dialogs that Qt has no exact match for: a pulldown combo that says
// when its list is about to drop down, and a stopwatch button drawn with the picture of its
// stopwatch's state.

#include <QComboBox>
#include <QPushButton>
#include <QString>

/// An editable combo that takes typed text as it is (no completion, no insertion) and signals
/// before its list opens, so the list can be filled from the current pulldown values.
class PulldownComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit PulldownComboBox(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    void dropDown();
};

/// One of the three stopwatch buttons (stop, start, pause): it shows the bitmap that the state
/// of its record's stopwatch calls for, pressed or not.
class StopwatchButton : public QPushButton {
    Q_OBJECT

public:
    explicit StopwatchButton(QWidget* parent = nullptr);

    /// The record whose stopwatch the button stands for.
    void SetRecordId(const QString& id) { m_recordId = id; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_recordId;
};
