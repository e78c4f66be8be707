/*
 * Converts loosely typed call arguments to the type a parameter declares. CoerceArgument picks the
 * rule by VarType: numbers, colors and booleans go through toInteger with a range for the target,
 * dates through toDate, while text and object pointers must already have the right type or be left
 * empty.
 */
#include "day_control/com/dispatch.h"

#include <QDateTime>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

const QDate kOleEpoch(1899, 12, 30);

/// Automation rounds a fraction to the nearest integer, halves to even.
HRESULT toInteger(const QVariant& in, qint64 minimum, qint64 maximum, qint64* out)
{
    switch (in.metaType().id()) {
    // True becomes -1, the value of VARIANT_TRUE, and skips the range check; as a Color it ends up
    // as 0xFFFFFFFF.
    case QMetaType::Bool:
        *out = in.toBool() ? -1 : 0;
        return S_OK;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::LongLong:
    case QMetaType::Long:
        *out = in.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong value = in.toULongLong();
        // Tested before the cast, since a value above the qint64 maximum would turn negative and
        // could then pass the range check at the end.
        if (value > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<qint64>(value);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range applies to the
        // rounded value, so 2147483647.4 still fits a Long; NaN and infinities count as overflow.
        const double value = std::nearbyint(in.toDouble());
        if (!std::isfinite(value) || value < static_cast<double>(minimum) ||
            value > static_cast<double>(maximum)) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<qint64>(value);
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    return (*out < minimum || *out > maximum) ? DISP_E_OVERFLOW : S_OK;
}

HRESULT toDate(const QVariant& in, QVariant* out)
{
    switch (in.metaType().id()) {
    case QMetaType::QDateTime:
        *out = OleDateFromDateTime(in.toDateTime());
        return S_OK;
    // A bare time becomes a fraction of day zero: 06:00 is 21600000 / 86400000 = 0.25.
    case QMetaType::QTime:
        *out = in.toTime().msecsSinceStartOfDay() / 86400000.0;
        return S_OK;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        *out = in.toDouble();
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

DATE OleDateFromDateTime(const QDateTime& dateTime)
{
    // For 18:00 on 29 December 1899, days is -1 and the fraction 0.75, which gives -1.75; adding
    // them would give -0.25.
    const qint64 days = kOleEpoch.daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the integer part counts back while the fraction still counts forward.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

HRESULT CoerceArgument(const QVariant& in, VarType type, QVariant* out)
{
    qint64 integer = 0;
    HRESULT hr = S_OK;
    switch (type) {
    case VarType::Long:
        // The output is written even when toInteger fails, for example as 0 after a type mismatch,
        // so only the result code tells whether it counts.
        hr = toInteger(in, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                       &integer);
        *out = static_cast<int>(integer);
        return hr;
    case VarType::Color:
        // The range spans signed and unsigned 32-bit values, so a color passed as a negative int
        // keeps its bit pattern: -2147483643 becomes 0x80000005.
        hr = toInteger(in, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max(),
                       &integer);
        *out = static_cast<uint>(static_cast<quint32>(integer));
        return hr;
    case VarType::Bool:
        // A qint16 passes through unchanged, so 5 stays 5, while an int 5 becomes -1 below.
        if (in.metaType().id() == QMetaType::Short) {
            *out = QVariant::fromValue(static_cast<qint16>(in.value<qint16>()));
            return S_OK;
        }
        hr = toInteger(in, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                       &integer);
        *out = QVariant::fromValue(integer != 0 ? VARIANT_TRUE : VARIANT_FALSE);
        return hr;
    case VarType::Date:
        return toDate(in, out);
    case VarType::Bstr:
        if (!in.isValid()) {
            *out = QString();
            return S_OK;
        }
        if (in.metaType().id() != QMetaType::QString) {
            return DISP_E_TYPEMISMATCH;
        }
        *out = in;
        return S_OK;
    case VarType::Dispatch:
        if (!in.isValid()) {
            *out = QVariant::fromValue(ComPtr<IDispatch>());
            return S_OK;
        }
        if (in.metaType() != QMetaType::fromType<ComPtr<IDispatch>>()) {
            return DISP_E_TYPEMISMATCH;
        }
        *out = in;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}
