#pragma once

// What the files of the document share: the form in which it keeps identifiers, and the record
// of each kind.

#include "data_access/record_id.h"

#include <QString>

#include <memory>

class CVORec;

namespace document_parts {

/// Identifiers are kept and compared in upper case.
inline QString Key(const QString& id)
{
    return UpperCaseId(id);
}

/// A new empty record of the class a kind index (0 time, 1 expense) stores.
std::unique_ptr<CVORec> NewRecord(int kindIndex);

} // namespace document_parts
