#pragma once

// The About box: the program's version and the memory figures of the system and the process.

#include <QList>
#include <QString>

#include <utility>

class QWidget;
struct MemoryStatus;

/// The version text, "8.00.0412".
QString GetVersionText();

/// The About box's seven memory lines as (control id, text), in the order of the lines: the
/// memory load, the physical memory and its free part, the swap space and its free part, the
/// address space and its free part. Sizes are in kilobytes; a free part shows its share of the
/// total as a whole percentage, and no percentage when the total is 0.
QList<std::pair<int, QString>> AboutMemoryLines(const MemoryStatus& status);

/// Shows the About box over `owner` with the memory figures of now (on the handheld, full
/// screen from its own template); 0.
int DoMainWndAbout(QWidget* owner);
