/*
 * Decides what happens to exported records without touching a window: the remembered number
 * becomes an action, is checked against what the archive set and the handheld allow, and is
 * written back on request. The constructor and Choose both go through IsOffered, so the held
 * action is always one on offer. The static functions translate between actions, button ids and
 * dialog results, and depend only on the build variant.
 */
#include "exchange/csv/post_export_choice.h"

#include "core/values/build_variant.h"
#include "core/widgets/app_profile.h"

#include <QString>

namespace {

const QString kSection = QStringLiteral("PostExport");
const QString kEntry = QStringLiteral("Action");

constexpr int kFirstRadioId = 1031;
// Indexed by action number minus 1, so Delete (2) takes 1018.
constexpr int kDeviceRadioIds[] = {1016, 1018, 1019};

bool IsHandheld()
{
    return GetBuildVariant() == BuildVariant::Handheld;
}

bool IsMove(PostExportAction action)
{
    return action == PostExportAction::MoveToArchive || action == PostExportAction::MarkAndMove;
}

PostExportAction StoredAction()
{
    const int stored = ProfileInt(kSection, kEntry, 1);
    for (const PostExportAction action : PostExportChoice::kActions) {
        if (static_cast<int>(action) == stored) {
            return action;
        }
    }
    return PostExportAction::Nothing;
}

} // namespace

PostExportChoice::PostExportChoice(bool archiveShown)
    : m_archiveShown(archiveShown)
{
    const PostExportAction stored = StoredAction();
    m_action = IsOffered(stored) ? stored : PostExportAction::Nothing;
}

bool PostExportChoice::IsOffered(PostExportAction action) const
{
    // This range test relies on the actions being numbered without gaps; it turns away Unset (0).
    if (action < PostExportAction::Nothing || action > PostExportAction::MarkAndMove) {
        return false;
    }
    return !((m_archiveShown || IsHandheld()) && IsMove(action));
}

bool PostExportChoice::Choose(PostExportAction action)
{
    if (!IsOffered(action)) {
        return false;
    }
    m_action = action;
    return true;
}

PostExportAction PostExportChoice::ActionOnClose(bool accepted) const
{
    return accepted ? m_action : PostExportAction::Nothing;
}

bool PostExportChoice::Store() const
{
    return WriteProfileInt(kSection, kEntry, static_cast<int>(m_action));
}

PostExportAction PostExportChoice::CarriedOut(int result)
{
    for (const PostExportAction action : kActions) {
        if (static_cast<int>(action) == result) {
            return IsHandheld() && IsMove(action) ? PostExportAction::Nothing : action;
        }
    }
    return PostExportAction::Nothing;
}

int PostExportChoice::RadioId(PostExportAction action)
{
    if (IsHandheld()) {
        // The lower bound keeps Unset (0) from reading the table at index -1.
        return IsMove(action) || action < PostExportAction::Nothing
                   ? 0
                   : kDeviceRadioIds[static_cast<int>(action) - 1];
    }
    // Ids follow the action numbers: MarkExported (3) gives 1031 + 3 - 1 = 1033.
    return kFirstRadioId + static_cast<int>(action) - static_cast<int>(PostExportAction::Nothing);
}
