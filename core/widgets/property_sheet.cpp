#include "core/widgets/property_sheet.h"

#include "core/values/build_variant.h"
#include "core/widgets/template_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

PropertySheet::PropertySheet(QWidget* owner, const QString& caption, Style style)
    : QDialog(owner)
    , m_style(style)
{
    setWindowTitle(caption);
    // The device form: asked for (the handheld's record sheets), or any tabbed sheet on the
    // handheld.
    if (m_style == Style::Device ||
        (m_style == Style::Tabbed && GetBuildVariant() == BuildVariant::Handheld)) {
        BuildDeviceForm();
        return;
    }
    auto* layout = new QVBoxLayout(this);
    if (m_style == Style::Tabbed) {
        m_tabs = new QTabBar(this);
        m_tabs->setDrawBase(false);
        layout->addWidget(m_tabs);
        connect(m_tabs, &QTabBar::currentChanged, this, &PropertySheet::OnTabChanged);
    }
    if (m_style == Style::Wizard) {
        m_header = new QFrame(this);
        auto* headerRow = new QHBoxLayout(m_header);
        auto* headerLayout = new QVBoxLayout;
        headerRow->addLayout(headerLayout, 1);
        m_headerBitmap = new QLabel(m_header);
        m_headerBitmap->setObjectName(QStringLiteral("headerBitmap"));
        m_headerBitmap->hide();
        headerRow->addWidget(m_headerBitmap, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_headerTitle = new QLabel(m_header);
        QFont bold = m_headerTitle->font();
        bold.setBold(true);
        m_headerTitle->setFont(bold);
        m_headerSubtitle = new QLabel(m_header);
        m_headerSubtitle->setWordWrap(true);
        m_headerSubtitle->setIndent(12);
        headerLayout->addWidget(m_headerTitle);
        headerLayout->addWidget(m_headerSubtitle);
        m_header->setFrameShape(QFrame::StyledPanel);
        m_header->hide();
        layout->addWidget(m_header);
    }
    m_stack = new QStackedWidget(this);
    if (m_style == Style::Wizard) {
        auto* pageRow = new QHBoxLayout;
        m_pageRow = pageRow;
        m_watermark = new QLabel(this);
        m_watermark->setObjectName(QStringLiteral("watermark"));
        m_watermark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_watermark->hide();
        pageRow->addWidget(m_watermark);
        pageRow->addWidget(m_stack, 1);
        layout->addLayout(pageRow, 1);
    } else {
        layout->addWidget(m_stack, 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    if (m_style == Style::Wizard) {
        m_back = buttons->addButton(QStringLiteral("< &Back"), QDialogButtonBox::ActionRole);
        m_next = buttons->addButton(QStringLiteral("&Next >"), QDialogButtonBox::ActionRole);
        m_finish = buttons->addButton(QStringLiteral("Finish"), QDialogButtonBox::ActionRole);
        connect(m_back, &QPushButton::clicked, this, [this] { PressBack(); });
        connect(m_next, &QPushButton::clicked, this, [this] { PressNext(); });
        connect(m_finish, &QPushButton::clicked, this, [this] { PressOk(); });
    } else {
        m_ok = buttons->addButton(QDialogButtonBox::Ok);
        connect(m_ok, &QPushButton::clicked, this, [this] { PressOk(); });
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, &PropertySheet::PressCancel);
    layout->addWidget(buttons);
}

PropertySheet::~PropertySheet() = default;

void PropertySheet::BuildDeviceForm()
{
    // The device's sheet fills its screen: the caption with "ok" on top, the pages, their tabs
    // at the bottom; closing it is the Cancel.
    m_deviceForm = true;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ok = new QPushButton(QStringLiteral("ok"));
    m_ok->setFlat(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { PressOk(); });
    layout->addWidget(MakeDeviceTitleStrip(this, m_ok));
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setFixedHeight(kDeviceTabHeight);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, &PropertySheet::OnTabChanged);
    setFixedSize(kDeviceClientArea.width(), kDeviceTitleHeight + kDeviceClientArea.height());
    PlaceDeviceDialog(this);
}

void PropertySheet::AddPage(const QString& title, PageFactory create)
{
    m_pages.append({title, QString(), QString(), std::move(create), nullptr});
    if (m_tabs) {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->addTab(title);
    }
}

QWidget* PropertySheet::HeaderArea() const
{
    return m_header;
}

void PropertySheet::SetPageHeader(int index, const QString& title, const QString& subtitle)
{
    if (index < 0 || index >= PageCount())
        return;
    m_pages[index].headerTitle = title;
    m_pages[index].headerSubtitle = subtitle;
    if (index == m_active)
        UpdateHeader();
}

void PropertySheet::SetWizardBitmaps(const QPixmap& watermark, const QPixmap& header)
{
    if (m_style != Style::Wizard)
        return;
    m_watermark->setPixmap(watermark);
    // The sheet takes the height of its tallest page, which may be more than the picture's: the
    // panel below the picture goes on in the colour of its last row, so no empty strip shows.
    if (!watermark.isNull()) {
        const QImage image = watermark.toImage();
        QPalette panel = m_watermark->palette();
        panel.setColor(QPalette::Window, image.pixelColor(0, image.height() - 1));
        m_watermark->setPalette(panel);
        m_watermark->setAutoFillBackground(true);
    }
    m_headerBitmap->setPixmap(header);
    m_headerBitmap->setVisible(!header.isNull());
    UpdateHeader();
}

int PropertySheet::DoModal()
{
    if (m_pages.isEmpty())
        return -1;
    if (m_style == Style::Wizard) {
        for (int i = 0; i < PageCount(); ++i)
            EnsurePage(i);
        resize(WizardSize());
    }
    const int start = m_startPage >= 0 && m_startPage < PageCount() ? m_startPage : 0;
    ShowPage(start);
    // A tabbed sheet opens at the size its first page and its whole row of tabs ask for, as
    // far as the screen holds it: left to itself, it would open at most two thirds of the
    // screen wide and widen on the next page that measures the tabs again.
    if (m_style == Style::Tabbed && !m_deviceForm)
        resize(OnScreen(FreshSizeHint().expandedTo(minimumSizeHint())));
    return exec() == Ok ? Ok : Cancel;
}

PropertyPage* PropertySheet::Page(int index) const
{
    return index >= 0 && index < PageCount() ? m_pages[index].page : nullptr;
}

bool PropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount())
        return false;
    if (index == m_active)
        return true;
    if (PropertyPage* current = Page(m_active); current && !current->OnKillActive())
        return false;
    ShowPage(index);
    return true;
}

bool PropertySheet::PressOk()
{
    if (PropertyPage* current = Page(m_active); current && !current->OnKillActive())
        return false;
    for (int i = 0; i < PageCount(); ++i) {
        PropertyPage* page = m_pages[i].shown ? m_pages[i].page : nullptr;
        if (page && !page->OnApply()) {
            ShowPage(i);
            return false;
        }
    }
    done(Ok);
    return true;
}

void PropertySheet::PressCancel()
{
    done(Cancel);
}

PropertyPage* PropertySheet::EnsurePage(int index)
{
    Entry& entry = m_pages[index];
    if (!entry.page) {
        entry.page = entry.create(m_stack);
        m_stack->addWidget(entry.page);
        entry.page->OnInitPage();
    }
    return entry.page;
}

void PropertySheet::ShowPage(int index)
{
    PropertyPage* page = EnsurePage(index);
    m_stack->setCurrentWidget(page);
    if (m_tabs) {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    m_active = index;
    m_pages[index].shown = true;
    page->OnSetActive();
    UpdateHeader();
    UpdateWizardButtons();
    // Pages are made when first shown, so a sheet opened on a small page grows to fit a larger
    // one; it never shrinks under the user.
    if (isVisible() && !m_deviceForm) {
        const QSize wanted = OnScreen(FreshSizeHint()).expandedTo(size());
        if (wanted != size())
            GrowAroundCentre(wanted);
    }
}

void PropertySheet::GrowAroundCentre(const QSize& wanted)
{
    // The sheet keeps its centre where it was, so it does not run off past its owner towards
    // the bottom right; on screen it stays whole where it fits.
    QRect frame(QPoint(), wanted);
    frame.moveCenter(geometry().center());
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        frame.moveLeft(
            std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(
            std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    setGeometry(frame);
}

QSize PropertySheet::OnScreen(const QSize& wanted) const
{
    const QWidget* owner = parentWidget();
    const QScreen* shown = owner ? owner->screen() : screen();
    return shown ? wanted.boundedTo(shown->availableGeometry().size()) : wanted;
}

QSize PropertySheet::WizardSize()
{
    // The largest page under the header of each page that has one, and beside the watermark.
    // The pages area holds every page at the size it asks for: the stack alone would measure
    // the pages that are not shown by their smallest size.
    ensurePolished();
    QSize pages;
    for (const Entry& entry : std::as_const(m_pages))
        pages = pages.expandedTo(entry.page->sizeHint().expandedTo(entry.page->minimumSizeHint()));
    m_stack->setMinimumSize(pages);
    // The header's height follows its texts (the subtitle wraps), so it is measured with the
    // texts of every headed page.
    const auto measure = [this] { return FreshSizeHint().expandedTo(minimumSizeHint()); };
    const bool header = !m_header->isHidden();
    const bool watermark = !m_watermark->isHidden();
    const QString title = m_headerTitle->text();
    const QString subtitle = m_headerSubtitle->text();
    QSize wanted;
    m_header->setVisible(true);
    m_watermark->setVisible(false);
    for (const Entry& entry : std::as_const(m_pages)) {
        if (entry.headerTitle.isEmpty() && entry.headerSubtitle.isEmpty())
            continue;
        m_headerTitle->setText(entry.headerTitle);
        m_headerSubtitle->setText(entry.headerSubtitle);
        wanted = wanted.expandedTo(measure());
    }
    m_header->setVisible(false);
    m_watermark->setVisible(!m_watermark->pixmap().isNull());
    wanted = wanted.expandedTo(measure());
    m_headerTitle->setText(title);
    m_headerSubtitle->setText(subtitle);
    m_header->setVisible(header);
    m_watermark->setVisible(watermark);
    measure();
    return wanted;
}

QSize PropertySheet::FreshSizeHint()
{
    // A layout keeps its measure, and those of the layouts and widgets inside it, until the
    // event loop lays the sheet out again; a header or watermark just shown or hidden, or a
    // header text just changed, would be measured as it was.
    const QList<QLayout*> layouts = findChildren<QLayout*>();
    for (QLayout* each : layouts)
        each->invalidate();
    if (m_header)
        m_header->updateGeometry();
    return sizeHint();
}

void PropertySheet::UpdateHeader()
{
    if (!m_header || m_active < 0)
        return;
    const Entry& entry = m_pages[m_active];
    m_headerTitle->setText(entry.headerTitle);
    m_headerSubtitle->setText(entry.headerSubtitle);
    const bool headed = !entry.headerTitle.isEmpty() || !entry.headerSubtitle.isEmpty();
    const bool marked = !headed && !m_watermark->pixmap().isNull();
    // Showing a control lays the shown sheet out at once, and a sheet only ever grows to its
    // layout's minimum: what goes is hidden before what comes is shown, or for a moment the
    // sheet would hold both the header and the watermark and keep that height.
    if (!headed)
        m_header->hide();
    if (!marked)
        m_watermark->hide();
    m_header->setVisible(headed);
    m_watermark->setVisible(marked);
}

void PropertySheet::UpdateWizardButtons()
{
    if (m_style != Style::Wizard)
        return;
    const bool last = m_active == PageCount() - 1;
    m_back->setEnabled(m_active > 0);
    QPushButton* shown = last ? m_finish : m_next;
    QPushButton* hidden = last ? m_next : m_finish;
    // A hidden button hands its focus on to the one in its place; else the focus would move on
    // to Cancel, and Enter on the last page would cancel the wizard instead of finishing it.
    const bool hadFocus = focusWidget() == hidden;
    shown->setVisible(true);
    hidden->setVisible(false);
    shown->setDefault(true);
    if (hadFocus)
        shown->setFocus();
}

void PropertySheet::OnTabChanged(int index)
{
    if (SetActivePage(index))
        return;
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(m_active);
}
