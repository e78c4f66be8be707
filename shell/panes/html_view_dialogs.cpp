/*
 * Runs the modal dialogs behind the report view's commands and keeps the pointer that can replace
 * them. The accessor chooses between the installed set and the system's at each call, so a swap
 * takes effect at the next command. Printing, preview and set-up change the caller's printer
 * itself, so passing the same one carries settings between them.
 */
#include "shell/panes/html_view_dialogs.h"

#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "resources/string_ids.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QImageReader>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <utility>

namespace {

/// The system's print, preview, page set-up, font and file dialogs.
class SystemHtmlViewDialogs final : public HtmlViewDialogs {
public:
    bool AskPrint(QPrinter& printer, QWidget* owner) override
    {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }

    void ShowPrintPreview(QPrinter& printer, QWidget* owner, const PaintPages& paint) override
    {
        QPrintPreviewDialog dialog(&printer, owner);
        // The preview emits this whenever it needs its pages again, so `paint` can run several
        // times before exec returns.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        dialog.exec();
    }

    bool AskPageSetup(QPrinter& printer, QWidget* owner) override
    {
        QPageSetupDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }

    std::optional<QFont> AskFont(const QFont& current, QWidget* owner) override
    {
        // getFont returns a usable font even on cancel, so only this flag tells the two apart.
        bool chosen = false;
        const QFont font = QFontDialog::getFont(&chosen, current, owner);
        if (!chosen)
            return std::nullopt;
        return font;
    }

    std::optional<QString> AskImageFile(QWidget* owner) override
    {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        // Joined by spaces, the patterns form one filter, such as "*.png *.jpg".
        const QString file = QFileDialog::getOpenFileName(
            owner, GetResString(ids::IDS_INSERT_IMAGE), OpenStartFolder(file_purpose::kImages),
            patterns.join(u' '));
        if (file.isEmpty())
            return std::nullopt;
        RememberFileFolder(file_purpose::kImages, file);
        return file;
    }
};

// Not owned: an installed set must outlive its use here.
HtmlViewDialogs* g_dialogs = nullptr;

} // namespace

HtmlViewDialogs* SetHtmlViewDialogs(HtmlViewDialogs* dialogs)
{
    return std::exchange(g_dialogs, dialogs);
}

HtmlViewDialogs& GetHtmlViewDialogs()
{
    static SystemHtmlViewDialogs systemDialogs;
    return g_dialogs != nullptr ? *g_dialogs : systemDialogs;
}
