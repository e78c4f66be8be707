#pragma once

// What the keyboard customisation dialog shows and does, kept apart from its window: the
// contexts, categories and commands of the keyboard manager, the keys of the selected command,
// the key the user presses in the new-key field and where that key is assigned now, and the
// Assign, Remove and Reset actions on the selected context's current accelerator table.

#include "resources/resource_module.h"

#include <QString>
#include <QStringList>
#include <Qt>

class CCommandInfoMap;
class CKeyboardContext;
class CKeyboardMgr;
class QWidget;

class KeyboardCustomizer {
public:
    /// `info` gives the commands' descriptions; without it they are empty.
    KeyboardCustomizer(CKeyboardMgr& manager, const CCommandInfoMap* info);

    /// Lists the contexts and selects the first one (with its first category and command).
    void Open();
    /// Selects a context: its categories, the first category with its commands, and the first
    /// command with its keys.
    void SelectContext(const QString& context);
    /// Selects a category of the selected context: its commands, none of them selected.
    void SelectCategory(const QString& category);
    /// Selects a command of the selected category and shows its keys.
    void SelectCommand(const QString& command);

    /// A key went down in the new-key field with `modifiers` held. A modifier alone shows its
    /// text and captures nothing; any other key is captured for the selected command.
    void KeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    /// A key came up; with nothing captured, the field shows the modifiers still held.
    void KeyUp(int qtKey, Qt::KeyboardModifiers modifiers);

    /// Assign is offered only while the captured key is unassigned in the selected context.
    bool CanAssign() const;
    /// Adds the captured key for the selected command to the context's current table.
    void Assign();
    /// Remove is offered while one of the selected command's keys is selected.
    bool CanRemove(int keyRow) const;
    /// Removes the key shown in row `keyRow` of the selected command's keys.
    void Remove(int keyRow);
    /// After the user confirmed: the selected context's keys become its default keys.
    void ResetContext();
    /// Asks whether to reset the selected context; true on Yes.
    static bool ConfirmReset(QWidget* owner);
    /// The dialog closes (OK or Cancel alike): the manager's key tables are rebuilt from the
    /// current tables, so the changes work at once.
    void Close();

    const QStringList& Contexts() const { return m_contexts; }
    const QStringList& Categories() const { return m_categories; }
    const QStringList& Commands() const { return m_commands; }
    const QString& SelectedContext() const { return m_context; }
    const QString& SelectedCategory() const { return m_category; }
    const QString& SelectedCommand() const { return m_command; }
    /// The key texts of the selected command, in the order of the context's current table.
    const QStringList& CommandKeys() const { return m_keys; }
    const QString& Description() const { return m_description; }
    /// What the new-key field shows.
    const QString& NewKeyText() const { return m_newKeyText; }
    /// Where the captured key is assigned now: "[unassigned]" or "[category] command"; shown
    /// only while `IsAssignmentShown()`.
    const QString& AssignmentText() const { return m_assignment; }
    bool IsAssignmentShown() const { return m_assignmentShown; }
    /// The key captured for the selected command; flags and key 0 while nothing is captured.
    const AcceleratorResource& Captured() const { return m_captured; }

private:
    CKeyboardContext* Context() const;
    int SelectedCommandId() const;
    void ClearKeyDisplay();
    void FillCategories();
    void FillCommands();
    void ShowCommandKeys();
    void ShowAssignment();

    CKeyboardMgr& m_manager;
    const CCommandInfoMap* m_info;
    QStringList m_contexts;
    QStringList m_categories;
    QStringList m_commands;
    QString m_context;
    QString m_category;
    QString m_command;
    QStringList m_keys;
    QString m_description;
    QString m_newKeyText;
    QString m_assignment;
    bool m_assignmentShown = false;
    AcceleratorResource m_captured{0, 0, 0};
};
