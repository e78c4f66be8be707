#pragma once

// Stand-in for what the document provides to reports until the document itself is built: the
// list form in which records are passed. The document's own definition replaces this header.

#include "core/record_mode.h"

#include <QStringList>

/// Record identifiers (32 upper-case hexadecimal digits each), the form in which views,
/// reports and commands pass a set of records.
using UnivDataRefCol = QStringList;
