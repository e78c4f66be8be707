#pragma once

// The dialogs the HTML report view asks through: printing, print preview, page set-up, the
// font and the image to insert while editing. The view asks through a replaceable set, so its
// commands run in tests without a modal dialog.

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

class HtmlViewDialogs {
public:
    using PaintPages = std::function<void(QPrinter*)>;

    virtual ~HtmlViewDialogs() = default;
    /// The print dialog over `printer`; true when the user chose to print.
    virtual bool AskPrint(QPrinter& printer, QWidget* owner) = 0;
    /// The print preview over `printer`, whose pages `paint` draws.
    virtual void ShowPrintPreview(QPrinter& printer, QWidget* owner, const PaintPages& paint) = 0;
    /// The page set-up dialog over `printer`; true when the user accepted it.
    virtual bool AskPageSetup(QPrinter& printer, QWidget* owner) = 0;
    /// The font chosen starting from `current`, or nothing when the user cancelled.
    virtual std::optional<QFont> AskFont(const QFont& current, QWidget* owner) = 0;
    /// The image file chosen, or nothing when the user cancelled.
    virtual std::optional<QString> AskImageFile(QWidget* owner) = 0;
};

/// Makes `dialogs` the set the view asks through; null brings back the system's dialogs.
/// Returns the set it replaces; the caller keeps ownership.
HtmlViewDialogs* SetHtmlViewDialogs(HtmlViewDialogs* dialogs);
/// The set in use: the installed one, else the system's dialogs.
HtmlViewDialogs& GetHtmlViewDialogs();
