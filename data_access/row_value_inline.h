#pragma once

#include <QVariant>

// A row value's type and null flag read from the variant's own fields. QVariant's typeId() and
// isNull() are calls into the library, and a load asks both for every column of every row; for
// the values rows hold (numbers, texts, bytes) these answer the same.

/// The value's type id; QMetaType::UnknownType for an invalid variant.
inline int RowValueTypeId(const QVariant& value)
{
    return value.data_ptr().typeId();
}

/// True for a NULL: an invalid variant, or a type without a value.
inline bool RowValueIsNull(const QVariant& value)
{
    const QVariant::DataPtr& d = value.data_ptr();
    return d.is_null || d.packedType == 0;
}
