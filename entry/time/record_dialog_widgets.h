#pragma once

// The stopwatch button of the time record dialog, drawn with the picture of its stopwatch's
// state.

#include <QPushButton>
#include <QString>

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
