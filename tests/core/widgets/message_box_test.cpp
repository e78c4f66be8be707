/*
 * Follows a message from its type bits to the window the user sees. The rules tests check plain
 * functions that derive buttons, default, Escape answer, icon and text from the type. The
 * AppMessageBoxTest cases put a recording service in place of the windows, to see what would be
 * shown and to script the answer. The window tests open the real boxes and drive them from a
 * callback, which must be installed before the call because showing a message blocks until it is
 * answered. Short texts use the system box, long ones or those with a check box a dialog of their
 * own, and the handheld variant uses the system box for both.
 */
#include "core/values/build_variant.h"
#include "core/values/shown_text.h"
#include "core/widgets/app_window.h"
#include "core/widgets/check_message_box.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Six lines, but five line feeds, which is the number that makes a text long. The one carriage
// return shows whether a path cleans the text or passes it on untouched.
const QString kFiveLines = QStringLiteral("one\ntwo\r\nthree\nfour\nfive\nsix");

// Rules

struct SystemBoxCase {
    unsigned type;
    QList<int> buttons;
    int defaultButton;
    // 0 means that Escape does nothing. That holds for the sets without a Cancel button, except OK
    // alone, where Escape answers OK.
    int escapeButton;
    MessageIcon icon; ///< after the information icon is added where none is named
};

TEST(MessageBoxRules, SystemBoxButtonsDefaultEscapeAndIcon)
{
    // A default position beyond the last button falls back to the first: Yes/No with MB_DEFBUTTON3
    // gives Yes. An unknown set such as 0x0F becomes a single OK.
    const SystemBoxCase cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, MessageIcon::Information},
        {MB_OKCANCEL | MB_DEFBUTTON2,
         {IDOK, IDCANCEL},
         IDCANCEL,
         IDCANCEL,
         MessageIcon::Information},
        {MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON3,
         {IDABORT, IDRETRY, IDIGNORE},
         IDIGNORE,
         0,
         MessageIcon::Stop},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION,
         {IDYES, IDNO, IDCANCEL},
         IDYES,
         IDCANCEL,
         MessageIcon::Exclamation},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0, MessageIcon::Question},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, 0, MessageIcon::Information},
        {MB_RETRYCANCEL | MB_USERICON, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, MessageIcon::User},
        {0x0F, {IDOK}, IDOK, IDOK, MessageIcon::Information},
    };
    for (const SystemBoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        const int set = SystemBoxButtonSet(c.type);
        EXPECT_EQ(ButtonsOfSet(set), c.buttons);
        EXPECT_EQ(SystemBoxDefaultButton(c.type), c.defaultButton);
        EXPECT_EQ(EscapeButtonOfSet(set), c.escapeButton);
        // The icon is read after the default is added, so a type that names none is expected to
        // show Information.
        EXPECT_EQ(IconOfType(WithDefaultIcon(c.type)), c.icon);
    }
}

TEST(MessageBoxRules, InformationIconOnlyWhenNoneIsNamed)
{
    // MB_OK is 0, so a plain OK message ends up with nothing but the icon bit.
    EXPECT_EQ(WithDefaultIcon(0), MB_ICONINFORMATION);
    EXPECT_EQ(WithDefaultIcon(MB_YESNO | MB_DEFBUTTON2), MB_YESNO | MB_DEFBUTTON2 | 0x40);
    for (const unsigned icon :
         {MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONINFORMATION, MB_USERICON}) {
        EXPECT_EQ(WithDefaultIcon(MB_OKCANCEL | icon), MB_OKCANCEL | icon) << icon;
    }
}

struct CheckBoxCase {
    unsigned type;
    int set;
    // Button ids from the right edge inwards; 0 marks an empty slot.
    std::array<int, 3> slotsFromRight;
    int defaultButton;
};

TEST(MessageBoxRules, CheckBoxSetLayoutAndFixedDefault)
{
    // The default belongs to the button set and ignores the MB_DEFBUTTON bits, unlike in the
    // system box: Abort/Retry/Ignore keeps Abort even with MB_DEFBUTTON3, and Yes/No keeps No even
    // with MB_DEFBUTTON1.
    const CheckBoxCase cases[] = {
        {MB_OK | MB_ICONSTOP, kButtonsOk, {IDOK, 0, 0}, IDOK},
        {MB_OKCANCEL, kButtonsOkCancel, {IDCANCEL, IDOK, 0}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         kButtonsAbortRetryIgnore,
         {IDIGNORE, IDRETRY, IDABORT},
         IDABORT},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION,
         kButtonsYesNoCancel,
         {IDCANCEL, IDNO, IDYES},
         IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, kButtonsYesNo, {IDNO, IDYES, 0}, IDNO},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1, kButtonsYesNo, {IDNO, IDYES, 0}, IDNO},
        {MB_RETRYCANCEL | MB_DEFBUTTON1, kButtonsRetryCancel, {IDCANCEL, IDRETRY, 0}, IDCANCEL},
        // Beyond the known sets the bits are tested one by one.
        {0x6, kButtonsYesNo, {IDNO, IDYES, 0}, IDNO},
        {0x7, kButtonsRetryCancel, {IDCANCEL, IDRETRY, 0}, IDCANCEL},
    };
    for (const CheckBoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type);
        ASSERT_EQ(CheckBoxButtonSet(c.type), c.set);
        const CheckBoxLayout layout = CheckBoxButtonLayout(c.set);
        EXPECT_EQ(layout.slotsFromRight, c.slotsFromRight);
        EXPECT_EQ(layout.defaultButton, c.defaultButton);
    }
}

TEST(MessageBoxRules, CheckBoxSlotsFromTheRightEdge)
{
    // A margin of 20 lies at the right, so the first slot starts at 400 - 20 - 80 = 300. Each
    // further slot is one button and a gap of 5 to the left: 300 - 85 = 215, then 130.
    EXPECT_EQ(CheckBoxSlotX(400, 80, 0), 300);
    EXPECT_EQ(CheckBoxSlotX(400, 80, 1), 215);
    EXPECT_EQ(CheckBoxSlotX(400, 80, 2), 130);
}

TEST(MessageBoxRules, FiveLineFeedsAfterTheFirstCharacterMakeALongText)
{
    const struct {
        QString text;
        int counted;
        bool longText;
    } cases[] = {
        {QString(), 0, false},
        {QStringLiteral("\n"), 0, false},
        {QStringLiteral("a\nb\nc\nd\ne"), 4, false},
        {QStringLiteral("a\nb\nc\nd\ne\nf"), 5, true},
        {QStringLiteral("\na\nb\nc\nd\ne"), 4, false},
        {QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf"), 5, true},
        {QStringLiteral("a\rb\rc\rd\re\rf"), 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountLineFeeds(c.text), c.counted) << c.text.toStdString();
        EXPECT_EQ(NeedsCheckMessageBox(c.text), c.longText) << c.text.toStdString();
    }
}

TEST(MessageBoxRules, DialogTextHasOneBreakPerLineFeed)
{
    // Carriage returns are dropped rather than turned into breaks, so a lone one joins its
    // neighbours: "three" and "four" become "threefour".
    EXPECT_EQ(CheckMessageBoxText(u"one\r\ntwo\nthree\rfour\n"),
              QStringLiteral("one\ntwo\nthreefour\n"));
}

// Defaults applied before a message is shown

class AppMessageBoxTest : public testing::Test {
protected:
    // Returns a reference into the recorded list, so read it before another message is shown,
    // which adds to that list.
    const MessageRequest& OnlyRequest() const
    {
        EXPECT_EQ(messages.Requests().size(), 1);
        return messages.Requests().constLast();
    }

    // A member, so each test starts with an empty record and no scripted answers.
    RecordingMessageService messages;
};

TEST_F(AppMessageBoxTest, NullTextShowsNothingAndAnswersCancel)
{
    // A missing text gives IDCANCEL even for Yes/No, which has no Cancel button. Callers that test
    // for "not No" would take it for a yes.
    EXPECT_EQ(AppMessageBox(nullptr, std::nullopt, std::nullopt, MB_YESNO), IDCANCEL);
    EXPECT_TRUE(messages.Requests().isEmpty());
    // An empty text is not a missing one: the message is shown and answered as usual.
    EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral(""), std::nullopt, MB_OK), IDOK);
    EXPECT_EQ(messages.Requests().size(), 1);
}

TEST_F(AppMessageBoxTest, ProductNameCaptionAndInformationIcon)
{
    AppMessageBox(nullptr, QStringLiteral("Saved."), std::nullopt, MB_OK);
    EXPECT_EQ(OnlyRequest().caption, QStringLiteral("Hourloom"));
    // The recorded type equals the icon bit alone because MB_OK adds no bits.
    EXPECT_EQ(OnlyRequest().type, MB_ICONINFORMATION);
    EXPECT_EQ(OnlyRequest().kind, MessageRequest::Kind::SystemBox);

    AppMessageBox(nullptr, QStringLiteral("Careful."), QStringLiteral("Export"),
                  MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(messages.Requests().last().caption, QStringLiteral("Export"));
    EXPECT_EQ(messages.Requests().last().type, MB_OKCANCEL | MB_ICONEXCLAMATION);
}

TEST_F(AppMessageBoxTest, OwnerDefaultsToTheMainWindowWhenThereIsOne)
{
    AppMessageBox(nullptr, QStringLiteral("before"), std::nullopt, MB_OK);
    EXPECT_EQ(messages.Requests().last().owner, nullptr);

    QWidget main;
    QWidget other;
    // Declared after the two widgets, so it is destroyed before them and the main window slot does
    // not outlast the window it points to.
    const testsupport::ScopedSlot<&SetMainWnd, &GetMainWnd> installed(&main);
    AppMessageBox(nullptr, QStringLiteral("after"), std::nullopt, MB_OK);
    EXPECT_EQ(messages.Requests().last().owner, &main);
    AppMessageBox(&other, QStringLiteral("given"), std::nullopt, MB_OK);
    EXPECT_EQ(messages.Requests().last().owner, &other);
    ShowCheckMessageBox(nullptr, QStringLiteral("check"), std::nullopt, MB_OK, nullptr);
    EXPECT_EQ(messages.Requests().last().owner, &main);
}

TEST_F(AppMessageBoxTest, LongTextGoesToTheDialogWithTheSameCaptionAndButtons)
{
    // The dialog's own default for Yes/No is No, so a result of Yes can come only from this
    // scripted answer.
    messages.Answer(IDYES);
    EXPECT_EQ(AppMessageBox(nullptr, kFiveLines, std::nullopt, MB_YESNO | MB_ICONQUESTION), IDYES);
    const MessageRequest& request = OnlyRequest();
    EXPECT_EQ(request.kind, MessageRequest::Kind::CheckDialog);
    EXPECT_EQ(request.caption, QStringLiteral("Hourloom"));
    EXPECT_EQ(request.type, MB_YESNO | MB_ICONQUESTION);
    // The dialog is used here for its room, not its check box, which stays off.
    EXPECT_FALSE(request.withCheckBox);
    EXPECT_EQ(request.text, QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));

    // Four line feeds are one short of the limit, so the text stays in the system box.
    AppMessageBox(nullptr, QStringLiteral("a\nb\nc\nd\ne"), std::nullopt, MB_OK);
    EXPECT_EQ(messages.Requests().last().kind, MessageRequest::Kind::SystemBox);
}

TEST_F(AppMessageBoxTest, TheHandheldShowsEveryMessageInTheSystemBoxAsItWasAsked)
{
    // Selects the handheld variant for this test alone; the rest of the file expects the other
    // one.
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    messages.Answer(IDYES, true);
    EXPECT_EQ(AppMessageBox(nullptr, kFiveLines, std::nullopt, MB_YESNO), IDYES);
    EXPECT_EQ(messages.Requests().last().kind, MessageRequest::Kind::SystemBox);
    EXPECT_EQ(messages.Requests().last().caption, QStringLiteral("Hourloom"));
    // No information icon is added here, and the text keeps its carriage return: on this variant
    // the message is passed on as asked, apart from the caption.
    EXPECT_EQ(messages.Requests().last().type, MB_YESNO);
    EXPECT_EQ(messages.Requests().last().text, kFiveLines);

    int flag = 7;
    // The script says the box is checked, but there is no check box on this path, so the flag must
    // still end as 0. Starting at 7 shows that it is really written.
    messages.Answer(IDOK, true);
    EXPECT_EQ(ShowCheckMessageBox(nullptr, QStringLiteral("No printer."), QStringLiteral("Print"),
                                  MB_OK, &flag),
              IDOK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(messages.Requests().last().kind, MessageRequest::Kind::SystemBox);
    EXPECT_EQ(messages.Requests().last().caption, QStringLiteral("Print"));
    EXPECT_FALSE(messages.Requests().last().withCheckBox);
}

TEST_F(AppMessageBoxTest, CheckFlagReceivesTheAnswersState)
{
    int flag = 7;
    // The second argument is the state of the check box, which reaches the caller's flag as 1 or
    // 0.
    messages.Answer(IDOK, true);
    EXPECT_EQ(
        ShowCheckMessageBox(nullptr, QStringLiteral("No printer."), std::nullopt, MB_OK, &flag),
        IDOK);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(messages.Requests().last().withCheckBox);

    // The flag is written on Cancel as well, so a caller that wants to ignore a cancelled message
    // must look at the answer first.
    messages.Answer(IDCANCEL, false);
    EXPECT_EQ(ShowCheckMessageBox(nullptr, QStringLiteral("No printer."), std::nullopt, MB_OKCANCEL,
                                  &flag),
              IDCANCEL);
    EXPECT_EQ(flag, 0);
}

TEST_F(AppMessageBoxTest, UnscriptedMessagesGetTheDefaultButton)
{
    // A system box follows MB_DEFBUTTON2 and answers No.
    EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral("?"), std::nullopt, MB_YESNO | MB_DEFBUTTON2),
              IDNO);
    // The long text goes to the check dialog, whose fixed default is Cancel; the system box would
    // have answered Yes for the same type.
    EXPECT_EQ(AppMessageBox(nullptr, kFiveLines, std::nullopt, MB_YESNOCANCEL), IDCANCEL);
}

// The windows, offscreen

TEST(MessageBoxWindow, QuestionIgnoresEscapeAndAnswersWithItsDefault)
{
    // The callback runs while AppMessageBox further down is waiting, and has to close the box for
    // that call to return.
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Hourloom"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->text(), QStringLiteral("Delete the record?"));
        EXPECT_EQ(box->defaultButton(), FindCtl(box, IDNO));
        // Yes/No has no Cancel button for Escape to stand for, so the box must stay open until
        // Return presses the default.
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral("Delete the record?"), std::nullopt,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
}

TEST(MessageBoxWindow, AStoredTextOfMillionsOfCharactersIsCutInTheBoxThatQuotesIt)
{
    const QString name(8'388'608, u'C');
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        // The opening word, space and quote take 8 units of the first line, so limit - 8 letters
        // remain. The closing quote is cut off, and the second line is kept because each line has
        // its own limit.
        EXPECT_EQ(box->text(), QStringLiteral("Client \"%1\nhas no project.")
                                   .arg(QString(kShownTextLimit - 8, u'C') + QChar(0x2026)));
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral("Client \"%1\"\nhas no project.").arg(name),
                            std::nullopt, MB_OK),
              IDOK);
}

TEST(MessageBoxWindow, LongQuestionShowsYesNoWithNoAsDefault)
{
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        EXPECT_EQ(dialog->property(kCtlIdProperty).toInt(), IDD_CHECK_MESSAGE_BOX);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Hourloom"));
        EXPECT_EQ(FindCtl<QLabel>(dialog, IDC_MESSAGE_TEXT)->text(),
                  QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
        // The dialog holds buttons for all sets and hides those the type does not ask for.
        for (const int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE}) {
            EXPECT_FALSE(FindCtl(dialog, id)->isVisible()) << id;
        }
        auto* yes = FindCtl<QPushButton>(dialog, IDYES);
        auto* no = FindCtl<QPushButton>(dialog, IDNO);
        ASSERT_TRUE(yes->isVisible() && no->isVisible());
        EXPECT_EQ(yes->size(), FindCtl(dialog, IDOK)->size());
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. These distances
        // are the margin of 20 and gap of 5 used by CheckBoxSlotX, with 10 below the buttons.
        EXPECT_EQ(no->geometry().right() + 1, dialog->width() - 20);
        EXPECT_EQ(yes->geometry().right() + 1, no->x() - 5);
        EXPECT_EQ(no->geometry().bottom() + 1, dialog->height() - 10);
        // No is the default although the type carries no MB_DEFBUTTON2.
        EXPECT_TRUE(no->isDefault());
        EXPECT_FALSE(FindCtl(dialog, IDC_MESSAGE_CHECK)->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(AppMessageBox(nullptr, kFiveLines, std::nullopt, MB_YESNO | MB_ICONQUESTION), IDNO);
}

TEST(MessageBoxWindow, EscapeEndsWithCancelAndStillWritesTheCheckBox)
{
    // Neither 0 nor 1, so the check below shows that the flag was written. The box also starts
    // unchecked, so the value passed in is not used as its first state.
    int flag = 5;
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Printing"));
        auto* check = FindCtl<QCheckBox>(dialog, IDC_MESSAGE_CHECK);
        ASSERT_TRUE(check->isVisible());
        EXPECT_FALSE(check->isChecked());
        QTest::mouseClick(check, Qt::LeftButton);
        // Yes/No/Cancel has a Cancel button, so here Escape closes the dialog with that answer.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowCheckMessageBox(nullptr, QStringLiteral("No printer is set up."),
                                  QStringLiteral("Printing"), MB_YESNOCANCEL, &flag),
              IDCANCEL);
    EXPECT_EQ(flag, 1);
}

TEST(MessageBoxWindow, LinesWiderThanTheScreenWrapInsteadOfScrollingSideways)
{
    // 49 characters repeated 12 times make a line of 588, meant to be wider than the screen.
    const QString line =
        QStringLiteral("Advanced reports print through the print engine. ").repeated(12);
    const testsupport::NextModalDialog next([&line](QDialog* dialog) {
        auto* area = dialog->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        auto* text = FindCtl<QLabel>(dialog, IDC_MESSAGE_TEXT);
        EXPECT_EQ(text->text(), line + "\n\n" + line);
        EXPECT_LE(dialog->width(), dialog->screen()->availableGeometry().width());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_LE(text->width(), area->viewport()->width());
        // Every line of the wrapped text is inside the label.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // Unwrapped, the text would take three rows: the line, an empty one and the line again.
        // More than four rows show that it really wrapped.
        EXPECT_GT(text->height(), 4 * text->fontMetrics().height());
        QTest::mouseClick(FindCtl(dialog, IDYES), Qt::LeftButton);
    });
    int flag = 0;
    EXPECT_EQ(ShowCheckMessageBox(nullptr, line + "\n\n" + line, std::nullopt,
                                  MB_YESNO | MB_ICONQUESTION, &flag),
              IDYES);
}

/// A message on the device and whether the device's window shows while it does (messages of
/// the start-up come before it).
struct DeviceBoxCase {
    const char* name;
    const char* text;
    unsigned type;
    bool overWindow;
};

// Each parameter becomes a test of its own, named after its case.
class DeviceMessageBox : public testing::TestWithParam<DeviceBoxCase> {};

TEST_P(DeviceMessageBox, FitsTheScreenWithItsTextWrappedOverTheWindow)
{
    const DeviceBoxCase& c = GetParam();
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    QWidget device;
    // The window is placed away from the screen's corner, so a box put at the screen's origin
    // would lie outside it and be noticed.
    device.setGeometry(300, 120, 240, 320);
    // A start-up message has no visible window to lie over, so for it just the size and the
    // contents are checked.
    if (c.overWindow) {
        device.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&device));
    }
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        const QRect shown = box->frameGeometry();
        EXPECT_LE(shown.width(), 240) << c.name;
        if (c.overWindow) {
            EXPECT_TRUE(device.frameGeometry().contains(shown)) << c.name;
        }
        // Every line of the text and every button is inside the box.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(box->rect().contains(label->geometry())) << c.name;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.name;
        // A wrapped label can't be narrower than its longest unbroken piece, so this fails when a
        // long file name would be cut at the side.
        EXPECT_LE(label->minimumSizeHint().width(), label->width()) << c.name;
        for (QAbstractButton* button : box->buttons()) {
            // The buttons sit in a container inside the box, so their positions must be mapped
            // before they are compared with its area.
            EXPECT_TRUE(box->rect().contains(QRect(button->mapTo(box, QPoint()), button->size())))
                << c.name << " " << button->text().toStdString();
        }
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    // None of the types used below has a Cancel button, so IDCANCEL would mean that the click on
    // the first button did not give the answer.
    EXPECT_NE(AppMessageBox(&device, QString::fromUtf8(c.text), std::nullopt, c.type), IDCANCEL)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    MessageBoxWindow, DeviceMessageBox,
    testing::Values(
        DeviceBoxCase{"backup",
                      "Backup operation to the file you selected:\n\n\\My "
                      "Documents\\backup202612161805.hlm\n\nhas been completed "
                      "successfully.",
                      MB_OK | MB_ICONINFORMATION, true},
        DeviceBoxCase{"import",
                      "10000 time records were imported from \\My Documents\\time.csv; 3 "
                      "lines could not be read and were skipped.",
                      MB_OK | MB_ICONEXCLAMATION, true},
        DeviceBoxCase{"restore",
                      "Backup file: \\My Documents\\backup202612181333.hlm\nCreated: "
                      "12/18/2026\nContains: 1 record(s)\n\nRestoring this file will ERASE ALL "
                      "YOUR CURRENT DATA and replace it with the data from the archive. Do you "
                      "want to proceed ?",
                      MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, true},
        DeviceBoxCase{"three_buttons", "The file is busy.", MB_ABORTRETRYIGNORE, true},
        DeviceBoxCase{"before_the_window",
                      "Unable to obtain critical application installation information.\n\n"
                      "Hourloom will now exit. If the problem persists, please reinstall the "
                      "application.",
                      MB_OK | MB_ICONEXCLAMATION, false}),
    [](const testing::TestParamInfo<DeviceBoxCase>& param) { return param.param.name; });

TEST(MessageBoxWindow, ClickedButtonIsTheAnswer)
{
    // Starts at 1 and must end at 0, since the check box is left alone.
    int flag = 1;
    // Retry is not the default of this set, which is Abort, so the answer can come only from the
    // click.
    const testsupport::NextModalDialog next(
        [](QDialog* dialog) { QTest::mouseClick(FindCtl(dialog, IDRETRY), Qt::LeftButton); });
    EXPECT_EQ(ShowCheckMessageBox(nullptr, QStringLiteral("The file is busy."), std::nullopt,
                                  MB_ABORTRETRYIGNORE, &flag),
              IDRETRY);
    EXPECT_EQ(flag, 0);
}

} // namespace
