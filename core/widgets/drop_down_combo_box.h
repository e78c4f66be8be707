#pragma once

#include <QComboBox>

/// A combo box that announces when its list is about to drop down, before the list shows, so
/// that a dialog can refill it with the values that fit what the user has chosen so far.
class DropDownComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        emit droppingDown();
        QComboBox::showPopup();
    }

signals:
    void droppingDown();
};
