#pragma once

#include <QList>

#include <optional>

/// Whether a record command is enabled, by the rows checked in the record list: `checked` is
/// the number of checked rows while the record list is the active view, nothing otherwise (the
/// commands are then disabled). Nothing for a command that is not a record command.
std::optional<bool> RecordCommandEnabled(int commandId, std::optional<int> checked, int recordKind);

/// The record commands these rules cover.
QList<int> RecordCommandIds();
