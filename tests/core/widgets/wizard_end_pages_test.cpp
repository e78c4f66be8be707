/*
 * Checks which texts the first and last pages of a wizard show and which buttons they offer. The
 * text test sets an owner's strings before OnSetActive, the call after which the controls must
 * show them, and compares with a page that was not activated. The button test moves a three-page
 * sheet forward and reads its buttons after each move.
 */
#include "core/widgets/property_sheet.h"
#include "core/widgets/wizard_end_pages.h"
#include "platform/control_id.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace wizard_end_pages_test {

QString TextOf(const QWidget* page, int id)
{
    // A missing control yields a marker text with its id, so the comparison fails readably instead
    // of dereferencing null.
    const QLabel* label = FindCtl<QLabel>(page, id);
    return label ? label->text() : QStringLiteral("<no control %1>").arg(id);
}

TEST(WizardEndPages, OwnerTextsReplaceOnlyTheControlsTheyAreGivenFor)
{
    // The form's own texts are read here rather than spelled out, so its wording may change
    // without breaking the test.
    const CIntroPage form(nullptr);
    const QString formHeading = TextOf(&form, WizardEndPage::kHeadingId);
    const QString formBody = TextOf(&form, WizardEndPage::kBodyId);
    ASSERT_FALSE(formHeading.isEmpty());
    ASSERT_FALSE(formBody.isEmpty());

    CIntroPage untouched(nullptr);
    untouched.OnSetActive();
    EXPECT_EQ(TextOf(&untouched, WizardEndPage::kHeadingId), formHeading);
    EXPECT_EQ(TextOf(&untouched, WizardEndPage::kBodyId), formBody);

    CIntroPage bodyOnly(nullptr);
    bodyOnly.m_strBody = QStringLiteral("Set up the device.");
    bodyOnly.OnSetActive();
    EXPECT_EQ(TextOf(&bodyOnly, WizardEndPage::kHeadingId), formHeading);
    EXPECT_EQ(TextOf(&bodyOnly, WizardEndPage::kBodyId), QStringLiteral("Set up the device."));

    CCompletion both(nullptr);
    both.m_strHeading = QStringLiteral("Done");
    both.m_strBody = QStringLiteral("All set.");
    both.OnSetActive();
    EXPECT_EQ(TextOf(&both, WizardEndPage::kHeadingId), QStringLiteral("Done"));
    EXPECT_EQ(TextOf(&both, WizardEndPage::kBodyId), QStringLiteral("All set."));
}

TEST(WizardEndPages, IntroOffersNextOnlyAndCompletionBackAndFinish)
{
    PropertySheet sheet(nullptr, QStringLiteral("Wizard"), PropertySheet::Style::Wizard);
    sheet.AddPage(QString(), [](QWidget* parent) { return new CIntroPage(parent); });
    sheet.AddPage(QString(), [](QWidget* parent) { return new PropertyPage(parent); });
    sheet.AddPage(QString(), [](QWidget* parent) { return new CCompletion(parent); });
    const auto offered = [&sheet] {
        QStringList buttons;
        if (sheet.BackButton()->isEnabled())
            buttons << "back";
        // The sheet is not shown in this test, so isVisible would be false for every button;
        // isHidden tells whether a button itself was hidden.
        if (!sheet.NextButton()->isHidden())
            buttons << "next";
        if (!sheet.FinishButton()->isHidden())
            buttons << "finish";
        return buttons;
    };
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(offered(), QStringList({"next"}));
    ASSERT_TRUE(sheet.PressNext());
    EXPECT_EQ(offered(), QStringList({"back", "next"}));
    ASSERT_TRUE(sheet.PressNext());
    EXPECT_EQ(offered(), QStringList({"back", "finish"}));
    // Back to the start disables Back again.
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(offered(), QStringList({"next"}));
}

} // namespace wizard_end_pages_test
