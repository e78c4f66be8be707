#include "platform/activesync/sync_merge.h"

#include <array>

namespace {

constexpr int kStates = 5;
using enum SyncAction;

/// Indexed by desktop state, then device state, in the order of RowState. Pairs that cannot
/// arise (a row with a record on one side and without on the other) are None; Conflict is
/// turned into None for rows that are the same.
constexpr std::array<std::array<SyncAction, kStates>, kStates> kDecisions{{
    //  Absent        Added         Unchanged     Changed        Deleted
    {{None, CopyToDesktop, None, None, None}},            // Absent
    {{CopyToDevice, Conflict, None, None, None}},         // Added
    {{None, None, None, CopyToDesktop, DeleteOnDesktop}}, // Unchanged
    {{None, None, CopyToDevice, Conflict, CopyToDevice}}, // Changed
    {{None, None, DeleteOnDevice, CopyToDesktop, None}},  // Deleted
}};

} // namespace

RowState ClassifyRow(const std::optional<RowDigest>& last, const std::optional<RowDigest>& side)
{
    if (!last)
        return side ? RowState::Added : RowState::Absent;
    if (!side)
        return RowState::Deleted;
    return *side == *last ? RowState::Unchanged : RowState::Changed;
}

SyncAction DecideSync(RowState desktop, RowState device, bool same)
{
    const SyncAction action = kDecisions[static_cast<int>(desktop)][static_cast<int>(device)];
    return action == Conflict && same ? None : action;
}

SyncAction DecideRow(const std::optional<RowDigest>& last, const std::optional<RowDigest>& desktop,
                     const std::optional<RowDigest>& device)
{
    return DecideSync(ClassifyRow(last, desktop), ClassifyRow(last, device),
                      desktop && device && *desktop == *device);
}

QString RowStateName(RowState state)
{
    static const std::array<QString, kStates> names{
        QStringLiteral("absent"), QStringLiteral("added"), QStringLiteral("unchanged"),
        QStringLiteral("changed"), QStringLiteral("deleted")};
    return names[static_cast<int>(state)];
}

QString SyncActionName(SyncAction action)
{
    static const std::array<QString, 6> names{QStringLiteral("none"),
                                              QStringLiteral("copy to device"),
                                              QStringLiteral("copy to desktop"),
                                              QStringLiteral("delete on device"),
                                              QStringLiteral("delete on desktop"),
                                              QStringLiteral("conflict")};
    return names[static_cast<int>(action)];
}
