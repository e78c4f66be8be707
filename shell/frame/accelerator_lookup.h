#pragma once

#include "resources/resource_module.h"

#include <QHash>
#include <QList>
#include <QString>
#include <Qt>

/// The stored form of a key press: the virtual-key flag, Shift, Ctrl and Alt as held, and the
/// virtual key of the pressed key (0 when it has none). No command.
AcceleratorResource AcceleratorFromKey(int qtKey, Qt::KeyboardModifiers modifiers);

/// The key table a keyboard context translates key presses with, built from a copy of its
/// current accelerator entries. An entry with the virtual-key flag matches its key with exactly
/// its Shift, Ctrl and Alt; an entry without it matches the typed character, with Alt as the
/// entry says. When several entries match one key press, the first of them counts.
class AcceleratorLookup {
public:
    explicit AcceleratorLookup(const QList<AcceleratorResource>& entries);

    /// The command of a key press given by its Qt key, modifiers and typed text; 0 when no
    /// entry matches.
    int Find(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) const;

private:
    QHash<int, int> m_commandsByKey;       ///< Qt key with modifiers (combined) → command
    QHash<int, int> m_commandsByCharacter; ///< character, plus a bit for Alt → command
};
