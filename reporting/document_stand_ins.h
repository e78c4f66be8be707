#pragma once

// Stand-ins for what the document provides to reports until the document itself is built: the
// list form in which records are passed, and the program's current record kind. The document's
// own definitions replace this header.

#include <QStringList>

/// Record identifiers (32 upper-case hexadecimal digits each), the form in which views,
/// reports and commands pass a set of records.
using UnivDataRefCol = QStringList;

/// The current record kind of the program: 1 time records, 2 expense records.
inline int g_nRecordKind = 1;
