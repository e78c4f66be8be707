#pragma once

#include <array>

/// What happens to the records an export wrote. The numbers are the ones stored in the profile.
enum class PostExportAction {
    Unset = 0,
    Nothing = 1,
    Delete = 2,
    MarkExported = 3,
    MoveToArchive = 4,
    MarkAndMove = 5,
};

/// The rules of the post-export dialog: which action it opens with, which actions it offers, and
/// what is carried out and remembered when it closes. The remembered action lives in the
/// profile under "PostExport"/"Action". The handheld, which keeps no archive, offers the first
/// three actions only.
class PostExportChoice {
public:
    /// The five actions in the order the dialog lists them.
    static constexpr std::array<PostExportAction, 5> kActions{
        PostExportAction::Nothing, PostExportAction::Delete, PostExportAction::MarkExported,
        PostExportAction::MoveToArchive, PostExportAction::MarkAndMove};

    /// Opens with the remembered action. A missing or unknown value means "do nothing", and so
    /// does a move while the archive set is shown, since its records cannot move further into
    /// the archive. Reading changes nothing in the profile.
    explicit PostExportChoice(bool archiveShown);

    PostExportAction Action() const { return m_action; }

    /// The archive set, and the handheld, offer no move actions.
    bool IsOffered(PostExportAction action) const;

    /// Selects `action`; false, with the choice unchanged, for one that is not offered.
    bool Choose(PostExportAction action);

    /// What to carry out once the dialog has closed: the chosen action after OK; after Cancel
    /// or closing the window, nothing, so the user can always back out of a change to records.
    PostExportAction ActionOnClose(bool accepted) const;

    /// Remembers the chosen action for the next export (done on OK only); false when the
    /// profile could not be written.
    bool Store() const;

    /// The radio button of an action: 1031 to 1035; on the handheld 1016, 1018 and 1019 for
    /// the first three and 0 (none) for the moves.
    static int RadioId(PostExportAction action);

    /// What the processing carries out for a dialog's result: the action of that number, or
    /// nothing for a number the program does not offer (4 and 5 on the handheld).
    static PostExportAction CarriedOut(int result);

private:
    bool m_archiveShown;
    PostExportAction m_action = PostExportAction::Nothing;
};
