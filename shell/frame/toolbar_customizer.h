#pragma once

#include "shell/frame/toolbar_arrangement.h"

/// What a toolbar's owner answers while the user customises the bar.
class ToolbarCustomizeHost {
public:
    virtual ~ToolbarCustomizeHost() = default;

    /// The button offered at `index` with its text; false past the last, which ends the list.
    virtual bool GetButtonInfo(int index, ToolbarButtonInfo& info) const = 0;
    /// Whether a button may be inserted before `index` / the button at `index` removed.
    virtual bool QueryInsert(int index) const = 0;
    virtual bool QueryDelete(int index) const = 0;
    /// The arrangement changed: the bar takes it and the window lays itself out again.
    virtual void ToolbarChange(const ToolbarButtons& buttons) = 0;
    /// The stored arrangement to go back to.
    virtual ToolbarButtons Reset() = 0;
    /// Customisation ended with `buttons`: the arrangement is stored.
    virtual void EndCustomize(const ToolbarButtons& buttons) = 0;
};

/// The rules of the customise dialog: the buttons on the bar, the buttons that can be added
/// (a separator, always, and every offered button not on the bar), and the changes between
/// them. Each change is handed to the host at once; a refused change changes nothing.
class ToolbarCustomizer {
public:
    /// `current` is the bar's arrangement; the offered buttons are read from the host now.
    ToolbarCustomizer(ToolbarCustomizeHost& host, const ToolbarButtons& current);

    /// The buttons that can be added: the separator first, then the offered buttons that are
    /// not on the bar, in the order they are offered.
    const ToolbarButtons& Available() const { return m_available; }
    /// The buttons on the bar, each with the text of its offered button.
    const ToolbarButtons& Current() const { return m_current; }

    /// Inserts available button `available` before current button `before` (the count: at
    /// the end).
    bool CanAdd(int available, int before) const;
    bool Add(int available, int before);
    bool CanRemove(int index) const;
    bool Remove(int index);
    bool CanMoveUp(int index) const;
    bool MoveUp(int index);
    bool CanMoveDown(int index) const;
    bool MoveDown(int index);
    /// Goes back to the host's stored arrangement.
    void Reset();
    /// Ends the customisation; later calls do nothing.
    void End();

private:
    bool Move(int from, int to);
    void SetCurrent(const ToolbarButtons& buttons);
    void Changed();
    void RebuildAvailable();

    ToolbarCustomizeHost& m_host;
    ToolbarButtons m_offered;
    ToolbarButtons m_current;
    ToolbarButtons m_available;
    bool m_ended = false;
};
