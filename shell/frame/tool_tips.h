#pragma once

// The main window's tool tips: pale yellow, wrapped to a narrow box, and shown while the pointer
// rests on the control.

class QHelpEvent;
class QWidget;

/// Gives the program's tool tips their colours.
void StyleToolTips();

/// Shows a widget's tool tip wrapped to the tips' width; false when it has none.
bool ShowWrappedToolTip(QWidget* widget, QHelpEvent* event);
