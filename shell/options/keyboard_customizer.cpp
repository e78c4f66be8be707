/*
 * Holds the state behind keyboard customization: the chosen context, category and command, the
 * keys of that command, and the key being captured. Selections narrow from context to command, and
 * each one clears the key display so that nothing from an earlier choice remains. A pressed key is
 * captured, looked up in the context's current table, and can be assigned only if it is free
 * there. Assign and Remove edit that table directly; Close then has the manager rebuild its
 * accelerator tables. Open has to come first, as it loads the contexts.
 */
#include "shell/options/keyboard_customizer.h"

#include "core/pulldowns/command_info_map.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "resources/string_ids.h"
#include "shell/frame/accelerator_lookup.h"
#include "shell/frame/keyboard_manager.h"

#include <algorithm>

namespace {

// A null node gives an empty list, so callers can pass the result of a failed lookup straight in.
QStringList ChildNames(const CKeyboardObj* node)
{
    QStringList names;
    if (!node) {
        return names;
    }
    for (qsizetype i = 0; i < node->GetSize(); ++i) {
        names << node->GetAt(i)->GetName();
    }
    return names;
}

bool IsModifierKey(int qtKey)
{
    return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt;
}

/// The modifiers held as a key event reports them. The event of a modifier key itself does
/// not always count that key (pressed) or still counts it (released), so the key decides.
Qt::KeyboardModifiers HeldModifiers(int qtKey, Qt::KeyboardModifiers modifiers, bool down)
{
    const auto own = qtKey == Qt::Key_Shift     ? Qt::ShiftModifier
                     : qtKey == Qt::Key_Control ? Qt::ControlModifier
                     : qtKey == Qt::Key_Alt     ? Qt::AltModifier
                                                : Qt::NoModifier;
    if (own != Qt::NoModifier) {
        // Pressing Ctrl sets the control flag even if the event leaves it out, and releasing it
        // clears the flag even if the event still reports it; other modifiers pass through
        // unchanged.
        modifiers.setFlag(own, down);
    }
    return modifiers;
}

} // namespace

KeyboardCustomizer::KeyboardCustomizer(CKeyboardMgr& manager, const CCommandInfoMap* info)
    : m_manager(manager)
    , m_info(info)
{
}

void KeyboardCustomizer::Open()
{
    ClearKeyDisplay();
    m_commands.clear();
    m_categories.clear();
    m_contexts = ChildNames(&m_manager.GetRoot());
    if (!m_contexts.isEmpty()) {
        SelectContext(m_contexts.first());
    }
}

// Selects the first category and its first command as well, so the dialog has something to show at
// once. The order matters: FillCategories looks up m_context and FillCommands also needs
// m_category. A context without categories ends up with no category and no command.
void KeyboardCustomizer::SelectContext(const QString& context)
{
    ClearKeyDisplay();
    m_context = context;
    m_category.clear();
    m_command.clear();
    m_commands.clear();
    FillCategories();
    if (m_categories.isEmpty()) {
        return;
    }
    m_category = m_categories.first();
    FillCommands();
    if (!m_commands.isEmpty()) {
        SelectCommand(m_commands.first());
    }
}

// Unlike SelectContext, this leaves the command empty, so no keys are shown and a captured key has
// no command to run until one is chosen.
void KeyboardCustomizer::SelectCategory(const QString& category)
{
    ClearKeyDisplay();
    m_category = category;
    m_command.clear();
    FillCommands();
}

void KeyboardCustomizer::SelectCommand(const QString& command)
{
    m_command = command;
    ShowCommandKeys();
}

// A nonzero key in m_captured means that a capture is complete, and the next press starts over.
// Modifiers alone only update the text, so holding Ctrl and then pressing a letter shows the
// modifier first and the full combination afterwards.
void KeyboardCustomizer::KeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (m_captured.key != 0) {
        m_captured = {0, 0, 0};
        m_assignmentShown = false;
    }
    const Qt::KeyboardModifiers held = HeldModifiers(qtKey, modifiers, true);
    if (IsModifierKey(qtKey)) {
        m_newKeyText = CKeyboardMgr::KeyText(AcceleratorFromKey(0, held));
        return;
    }
    AcceleratorResource key = AcceleratorFromKey(qtKey, held);
    // A key with no virtual key cannot be stored: it shows its modifiers only.
    if (key.key == 0) {
        m_newKeyText = CKeyboardMgr::KeyText(key);
        return;
    }
    // The command is stored at the moment of the press. It cannot go stale, because every change
    // of selection clears the captured key.
    key.commandId = SelectedCommandId();
    m_captured = key;
    m_newKeyText = CKeyboardMgr::KeyText(key);
    ShowAssignment();
}

void KeyboardCustomizer::KeyUp(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Once a key is captured, releasing it or its modifiers leaves the text alone; before that,
    // the text follows the modifiers still held.
    if (m_captured.key == 0) {
        m_newKeyText =
            CKeyboardMgr::KeyText(AcceleratorFromKey(0, HeldModifiers(qtKey, modifiers, false)));
    }
}

bool KeyboardCustomizer::CanAssign() const
{
    // The displayed text doubles as the state: only ShowAssignment sets it to the unassigned
    // string, and only when the key is not in the table.
    return m_assignmentShown && m_assignment == GetResString(ids::IDS_UNASSIGNED_KEY);
}

void KeyboardCustomizer::Assign()
{
    CKeyboardContext* context = Context();
    // Without a command there is nothing the key could run.
    if (!CanAssign() || !context || m_captured.key == 0 || m_captured.commandId == 0) {
        return;
    }
    context->GetCurrentTable().append(m_captured);
    // Refreshing lists the new key and also clears the capture, so a second Assign does nothing
    // until another key is pressed.
    ShowCommandKeys();
}

bool KeyboardCustomizer::CanRemove(int keyRow) const
{
    return keyRow >= 0 && keyRow < m_keys.size();
}

void KeyboardCustomizer::Remove(int keyRow)
{
    CKeyboardContext* context = Context();
    const int command = SelectedCommandId();
    if (!CanRemove(keyRow) || !context || command == 0) {
        return;
    }
    // The rows list the command's keys in table order, so row k is its k-th entry.
    QList<AcceleratorResource>& table = context->GetCurrentTable();
    int row = 0;
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The command test comes first, so the counter advances only on this command's entries.
        // With commands 7, 9, 7 in the table and row 1 chosen for command 7, index 0 raises the
        // counter to 1, index 1 is skipped and index 2 is removed.
        if (table.at(i).commandId == command && row++ == keyRow) {
            table.removeAt(i);
            break;
        }
    }
    ShowCommandKeys();
}

void KeyboardCustomizer::ResetContext()
{
    if (!Context()) {
        return;
    }
    m_manager.ResetContext(m_context);
    // The key list is built from the current table, so it has to be read again after the reset.
    ShowCommandKeys();
}

bool KeyboardCustomizer::ConfirmReset(QWidget* owner)
{
    return AppMessageBox(owner, GetResString(ids::IDS_RESET_KEY_ASSIGNMENTS),
                         GetResString(ids::IDS_HOURLOOM_25662),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Edits change only the contexts' current tables until this call, so it must follow the last of
// them.
void KeyboardCustomizer::Close()
{
    m_manager.RebuildAcceleratorTables();
}

CKeyboardContext* KeyboardCustomizer::Context() const
{
    return m_context.isEmpty() ? nullptr : m_manager.FindContext(m_context);
}

// Returns 0 for no command, both when none is selected and when the name is not found; the callers
// rely on 0 never being a real command.
int KeyboardCustomizer::SelectedCommandId() const
{
    if (m_command.isEmpty()) {
        return 0;
    }
    const CKeyboardCmd* command = m_manager.FindCommandByName(m_context, m_category, m_command);
    return command ? command->GetCommandId() : 0;
}

void KeyboardCustomizer::ClearKeyDisplay()
{
    m_description.clear();
    m_keys.clear();
    m_newKeyText.clear();
    m_captured = {0, 0, 0};
    m_assignment.clear();
    m_assignmentShown = false;
}

void KeyboardCustomizer::FillCategories()
{
    m_categories = ChildNames(Context());
}

void KeyboardCustomizer::FillCommands()
{
    m_commands = ChildNames(m_manager.FindCategory(m_context, m_category));
}

// Clearing comes first, so the early return leaves an empty display instead of the previous
// command's keys. Keys are added in table order, which Remove depends on to turn a row back into
// an entry.
void KeyboardCustomizer::ShowCommandKeys()
{
    ClearKeyDisplay();
    const int command = SelectedCommandId();
    const CKeyboardContext* context = Context();
    if (command == 0 || !context) {
        return;
    }
    for (const AcceleratorResource& entry : context->GetCurrentTable()) {
        if (entry.commandId == command) {
            m_keys << CKeyboardMgr::KeyText(entry);
        }
    }
    if (m_info) {
        m_description = m_info->GetDescription(static_cast<unsigned short>(command));
    }
}

// Looks up the captured key, so KeyDown sets m_captured before calling. Without a context or
// category the assignment stays hidden, which also keeps CanAssign false.
void KeyboardCustomizer::ShowAssignment()
{
    const CKeyboardContext* context = Context();
    if (!context || m_category.isEmpty()) {
        return;
    }
    m_assignmentShown = true;
    const auto& table = context->GetCurrentTable();
    const auto entry = std::find_if(table.cbegin(), table.cend(), [this](const auto& accel) {
        // The command is left out of the comparison: a key belongs to at most one command per
        // context here, so one already held by the selected command counts as taken too.
        return accel.flags == m_captured.flags && accel.key == m_captured.key;
    });
    if (entry == table.cend()) {
        m_assignment = GetResString(ids::IDS_UNASSIGNED_KEY);
        return;
    }
    // A key in the table is taken even when its command is in no category: no text then.
    m_assignment.clear();
    for (qsizetype i = 0; i < context->GetSize(); ++i) {
        const QString& category = context->GetAt(i)->GetName();
        if (const CKeyboardCmd* command =
                m_manager.FindCommandById(m_context, category, entry->commandId)) {
            // The categories are tried in order and the first one holding the command supplies the
            // name, as in "[File] Open". Both arguments go into a single arg call, so a percent
            // sign and digit in a category name is not replaced.
            m_assignment = QStringLiteral("[%1] %2").arg(category, command->GetName());
            return;
        }
    }
}
