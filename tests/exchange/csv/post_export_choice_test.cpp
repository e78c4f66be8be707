/*
 * Checks the rules behind the choice of what happens to records after an export. A
 * PostExportChoice reads the stored number when it is constructed, falls back to Nothing when that
 * action is not available, and changes the profile only through Store. A MemoryProfile therefore
 * has to exist, with its value written, before the choice is made. Two things narrow the actions:
 * the archive flag given to the constructor and the build variant, which is global.
 */
#include "core/values/build_variant.h"
#include "exchange/csv/post_export_choice.h"
#include "tests/support/memory_profile.h"
#include "tests/support/scoped_slot.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Section and entry must be the ones PostExportChoice reads; with other names the stored 2 would
// open as Nothing instead of Delete.
const QString kSection = QStringLiteral("PostExport");
const QString kEntry = QStringLiteral("Action");

using A = PostExportAction;

} // namespace

TEST(PostExportChoice, OpensWithTheStoredActionOrDoNothingAndLeavesTheProfileAlone)
{
    const struct {
        // An empty optional stands for a profile without the entry, which is a different case from
        // a stored 0.
        std::optional<int> stored;
        bool archive;
        A expected;
    } cases[] = {
        {std::nullopt, false, A::Nothing},
        {1, false, A::Nothing},
        {2, false, A::Delete},
        {3, false, A::MarkExported},
        {4, false, A::MoveToArchive},
        {5, false, A::MarkAndMove},
        {0, false, A::Nothing},
        {6, false, A::Nothing},
        {7, false, A::Nothing},
        {-1, false, A::Nothing},
        {std::nullopt, true, A::Nothing},
        {2, true, A::Delete},
        {3, true, A::MarkExported},
        {4, true, A::Nothing},
        {5, true, A::Nothing},
        {7, true, A::Nothing},
    };
    for (const auto& c : cases) {
        MemoryProfile profile;
        if (c.stored) {
            profile.WriteProfileInt(kSection, kEntry, *c.stored);
        }
        const PostExportChoice choice(c.archive);
        const std::string what =
            (c.stored ? std::to_string(*c.stored) : "none") + (c.archive ? " archive" : " active");
        EXPECT_EQ(choice.Action(), c.expected) << what;
        // Opening must not write: a missing entry stays missing, and an unusable number such as 7
        // stays 7 although the choice opens with Nothing.
        EXPECT_EQ(profile.Contains(kSection, kEntry), c.stored.has_value()) << what;
        if (c.stored) {
            // The default -100 is not among the stored values, so a lost entry cannot look like a
            // match.
            EXPECT_EQ(profile.GetProfileInt(kSection, kEntry, -100), *c.stored) << what;
        }
    }
}

TEST(PostExportChoice, TheArchiveSetRefusesBothMovesAndKeepsTheChoiceMadeBefore)
{
    MemoryProfile profile;
    for (const bool archive : {false, true}) {
        PostExportChoice choice(archive);
        for (const A action : PostExportChoice::kActions) {
            const bool offered =
                !archive || (action != A::MoveToArchive && action != A::MarkAndMove);
            // Each round starts from Delete, which both sets offer, so a refused action is
            // recognised by Delete still being chosen.
            ASSERT_TRUE(choice.Choose(A::Delete));
            EXPECT_EQ(choice.IsOffered(action), offered) << static_cast<int>(action) << archive;
            EXPECT_EQ(choice.Choose(action), offered) << static_cast<int>(action) << archive;
            EXPECT_EQ(choice.Action(), offered ? action : A::Delete)
                << static_cast<int>(action) << archive;
        }
        EXPECT_FALSE(choice.IsOffered(A::Unset));
        EXPECT_FALSE(choice.Choose(A::Unset));
        // Shows what the loop left behind: MarkAndMove comes last in kActions, so the active set
        // ends on it, while the archive set refused it and stays at Delete.
        EXPECT_EQ(choice.Action(), archive ? A::Delete : A::MarkAndMove);
    }
}

TEST(PostExportChoice, OkCarriesOutAndRemembersTheChoiceCancelDoesNothingAndRemembersNothing)
{
    for (const bool accepted : {true, false}) {
        MemoryProfile profile;
        profile.WriteProfileInt(kSection, kEntry, 2);
        PostExportChoice choice(false);
        ASSERT_TRUE(choice.Choose(A::MoveToArchive));
        if (accepted) {
            EXPECT_TRUE(choice.Store());
        }
        // A cancelled close yields Nothing even though MoveToArchive is still the chosen action in
        // the object.
        EXPECT_EQ(choice.ActionOnClose(accepted), accepted ? A::MoveToArchive : A::Nothing);
        // A fresh object reads the profile again: it finds the new choice after Store, and the 2
        // written at the start after a cancel.
        EXPECT_EQ(PostExportChoice(false).Action(), accepted ? A::MoveToArchive : A::Delete);
    }
}

TEST(PostExportChoice, AnArchiveFallbackIsRememberedOnlyWhenConfirmed)
{
    MemoryProfile profile;
    profile.WriteProfileInt(kSection, kEntry, 5);
    const PostExportChoice archive(true);
    EXPECT_EQ(archive.Action(), A::Nothing);
    // The fallback lives only in the archive object so far, so a choice for the active set still
    // opens with the stored 5.
    EXPECT_EQ(PostExportChoice(false).Action(), A::MarkAndMove);
    EXPECT_TRUE(archive.Store());
    // Store writes the fallback itself, so the 5 is replaced by 1 and the active set loses its
    // remembered action too.
    EXPECT_EQ(profile.GetProfileInt(kSection, kEntry, -100), 1);
}

TEST(PostExportChoice, WithoutAProfileItOpensWithDoNothingAndCannotStore)
{
    // No MemoryProfile is set up here on purpose. Choosing still works without one; only storing
    // reports failure.
    PostExportChoice choice(false);
    EXPECT_EQ(choice.Action(), A::Nothing);
    ASSERT_TRUE(choice.Choose(A::Delete));
    EXPECT_FALSE(choice.Store());
}

TEST(PostExportChoice, TheHandheldOffersTheFirstThreeUnderItsOwnRadiosAndCarriesOutNoMove)
{
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    const struct {
        int stored;
        A opens;
        // The identifier of the radio button, where 0 means that the handheld has no button for
        // the action.
        int radio;
        A carried;
    } cases[] = {
        {1, A::Nothing, 1016, A::Nothing},
        {2, A::Delete, 1018, A::Delete},
        {3, A::MarkExported, 1019, A::MarkExported},
        {4, A::Nothing, 0, A::Nothing},
        {5, A::Nothing, 0, A::Nothing},
        {0, A::Nothing, 0, A::Nothing},
        {9, A::Nothing, 0, A::Nothing},
    };
    for (const auto& c : cases) {
        MemoryProfile profile;
        profile.WriteProfileInt(kSection, kEntry, c.stored);
        PostExportChoice choice(false);
        EXPECT_EQ(choice.Action(), c.opens) << c.stored;
        // CarriedOut takes the raw number, so it is also tried with 0 and 9, for which the button
        // checks below are left out.
        EXPECT_EQ(PostExportChoice::CarriedOut(c.stored), c.carried) << c.stored;
        if (c.stored >= 1 && c.stored <= 5) {
            const auto action = static_cast<A>(c.stored);
            EXPECT_EQ(PostExportChoice::RadioId(action), c.radio) << c.stored;
            EXPECT_EQ(choice.IsOffered(action), c.radio != 0) << c.stored;
            EXPECT_EQ(choice.Choose(action), c.radio != 0) << c.stored;
        }
    }
    // The desktop carries out all five.
    SetBuildVariant(BuildVariant::Desktop);
    // Both functions are static and follow the variant current at the call, so the switch takes
    // effect without a new PostExportChoice.
    EXPECT_EQ(PostExportChoice::CarriedOut(5), A::MarkAndMove);
    EXPECT_EQ(PostExportChoice::RadioId(A::MarkAndMove), 1035);
}
