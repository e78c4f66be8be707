#pragma once

// The button arrangement of a toolbar as data, and the form in which it is kept in the
// registry between runs.

#include "platform/registry_store.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// One button of a toolbar as the customisation knows it: its image, its command (0 for a
/// separator), whether it opens a drop-down menu, and the text the customise dialog shows.
struct ToolbarButtonInfo {
    int image = -1;
    int commandId = 0;
    bool dropDown = false;
    QString text;

    bool IsSeparator() const { return commandId == 0; }
    bool operator==(const ToolbarButtonInfo&) const = default;
};

using ToolbarButtons = QList<ToolbarButtonInfo>;

/// The stored form of an arrangement: "HLTB", a 16-bit version (1), a 16-bit count, then one
/// 32-bit command id per button (0 for a separator), little-endian. Only the commands are
/// kept: images and drop-down styles come from the toolbar resource when read back.
QByteArray EncodeToolbarArrangement(const ToolbarButtons& buttons);

/// Reads an arrangement back, taking each button's description from `catalogue` (the buttons
/// the toolbar resource offers). Nothing when the bytes are damaged, of another version, or
/// name a command the catalogue lacks or a command twice: the caller then keeps what it has.
std::optional<ToolbarButtons> DecodeToolbarArrangement(const QByteArray& data,
                                                       const ToolbarButtons& catalogue);

/// The arrangement stored under `valueName` of `key`, decoded against `catalogue`; nothing
/// when none is stored or it cannot be used.
std::optional<ToolbarButtons> ReadToolbarArrangement(const RegistryStore& store,
                                                     const RegistryPath& key,
                                                     const QString& valueName,
                                                     const ToolbarButtons& catalogue);
/// Stores `buttons` under `valueName` of `key`; false when the store refused the write.
bool WriteToolbarArrangement(RegistryStore& store, const RegistryPath& key,
                             const QString& valueName, const ToolbarButtons& buttons);

/// The registry key of the main toolbar's arrangement (under HKEY_CURRENT_USER) and its value.
RegistryPath MainToolBarKey();
QString ButtonOptionsValueName();
