#include "shell/frame/frame_menus.h"

#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "resources/command_ids.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"
#include "shell/base/command_actions.h"
#include "shell/base/program_menu.h"
#include "shell/frame/keyboard_manager.h"
#include "shell/frame/menu_access_keys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr QRgb kToolbarMaskColor = 0x00FF00;
constexpr int kToolTipLength = 79;

/// Commands whose menu text is a field's term, with the field in time and in expense mode.
struct TermItem {
    int command;
    int timeField;
    int expenseField;
};
using namespace ids;
constexpr TermItem kTermItems[] = {
    {ID_QUICKNAV_PICK_CLIENT, 99, 119},
    {ID_QUICKNAV_PICK_PROJECT, 100, 120},
    {ID_QUICKNAV_PICK_SUBPROJECT, 101, 101},
    {ID_QUICKNAV_PICK_TASK, 102, 102},
    {ID_QUICKNAV_PICK_DESCRIPTION, 121, 121},
    {ID_QUICKNAV_PICK_PAYMENT, 122, 122},
    {ID_QUICKNAV_BILLABLE, 107, 126},
    {ID_QUICKNAV_BILLED, 108, 127},
    {ID_QUICKNAV_REIMBURSABLE, 129, 129},
    {ID_QUICKNAV_REIMBURSED, 130, 130},
    {ID_QUICKNAV_RECEIPT, 128, 128},
    {ID_MARK_BILLABLE, 107, 126},
    {ID_MARK_BILLED, 108, 127},
    {ID_MARK_REIMBURSABLE, 129, 129},
    {ID_MARK_REIMBURSED, 130, 130},
    {ID_MARK_RECEIPT, 128, 128},
};

/// The toolbars whose images the window menus show, in the order they are applied.
struct MenuImageSource {
    int toolbar;
    int bitmap;
    int count;
};
#ifndef HOURLOOM_HANDHELD
constexpr MenuImageSource kMenuImages[] = {
    {ids::IDR_MAIN_TOOLBAR, ids::IDB_MAIN_TOOLBAR, 35},
    {ids::IDR_QUICKNAV_TOOLBAR, ids::IDB_QUICKNAV_TOOLBAR, 22},
    {ids::IDR_REPORT_TOOLBAR, ids::IDB_REPORT_TOOLBAR, 24},
};
#endif

/// The menu's top-level pop-ups in the order the bar shows them. The handheld's bar is menu bar
/// 128: six buttons, each with its own label, opening one pop-up of the menu.
QList<QAction*> BarEntries(const COfficeXPMenu& menu)
{
#ifdef HOURLOOM_HANDHELD
    const ResourceModule* module = GetResourceModule();
    const MenuBarResource* bar = module ? module->LoadMenuBar(ids::IDR_MENU_BAR) : nullptr;
    const QList<QAction*> popups = menu.actions();
    QList<QAction*> entries;
    if (!bar)
        return entries;
    for (const MenuBarButtonResource& button : bar->buttons) {
        if (button.popupIndex < 0 || button.popupIndex >= popups.size())
            continue;
        QAction* entry = popups[button.popupIndex];
        entry->setText(GetResString(static_cast<quint32>(button.labelStringId)));
        entries << entry;
    }
    return entries;
#else
    return menu.actions();
#endif
}

} // namespace

namespace menu_texts {

std::optional<int> TermField(int commandId, bool timeMode)
{
    for (const TermItem& term : kTermItems) {
        if (term.command == commandId)
            return timeMode ? term.timeField : term.expenseField;
    }
    return std::nullopt;
}

int MoveRecordsTextId(int recordSet)
{
    return recordSet == kRecordSetActive ? ids::IDS_MOVE_TO_ARCHIVE : ids::IDS_MOVE_TO_ACTIVE;
}

QString KeyPart(const QString& text)
{
    const qsizetype tab = text.indexOf(u'\t');
    return tab > 0 ? text.mid(tab) : QString();
}

QString WithKeyText(const QString& text, const QString& keys)
{
    return text + (text.contains(u'\t') ? u' ' : u'\t') + keys;
}

} // namespace menu_texts

FrameMenus::FrameMenus(QWidget& owner, CommandActions& actions, CKeyboardMgr& keyboard,
                       const CCommandInfoMap& commandInfo, TermsLookup terms,
                       std::function<void()> refreshStates)
    : m_owner(owner)
    , m_actions(actions)
    , m_keyboard(keyboard)
    , m_commandInfo(commandInfo)
    , m_terms(std::move(terms))
    , m_refreshStates(std::move(refreshStates))
{
}

FrameMenus::~FrameMenus() = default;

void FrameMenus::Install(QMenuBar& bar, int menuId, const QString& context)
{
    bar.clear();
    // A command chosen from the menu may install a new one: the old menu, still delivering
    // that click, goes once control is back in the event loop.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::make_unique<COfficeXPMenu>(&m_owner);
    // Item texts start from the resource each time, so keys are never written twice.
    for (QAction* action : m_actions.Actions())
        action->setText(QString());
    if (m_menu->LoadMenu(menuId, [this](int id) { return m_actions.Action(id); })) {
#ifndef HOURLOOM_HANDHELD
        for (const MenuImageSource& images : kMenuImages)
            m_menu->LoadToolbarImages(images.toolbar, images.bitmap, images.count,
                                      QColor(kToolbarMaskColor));
#endif
        for (QAction* top : BarEntries(*m_menu))
            bar.addAction(top);
        // Every pop-up, nested ones too, brings its items up to date as it opens.
        for (QMenu* popup : m_menu->findChildren<QMenu*>())
            QObject::connect(popup, &QMenu::aboutToShow, &m_owner,
                             [this, popup] { RenameMenuItems(popup); });
    }
    m_itemTexts.clear();
    for (auto it = m_actions.Actions().cbegin(); it != m_actions.Actions().cend(); ++it)
        m_itemTexts.insert(it.key(), it.value()->text());
    ApplyCommandTexts();
    AppendAcceleratorTexts(context);
    m_keyboard.SetActiveContext(context);
    m_refreshStates();
}

bool FrameMenus::AppendAcceleratorTexts(const QString& context)
{
    const CKeyboardContext* keys = m_keyboard.FindContext(context);
    if (!keys || !m_menu)
        return false;
    for (const AcceleratorResource& entry : keys->GetCurrentTable()) {
        if (QAction* item = m_menu->FindCommand(entry.commandId))
            item->setText(menu_texts::WithKeyText(item->text(), CKeyboardMgr::KeyText(entry)));
    }
    return true;
}

void FrameMenus::ApplyCommandTexts()
{
    for (auto it = m_actions.Actions().cbegin(); it != m_actions.Actions().cend(); ++it) {
        const auto id = static_cast<unsigned short>(it.key());
        const QString description = m_commandInfo.GetDescription(id);
        // Without a description the prompt is the string of the command's id, if any.
        it.value()->setStatusTip(description.isEmpty() ? GetResString(id) : description);
        it.value()->setToolTip(description.left(kToolTipLength));
        if (it.value()->text().isEmpty())
            it.value()->setText(m_commandInfo.GetName(id));
    }
}

void FrameMenus::RenameMenuItems(QMenu* popup)
{
    const TerminologyMap* terms = m_terms();
    const bool time = g_nRecordKind == kRecordKindTime;
    const QList<QAction*> items = popup->actions();
    // Each item as the resource names it, or with its term; the renamed ones get their access
    // keys among those of the whole pop-up.
    QList<MenuAccessKeys::Item> named;
    for (QAction* item : items) {
        const int id = CommandActions::CommandId(item);
        const QString keys = menu_texts::KeyPart(item->text());
        QString text = item->text().chopped(keys.size());
#ifndef HOURLOOM_HANDHELD
        if (id == ids::ID_MOVE_RECORDS) {
            text = GetResString(menu_texts::MoveRecordsTextId(g_nRecordSet));
            item->setText(text + keys);
        }
#endif
        std::optional<QString> term;
        if (const std::optional<int> field = menu_texts::TermField(id, time); field && terms) {
            text = m_itemTexts.value(id, text);
            term = terms->GetTermText(*field);
        }
        named.append({text, term});
    }
    const QStringList texts = MenuAccessKeys::Texts(named);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (named[i].term)
            items[i]->setText(texts[i] + menu_texts::KeyPart(items[i]->text()));
    }
    m_refreshStates();
}
