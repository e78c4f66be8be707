#pragma once

// The handheld's choice of toolbar buttons: the buttons a bar shows, in order, and those it
// hides, kept in the profile as the command ids of the shown buttons under "<name> 0",
// "<name> 1", ... with -1 after the last.

#include "shell/frame/toolbar_arrangement.h"

#include <QList>
#include <QString>

class CWrapFixedToolBar;

class ToolbarButtonSet {
public:
    /// Reading stops after this many entries, whatever the profile holds.
    static constexpr int kMaxStoredButtons = 256;
    /// The entry after the last shown button.
    static constexpr int kEnd = -1;

    /// Every button of `buttons` shown, none hidden; `toolbar` (may be null) is the bar the set
    /// is applied to.
    void Attach(const ToolbarButtons& buttons, CWrapFixedToolBar* toolbar);

    const ToolbarButtons& Visible() const { return m_visible; }
    const ToolbarButtons& Hidden() const { return m_hidden; }
    CWrapFixedToolBar* Toolbar() const { return m_toolbar; }

    /// The profile entry of position `position`: "<name> <position>".
    static QString EntryName(const QString& name, int position);
    /// The ids stored under `section`: from position 0 up to the first -1 or missing entry, at
    /// most kMaxStoredButtons of them.
    static QList<int> ReadStoredIds(const QString& section, const QString& name);
    /// The ids to store: the shown buttons' commands (0 for a separator), then -1.
    QList<int> StoredIds() const;
    /// Writes StoredIds() under `section`; false when the profile refused a write.
    bool Save(const QString& section, const QString& name) const;

    /// Takes a stored arrangement: with ids, the buttons named in order (0 a new separator; an
    /// id that is neither hidden nor shown is skipped; every other button hidden). Without ids,
    /// the `defaultHidden` buttons are hidden (never the first) and doubled separators removed.
    /// True when the buttons changed and are to be applied.
    bool Restore(const QList<int>& storedIds, const QList<int>& defaultHidden);

    /// Shows a hidden button at the end of the shown ones. Row 0 of the hidden list stands for a
    /// separator, which stays offered; row r > 0 is hidden button r - 1. False for no such row.
    bool ShowHidden(int hiddenRow);
    /// Hides the shown button `index`: a separator is dropped, a button goes to the end of the
    /// hidden ones. False for no such button.
    bool HideVisible(int index);
    /// Swaps shown button `index` with the one before / after it; false at the ends.
    bool MoveUp(int index);
    bool MoveDown(int index);

    /// Puts the shown buttons on the toolbar; false without one.
    bool Apply() const;

    bool operator==(const ToolbarButtonSet&) const = default;

private:
    ToolbarButtons m_visible;
    ToolbarButtons m_hidden;
    CWrapFixedToolBar* m_toolbar = nullptr;
};
