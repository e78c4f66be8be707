/*
 * Holds the rules of the report view apart from any widget: text zoom, the state of its commands,
 * and the handling of page text. Command numbers are looked up in two tables, which are empty in
 * the handheld build, so those lookups find nothing there. Page work rests on FindBodyContent,
 * which marks where the body's content begins and ends; BodyInnerHtml cuts that part out and
 * SavedPage puts an edited one in its place. This is a text scan, not a full HTML parser.
 */
#include "shell/panes/html_content_rules.h"

#include "core/document/update_hints.h"
#include "resources/command_ids.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using namespace ids;

/// Text sizes of the levels in twelfths of the medium size, as the browser's text sizes
/// step from smallest to largest.
constexpr std::array<int, 5> kZoomTwelfths = {8, 10, 12, 14, 16};

#ifdef HOURLOOM_HANDHELD
// The handheld's report view has neither zoom levels nor editing commands.
constexpr std::array<std::pair<int, int>, 0> kZoomCommands = {};
constexpr std::array<std::pair<int, int>, 0> kEditCommands = {};
#else
// The second number is an index into kZoomTwelfths.
constexpr std::array<std::pair<int, int>, 5> kZoomCommands = {{
    {ID_REPORT_ZOOM_SMALLEST, 0},
    {ID_REPORT_ZOOM_SMALLER, 1},
    {ID_REPORT_ZOOM_MEDIUM, 2},
    {ID_REPORT_ZOOM_LARGE, 3},
    {ID_REPORT_ZOOM_LARGEST, 4},
}};

using Rules = HtmlContentRules;
constexpr std::array<std::pair<int, int>, 12> kEditCommands = {{
    {ID_REPORT_BOLD, Rules::kEditBold},
    {ID_REPORT_ITALIC, Rules::kEditItalic},
    {ID_REPORT_UNDERLINE, Rules::kEditUnderline},
    {ID_REPORT_STRIKETHROUGH, Rules::kEditStrikeThrough},
    {ID_REPORT_DELETE, Rules::kEditDelete},
    {ID_REPORT_FONT, Rules::kEditFont},
    {ID_REPORT_CUT, Rules::kEditCut},
    {ID_REPORT_COPY, Rules::kEditCopy},
    {ID_REPORT_PASTE, Rules::kEditPaste},
    {ID_REPORT_INDENT, Rules::kEditIndent},
    {ID_REPORT_OUTDENT, Rules::kEditOutdent},
    {ID_REPORT_INSERT_IMAGE, Rules::kEditInsertImage},
}};
#endif

// Takes the first entry with the key. It accepts a table of size zero, which the handheld build
// needs.
template <std::size_t N>
std::optional<int> Lookup(const std::array<std::pair<int, int>, N>& table, int key)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

/// Where the body's content lies in a page: from the end of the opening tag to the closing
/// tag (or the end of the page).
struct BodyContent {
    qsizetype begin;
    // One past the last character of the content, so the length is end minus begin.
    qsizetype end;
};

// Tells the body tag from a longer name that merely starts the same way, such as "bodyguard". The
// end of the page also ends a name.
bool IsTagNameEnd(const QString& page, qsizetype at)
{
    if (at >= page.size())
        return true;
    const QChar ch = page.at(at);
    return ch.isSpace() || ch == u'>' || ch == u'/';
}

/// The position after the '>' that ends the tag starting at `tagStart`; quoted attribute
/// values may hold a '>'. -1 when the tag never ends.
qsizetype TagEnd(const QString& page, qsizetype tagStart)
{
    // Null while outside quotes; otherwise the character that opened the value. Only the same
    // character closes it, so an apostrophe inside double quotes changes nothing.
    QChar quote;
    for (qsizetype at = tagStart; at < page.size(); ++at) {
        const QChar ch = page.at(at);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u'>') {
            return at + 1;
        }
    }
    return -1;
}

std::optional<BodyContent> FindBodyContent(const QString& page)
{
    const QString open = QStringLiteral("<body");
    qsizetype start = page.indexOf(open, 0, Qt::CaseInsensitive);
    while (start >= 0 && !IsTagNameEnd(page, start + open.size()))
        start = page.indexOf(open, start + 1, Qt::CaseInsensitive);
    // No result when there is no opening tag, and below when that tag never ends.
    if (start < 0)
        return std::nullopt;
    const qsizetype begin = TagEnd(page, start);
    if (begin < 0)
        return std::nullopt;
    // Searched from the back, so an earlier closing tag inside the content, for example in a
    // script's text, does not cut the content short.
    qsizetype end = page.lastIndexOf(QStringLiteral("</body"), -1, Qt::CaseInsensitive);
    // Covers both a missing closing tag (-1) and one that stands before the content; the content
    // then runs to the end of the page.
    if (end < begin)
        end = page.size();
    return BodyContent{begin, end};
}

} // namespace

bool HtmlContentRules::ApplyZoomCommand(int commandId)
{
    // A command that is not a zoom command leaves the level as it was, and false lets the caller
    // try it elsewhere.
    const std::optional<int> level = ZoomLevelForCommand(commandId);
    if (!level)
        return false;
    m_zoomLevel = *level;
    return true;
}

qreal HtmlContentRules::ZoomedPointSize(qreal mediumPointSize) const
{
    return ZoomedPointSize(mediumPointSize, m_zoomLevel);
}

std::optional<int> HtmlContentRules::ZoomLevelForCommand(int commandId)
{
    return Lookup(kZoomCommands, commandId);
}

qreal HtmlContentRules::ZoomedPointSize(qreal mediumPointSize, int level)
{
    // Holding the level in range keeps the array index valid. At 12 points the smallest level
    // gives 12 * 8 / 12 = 8 and the largest 12 * 16 / 12 = 16.
    const int held = std::clamp(level, kZoomSmallest, kZoomLargest);
    return mediumPointSize * kZoomTwelfths[static_cast<std::size_t>(held)] /
           kZoomTwelfths[kZoomMedium];
}

std::optional<int> HtmlContentRules::EditCommandForCommand(int commandId)
{
    return Lookup(kEditCommands, commandId);
}

QList<int> HtmlContentRules::EditingCommandIds()
{
    QList<int> commands;
    for (const auto& [command, edit] : kEditCommands)
        commands << command;
    return commands;
}

std::optional<CommandUpdate> HtmlContentRules::CommandState(int commandId, bool editMode)
{
    CommandUpdate update;
#ifndef HOURLOOM_HANDHELD
    // The mode switch gets a check mark and is not disabled outside edit mode, since it is the way
    // into that mode. The editing commands below are enabled only while the mode is on.
    if (commandId == ID_REPORT_EDIT_MODE) {
        update.checked = editMode;
        return update;
    }
#endif
    if (!EditCommandForCommand(commandId))
        return std::nullopt;
    update.enabled = editMode;
    return update;
}

bool HtmlContentRules::RefreshesOnUpdate(const QObject* self, const QObject* sender, int hint,
                                         const VORecPtrCol* ids)
{
    // The view's own notice is left out, so it does not refresh in answer to itself; a notice that
    // names records is left out too.
    return hint == HINT_SHOW_REPORT && ids == nullptr && sender != self;
}

std::optional<QString> HtmlContentRules::BodyInnerHtml(const QString& page)
{
    const std::optional<BodyContent> body = FindBodyContent(page);
    if (!body)
        return std::nullopt;
    return page.mid(body->begin, body->end - body->begin);
}

QString HtmlContentRules::SavedPage(const QString& reportHtml,
                                    const std::optional<QString>& editedBody)
{
    // No edited body means the report is saved exactly as it was; an empty one is still an edit
    // and empties the body.
    if (!editedBody)
        return reportHtml;
    const std::optional<BodyContent> body = FindBodyContent(reportHtml);
    if (!body)
        return *editedBody;
    // The head, the opening tag with its attributes and everything from the closing tag on come
    // from the report; only the content between them is replaced.
    return reportHtml.left(body->begin) + *editedBody + reportHtml.mid(body->end);
}

QString HtmlContentRules::DisplayPage(QString page)
{
    // Matches colour attributes with one to five hex digits. The closing word boundary keeps a
    // full six-digit value from matching by its first five.
    static const QRegularExpression shortColour(
        QStringLiteral(R"(\b((?:bg)?color\s*=\s*"?#)([0-9a-f]{1,5})\b)"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype from = 0;
    QRegularExpressionMatch match;
    while ((match = shortColour.match(page, from)).hasMatch()) {
        // Zeros go in front, so the digits keep their numeric value: "ff" becomes "0000ff" and
        // "8000" becomes "008000".
        const QString digits = match.captured(2).rightJustified(6, u'0');
        page.replace(match.capturedStart(2), match.capturedLength(2), digits);
        // The page has grown, so the search goes on after the padded digits; the start of the
        // match has not moved.
        from = match.capturedStart(2) + digits.size();
    }
    return page;
}
