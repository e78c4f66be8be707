#pragma once

#include <QWidget>

/// Controls that the program addresses by number carry that number in this dynamic property,
/// so code and tests find them the same way whatever the widget's type or object name.
inline constexpr char kCtlIdProperty[] = "ctlId";

inline void SetCtlId(QWidget* control, int id)
{
    control->setProperty(kCtlIdProperty, id);
}

/// The child of `dialog` that carries control id `id`, or null.
template <typename T = QWidget>
T* FindCtl(const QWidget* dialog, int id)
{
    if (!dialog) {
        return nullptr;
    }
    const QList<T*> children = dialog->findChildren<T*>();
    for (T* child : children) {
        const QVariant value = child->property(kCtlIdProperty);
        if (value.isValid() && value.toInt() == id) {
            return child;
        }
    }
    return nullptr;
}
