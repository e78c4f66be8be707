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
class CHTMLContentView : public QTextBrowser, public UpdateReceiver, public CommandTarget {
    Q_OBJECT

public:
    /// The main window's active document, or null.
    using ActiveDocument = std::function<CHourloomDoc*()>;

    explicit CHTMLContentView(ActiveDocument activeDocument, QWidget* parent = nullptr);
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

signals:
    /// A change notice arrived.
    void updateReceived(QObject* sender, int hint);

protected:
    void changeEvent(QEvent* event) override;
    /// The report page is read as the file holds it and shown through
    /// `HtmlContentRules::DisplayPage`; the file keeps its bytes.
    QVariant loadResource(int type, const QUrl& name) override;

private:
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
};
