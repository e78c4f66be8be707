// The handheld's font picker: the list of scalable faces, the size field and its bad input, and
// the dialog's result.

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "platform/resource_library.h"
#include "shell/options/font_picker.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test runs with the handheld's resources installed and with a fixed set of font families, so
// the entries and row numbers do not depend on the fonts of the machine.
class FontPicker : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_installed = std::make_unique<Installed>(m_library.Module());
    }

    using Installed = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    // Must stay ahead of m_installed, which is built from this library's module and has to be
    // destroyed first.
    ResourceLibrary m_library;
    std::unique_ptr<Installed> m_installed;
    // The families are out of order, one is not scalable and one has parentheses in its name,
    // which gives sorting, filtering and splitting something to work on.
    const QList<FontFamilyFaces> m_fonts = {
        {QStringLiteral("Zeta Sans"), true, {QStringLiteral("Regular"), QStringLiteral("Bold")}},
        {QStringLiteral("Fixed Bitmap"), false, {QStringLiteral("Regular")}},
        {QStringLiteral("Alpha (Narrow)"), true, {QStringLiteral("Italic")}},
    };
};

TEST_F(FontPicker, ListsEachStyleOfTheScalableFontsSorted)
{
    // An entry is the family followed by the style in parentheses. Bold precedes Regular here
    // although the family lists Regular first.
    EXPECT_EQ(font_picker::Entries(m_fonts), (QStringList{QStringLiteral("Alpha (Narrow) (Italic)"),
                                                          QStringLiteral("Zeta Sans (Bold)"),
                                                          QStringLiteral("Zeta Sans (Regular)")}));
    EXPECT_TRUE(font_picker::Entries({{QStringLiteral("Fixed"), false, {"Regular"}}}).isEmpty());
    // The face ends at the first opening parenthesis, without the space before it, so "Foo (Pro)
    // (Bold)" gives "Foo". An entry without parentheses is a face as a whole.
    const struct {
        const char* entry;
        const char* face;
    } faces[] = {{"Zeta Sans (Bold)", "Zeta Sans"},
                 {"Alpha (Narrow) (Italic)", "Alpha"},
                 {"Foo (Pro) (Bold)", "Foo"},
                 {"Tight(Bold)", "Tight"},
                 {"(Bold)", ""},
                 {"Plain", "Plain"},
                 {"", ""}};
    for (const auto& c : faces)
        EXPECT_EQ(font_picker::FaceOfEntry(QString::fromUtf8(c.entry)), QString::fromUtf8(c.face))
            << c.entry;
    // The style comes from the last pair of parentheses, and is empty when there is none or when
    // it is not closed.
    const struct {
        const char* entry;
        const char* style;
    } styles[] = {{"Zeta Sans (Bold)", "Bold"},
                  {"Alpha (Narrow) (Italic)", "Italic"},
                  {"Plain", ""},
                  {"Open (Bold", ""},
                  {"", ""}};
    for (const auto& c : styles)
        EXPECT_EQ(font_picker::StyleOfEntry(QString::fromUtf8(c.entry)), QString::fromUtf8(c.style))
            << c.entry;
}

TEST_F(FontPicker, ReadsSizesFromOneTenthToFiftyPoints)
{
    // Sizes are whole tenths of a point, so 85 means 8.5 points. Outer spaces and leading zeros
    // are accepted; signs, decimal points and trailing letters are not. A number too long for an
    // int gives no value instead of wrapping round.
    const struct {
        const char* text;
        std::optional<int> tenths;
    } cases[] = {
        {"85", 85},  {"1", 1},      {"500", 500}, {" 120 ", 120}, {"0", {}},
        {"501", {}}, {"abc", {}},   {"", {}},     {"-5", {}},     {"+5", {}},
        {"8.5", {}}, {"12abc", {}}, {"0085", 85}, {"00000", {}},  {"99999999999999999999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font_picker::ParseTenths(QString::fromUtf8(c.text)), c.tenths) << c.text;
}

TEST_F(FontPicker, GivesTheSelectedFaceAndTheSizeTypedWhenClosedWithOk)
{
    // This must exist before ShowFontPickerDialog is called, since that call returns only once the
    // dialog has closed.
    const testsupport::NextModalDialog pick([&](QDialog* dialog) {
        auto* list = FindCtl<QListWidget>(dialog, 1010);
        auto* size = FindCtl<QLineEdit>(dialog, 1014);
        auto* sample = FindCtl<QLabel>(dialog, 1012);
        // A failed ASSERT leaves only this lambda, not the test around it.
        ASSERT_TRUE(list && size && sample);
        EXPECT_EQ(size->text(), QStringLiteral("85"));
        ASSERT_EQ(list->count(), 3);
        // Row 1 of the sorted list is "Zeta Sans (Bold)".
        list->setCurrentRow(1);
        EXPECT_EQ(sample->font().family(), QStringLiteral("Zeta Sans"));
        EXPECT_DOUBLE_EQ(sample->font().pointSizeF(), 8.5);
        // Typing changes the sample at once; a size that does not read leaves it.
        size->setText(QStringLiteral("120"));
        EXPECT_DOUBLE_EQ(sample->font().pointSizeF(), 12.0);
        size->setText(QStringLiteral("501"));
        EXPECT_DOUBLE_EQ(sample->font().pointSizeF(), 12.0);
        // The up-down control stops at the top of the range.
        size->setText(QStringLiteral("499"));
        auto* spin = FindCtl<UpDownControl>(dialog, 1013);
        ASSERT_NE(spin, nullptr);
        // The first step goes from the typed 499 to 500; the second would reach 501 and is held at
        // 500.
        spin->StepBy(1);
        spin->StepBy(1);
        EXPECT_EQ(size->text(), QStringLiteral("500"));
        // Replaces the 500 left by the steps, so the result shows that the field's text at the
        // time of OK counts.
        size->setText(QStringLiteral("140"));
        dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
    });
    const std::optional<FontChoice> choice = ShowFontPickerDialog(nullptr, m_fonts);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->face, QStringLiteral("Zeta Sans"));
    EXPECT_EQ(choice->style, QStringLiteral("Bold"));
    EXPECT_EQ(choice->tenths, 140);
}

TEST_F(FontPicker, TheChosenFontTakesTheWeightAndSlantOfItsStyle)
{
    // The real fonts are needed here, because the weight of a style can only be looked up for a
    // family that is installed.
    const QList<FontFamilyFaces> installed = font_picker::InstalledFonts();
    const auto bold =
        std::find_if(installed.begin(), installed.end(), [](const FontFamilyFaces& f) {
            return f.scalable && f.styles.contains(QStringLiteral("Bold"));
        });
    if (bold == installed.end())
        GTEST_SKIP() << "no scalable font with a bold style installed";
    const QFont font = ChoiceFont({bold->family, QStringLiteral("Bold"), 85});
    EXPECT_EQ(font.family(), bold->family);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.5);
    // A style the face does not have leaves the weight as it is.
    EXPECT_EQ(ChoiceFont({bold->family, QStringLiteral("No Such Style"), 85}).weight(),
              QFont(bold->family).weight());
}

TEST_F(FontPicker, GivesNothingForCancelNoSelectionABadSizeOrNoScalableFont)
{
    // `next` lives until the dialog has returned, so the action is in place for the whole call.
    const auto run = [](const QList<FontFamilyFaces>& fonts,
                        const std::function<void(QDialog*)>& act) {
        const testsupport::NextModalDialog next(act);
        return ShowFontPickerDialog(nullptr, fonts);
    };
    const auto okWith = [](int row, const char* size) {
        // Captured by value, because the parameters of the outer lambda are gone by the time the
        // dialog runs this.
        return [row, size](QDialog* dialog) {
            FindCtl<QListWidget>(dialog, 1010)->setCurrentRow(row);
            FindCtl<QLineEdit>(dialog, 1014)->setText(QString::fromUtf8(size));
            // The dialog is accepted even with bad input, so the picker itself must still give no
            // result.
            dialog->accept();
        };
    };
    // Row 0 with the initial size is a valid choice, so only the click on control 2 can empty the
    // result.
    EXPECT_FALSE(run(m_fonts, [](QDialog* dialog) {
                     FindCtl<QListWidget>(dialog, 1010)->setCurrentRow(0);
                     FindCtl<QAbstractButton>(dialog, 2)->click();
                 }).has_value());
    // Row -1 clears the list's current item.
    EXPECT_FALSE(run(m_fonts, okWith(-1, "85")).has_value());
    for (const char* bad : {"0", "501", "abc", "12345678901234567890"})
        EXPECT_FALSE(run(m_fonts, okWith(0, bad)).has_value()) << bad;
    // With no scalable family the list is empty, so row 0 selects nothing.
    EXPECT_FALSE(run({{QStringLiteral("Fixed"), false, {"Regular"}}}, okWith(0, "85")).has_value());
}

} // namespace
