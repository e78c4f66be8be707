#include "shell/panes/html_content_rules.h"

#include "core/document/update_hints.h"
#include "resources/command_ids.h"
#include "resources/ids_desktop.h"
#include "tests/support/qt_print.h"

#include <QObject>

#include <gtest/gtest.h>

namespace htmlcontentrules_test {

using Rules = HtmlContentRules;
using namespace ids;

TEST(HtmlContentZoom, EachZoomCommandSetsItsLevelAndOtherCommandsKeepIt)
{
    const struct {
        int command;
        int level;
    } cases[] = {{ID_REPORT_ZOOM_SMALLEST, 0},
                 {ID_REPORT_ZOOM_SMALLER, 1},
                 {ID_REPORT_ZOOM_MEDIUM, 2},
                 {ID_REPORT_ZOOM_LARGE, 3},
                 {ID_REPORT_ZOOM_LARGEST, 4}};
    Rules rules;
    EXPECT_EQ(rules.ZoomLevel(), Rules::kZoomMedium);
    for (const auto& [command, level] : cases) {
        EXPECT_TRUE(rules.ApplyZoomCommand(command)) << command;
        EXPECT_EQ(rules.ZoomLevel(), level) << command;
    }
    EXPECT_FALSE(rules.ApplyZoomCommand(ID_PRINT));
    EXPECT_FALSE(rules.ApplyZoomCommand(ID_REPORT_CLOSE));
    EXPECT_EQ(rules.ZoomLevel(), Rules::kZoomLargest);
}

TEST(HtmlContentZoom, TextGrowsInEvenStepsAndStaysWithinTheLevels)
{
    const struct {
        int level;
        qreal pointSize;
    } cases[] = {{-3, 8}, {0, 8}, {1, 10}, {2, 12}, {3, 14}, {4, 16}, {5, 16}, {40, 16}};
    for (const auto& [level, pointSize] : cases)
        EXPECT_DOUBLE_EQ(Rules::ZoomedPointSize(12.0, level), pointSize) << level;

    Rules rules;
    EXPECT_DOUBLE_EQ(rules.ZoomedPointSize(9.0), 9.0);
    rules.ApplyZoomCommand(ID_REPORT_ZOOM_SMALLEST);
    EXPECT_DOUBLE_EQ(rules.ZoomedPointSize(9.0), 6.0);
}

TEST(HtmlContentCommands, EditingCommandsAreEnabledOnlyInEditMode)
{
    const QList<int> editing = Rules::EditingCommandIds();
    EXPECT_EQ(editing.size(), 12);
    for (const int command : editing) {
        ASSERT_TRUE(Rules::CommandState(command, false)) << command;
        EXPECT_FALSE(Rules::CommandState(command, false)->enabled) << command;
        EXPECT_TRUE(Rules::CommandState(command, true)->enabled) << command;
        EXPECT_FALSE(Rules::CommandState(command, true)->checked.has_value()) << command;
    }
    for (const int other : {ID_REPORT_ZOOM_LARGEST, ID_PRINT, ID_PRINT_PREVIEW, ID_PAGE_SETUP,
                            ID_REPORT_SAVE, ID_REPORT_RELOAD})
        EXPECT_FALSE(Rules::CommandState(other, false).has_value()) << other;
}

TEST(HtmlContentCommands, EditModeIsCheckedExactlyWhileOnAndAlwaysEnabled)
{
    for (const bool on : {false, true}) {
        const std::optional<CommandUpdate> state = Rules::CommandState(ID_REPORT_EDIT_MODE, on);
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->enabled);
        EXPECT_EQ(state->checked, on);
    }
}

TEST(HtmlContentCommands, EachEditingCommandSendsItsEditNumber)
{
    const struct {
        int command;
        int edit;
    } cases[] = {
        {ID_REPORT_BOLD, 52},          {ID_REPORT_ITALIC, 56},    {ID_REPORT_UNDERLINE, 63},
        {ID_REPORT_STRIKETHROUGH, 91}, {ID_REPORT_DELETE, 17},    {ID_REPORT_FONT, 90},
        {ID_REPORT_CUT, 16},           {ID_REPORT_COPY, 15},      {ID_REPORT_PASTE, 26},
        {ID_REPORT_INDENT, 2186},      {ID_REPORT_OUTDENT, 2187}, {ID_REPORT_INSERT_IMAGE, 2168}};
    for (const auto& [command, edit] : cases)
        EXPECT_EQ(Rules::EditCommandForCommand(command), edit) << command;
    EXPECT_FALSE(Rules::EditCommandForCommand(ID_REPORT_EDIT_MODE));
}

TEST(HtmlContentUpdates, OnlyReportReadyFromAnotherSenderWithoutRecordsReloads)
{
    QObject view;
    QObject list;
    const VORecPtrCol ids;
    EXPECT_TRUE(Rules::RefreshesOnUpdate(&view, nullptr, HINT_SHOW_REPORT, nullptr));
    EXPECT_TRUE(Rules::RefreshesOnUpdate(&view, &list, HINT_SHOW_REPORT, nullptr));
    EXPECT_FALSE(Rules::RefreshesOnUpdate(&view, &view, HINT_SHOW_REPORT, nullptr));
    EXPECT_FALSE(Rules::RefreshesOnUpdate(&view, nullptr, HINT_SHOW_REPORT, &ids));
    for (const int hint : {HINT_RECORDS_ADDED, HINT_REFRESH_ALL, HINT_SHOW_CHART})
        EXPECT_FALSE(Rules::RefreshesOnUpdate(&view, nullptr, hint, nullptr)) << hint;
}

TEST(HtmlContentBody, TheBodyContentIsFoundWhateverTheTagLooksLike)
{
    const struct {
        const char* page;
        const char* body;
    } cases[] = {
        {"<html><head><title>T</title></head><body bgcolor=\"#FFFFFF\">x<b>y</b></body></html>",
         "x<b>y</b>"},
        {"<HTML><BODY>Upper</BODY></HTML>", "Upper"},
        {"<body>\n<p>line</p></body>\n", "\n<p>line</p>"},
        // A '>' inside a quoted attribute does not end the tag.
        {"<body title=\"a>b\" style='c>d'>inner</body>", "inner"},
        // A tag whose name only starts with "body" is not the body.
        {"<bodyguard>no</bodyguard><body>yes</body>", "yes"},
        // Without a closing tag the body runs to the end of the page.
        {"<html><body>open to the end", "open to the end"},
        {"<body></body>", ""},
    };
    for (const auto& [page, body] : cases)
        EXPECT_EQ(Rules::BodyInnerHtml(QString::fromUtf8(page)), QString::fromUtf8(body)) << page;
    EXPECT_FALSE(Rules::BodyInnerHtml(QStringLiteral("<html><head></head></html>")));
    EXPECT_FALSE(Rules::BodyInnerHtml(QStringLiteral("<body unfinished")));
}

const QString kReportPage =
    QStringLiteral("<html><head><title>Hours &amp; costs</title><meta http-equiv=\"Content-Type\" "
                   "content=\"text/html; charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" "
                   "text=\"#000000\"><table><tr><td>Acme</td></tr></table></body></html>");

TEST(HtmlContentSave, AnUneditedPageIsSavedAsTheReportWasMade)
{
    EXPECT_EQ(Rules::SavedPage(kReportPage, std::nullopt), kReportPage);
}

TEST(HtmlContentSave, AnEditedBodyIsSavedInsideTheReportsOwnPage)
{
    const QString edited = QStringLiteral("\n<p><span style=\" font-weight:700;\">Acme</span></p>");
    EXPECT_EQ(Rules::SavedPage(kReportPage, edited),
              QStringLiteral("<html><head><title>Hours &amp; costs</title><meta "
                             "http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" "
                             "text=\"#000000\">\n<p><span style=\" "
                             "font-weight:700;\">Acme</span></p></body></html>"));
    // A report without a body element has no page to keep: the edited body alone.
    EXPECT_EQ(Rules::SavedPage(QStringLiteral("plain text"), edited), edited);
}

TEST(HtmlContentDisplay, ColoursWrittenWithoutLeadingZerosGetTheirSixDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<font face="Arial" color="#0" size="2">)",
         R"(<font face="Arial" color="#000000" size="2">)"},
        {R"(<td bgcolor="#FF">)", R"(<td bgcolor="#0000FF">)"},
        {R"(<TR BGCOLOR="#f6f6f">)", R"(<TR BGCOLOR="#0f6f6f">)"},
        {R"(<tr bgColor=#F6F6F6><td bgcolor="#FFFFFF">)",
         R"(<tr bgColor=#F6F6F6><td bgcolor="#FFFFFF">)"},
        {R"(<p>The colour is #0 and color: #0</p>)", R"(<p>The colour is #0 and color: #0</p>)"},
        {R"(<font color="#0"><font color="#0">)",
         R"(<font color="#000000"><font color="#000000">)"},
    };
    for (const auto& [page, shown] : cases)
        EXPECT_EQ(Rules::DisplayPage(QString::fromUtf8(page)), QString::fromUtf8(shown)) << page;
}

} // namespace htmlcontentrules_test
