#pragma once

// Small stand-ins shared by the toolbar and menu tests: a command registry and image strips.

#include "shell/base/command_actions.h"
#include "shell/frame/toolbar_arrangement.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QList>

#include <initializer_list>
#include <memory>

/// The actions of a few command ids, as the main window's registry gives them.
class TestCommands {
public:
    explicit TestCommands(std::initializer_list<int> ids);

    /// The action of `id`, null for an id the registry lacks.
    QAction* operator()(int id) const { return m_actions.value(id).get(); }
    CommandActionLookup Lookup() const;

private:
    QHash<int, std::shared_ptr<QAction>> m_actions;
};

/// A separator in a toolbar's button list.
inline const ToolbarButtonInfo kSeparatorButton{};

/// The colour that toolbar strips mark transparent.
inline constexpr QRgb kStripTransparent = 0xFF00FF00;

/// A strip of 16 x 16 cells of the given colours, each with a transparent 4 x 4 square in its
/// middle (pixels 6 to 9).
QImage Strip(const QList<QRgb>& colours);
