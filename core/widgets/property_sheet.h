#pragma once

// A property sheet: a dialog of pages shown as tabs, or one after the other as a wizard. Pages
// are created when first shown, may refuse to be left, and read their controls back on OK. On
// the handheld a tabbed sheet fills the program's window: the caption and "ok" in a title strip
// on top, the tabs at the bottom, no other buttons.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QLayout;
class QPixmap;
class QPushButton;
class QStackedWidget;
class QTabBar;

/// One page of a sheet. The sheet owns it once created.
class PropertyPage : public QWidget {
public:
    using QWidget::QWidget;

    /// Called once, when the sheet has made the page and its owner has given it what it shows:
    /// the page fills its controls here, so the sheet measures it as it will be seen.
    virtual void OnInitPage() {}
    /// Called each time the page becomes the active one.
    virtual void OnSetActive() {}
    /// Called before the page is left or the sheet takes OK; false keeps the page active.
    virtual bool OnKillActive() { return true; }
    /// Reads the controls back when the sheet takes OK; false keeps the sheet open on this page.
    virtual bool OnApply() { return true; }
};

class PropertySheet : public QDialog {
public:
    enum class Style { Tabbed, Wizard, Device };
    enum Result { Ok = 1, Cancel = 2 };
    using PageFactory = std::function<PropertyPage*(QWidget* parent)>;

    PropertySheet(QWidget* owner, const QString& caption, Style style = Style::Tabbed);
    ~PropertySheet() override;

    /// Adds a page that `create` builds the first time it is shown.
    void AddPage(const QString& title, PageFactory create);
    void SetStartPage(int index) { m_startPage = index; }
    /// A wizard shows a header with `title` and `subtitle` above the page at `index`; a page
    /// without one (such as a wizard's first and last page) fills the whole sheet. Tabbed
    /// sheets show no headers.
    void SetPageHeader(int index, const QString& title, const QString& subtitle);

    /// A wizard's pictures: `watermark` at the left of the pages without a header (the first
    /// and the last), `header` at the right of the header. A null picture is left out.
    void SetWizardBitmaps(const QPixmap& watermark, const QPixmap& header);
    /// Shows the sheet modally: `Ok` after OK or Finish, `Cancel` otherwise. A wizard makes
    /// every page first, so that it keeps one size from its first page to its last; only the
    /// pages shown are read back.
    int DoModal();

    /// Leaves the active page for `index`, creating it when needed; false when the active page
    /// refuses to be left or `index` is out of range.
    bool SetActivePage(int index);
    int ActiveIndex() const { return m_active; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    /// The page at `index`, or null while it has not been created.
    PropertyPage* Page(int index) const;

    /// OK (or Finish): the active page must agree to be left, then every created page reads
    /// its controls back in page order. False, with the sheet still open, when one refuses.
    bool PressOk();
    /// Closes the sheet without reading any page back.
    void PressCancel();
    /// Wizard steps; false when the step is not possible or the active page refuses.
    bool PressNext() { return SetActivePage(m_active + 1); }
    bool PressBack() { return SetActivePage(m_active - 1); }

    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }
    /// The OK button of a tabbed sheet; null in a wizard.
    QPushButton* OkButton() const { return m_ok; }
    /// The tabs of a tabbed or device sheet; null in a wizard.
    QTabBar* Tabs() const { return m_tabs; }
    /// The title a page was added with.
    QString PageTitle(int index) const
    {
        return index >= 0 && index < PageCount() ? m_pages[index].title : QString();
    }
    /// The wizard's header above the active page; null in a tabbed sheet.
    QWidget* HeaderArea() const;
    /// The wizard's watermark beside the pages without a header; null in a tabbed sheet.
    QLabel* WatermarkArea() const { return m_watermark; }
    /// The picture at the right of the wizard's header; null in a tabbed sheet.
    QLabel* HeaderBitmapArea() const { return m_headerBitmap; }

private:
    struct Entry {
        QString title;
        QString headerTitle;
        QString headerSubtitle;
        PageFactory create;
        PropertyPage* page = nullptr;
        bool shown = false;
    };

    /// The handheld's tabbed sheet: full screen, "ok" in its title strip, tabs at the bottom.
    void BuildDeviceForm();
    PropertyPage* EnsurePage(int index);
    void ShowPage(int index);
    void UpdateWizardButtons();
    void UpdateHeader();
    /// The size that holds every page of a wizard with its header or watermark.
    QSize WizardSize();
    /// The sheet's size hint measured afresh, for the controls shown and the texts they hold.
    QSize FreshSizeHint();
    /// `wanted` as far as the screen of the sheet (or of its owner) holds it.
    QSize OnScreen(const QSize& wanted) const;
    /// Resizes a shown sheet to `wanted` about its centre, kept on its screen.
    void GrowAroundCentre(const QSize& wanted);
    void OnTabChanged(int index);

    Style m_style;
    QList<Entry> m_pages;
    int m_active = -1;
    bool m_deviceForm = false;
    int m_startPage = 0;
    QTabBar* m_tabs = nullptr;
    QFrame* m_header = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_headerSubtitle = nullptr;
    QLabel* m_headerBitmap = nullptr;
    QLabel* m_watermark = nullptr;
    QLayout* m_pageRow = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_ok = nullptr;
};
