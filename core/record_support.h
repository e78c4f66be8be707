#pragma once

// Small steps that every stored record class shares: naming its schema columns from the string
// table, recording a value its load cannot convert, and handing a blob's bytes to a caller.

#include "data_access/record_base.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

class CVORecordset;

/// Fills the column names of a record class's schema from the string table. The names are kept
/// in `storage` (one entry per column, owned by the record class for the life of the process),
/// so the library's `pszName` pointers stay valid. Runs only while the first name is unset.
void FillSchemaNames(_VORECCOL* schema, int count, QByteArray* storage);

/// A text as a column value: a null text becomes the empty text, which the database keeps as
/// a text rather than as NULL.
QVariant TextColumnValue(const QString& text);

/// Records in the set's error holder that a column of the current row could not be converted
/// to the type the record keeps: the damaged-row code, with `sourceId`'s text as source.
void RecordConversionFailure(CVORecordset* set, quint32 sourceId);

/// Hands a serialised record to a caller of `Serialize`: a buffer from the global operator new,
/// which the caller frees with the global operator delete. False for a null out-pointer or a
/// blob too large for an int length.
bool HandOutBlob(const QByteArray& blob, unsigned char** data, int* size);
