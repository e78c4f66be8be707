/*
 * Builds a tree of contexts, categories and commands from menus, keeps an accelerator table for
 * each context, and turns key presses into command ids. AddContext fills the tree before it
 * restores the current table, because saved entries are checked against the tree's commands, and
 * then builds the key lookups. Key presses read only those lookups, so a change to a current table
 * has no effect on them until RebuildAcceleratorTables runs. LoadAccelerators and SaveAccelerators
 * share the section and entry names below, which must stay the same for saved tables to be found
 * again.
 */
#include "shell/frame/keyboard_manager.h"

#include "core/widgets/app_profile.h"
#include "platform/virtual_keys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

const QString kSectionPrefix = QStringLiteral("Accels");
const QString kCountEntry = QStringLiteral("VirtualAccelCount");
const QString kFlagsSuffix = QStringLiteral(".Flags");
const QString kKeycodeSuffix = QStringLiteral(".Keycode");
const QString kCmdSuffix = QStringLiteral(".Cmd");

QString SectionName(const QString& context)
{
    return kSectionPrefix + context;
}

/// "VirtualAccelObj%04d" for entry `index`.
QString EntryName(int index)
{
    // Four digits is a minimum width: index 7 gives "VirtualAccelObj0007", while 12345 keeps all
    // five digits.
    return QStringLiteral("VirtualAccelObj%1").arg(index, 4, 10, QLatin1Char('0'));
}

/// A default entry in the form the key tables use: a character becomes the virtual key that
/// types it.
AcceleratorResource WithVirtualKey(AcceleratorResource entry)
{
    // An entry that already holds a virtual key passes through unchanged, so converting twice does
    // no harm; KeyText relies on this for table entries.
    if (!(entry.flags & AcceleratorResource::VirtKey)) {
        entry.key = virtual_keys::VirtualKeyFromCharacter(QChar(static_cast<char16_t>(entry.key)));
        entry.flags |= AcceleratorResource::VirtKey;
    }
    return entry;
}

// Scans direct children for the first of type T with exactly this name. A null parent gives null,
// which lets the Find methods nest their calls without checking whether the context or category
// was found.
template <class T>
T* FindChild(const CKeyboardObj* parent, const QString& name)
{
    if (!parent) {
        return nullptr;
    }
    for (qsizetype i = 0; i < parent->GetSize(); ++i) {
        if (auto* child = dynamic_cast<T*>(parent->GetAt(i)); child && child->GetName() == name) {
            return child;
        }
    }
    return nullptr;
}

// One level is enough here, because AddMenuItems puts the commands of nested pop-ups directly
// under the top-level category.
CKeyboardCmd* FindCommandIn(const CKeyboardObj* category, int commandId)
{
    if (!category) {
        return nullptr;
    }
    for (qsizetype i = 0; i < category->GetSize(); ++i) {
        auto* command = dynamic_cast<CKeyboardCmd*>(category->GetAt(i));
        if (command && command->GetCommandId() == commandId) {
            return command;
        }
    }
    return nullptr;
}

bool AnyCategoryHasCommand(const CKeyboardContext& context, int commandId)
{
    for (qsizetype i = 0; i < context.GetSize(); ++i) {
        if (dynamic_cast<const CKeyboardCategory*>(context.GetAt(i)) &&
            FindCommandIn(context.GetAt(i), commandId)) {
            return true;
        }
    }
    return false;
}

/// Qt's names of the held modifiers in its order (Ctrl, Alt, Shift), each with its "+": the
/// text of a key sequence with those modifiers less the text of its key.
QString ModifierText(Qt::KeyboardModifiers modifiers)
{
    // The letter A is only a probe: its own text is cut from the end of the full sequence. Where
    // Ctrl+Shift+A reads "Ctrl+Shift+A", what remains is "Ctrl+Shift+".
    const QString key = QKeySequence(Qt::Key_A).toString(QKeySequence::NativeText);
    QString text =
        QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(QKeySequence::NativeText);
    if (text.endsWith(key)) {
        text.chop(key.size());
    }
    return text;
}

} // namespace

CKeyboardMgr::CKeyboardMgr() = default;

CKeyboardMgr::~CKeyboardMgr() = default;

int CKeyboardMgr::AddContext(const MenuResource* menu, const QString& name,
                             const QList<AcceleratorResource>& defaults)
{
    if (!menu) {
        return 0;
    }
    // Runs from the end so that a removal does not shift the indices still to be visited. Removal
    // deletes the whole subtree, so node pointers obtained earlier for this context become
    // invalid.
    for (qsizetype i = m_root.GetSize() - 1; i >= 0; --i) {
        const auto* context = dynamic_cast<const CKeyboardContext*>(m_root.GetAt(i));
        if (context && context->GetName() == name) {
            m_root.RemoveAt(i);
        }
    }

    auto* context = m_root.Add(std::make_unique<CKeyboardContext>(name));
    // The defaults must be in place before RestoreCurrentTable, which copies them when no table
    // was saved.
    for (const AcceleratorResource& entry : defaults) {
        context->GetDefaultTable().append(WithVirtualKey(entry));
    }
    // Commands placed directly on the menu's top level get no category, so saved entries for them
    // are dropped on restoring.
    for (const MenuItemResource& item : menu->items) {
        if (item.kind == MenuItemResource::Kind::Popup) {
            auto* category =
                context->Add(std::make_unique<CKeyboardCategory>(CommandName(item.text)));
            QString path;
            AddMenuItems(*category, item.items, path);
        }
    }
    RestoreCurrentTable(*context);
    RebuildAcceleratorTables();
    return 1;
}

void CKeyboardMgr::AddMenuItems(CKeyboardCategory& category, const QList<MenuItemResource>& items,
                                QString& path)
{
    for (const MenuItemResource& item : items) {
        switch (item.kind) {
        case MenuItemResource::Kind::Popup: {
            // The path is one string shared by the whole recursion, so it is cut back to its
            // former length after each pop-up. A pop-up "&Export" holding "As &Text..." yields the
            // command name "ExportAsText"; the category's own name is not part of it.
            const qsizetype length = path.size();
            path += CommandName(item.text);
            AddMenuItems(category, item.items, path);
            path.truncate(length);
            break;
        }
        case MenuItemResource::Kind::Separator:
            break;
        case MenuItemResource::Kind::Command:
            category.Add(
                std::make_unique<CKeyboardCmd>(path + CommandName(item.text), item.commandId));
            break;
        }
    }
}

/// The saved table when there is one, less the entries whose command the context's menu no
/// longer holds (each saved entry is taken once); else the defaults.
void CKeyboardMgr::RestoreCurrentTable(CKeyboardContext& context)
{
    QList<AcceleratorResource> saved;
    if (!LoadAccelerators(saved, context.GetName())) {
        // The lookup by name finds this very context, since AddContext has already removed older
        // ones of that name and added this one to the root.
        ResetContext(context.GetName());
        return;
    }
    // A saved table with no entries leaves the current table empty and does not bring the defaults
    // back.
    for (const AcceleratorResource& entry : saved) {
        if (AnyCategoryHasCommand(context, entry.commandId)) {
            context.GetCurrentTable().append(entry);
        }
    }
}

CKeyboardContext* CKeyboardMgr::FindContext(const QString& name) const
{
    return FindChild<CKeyboardContext>(&m_root, name);
}

CKeyboardCategory* CKeyboardMgr::FindCategory(const QString& context, const QString& category) const
{
    return FindChild<CKeyboardCategory>(FindContext(context), category);
}

CKeyboardCmd* CKeyboardMgr::FindCommandByName(const QString& context, const QString& category,
                                              const QString& command) const
{
    return FindChild<CKeyboardCmd>(FindCategory(context, category), command);
}

CKeyboardCmd* CKeyboardMgr::FindCommandById(const QString& context, const QString& category,
                                            int commandId) const
{
    return FindCommandIn(FindCategory(context, category), commandId);
}

int CKeyboardMgr::TranslateAccelerator(const QKeyEvent& event) const
{
    if (event.type() == QEvent::KeyRelease) {
        return 0;
    }
    const CKeyboardContext* context = FindContext(m_strActiveContext);
    if (!context || !context->GetSystemTable()) {
        return 0;
    }
    return context->GetSystemTable()->Find(event.key(), event.modifiers(), event.text());
}

bool CKeyboardMgr::LoadAccelerators(QList<AcceleratorResource>& entries,
                                    const QString& context) const
{
    entries.clear();
    const QString section = SectionName(context);
    // A saved count is a list size and so never negative, which leaves -1 free to mean that
    // nothing was saved.
    const int count = ProfileInt(section, kCountEntry, -1);
    if (count == -1) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QString entry = EntryName(i);
        AcceleratorResource accel;
        // The masks cut each value to its stored width. A missing value reads as -1 and becomes
        // 0xFF or 0xFFFF, so an entry without a command gets id 65535.
        accel.flags = ProfileInt(section, entry + kFlagsSuffix, -1) & 0xFF;
        accel.key = ProfileInt(section, entry + kKeycodeSuffix, -1) & 0xFFFF;
        accel.commandId = ProfileInt(section, entry + kCmdSuffix, -1) & 0xFFFF;
        entries.append(accel);
    }
    return true;
}

int CKeyboardMgr::SaveAccelerators() const
{
    AppProfile* profile = GetAppProfile();
    if (!profile) {
        return 0;
    }
    // Every table goes to the profile in one store.
    AppProfileBatch batch;
    bool written = true;
    for (qsizetype i = 0; i < m_root.GetSize(); ++i) {
        const auto* context = dynamic_cast<const CKeyboardContext*>(m_root.GetAt(i));
        // Without a name the section would be the bare prefix, which belongs to no particular
        // context.
        if (!context || context->GetName().isEmpty()) {
            continue;
        }
        const QString section = SectionName(context->GetName());
        const QList<AcceleratorResource>& table = context->GetCurrentTable();
        // The count decides how many entries are read back. If a table shrinks from five entries
        // to three, entries 0003 and 0004 may stay in the section but are not read.
        written &= profile->WriteProfileInt(section, kCountEntry, static_cast<int>(table.size()));
        for (int k = 0; k < table.size(); ++k) {
            const QString entry = EntryName(k);
            const AcceleratorResource& accel = table.at(k);
            // The &= always evaluates its right side, so one failed write does not skip the later
            // ones; && would.
            written &= profile->WriteProfileInt(section, entry + kFlagsSuffix, accel.flags & 0xFF);
            written &= profile->WriteProfileInt(section, entry + kKeycodeSuffix, accel.key);
            written &= profile->WriteProfileInt(section, entry + kCmdSuffix, accel.commandId);
        }
    }
    // Commit stands first so that it runs even after a failed write.
    return batch.Commit() && written ? 1 : 0;
}

void CKeyboardMgr::ResetContext(const QString& context)
{
    if (CKeyboardContext* found = FindContext(context)) {
        // Only the table is copied; the caller must rebuild the key lookups afterwards, as
        // AddContext does.
        found->GetCurrentTable() = found->GetDefaultTable();
    }
}

void CKeyboardMgr::RebuildAcceleratorTables()
{
    for (qsizetype i = 0; i < m_root.GetSize(); ++i) {
        auto* context = dynamic_cast<CKeyboardContext*>(m_root.GetAt(i));
        if (!context) {
            continue;
        }
        // Clearing first leaves a context with an empty table without a lookup, which
        // TranslateAccelerator answers with 0. Pointers taken from GetSystemTable before this call
        // become invalid.
        context->SetSystemTable(nullptr);
        if (!context->GetCurrentTable().isEmpty()) {
            context->SetSystemTable(
                std::make_unique<AcceleratorLookup>(context->GetCurrentTable()));
        }
    }
}

QString CKeyboardMgr::CommandName(const QString& menuText)
{
    QString name = menuText;
    // "&Save\tCtrl+S" becomes "Save". A tab at index 0 cuts nothing and stays in the name, as the
    // filter below does not remove tabs.
    if (const qsizetype tab = name.indexOf(u'\t'); tab > 0) {
        name.truncate(tab);
    }
    // Different texts can end up with the same name, such as "Log-in" and "Login"; a search by
    // name then returns the first.
    name.removeIf([](QChar c) {
        switch (c.unicode()) {
        case u' ':
        case u'/':
        case u'\\':
        case u'(':
        case u')':
        case u'-':
        case u'.':
        case u'&':
            return true;
        default:
            return false;
        }
    });
    return name;
}

QString CKeyboardMgr::KeyText(const AcceleratorResource& entry)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, entry.flags & AcceleratorResource::Shift);
    modifiers.setFlag(Qt::ControlModifier, entry.flags & AcceleratorResource::Control);
    modifiers.setFlag(Qt::AltModifier, entry.flags & AcceleratorResource::Alt);
    QString text = modifiers ? ModifierText(modifiers) : QString();
    if (entry.key != 0) {
        // Converting here lets character entries be shown too. A key that has no Qt equivalent
        // adds nothing, leaving just the modifier text.
        const QKeyCombination key = virtual_keys::QtKeyFromVirtualKey(WithVirtualKey(entry).key);
        if (key.key() != Qt::Key_unknown) {
            text += QKeySequence(key).toString(QKeySequence::NativeText);
        }
    }
    return text;
}
