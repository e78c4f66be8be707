/*
 * Keeps the last failure of a database wrapper as a code with message, source and description, and
 * fills in standard texts where the database layer gave none. Bare codes and Qt Sql errors both
 * end in the ProcessErrors overload that takes a report, which sets all four together. The setters
 * change one part each and leave the rest as it was.
 */
#include "data_access/error_holder.h"

#include "data_access/rowmill_app.h"
#include "data_access/sql_dialect.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QSqlError>

namespace {

bool comReady = false;

/// Standard messages of the codes the library records.
QString knownMessage(quint32 bits)
{
    switch (bits) {
    case 0x80004005u:
        return QStringLiteral("Unspecified error");
    case 0x8000FFFFu:
        return QStringLiteral("Catastrophic failure");
    case 0x80070057u:
        return QStringLiteral("The parameter is incorrect.");
    case 0x80020009u:
        return QStringLiteral("Exception occurred.");
    case 0x80040154u:
        return QStringLiteral("Class not registered");
    default:
        return {};
    }
}

const QString sourceDefault = QStringLiteral("Windows MDAC/Jet4");

} // namespace

CVOError::CVOError(const CVOError& other)
    : m_code(other.m_code)
    , m_message(other.m_message)
    , m_source(other.m_source)
    , m_description(other.m_description)
    , m_info(other.m_info)
{
}

CVOError& CVOError::operator=(const CVOError& other)
{
    // Takes the code and three texts but not m_info, which GetLastErrorInfo builds afresh on each
    // call.
    CopyErrorFrom(other);
    return *this;
}

CVOError::~CVOError() = default;

const QString& CVOError::GetLastErrorInfo()
{
    // The code is passed twice because the format shows it in decimal and in hexadecimal. The
    // result lives in m_info, so a returned reference shows the new text after the next call.
    const QString info = FormatText(RowmillString(ids::IDS_ERROR_LD_X_MESSAGE_SOURCE),
                                    {m_code, m_code, m_message, m_source, m_description});
    m_info = info.left(1023);
    return m_info;
}

void CVOError::SetLastErrorMessage(const char* text)
{
    // Null keeps the old message, while an empty text replaces it.
    if (text) {
        m_message = QString::fromUtf8(text);
    }
}

void CVOError::SetLastErrorSource(const char* text)
{
    if (text) {
        m_source = QString::fromUtf8(text);
    }
}

void CVOError::SetLastErrorDescription(const char* text)
{
    if (text) {
        m_description = QString::fromUtf8(text);
    }
}

void CVOError::CopyErrorFrom(const CVOError& other)
{
    if (this == &other) {
        return;
    }
    m_code = other.m_code;
    m_message = other.m_message;
    m_source = other.m_source;
    m_description = other.m_description;
}

QString CVOError::MessageForCode(long code)
{
    // Drops the sign extension of a 64-bit long: 0xFFFFFFFF80004005 becomes 0x80004005 and matches
    // its case label.
    const auto bits = static_cast<quint32>(code);
    QString message = knownMessage(bits);
    if (message.isEmpty()) {
        // Codes in this range are numbered from 0x80040200, so 0x80040E37 reads "IDispatch error
        // #3127". 0x80040154 lies below it and has a text of its own.
        if (bits >= 0x80040201u && bits <= 0x8004FFFFu) {
            message = FormatText(u"IDispatch error #%d", {static_cast<int>(bits - 0x80040200u)});
        } else {
            message = FormatText(u"Unknown error 0x%0lX", {code});
        }
    }
    return message.isEmpty() ? QStringLiteral("COM") : message;
}

void CVOError::ProcessErrors(long code)
{
    // Calls the virtual report overload, so a derived class that overrides that one receives bare
    // codes too.
    ProcessErrors(VOErrorReport{code, {}, {}});
}

void CVOError::ProcessErrors(const VOErrorReport& error)
{
    m_code = error.code;
    // The message comes from the code alone, as a report carries no message text.
    m_message = MessageForCode(error.code);
    m_source = error.source.isEmpty() ? sourceDefault : error.source;
    // The reinstall advice stands in for a missing description only: a missing Qt Sql driver
    // comes with a description that names the driver, which says more than the advice.
    m_description = error.description.isEmpty() ? RowmillString(ids::IDS_REINSTALL_DATABASE_DRIVERS)
                                                : error.description;
}

void CVOError::ProcessSqlError(const QSqlError& error, VOEngine engine)
{
    ProcessErrors(SqlDialect::For(engine).MapError(error));
}

COMConsumer::COMConsumer()
{
    if (!comReady) {
        InitComOnce();
    }
}

bool COMConsumer::IsComInitialized()
{
    return comReady;
}

void COMConsumer::InitComOnce()
{
    comReady = true;
}
