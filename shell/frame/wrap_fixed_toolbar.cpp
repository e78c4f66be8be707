/*
 * Puts a wrapping toolbar on the screen: it makes a tool button per command, places the buttons by
 * the layout functions and paints them. m_items holds commands and widgets, m_layout the extents
 * and wrap marks; an index means the same button in both, so the two must change together. Methods
 * that change the buttons end in Relayout, which leads to CommitLayout, where marks become widget
 * geometry. CalcFixedLayout and heightForWidth try a wrapping on a copy and leave the bar alone.
 * The button widgets hand painting and arrow presses back to the bar.
 */
#include "shell/frame/wrap_fixed_toolbar.h"

#include "core/values/resource_strings.h"
#include "core/widgets/window_helpers.h"
#include "resources/resource_module.h"
#include "shell/frame/toolbar_painting.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

/// A button is its image with this much room around it (unless the bar is given other measures).
constexpr QSize kButtonPadding(7, 6);

/// The gap a separator makes between two groups (and between two rows when a row ends at it).
constexpr int kSeparatorWidth = 8;

/// The program's bars have a 2-pixel border on each side.
constexpr QMargins kDefaultBorders(2, 2, 2, 2);

// A bitmap id of 0 means that the strip is absent, and the icons then lack that mode. The normal
// strip decides how many icons there are: with 12 icons, a strip of 10 images leaves the last two
// without this mode, and surplus images are dropped.
void AddStrip(QList<QIcon>& icons, int bitmapId, const QSize& imageSize, int imageCount,
              const QColor& transparent, QIcon::Mode mode)
{
    if (bitmapId == 0) {
        return;
    }
    const QList<QPixmap> images = CreateImageListFromBitmap(
        bitmapId, imageSize.width(), imageSize.height(), imageCount, transparent);
    for (int i = 0; i < std::min(images.size(), icons.size()); ++i) {
        icons[i].addPixmap(images[i], mode);
    }
}

} // namespace

QList<QIcon> CreateToolbarIcons(int normalBitmapId, int hotBitmapId, int disabledBitmapId,
                                const QSize& imageSize, int imageCount, const QColor& transparent)
{
    const QList<QPixmap> normal = CreateImageListFromBitmap(
        normalBitmapId, imageSize.width(), imageSize.height(), imageCount, transparent);
    QList<QIcon> icons;
    icons.reserve(normal.size());
    for (const QPixmap& image : normal) {
        icons.append(QIcon(image));
    }
    AddStrip(icons, hotBitmapId, imageSize, imageCount, transparent, QIcon::Active);
    AddStrip(icons, disabledBitmapId, imageSize, imageCount, transparent, QIcon::Disabled);
    return icons;
}

// Derives the disabled image from the first normal size, in the application's style. The list is
// taken by value, so the caller's icons keep what they had; an icon without a normal image passes
// through unchanged.
QList<QIcon> WithGreyedDisabledImages(QList<QIcon> icons)
{
    QStyleOption option;
    option.palette = QApplication::palette();
    for (QIcon& icon : icons) {
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal);
        if (sizes.isEmpty()) {
            continue;
        }
        const QPixmap normal = icon.pixmap(sizes.first(), QIcon::Normal);
        icon.addPixmap(QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option),
                       QIcon::Disabled);
    }
    return icons;
}

WrapToolBarButton::WrapToolBarButton(CWrapFixedToolBar* bar)
    : QToolButton(bar)
    , m_bar(bar)
{
    // Auto-raise makes QToolButton repaint when the cursor enters or leaves, which the hot look in
    // PaintButton depends on.
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void WrapToolBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_bar->PaintButton(painter, *this);
}

void WrapToolBarButton::mousePressEvent(QMouseEvent* event)
{
    // An arrow press does not reach QToolButton, so it starts no click. Nothing may touch the
    // button after OnArrowPressed, as a handler of DropDown may have deleted it.
    if (event->button() == Qt::LeftButton && m_bar->IsOnArrow(*this, event->position().toPoint())) {
        event->accept();
        m_bar->OnArrowPressed(*this);
        return;
    }
    QToolButton::mousePressEvent(event);
}

CWrapFixedToolBar::CWrapFixedToolBar(QWidget* parent)
    : QWidget(parent)
    , m_buttonPadding(kButtonPadding)
    , m_separatorWidth(kSeparatorWidth)
{
    m_bar.borders = kDefaultBorders;
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CWrapFixedToolBar::~CWrapFixedToolBar() = default;

bool CWrapFixedToolBar::LoadToolBar(int toolbarId, const CommandActionLookup& actions)
{
    const ResourceModule* module = GetResourceModule();
    const ToolbarResource* resource = module ? module->LoadToolbar(toolbarId) : nullptr;
    if (!resource) {
        return false;
    }
    // Clearing waits until the resource is found, so a failed load leaves the bar as it was. The
    // actions and the image size must be set before AppendItem, which uses both.
    Clear();
    m_actions = actions;
    m_imageSize = QSize(resource->buttonWidth, resource->buttonHeight);
    int image = 0;
    for (const int command : resource->commands) {
        ToolbarButtonInfo button;
        button.commandId = command;
        // A zero entry takes no image: commands 100, 0 and 101 get image 0, none and image 1.
        if (command != 0) {
            button.image = image++;
        }
        AppendItem(button);
    }
    Relayout();
    return true;
}

// Hidden flags are not part of the result, so passing it to SetButtons brings hidden buttons back
// into view.
ToolbarButtons CWrapFixedToolBar::GetButtons() const
{
    ToolbarButtons buttons;
    buttons.reserve(m_items.size());
    for (const Item& item : m_items) {
        buttons.append({item.image, item.commandId, item.dropDown, QString()});
    }
    return buttons;
}

void CWrapFixedToolBar::SetButtons(const ToolbarButtons& buttons)
{
    Clear();
    for (const ToolbarButtonInfo& button : buttons) {
        AppendItem(button);
    }
    Relayout();
}

QIcon CWrapFixedToolBar::GetImage(int image) const
{
    return image >= 0 && image < m_images.size() ? m_images[image] : QIcon();
}

bool CWrapFixedToolBar::SaveState(RegistryStore& store, const RegistryPath& key,
                                  const QString& valueName) const
{
    return WriteToolbarArrangement(store, key, valueName, GetButtons());
}

bool CWrapFixedToolBar::RestoreState(const RegistryStore& store, const RegistryPath& key,
                                     const QString& valueName, const ToolbarButtons& catalogue)
{
    const std::optional<ToolbarButtons> buttons =
        ReadToolbarArrangement(store, key, valueName, catalogue);
    if (!buttons) {
        return false;
    }
    SetButtons(*buttons);
    return true;
}

// Applies to extents computed afterwards, in AppendItem and SetButtonDropDown. Present entries
// keep theirs, so this belongs before the buttons are loaded.
void CWrapFixedToolBar::SetMeasures(const QSize& buttonPadding, int separatorWidth)
{
    m_buttonPadding = buttonPadding;
    m_separatorWidth = separatorWidth;
}

// No new layout is needed, because extents come from m_imageSize and not from the icons.
void CWrapFixedToolBar::SetImages(const QList<QIcon>& images)
{
    m_images = images;
    update();
    for (const Item& item : m_items) {
        if (item.button) {
            item.button->update();
        }
    }
}

bool CWrapFixedToolBar::SetButtonDropDown(int commandId)
{
    const int index = CommandToIndex(commandId);
    if (index < 0) {
        return false;
    }
    m_items[index].dropDown = true;
    // Makes room for the arrow: with a 16 by 16 image and the default padding the width goes from
    // 23 to 35.
    m_layout[index].extent = ButtonExtent(true);
    Relayout();
    return true;
}

void CWrapFixedToolBar::DeleteButton(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return;
    }
    delete m_items[index].button;
    // Both lists lose the same index, or later entries would pair with the wrong widget.
    m_items.removeAt(index);
    m_layout.removeAt(index);
    Relayout();
}

void CWrapFixedToolBar::HideButton(int index, bool hide)
{
    if (index < 0 || index >= m_items.size()) {
        return;
    }
    m_layout[index].hidden = hide;
    if (QToolButton* button = m_items[index].button) {
        button->setVisible(!hide);
    }
    Relayout();
}

int CWrapFixedToolBar::CommandToIndex(int commandId) const
{
    if (commandId == 0) {
        return -1;
    }
    const auto it = std::find_if(m_items.begin(), m_items.end(), [commandId](const Item& item) {
        return item.commandId == commandId;
    });
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

int CWrapFixedToolBar::GetItemID(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].commandId : 0;
}

QRect CWrapFixedToolBar::GetItemRect(int index) const
{
    if (index < 0 || index >= m_items.size() || m_layout[index].hidden) {
        return {};
    }
    return ToolbarButtonRects(m_layout)[index].translated(m_bar.borders.left(),
                                                          m_bar.borders.top());
}

QToolButton* CWrapFixedToolBar::GetButton(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].button : nullptr;
}

bool CWrapFixedToolBar::IsWrapped(int index) const
{
    return index >= 0 && index < m_layout.size() && m_layout[index].wrap;
}

int CWrapFixedToolBar::GetRowCount() const
{
    // HideButton can leave a wrap mark on a hidden entry while the bar is not visible. The layout
    // passes over such a mark, so it must not count as a row here.
    return 1 + static_cast<int>(std::count_if(m_layout.begin(), m_layout.end(),
                                              [](const ToolbarLayoutButton& button) {
                                                  return button.wrap && !button.hidden;
                                              }));
}

// Takes effect with the next CalcFixedLayout or CalcDynamicLayout; the present rows stay.
void CWrapFixedToolBar::SetFixedSizeStyle(bool fixedSize)
{
    m_bar.fixedSize = fixedSize;
}

void CWrapFixedToolBar::SetFloating(bool floating)
{
    m_bar.floating = floating;
    // paintEvent leaves out the separator lines on a floating bar, so the bar has to be redrawn.
    update();
}

void CWrapFixedToolBar::SetBorders(const QMargins& borders)
{
    m_bar.borders = borders;
    Relayout();
}

QSize CWrapFixedToolBar::CalcFixedLayout(bool stretch, bool horizontal)
{
    // The request is tried on a copy, and without LM_COMMIT m_bar.mruWidth stays as it is too.
    ToolbarLayoutButtons buttons = m_layout;
    return CalcToolbarLayout(buttons, m_bar,
                             (stretch ? LM_STRETCH : 0u) | (horizontal ? LM_HORZ : 0u));
}

QSize CWrapFixedToolBar::CalcDynamicLayout(int length, unsigned mode)
{
    ToolbarLayoutButtons buttons = m_layout;
    const QSize size = CalcToolbarDynamicLayout(buttons, m_bar, length, mode);
    // With LM_COMMIT the copy's marks become the bar's; the call above may already have updated
    // m_bar.mruWidth.
    if (mode & LM_COMMIT) {
        CommitLayout(buttons);
    }
    return size;
}

int CWrapFixedToolBar::WrapToWidth(int width)
{
    ToolbarLayoutButtons buttons = m_layout;
    // Rows are made for the buttons alone: a bar 100 wide with the default borders leaves 96.
    const int rows = WrapToolbar(buttons, width - m_bar.borders.left() - m_bar.borders.right());
    CommitLayout(buttons);
    return rows;
}

QSize CWrapFixedToolBar::sizeHint() const
{
    return CalcToolbarSize(m_layout).grownBy(m_bar.borders);
}

QSize CWrapFixedToolBar::minimumSizeHint() const
{
    int widest = 0;
    int tallest = 0;
    for (const ToolbarLayoutButton& button : m_layout) {
        if (!button.hidden) {
            widest = std::max(widest, button.extent.width());
            tallest = std::max(tallest, button.extent.height());
        }
    }
    return QSize(widest, tallest).grownBy(m_bar.borders);
}

bool CWrapFixedToolBar::hasHeightForWidth() const
{
    return true;
}

int CWrapFixedToolBar::heightForWidth(int width) const
{
    // Same arithmetic as WrapToWidth but not committed, so the height promised to a parent layout
    // is the one that resizeEvent then produces.
    ToolbarLayoutButtons buttons = m_layout;
    WrapToolbar(buttons, width - m_bar.borders.left() - m_bar.borders.right());
    return CalcToolbarSize(buttons).height() + m_bar.borders.top() + m_bar.borders.bottom();
}

void CWrapFixedToolBar::paintEvent(QPaintEvent*)
{
    if (m_bar.floating) {
        return;
    }
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    for (int i = 0; i < m_items.size(); ++i) {
        const ToolbarLayoutButton& entry = m_layout[i];
        // A separator that ends a row is 0 wide and gets no line; the gap between the rows takes
        // its place.
        if (entry.kind == ToolbarLayoutButton::Kind::Separator && !entry.hidden && !entry.wrap) {
            PaintToolbarSeparator(painter, GetItemRect(i), shadow);
        }
    }
}

void CWrapFixedToolBar::resizeEvent(QResizeEvent*)
{
    WrapToWidth(width());
}

void CWrapFixedToolBar::showEvent(QShowEvent*)
{
    // Relayout does not wrap by width while the bar is hidden, so the rows are made here.
    WrapToWidth(width());
}

void CWrapFixedToolBar::Clear()
{
    for (const Item& item : m_items) {
        delete item.button;
    }
    m_items.clear();
    m_layout.clear();
}

void CWrapFixedToolBar::AppendItem(const ToolbarButtonInfo& button)
{
    Item item;
    item.commandId = button.commandId;
    ToolbarLayoutButton entry;
    if (button.IsSeparator()) {
        entry.kind = ToolbarLayoutButton::Kind::Separator;
        entry.extent = QSize(m_separatorWidth, ButtonExtent(false).height());
    } else {
        item.image = button.image;
        item.dropDown = button.dropDown;
        item.button = new WrapToolBarButton(this);
        // With an action, the button follows its enabled and checked state and triggers it;
        // without one it keeps its place but is disabled.
        QAction* action = m_actions ? m_actions(button.commandId) : nullptr;
        if (action) {
            item.button->setDefaultAction(action);
        } else {
            item.button->setEnabled(false);
        }
        // A child created after its parent is shown stays hidden until it is told to show.
        item.button->show();
        entry.extent = ButtonExtent(button.dropDown);
    }
    m_items.append(item);
    m_layout.append(entry);
}

QSize CWrapFixedToolBar::ButtonExtent(bool dropDown) const
{
    return m_imageSize + m_buttonPadding + QSize(dropDown ? kDropDownArrowWidth : 0, 0);
}

int CWrapFixedToolBar::IndexOf(const WrapToolBarButton* button) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [button](const Item& item) { return item.button == button; });
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void CWrapFixedToolBar::CommitLayout(const ToolbarLayoutButtons& buttons)
{
    // The old size has to be read before m_layout is replaced. `buttons` needs one entry per item,
    // in the same order; Relayout may pass m_layout itself.
    const QSize before = CalcToolbarSize(m_layout);
    m_layout = buttons;
    const QList<QRect> rects = ToolbarButtonRects(m_layout);
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].button && !m_layout[i].hidden) {
            m_items[i].button->setGeometry(
                rects[i].translated(m_bar.borders.left(), m_bar.borders.top()));
        }
    }
    update();
    // The parent layout is told only about a changed size, so a resize that keeps the rows does
    // not set off another round.
    if (CalcToolbarSize(m_layout) != before) {
        updateGeometry();
    }
}

void CWrapFixedToolBar::Relayout()
{
    // Until the bar is shown its width is not the one its frame gives it.
    if (isVisible()) {
        WrapToWidth(width());
    } else {
        CommitLayout(m_layout);
    }
    // Needed even when CommitLayout saw no change: it compares sizes without the borders, so a
    // call from SetBorders would go unnoticed.
    updateGeometry();
}

void CWrapFixedToolBar::PaintButton(QPainter& painter, const WrapToolBarButton& button) const
{
    const int index = IndexOf(&button);
    if (index < 0) {
        return;
    }
    const Item& item = m_items[index];
    ToolbarButtonLook look;
    look.enabled = button.isEnabled();
    look.checked = button.isChecked();
    look.pressed = button.isDown();
    look.hot = button.underMouse();
    look.dropDown = item.dropDown;
    PaintToolbarButton(painter, button.rect(), look, GetImage(item.image), m_imageSize,
                       ToolbarColors::Current(palette()));
}

bool CWrapFixedToolBar::IsOnArrow(const WrapToolBarButton& button, const QPoint& position) const
{
    const int index = IndexOf(&button);
    // On a button 35 wide the arrow takes x from 23 on, the same 12 pixels that ArrowArea frames.
    return index >= 0 && m_items[index].dropDown && button.isEnabled() &&
           position.x() >= button.width() - kDropDownArrowWidth;
}

void CWrapFixedToolBar::OnArrowPressed(WrapToolBarButton& button)
{
    // IsOnArrow has already made sure that the button is listed. The id is copied now because a
    // handler of DropDown may change or clear m_items.
    const int commandId = m_items[IndexOf(&button)].commandId;
    // The button looks pressed while its menu is open.
    QPointer<WrapToolBarButton> guard(&button);
    button.setDown(true);
    emit DropDown(commandId);
    // The pointer turns null if the handler deleted the button, as SetButtons does through Clear.
    if (guard) {
        guard->setDown(false);
    }
}

#include "moc_wrap_fixed_toolbar.cpp"
