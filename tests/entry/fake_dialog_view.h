#pragma once

// The part of a record dialog window that its rules see in every dialog: texts, states and
// dates by control id, with real combos for the pulldown fields.

#include "entry/shared/record_dialog_support.h"

#include <QComboBox>
#include <QDate>
#include <QMap>
#include <QString>
#include <QWidget>

#include <span>

/// Implements the control calls that the time and expense dialogs' views share, over `View`.
template <class View>
class FakeDialogView : public View {
public:
    explicit FakeDialogView(std::span<const record_dialog::ComboList> comboLists)
    {
        for (const record_dialog::ComboList& entry : comboLists) {
            auto* combo = new QComboBox(&window);
            combo->setEditable(true);
            combos.insert(entry.controlId, combo);
        }
    }

    QWidget* Window() override { return &window; }
    void SetControlText(int id, const QString& text) override
    {
        if (combos.contains(id)) {
            combos[id]->setEditText(text);
        } else {
            texts[id] = text;
        }
    }
    QString ControlText(int id) const override
    {
        return combos.contains(id) ? combos[id]->currentText() : texts.value(id);
    }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    void SetChecked(int id, bool on) override { checked[id] = on; }
    bool IsChecked(int id) const override { return checked.value(id); }
    void FocusControl(int id) override { focus = id; }
    QComboBox* Combo(int id) override { return combos.value(id); }
    bool SetDate(const QDate& value) override
    {
        if (!value.isValid()) {
            return false;
        }
        date = value;
        return true;
    }
    QDate Date() const override { return date; }

    /// Forgets everything shown.
    void ClearControls()
    {
        for (QComboBox* combo : combos) {
            combo->clear();
            combo->setEditText(QString());
        }
        texts.clear();
        enabled.clear();
        checked.clear();
        focus = 0;
    }

    QWidget window;
    QMap<int, QComboBox*> combos;
    QMap<int, QString> texts;
    QMap<int, bool> enabled;
    QMap<int, bool> checked;
    QDate date;
    int focus = 0;
};
