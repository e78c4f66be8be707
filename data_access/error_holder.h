#pragma once

#include "rowmill_export.h"

#include <QString>
#include <QtGlobal>

class QSqlError;
enum class VOEngine;

/// HRESULT-style result codes that callers test.
/// Codes are 32-bit values held sign-extended in a `long`, so failures are negative.
namespace vo_hr {
constexpr long FromBits(quint32 bits)
{
    return static_cast<qint32>(bits);
}
inline constexpr long kOk = 0;
inline constexpr long kFail = FromBits(0x80004005u);               // E_FAIL
inline constexpr long kUnexpected = FromBits(0x8000FFFFu);         // E_UNEXPECTED
inline constexpr long kInvalidArg = FromBits(0x80070057u);         // E_INVALIDARG
inline constexpr long kException = FromBits(0x80020009u);          // DISP_E_EXCEPTION
inline constexpr long kClassNotRegistered = FromBits(0x80040154u); // missing driver
inline constexpr long kNoSuchTable = FromBits(0x80040E37u);
inline constexpr long kObjectClosed = FromBits(0x800A0E78u);
inline constexpr long kNoCurrentRecord = FromBits(0x800A0BCDu);
inline constexpr long kItemNotFound = FromBits(0x800A0CC1u);
inline constexpr long kNotUpdatable = FromBits(0x800A0CB3u);
inline constexpr long kRowNotFound = FromBits(0x80040E38u);
} // namespace vo_hr

/// A failure as the database layer hands it over: the result code and, when the layer knows
/// them, the source and description. Empty texts get the holder's defaults.
struct VOErrorReport {
    long code = vo_hr::kFail;
    QString source;
    QString description;
};

/// The last-error holder of every database wrapper: result code and the message, source and
/// description texts of the last recorded failure. Nothing is ever thrown out of the library;
/// failures end up here.
class ROWMILL_EXPORT CVOError {
public:
    CVOError() = default;
    CVOError(const CVOError& other);
    CVOError& operator=(const CVOError& other);
    virtual ~CVOError();

    long GetLastError() const { return m_code; }
    const QString& GetLastErrorMessage() const { return m_message; }
    const QString& GetLastErrorSource() const { return m_source; }
    const QString& GetLastErrorDescription() const { return m_description; }
    /// The code (decimal and hexadecimal) and the three texts in one text of at most 1023
    /// characters.
    const QString& GetLastErrorInfo();

    void SetLastError(long code) { m_code = code; }
    /// A null text changes nothing.
    void SetLastErrorMessage(const char* text);
    void SetLastErrorSource(const char* text);
    void SetLastErrorDescription(const char* text);

    /// Takes over another holder's code and texts.
    void CopyErrorFrom(const CVOError& other);

    /// The standard message of a result code.
    static QString MessageForCode(long code);

protected:
    /// Records a bare result code, with the default source and description.
    virtual void ProcessErrors(long code);
    /// Records a failure with the texts the database layer gave.
    virtual void ProcessErrors(const VOErrorReport& error);
    /// Records a Qt Sql failure under its mapped result code.
    void ProcessSqlError(const QSqlError& error, VOEngine engine);

private:
    long m_code = 0;
    QString m_message;
    QString m_source;
    QString m_description;
    QString m_info;
};

/// Base of the wrappers that need the database layer ready before they make their objects.
/// Qt Sql needs no per-process start, so the layer counts as ready from the first use on.
class ROWMILL_EXPORT COMConsumer : public CVOError {
public:
    COMConsumer();

    static bool IsComInitialized();

protected:
    static void InitComOnce();
};
