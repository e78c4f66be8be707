#include "shell/panes/html_content_view.h"

#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "platform/text_format.h"
#include "reporting/html/html_save_prompt.h"
#include "reporting/html/report_view_file.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/panes/html_view_dialogs.h"

#include <QEvent>
#include <QFile>
#include <QPrinter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <utility>

using Rules = HtmlContentRules;

#ifdef HOURLOOM_HANDHELD
namespace {
/// The width in pixels at which the handheld lays out a page it does not fit to its screen.
constexpr int kUnfittedPageWidth = 640;
} // namespace
#endif

CHTMLContentView::CHTMLContentView(ActiveDocument activeDocument, QWidget* parent,
                                   [[maybe_unused]] bool viewerReady)
    : QTextBrowser(parent)
    , m_activeDocument(std::move(activeDocument))
    , m_mediumPointSize(font().pointSizeF())
#ifdef HOURLOOM_HANDHELD
    , m_viewerReady(viewerReady)
    , m_makeFit(ProfileInt(GetResString(ids::IDS_HTMLCONTENTVIEW), GetResString(ids::IDS_MAKEFIT),
                           0) != 0)
#endif
{
    // A report's links lead nowhere: they are neither followed here nor handed to the desktop.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setMinimumSize(40, 40);
    BuildCommands();
#ifdef HOURLOOM_HANDHELD
    ApplyMakeFit();
#else
    // The view file holds a report's data: one that an earlier run left (it ended without
    // closing its window) is not kept until the next report replaces it.
    RemoveReportViewFile();
#endif
}

CHTMLContentView::~CHTMLContentView()
{
#ifndef HOURLOOM_HANDHELD
    // The view goes with the main window, when the program ends: so does its file.
    RemoveReportViewFile();
#endif
}

void CHTMLContentView::BuildCommands()
{
    using namespace ids;
    m_commands.On(ID_REPORT_SAVE, [this](int) { OnSave(); });
#ifdef HOURLOOM_HANDHELD
    // Offered only while this view is the active one; checked while the page fits the view.
    m_commands.On(
        ID_MAKE_FIT, [this](int) { OnMakeFit(); },
        [this](int, CommandUpdate& update) { update.checked = m_makeFit; });
#else
    // The handheld's report view is shown and saved; it has no zoom, printing or editing.
    for (const int zoom : {ID_REPORT_ZOOM_LARGEST, ID_REPORT_ZOOM_LARGE, ID_REPORT_ZOOM_MEDIUM,
                           ID_REPORT_ZOOM_SMALLER, ID_REPORT_ZOOM_SMALLEST}) {
        m_commands.On(zoom, [this](int command) {
            m_rules.ApplyZoomCommand(command);
            ApplyZoom();
        });
    }
    m_commands.On(ID_PRINT, [this](int) { OnPrint(); });
    m_commands.On(ID_PRINT_PREVIEW, [this](int) { OnPrintPreview(); });
    m_commands.On(ID_PAGE_SETUP, [this](int) { OnPageSetup(); });
    const auto state = [this](int command, CommandUpdate& update) {
        if (const std::optional<CommandUpdate> decided = Rules::CommandState(command, IsEditMode()))
            update = *decided;
    };
    m_commands.On(
        ID_REPORT_EDIT_MODE,
        [this](int) {
            if (m_hasPage)
                SetEditMode(!IsEditMode());
        },
        state);
    for (const int command : Rules::EditingCommandIds()) {
        m_commands.On(
            command,
            [this](int id) { ExecEditCommand(Rules::EditCommandForCommand(id).value_or(0)); },
            state);
    }
    m_commands.On(ID_REPORT_RELOAD, [this](int) { Refresh(); });
#endif
}

void CHTMLContentView::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    emit updateReceived(sender, hint);
    if (Rules::RefreshesOnUpdate(this, sender, hint, ids))
        Refresh();
}

bool CHTMLContentView::Refresh()
{
    CHourloomDoc* document = m_activeDocument ? m_activeDocument() : nullptr;
    if (!document)
        return false;
#ifdef HOURLOOM_HANDHELD
    ShowReport(*document);
    return true;
#endif
    // A file that cannot be written is not loaded: the page shown so far stays.
    QString path;
    QString error;
    if (WriteReportViewFile(document->GetReportBuffer(), path, error))
        LoadPage(path);
    return true;
}

void CHTMLContentView::LoadPage(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // The same file again is read again, not taken as the page already shown.
    if (source() == url)
        reload();
    else
        setSource(url, QTextDocument::HtmlResource);
    m_hasPage = true;
    SetEditMode(false);
    document()->setModified(false);
    ApplyZoom();
}

#ifdef HOURLOOM_HANDHELD
void CHTMLContentView::ShowReport(CHourloomDoc& source)
{
    if (!m_viewerReady) {
        AppMessageBox(this, GetResString(ids::IDS_YOUR_WINDOWS_CE_DEVICE_DOES),
                      GetResString(ids::IDS_SYSTEM_COMPONENT_MISSING), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ApplyMakeFit();
    setHtml(Rules::DisplayPage(source.GetReportBuffer().Html()));
    m_hasPage = true;
    document()->setModified(false);
}

void CHTMLContentView::OnMakeFit()
{
    m_makeFit = !m_makeFit;
    WriteProfileInt(GetResString(ids::IDS_HTMLCONTENTVIEW), GetResString(ids::IDS_MAKEFIT),
                    m_makeFit ? 1 : 0);
    ApplyMakeFit();
}

void CHTMLContentView::ApplyMakeFit()
{
    // Fitted, the page is laid out to the view's width; otherwise at the width of a desktop
    // page, which the view scrolls sideways to show.
    if (m_makeFit) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(kUnfittedPageWidth);
    }
    setHorizontalScrollBarPolicy(m_makeFit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}
#endif

QVariant CHTMLContentView::loadResource(int type, const QUrl& name)
{
    const bool page = type == QTextDocument::HtmlResource && name.isLocalFile();
#ifdef HOURLOOM_HANDHELD
    // Besides a report file it is given, nothing is fetched, near or remote: not what a page
    // names.
    if (!page)
        return {};
#else
    if (!page)
        return QTextBrowser::loadResource(type, name);
#endif
    QFile file(name.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Rules::DisplayPage(CHTMLReportBuffer::DecodeReportFile(file.readAll()));
}

bool CHTMLContentView::IsEditMode() const
{
    return m_hasPage && !isReadOnly();
}

void CHTMLContentView::SetEditMode(bool on)
{
    setReadOnly(!on);
    // Leaving edit mode brings back the browser's own reading interaction (keyboard
    // selection, links) rather than the plain read-only editor's.
    if (!on)
        setTextInteractionFlags(Qt::TextBrowserInteraction);
}

bool CHTMLContentView::IsPageEdited() const
{
    return m_hasPage && document()->isModified();
}

bool CHTMLContentView::GetBodyHtml(QString& out) const
{
    out.clear();
    if (!m_hasPage)
        return false;
    const std::optional<QString> body = Rules::BodyInnerHtml(toHtml());
    if (!body)
        return false;
    out = *body;
    return true;
}

// ---- zoom ------------------------------------------------------------------------------------

void CHTMLContentView::ApplyZoom()
{
    if (m_mediumPointSize <= 0)
        return;
    QFont font = document()->defaultFont();
    font.setPointSizeF(m_rules.ZoomedPointSize(m_mediumPointSize));
    document()->setDefaultFont(font);
}

void CHTMLContentView::changeEvent(QEvent* event)
{
    QTextBrowser::changeEvent(event);
    // A new widget font is the new medium size; the page keeps its zoom level.
    if (event->type() == QEvent::FontChange) {
        m_mediumPointSize = font().pointSizeF();
        ApplyZoom();
    }
}

// ---- printing --------------------------------------------------------------------------------

QPrinter& CHTMLContentView::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CHTMLContentView::OnPrint()
{
    if (!m_hasPage)
        return;
    QPrinter& printer = Printer();
    if (GetHtmlViewDialogs().AskPrint(printer, this))
        document()->print(&printer);
}

void CHTMLContentView::OnPrintPreview()
{
    GetHtmlViewDialogs().ShowPrintPreview(
        Printer(), this, [this](QPrinter* printer) { document()->print(printer); });
}

void CHTMLContentView::OnPageSetup()
{
    GetHtmlViewDialogs().AskPageSetup(Printer(), this);
}

// ---- saving ----------------------------------------------------------------------------------

void CHTMLContentView::OnSave()
{
    CHourloomDoc* document = m_activeDocument ? m_activeDocument() : nullptr;
    if (!document)
        return;
    QString path;
    if (!AskHtmlSaveFile(path, GetResString(ids::IDS_HTML_DOCUMENTS), GetResString(ids::IDS_HTM)))
        return;
    // A file that cannot be written whole is said, with the system's reason; an earlier file
    // of that name then stays as it was.
    const auto saveFailed = [&](const QString& error) {
        AppMessageBox(this, FormatText(GetResString(ids::IDS_REPORT_SAVE_FAILED), {path, error}),
                      std::nullopt, MB_OK | MB_ICONEXCLAMATION);
    };
    QString error;
#ifdef HOURLOOM_HANDHELD
    // The handheld's file is the report as generated, in UTF-16 after its byte-order mark. The
    // device keeps the user's files in its documents folder and the folders directly inside it: a
    // path anywhere else is refused.
    if (!device_files::IsDeviceFilePath(DocumentsFolder(), path))
        saveFailed(GetResString(ids::IDS_DEVICE_PATH_OUTSIDE));
    else if (!document->GetReportBuffer().SaveUtf16ToFile(path, error))
        saveFailed(error);
    return;
#endif
    // An edited page goes into the report, inside the report's own page, so a later refresh
    // shows it too; an unedited one leaves the report as it was generated.
    std::optional<QString> editedBody;
    QString body;
    if (IsPageEdited() && GetBodyHtml(body))
        editedBody = body;
    CHTMLReportBuffer& buffer = document->GetReportBuffer();
    buffer.SetHtml(Rules::SavedPage(buffer.Html(), editedBody));
    if (!buffer.SaveToFile(path, error)) {
        saveFailed(error);
        return;
    }
    if (editedBody)
        this->document()->setModified(false);
}

// ---- editing ---------------------------------------------------------------------------------

bool CHTMLContentView::ExecEditCommand(int command)
{
    if (!m_hasPage)
        return false;
    switch (command) {
    case Rules::kEditCopy:
        copy();
        break;
    case Rules::kEditCut:
        cut();
        break;
    case Rules::kEditPaste:
        paste();
        break;
    case Rules::kEditDelete: {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deleteChar();
        setTextCursor(cursor);
        break;
    }
    case Rules::kEditBold:
    case Rules::kEditItalic:
    case Rules::kEditUnderline:
    case Rules::kEditStrikeThrough:
        ToggleCharFormat(command);
        break;
    case Rules::kEditFont:
        ChooseFont();
        break;
    case Rules::kEditIndent:
        ChangeIndent(1);
        break;
    case Rules::kEditOutdent:
        ChangeIndent(-1);
        break;
    case Rules::kEditInsertImage:
        InsertImage();
        break;
    default:
        break;
    }
    return true;
}

void CHTMLContentView::ToggleCharFormat(int command)
{
    const QTextCharFormat current = currentCharFormat();
    QTextCharFormat change;
    switch (command) {
    case Rules::kEditBold:
        change.setFontWeight(current.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
        break;
    case Rules::kEditItalic:
        change.setFontItalic(!current.fontItalic());
        break;
    case Rules::kEditUnderline:
        change.setFontUnderline(!current.fontUnderline());
        break;
    default:
        change.setFontStrikeOut(!current.fontStrikeOut());
        break;
    }
    mergeCurrentCharFormat(change);
}

void CHTMLContentView::ChangeIndent(int step)
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format;
    format.setIndent(std::max(0, cursor.blockFormat().indent() + step));
    cursor.mergeBlockFormat(format);
}

void CHTMLContentView::ChooseFont()
{
    if (const std::optional<QFont> font =
            GetHtmlViewDialogs().AskFont(currentCharFormat().font(), this)) {
        QTextCharFormat change;
        change.setFont(*font);
        mergeCurrentCharFormat(change);
    }
}

void CHTMLContentView::InsertImage()
{
    if (const std::optional<QString> file = GetHtmlViewDialogs().AskImageFile(this)) {
        QTextImageFormat image;
        image.setName(QUrl::fromLocalFile(*file).toString());
        textCursor().insertImage(image);
    }
}

#include "moc_html_content_view.cpp"
