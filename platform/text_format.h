#pragma once

// Fills the string table's printf-style texts ("%s", "%d", "%04d", "%ld", "%lu", "%X", "%.2f",
// "%%", ...) with typed arguments. Each placeholder is checked against its argument, numbers
// never follow the process locale, and user text is only ever an argument, never a format.

#include <QChar>
#include <QString>
#include <QStringView>

#include <concepts>
#include <initializer_list>
#include <optional>

/// One argument of a format: an integer, a floating-point number, a text or a character.
class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Double, Text, Char };

    template <std::signed_integral T>
    FormatArg(T value)
        : m_kind(Kind::Integer)
        , m_integer(static_cast<qint64>(value))
    {
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T value)
        : m_kind(Kind::Unsigned)
        , m_integer(static_cast<qint64>(value))
    {
    }
    FormatArg(double value)
        : m_kind(Kind::Double)
        , m_double(value)
    {
    }
    FormatArg(const QString& text)
        : m_kind(Kind::Text)
        , m_text(text)
    {
    }
    FormatArg(const char16_t* text)
        : m_kind(Kind::Text)
        , m_text(QString::fromUtf16(text))
    {
    }
    FormatArg(QChar ch)
        : m_kind(Kind::Char)
        , m_text(ch)
    {
    }

    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_integer; }
    double number() const { return m_double; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    qint64 m_integer = 0;
    double m_double = 0.0;
    QString m_text;
};

/// The filled text, or nothing when a placeholder does not match its argument, an argument is
/// missing or left over, or the format is malformed; `error` then says which.
std::optional<QString> TryFormatText(QStringView format, std::initializer_list<FormatArg> args,
                                     QString* error = nullptr);

/// The filled text. A mismatch is a programming error: it is reported on the error channel and
/// the format comes back unfilled, so no argument is ever read as the wrong type.
QString FormatText(QStringView format, std::initializer_list<FormatArg> args);
