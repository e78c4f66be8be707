#pragma once

#include "resources/resource_module.h"
#include "shell/frame/keyboard_nodes.h"

#include <QList>
#include <QString>

#include <memory>

class QKeyEvent;

/// The desktop program's user-definable keyboard shortcuts. Each named keyboard context is built
/// from one menu (its commands by category) and has a default accelerator table, the current
/// one and the key table built from it; only the active context translates key presses. The
/// current tables are kept in the profile, one section "Accels<context>" each, in the stored
/// accelerator form (flags byte, 16-bit Windows virtual key, 16-bit command).
class CKeyboardMgr {
public:
    CKeyboardMgr();
    /// The tables are saved by the window's closing (SaveAccelerators), not here.
    virtual ~CKeyboardMgr();
    CKeyboardMgr(const CKeyboardMgr&) = delete;
    CKeyboardMgr& operator=(const CKeyboardMgr&) = delete;

    /// Builds the context `name` from `menu` in place of any context of that name: one category
    /// per top-level pop-up, the defaults (a character entry becomes its virtual key), and the
    /// current table from the profile, else from the defaults. 0, with nothing changed, when
    /// there is no menu; else 1.
    int AddContext(const MenuResource* menu, const QString& name,
                   const QList<AcceleratorResource>& defaults);

    /// The first context, category or command with exactly that name (or command id); null
    /// when there is none.
    CKeyboardContext* FindContext(const QString& name) const;
    CKeyboardCategory* FindCategory(const QString& context, const QString& category) const;
    CKeyboardCmd* FindCommandByName(const QString& context, const QString& category,
                                    const QString& command) const;
    CKeyboardCmd* FindCommandById(const QString& context, const QString& category,
                                  int commandId) const;

    /// The contexts, in the order they were added.
    const CKeyboardObj& GetRoot() const { return m_root; }

    /// Makes `name` the active context, whether or not such a context exists.
    void SetActiveContext(const QString& name) { m_strActiveContext = name; }
    const QString& GetActiveContext() const { return m_strActiveContext; }

    /// The command that the active context's key table gives a key press; 0 for a key release,
    /// when the active context does not exist or has no keys, or when no entry matches.
    int TranslateAccelerator(const QKeyEvent& event) const;

    /// Reads the saved table of `context` into `entries`. False when none was ever saved; true
    /// otherwise, also for a saved table of no entries.
    bool LoadAccelerators(QList<AcceleratorResource>& entries, const QString& context) const;

    /// Writes the current table of every named context to the profile. 1 when every value was
    /// written, 0 when a write failed or no profile is installed (the remaining values are
    /// still written).
    int SaveAccelerators() const;

    /// The current table of `context` becomes a copy of its default table.
    void ResetContext(const QString& context);

    /// Rebuilds every context's key table from its current table.
    void RebuildAcceleratorTables();

    /// The command name of a menu text: the text up to its first tab (unless the text begins
    /// with one), without blanks and the characters / \ ( ) - . &.
    static QString CommandName(const QString& menuText);

    /// The text of a key: the names of Ctrl, Alt and Shift as held, each followed by "+", then
    /// the key's name (nothing for key 0). Names come from Qt, in the user's language.
    static QString KeyText(const AcceleratorResource& entry);

private:
    void AddMenuItems(CKeyboardCategory& category, const QList<MenuItemResource>& items,
                      QString& path);
    void RestoreCurrentTable(CKeyboardContext& context);

    QString m_strActiveContext;
    CKeyboardObj m_root;
};
