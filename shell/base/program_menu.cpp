#include "shell/base/program_menu.h"

#include "core/values/resource_strings.h"
#include "core/widgets/window_helpers.h"
#include "resources/command_ids.h"
#include "resources/resource_module.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

/// Size of the item icons, the toolbar image size.
constexpr int kMenuIconSize = 16;

/// The column of the item images as the base look places it: from this distance to the item's
/// left edge, at least this wide.
constexpr int kImageColumnLeft = 4;
constexpr int kImageColumnWidth = 21;

/// A checked item's image stands on a pressed button this much larger than the image.
constexpr int kCheckedImagePadding = 2;

/// The classic look's name among the application styles.
constexpr char kClassicStyleName[] = "windows";

/// The menus' drawing options over the application's look.
class XPMenuStyle : public QProxyStyle {
public:
    XPMenuStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize) {
            return kMenuIconSize;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || !item->checked || item->icon.isNull() ||
            item->checkType != QStyleOptionMenuItem::NonExclusive) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The base look shows a checked item's image as it is, so the check would not show:
        // the image is drawn on a pressed button instead, framed in the highlight colour.
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        plain.checked = false;
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        DrawCheckedImage(*item, *painter);
    }

private:
    static void DrawCheckedImage(const QStyleOptionMenuItem& item, QPainter& painter)
    {
        const QRect column(item.rect.x() + kImageColumnLeft, item.rect.y(),
                           std::max(item.maxIconWidth, kImageColumnWidth), item.rect.height());
        const int side = kMenuIconSize + 2 * kCheckedImagePadding;
        QRect button(0, 0, side, side);
        button.moveCenter(column.center());
        const bool enabled = item.state & State_Enabled;
        const bool selected = item.state & State_Selected;
        painter.save();
        painter.fillRect(button, selected && enabled ? COfficeXPMenu::GetXPPressedColor()
                                                     : COfficeXPMenu::GetXPCheckedColor());
        painter.setPen(COfficeXPMenu::GetXPHighlightColor());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(button.adjusted(0, 0, -1, -1));
        item.icon.paint(&painter, button, Qt::AlignCenter,
                        enabled ? QIcon::Normal : QIcon::Disabled, QIcon::On);
        painter.restore();
    }
};

/// The lightening of a colour function in thousandths, by look.
int Lightening(int themed, int classic)
{
    return COfficeXPMenu::IsXPStyle() ? themed : classic;
}

int LightenPart(int part, int thousandths)
{
    return part + thousandths * (255 - part) / 1000;
}

/// A menu text without the keys shown after its tab.
QString ItemText(const QString& text)
{
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.left(tab);
}

/// Gives `item` the state of `command` that a menu shows.
void FollowCommand(QAction& item, const QAction& command)
{
    item.setEnabled(command.isEnabled());
    item.setVisible(command.isVisible());
    item.setCheckable(command.isCheckable());
    item.setChecked(command.isChecked());
    item.setStatusTip(command.statusTip());
}

} // namespace

QColor LightenColor(const QColor& colour, int thousandths)
{
    return QColor(LightenPart(colour.red(), thousandths), LightenPart(colour.green(), thousandths),
                  LightenPart(colour.blue(), thousandths));
}

COfficeXPMenu::COfficeXPMenu(QWidget* parent)
    : QMenu(parent)
{
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    m_style = new XPMenuStyle;
    m_style->setParent(this);
    setStyle(m_style);
}

COfficeXPMenu::~COfficeXPMenu() = default;

QAction* COfficeXPMenu::TextProxy(QAction* command, const QString& text)
{
    // The keys of the command stay shown after the menu's own text.
    const qsizetype tab = command->text().indexOf(u'\t');
    auto* item =
        new QAction(text.contains(u'\t') || tab < 0 ? text : text + command->text().mid(tab), this);
    // The item stands for the same command wherever an action's id is asked for.
    item->setData(command->data());
    for (const QByteArray& name : command->dynamicPropertyNames())
        item->setProperty(name.constData(), command->property(name.constData()));
    item->setIcon(command->icon());
    FollowCommand(*item, *command);
    connect(command, &QAction::changed, item, [item, command] { FollowCommand(*item, *command); });
    // The command's own checking follows from its trigger; the item only passes the choice on.
    connect(item, &QAction::triggered, command, [item, command] {
        item->setChecked(command->isChecked());
        command->trigger();
    });
    return item;
}

bool COfficeXPMenu::LoadMenu(int menuId, const CommandActionLookup& actions)
{
    const ResourceModule* module = GetResourceModule();
    const MenuResource* resource = module ? module->LoadMenu(menuId) : nullptr;
    if (!resource) {
        return false;
    }
    AddItems(this, resource->items, actions);
    return true;
}

void COfficeXPMenu::AddItems(QMenu* menu, const QList<MenuItemResource>& items,
                             const CommandActionLookup& actions)
{
    for (const MenuItemResource& item : items) {
        switch (item.kind) {
        case MenuItemResource::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItemResource::Kind::Popup: {
            QMenu* popup = menu->addMenu(item.text);
            popup->setStyle(m_style);
            AddItems(popup, item.items, actions);
            break;
        }
        case MenuItemResource::Kind::Command: {
            QAction* action = actions ? actions(item.commandId) : nullptr;
            if (!action) {
                // A command nobody handles is shown, but cannot be chosen.
                action = new QAction(item.text, this);
                action->setEnabled(false);
            } else if (action->text().isEmpty()) {
                action->setText(item.text);
            } else if (!item.text.isEmpty() && ItemText(action->text()) != item.text) {
                // The command's action already carries another menu's text: this menu shows
                // its own, through an item that follows the command's state.
                action = TextProxy(action, item.text);
            }
            menu->addAction(action);
            m_commands.insert(item.commandId, action);
            break;
        }
        }
    }
}

bool COfficeXPMenu::LoadToolbarImages(int toolbarId, int bitmapId, int imageCount,
                                      const QColor& transparent)
{
    const ResourceModule* module = GetResourceModule();
    const ToolbarResource* toolbar = module ? module->LoadToolbar(toolbarId) : nullptr;
    if (!toolbar) {
        return false;
    }
    const QList<QPixmap> images =
        CreateImageListFromBitmap(bitmapId, kMenuIconSize, kMenuIconSize, imageCount, transparent);
    if (images.isEmpty()) {
        return false;
    }
    // The bitmap holds one image per button, separators left out.
    int image = 0;
    for (const int command : toolbar->commands) {
        if (command == 0) {
            continue;
        }
        QAction* item = FindCommand(command);
        if (item && image < images.size()) {
            item->setIcon(QIcon(images[image]));
        }
        ++image;
    }
    return true;
}

QMenu* COfficeXPMenu::GetSubMenu(int position) const
{
    const QList<QAction*> items = actions();
    return position >= 0 && position < items.size() ? items[position]->menu() : nullptr;
}

QAction* COfficeXPMenu::FindCommand(int commandId) const
{
    return m_commands.value(commandId);
}

bool COfficeXPMenu::IsXPStyle()
{
    return QApplication::style()->name().compare(QLatin1String(kClassicStyleName),
                                                 Qt::CaseInsensitive) != 0;
}

QColor COfficeXPMenu::GetXPHighlightColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

QColor COfficeXPMenu::GetXPHotColor()
{
    return LightenColor(GetXPHighlightColor(), Lightening(700, 850));
}

QColor COfficeXPMenu::GetXPPressedColor()
{
    return LightenColor(GetXPHighlightColor(), Lightening(500, 600));
}

QColor COfficeXPMenu::GetXPCheckedColor()
{
    return LightenColor(GetXPHotColor(), Lightening(700, 850));
}

bool TrackViewPopup(QWidget* owner, int menuId, const CommandActionLookup& actions,
                    const std::function<void()>& refresh, const QPoint& globalPoint)
{
    COfficeXPMenu menu(owner);
    if (!menu.LoadMenu(menuId, actions))
        return false;
#ifndef HOURLOOM_HANDHELD
    // Toolbars whose button images the menu shows: {toolbar, bitmap, images}, green masked.
    // The handheld's menus show no images.
    constexpr int imageSources[][3] = {{ids::IDR_MAIN_TOOLBAR, ids::IDB_MAIN_TOOLBAR, 35},
                                       {ids::IDR_QUICKNAV_TOOLBAR, ids::IDB_QUICKNAV_TOOLBAR, 22},
                                       {ids::IDR_REPORT_TOOLBAR, ids::IDB_REPORT_TOOLBAR, 24}};
    for (const auto& source : imageSources)
        menu.LoadToolbarImages(source[0], source[1], source[2], QColor(0, 255, 0));
#endif
    if (refresh)
        refresh();
    if (QMenu* popup = menu.GetSubMenu(0))
        popup->exec(globalPoint);
    return true;
}

#include "moc_program_menu.cpp"
