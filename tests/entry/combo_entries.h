#pragma once

#include <QComboBox>
#include <QStringList>

namespace entrytest {

/// The texts of a combo's list, in order.
inline QStringList ComboEntries(const QComboBox& combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) {
        entries << combo.itemText(i);
    }
    return entries;
}

} // namespace entrytest
