#pragma once

#include "resources/resource_module.h"

#include <QList>

/// The keys of the main window's two keyboard contexts before the user changes them. Entries
/// without the virtual-key flag hold a lower-case character, which the keyboard manager turns
/// into the key that types it.
QList<AcceleratorResource> DefaultMainAccelerators();
QList<AcceleratorResource> DefaultReportsAccelerators();
