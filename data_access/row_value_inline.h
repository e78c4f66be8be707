#pragma once

#include "data_access/row_array.h"

#include <QVariant>

#include <climits>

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

/// RowValueInt, with the integers the engines give (int and 64-bit) read in place and the
/// other types left to it.
inline bool RowValueIntInPlace(const QVariant& value, int& out)
{
    if (!RowValueIsNull(value)) {
        const int type = RowValueTypeId(value);
        if (type == QMetaType::LongLong) {
            const qlonglong number = *static_cast<const qlonglong*>(value.constData());
            if (number >= INT_MIN && number <= INT_MAX) {
                out = static_cast<int>(number);
                return true;
            }
            return false;
        }
        if (type == QMetaType::Int) {
            out = *static_cast<const int*>(value.constData());
            return true;
        }
    }
    return RowValueInt(value, out);
}
