#pragma once

class QTreeWidget;

/// Draws grid lines in `list`: a thin line below each row and between its columns.
void ShowGridLines(QTreeWidget* list);

/// Gives `list` the look and feel of the program's pick lists: rows separated by grid lines
/// (unless `gridLines` is false, as on the handheld) and, with `trackSelect`, the row under the
/// mouse made the current one, so that the click that follows picks what the user points at.
void SetUpPickList(QTreeWidget* list, bool trackSelect, bool gridLines = true);
