#pragma once

#include "shell/base/command_table.h"
#include "shell/base/frame_views.h"
#include "shell/panes/html_content_rules.h"

#include <QTextBrowser>

#include <functional>
#include <memory>

class CHourloomDoc;
class QPrinter;

/// The HTML report view: shows the report the document's report buffer holds, through a
/// private file that it writes and loads. Links are never followed. It zooms in five steps,
/// prints with preview and page set-up, lets the user edit the page in edit mode and saves the
/// report, edited or not, as an HTML file.
///
/// The handheld's view takes the report's text directly and shows it only when the device's
/// HTML viewer is there; it follows no link and loads nothing the page names. Make Fit wraps
/// the page to the view's width, otherwise the page keeps its own width and scrolls sideways;
/// the choice is kept in the profile. Save writes the report as UTF-16 text after its
/// byte-order mark.
class CHTMLContentView : public QTextBrowser, public UpdateReceiver, public CommandTarget {
    Q_OBJECT

public:
    /// The main window's active document, or null.
    using ActiveDocument = std::function<CHourloomDoc*()>;

    /// `viewerReady`: on the handheld, whether the device's HTML viewer library is there; the
    /// desktop's view is always ready.
    explicit CHTMLContentView(ActiveDocument activeDocument, QWidget* parent = nullptr,
                              bool viewerReady = true);
    ~CHTMLContentView() override;

    /// "Report ready" from another sender and without records reloads the page.
    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    const CommandTable& Commands() const override { return m_commands; }

    /// Writes the report buffer to the view file and loads it, when it was written. False only
    /// without an active document.
    bool Refresh();
    /// True while a page is shown and open for editing.
    bool IsEditMode() const;
    /// The inner HTML of the shown page's body; false when no page is shown.
    bool GetBodyHtml(QString& out) const;
    /// Carries out an editing command (by its number) on the shown page; false when no page is
    /// shown.
    bool ExecEditCommand(int command);
    /// True when a page is shown and the user changed it since it was loaded or saved.
    bool IsPageEdited() const;

    int ZoomLevel() const { return m_rules.ZoomLevel(); }

#ifdef HOURLOOM_HANDHELD
    bool IsViewerReady() const
    {
        return m_viewerReady;
    }
    bool IsMakeFit() const
    {
        return m_makeFit;
    }
    /// Turns Make Fit over, keeps it in the profile and lays the page out anew.
    void OnMakeFit();
#endif

signals:
    /// A change notice arrived.
    void updateReceived(QObject* sender, int hint);

protected:
    void changeEvent(QEvent* event) override;
    /// A report page given as a file is read in whichever encoding the file holds, the
    /// handheld's UTF-16 with or without its byte-order mark included, and shown through
    /// `HtmlContentRules::DisplayPage`; the file keeps its bytes.
    QVariant loadResource(int type, const QUrl& name) override;

private:
#ifdef HOURLOOM_HANDHELD
    /// Shows the document's report, or says that the device has no HTML viewer.
    void ShowReport(CHourloomDoc& source);
    void ApplyMakeFit();
#endif
    void BuildCommands();
    void LoadPage(const QString& path);
    void SetEditMode(bool on);
    void ApplyZoom();
    void OnPrint();
    void OnPrintPreview();
    void OnPageSetup();
    void OnSave();
    void ToggleCharFormat(int command);
    void ChangeIndent(int step);
    void InsertImage();
    void ChooseFont();
    QPrinter& Printer();

    ActiveDocument m_activeDocument;
    CommandTable m_commands;
    HtmlContentRules m_rules;
    std::unique_ptr<QPrinter> m_printer;
    qreal m_mediumPointSize = 0;
    bool m_hasPage = false;
#ifdef HOURLOOM_HANDHELD
    bool m_viewerReady = false;
    bool m_makeFit = false;
#endif
};
