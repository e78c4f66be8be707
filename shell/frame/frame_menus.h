#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CCommandInfoMap;
class CKeyboardMgr;
class COfficeXPMenu;
class CommandActions;
class QMenu;
class QMenuBar;
class QWidget;
class TerminologyMap;

/// The texts of the window's menu items: terms, archive item and keys.
namespace menu_texts {

/// The field whose term names a command's item in time or in expense mode; nothing for a
/// command whose item keeps its own text.
std::optional<int> TermField(int commandId, bool timeMode);
/// The string id of the archive item's text: moving to the archive from the active records,
/// back to the active ones from the archive.
int MoveRecordsTextId(int recordSet);
/// The key part of an item text, from its tab on; empty without one.
QString KeyPart(const QString& text);
/// An item text with a key text added after a tab, or after a space when it has keys already.
QString WithKeyText(const QString& text, const QString& keys);

} // namespace menu_texts

/// The window's menu set-up: installs a menu resource on the menu bar with the toolbars' images,
/// gives every command action its name, prompt and tool tip, writes the active keyboard
/// context's keys after the item texts, and renames the items that carry a field's term each
/// time their pop-up opens.
class FrameMenus {
public:
    using TermsLookup = std::function<const TerminologyMap*()>;

    FrameMenus(QWidget& owner, CommandActions& actions, CKeyboardMgr& keyboard,
               const CCommandInfoMap& commandInfo, TermsLookup terms,
               std::function<void()> refreshStates);
    ~FrameMenus();
    FrameMenus(const FrameMenus&) = delete;
    FrameMenus& operator=(const FrameMenus&) = delete;

    /// Replaces the bar's menus with menu resource `menuId` and makes `context` the active
    /// keyboard context.
    void Install(QMenuBar& bar, int menuId, const QString& context);
    /// Names, prompts and tool tips of the commands from the command information map.
    void ApplyCommandTexts();
    /// Writes the keys of `context` after the item texts of the installed menu.
    bool AppendAcceleratorTexts(const QString& context);
    /// Renames the items of a pop-up that carry a field's term, and the archive item.
    void RenameMenuItems(QMenu* popup);
    /// A command's item text as the menu resource gives it, before keys and terms are added.
    QString ResourceText(int commandId) const { return m_itemTexts.value(commandId); }

private:
    QWidget& m_owner;
    CommandActions& m_actions;
    CKeyboardMgr& m_keyboard;
    const CCommandInfoMap& m_commandInfo;
    TermsLookup m_terms;
    std::function<void()> m_refreshStates;
    std::unique_ptr<COfficeXPMenu> m_menu;
    QHash<int, QString> m_itemTexts;
};
