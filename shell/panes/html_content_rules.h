#pragma once

#include "core/records/record_id_lists.h"
#include "shell/base/command_table.h"

#include <QList>
#include <QString>

#include <optional>

class QObject;

/// The decisions of the HTML report view, apart from its widget: the zoom steps, which
/// commands are enabled and checked, which notices reload the page, and what Save writes.
class HtmlContentRules {
public:
    // Zoom levels, as the browser's text sizes: smallest, smaller, medium, large, largest.
    static constexpr int kZoomSmallest = 0;
    static constexpr int kZoomMedium = 2;
    static constexpr int kZoomLargest = 4;

    // The editing command numbers of the HTML editing command set.
    enum EditCommand : int {
        kEditCopy = 15,
        kEditCut = 16,
        kEditDelete = 17,
        kEditPaste = 26,
        kEditBold = 52,
        kEditItalic = 56,
        kEditUnderline = 63,
        kEditFont = 90,
        kEditStrikeThrough = 91,
        kEditInsertImage = 2168,
        kEditIndent = 2186,
        kEditOutdent = 2187,
    };

    /// Takes a zoom command: its level becomes the current one. False for any other command.
    bool ApplyZoomCommand(int commandId);
    int ZoomLevel() const { return m_zoomLevel; }
    /// The point size of text that is `mediumPointSize` at the medium level, at the current
    /// level.
    qreal ZoomedPointSize(qreal mediumPointSize) const;

    /// The zoom level a command sets, or nothing for a command that is not a zoom command.
    static std::optional<int> ZoomLevelForCommand(int commandId);
    /// The point size of text at `level` (held to the levels there are) when it is
    /// `mediumPointSize` at the medium level.
    static qreal ZoomedPointSize(qreal mediumPointSize, int level);

    /// The editing command number a view command sends, or nothing.
    static std::optional<int> EditCommandForCommand(int commandId);
    /// The view commands that send editing commands.
    static QList<int> EditingCommandIds();
    /// The state of a view command: the editing commands are enabled only in edit mode, and
    /// the edit mode command is checked exactly while it is on. Nothing for the commands whose
    /// state no rule decides.
    static std::optional<CommandUpdate> CommandState(int commandId, bool editMode);

    /// Whether a change notice reloads the page: only "report ready" from another sender and
    /// without records.
    static bool RefreshesOnUpdate(const QObject* self, const QObject* sender, int hint,
                                  const VORecPtrCol* ids);

    /// The inner HTML of the page's body element: the text between the end of the body's
    /// opening tag and its closing tag (or the end of the page). Nothing when the page has no
    /// body element.
    static std::optional<QString> BodyInnerHtml(const QString& page);
    /// The page Save writes: `reportHtml` unchanged when the page was not edited (no
    /// `editedBody`), otherwise the report's page with its body's content replaced by
    /// `editedBody`; a report page without a body element gives the edited body alone.
    static QString SavedPage(const QString& reportHtml, const std::optional<QString>& editedBody);
    /// The page as the view shows it: a colour attribute the report writer wrote as its number
    /// without leading zeros ("#0") gets its six digits ("#000000"), which the viewer reads.
    static QString DisplayPage(QString page);

private:
    int m_zoomLevel = kZoomMedium;
};
