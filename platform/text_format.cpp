/*
 * Fills printf-style formats from typed arguments, building the result piece by piece.
 * TryFormatText copies the literal text and, at each placeholder, has parseSpec read the flags,
 * width, precision, length and conversion into a Spec, which fill then matches with the kind of
 * the next argument. The number formatters produce sign and digits, and pad applies the width
 * last. The first problem ends the scan and no partial text is returned; FormatText turns that
 * into a logged message and hands back the raw format.
 */
#include "platform/text_format.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

struct Spec {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    int width = 0;
    // -1 means that no precision was given, which differs from 0: "%f" shows six decimals, "%.0f"
    // none.
    int precision = -1;
    bool wide = false; ///< "ll" or "I64": 64-bit integers
    char16_t conversion = 0;
};

/// The widest field and the longest precision a placeholder may ask for: no text of the
/// program needs more, and a larger one would only cost memory (or overflow).
constexpr int kMaxFieldSize = 1024;

/// Reads the decimal number at `i` into `value`; false when it exceeds kMaxFieldSize.
bool parseFieldSize(QStringView f, qsizetype& i, int& value)
{
    for (; i < f.size() && f[i].isDigit(); ++i) {
        // The bound is checked after each digit, so `value` is at most 1024 before the
        // multiplication and cannot overflow. Digits are added to what `value` already holds, so
        // the caller has to start it at 0.
        value = value * 10 + f[i].digitValue();
        if (value > kMaxFieldSize) {
            return false;
        }
    }
    return true;
}

/// Reads one placeholder after its "%"; returns the position after it, or -1 when malformed
/// or when its width or precision is beyond the bound.
qsizetype parseSpec(QStringView f, qsizetype i, Spec& spec)
{
    // Flags may come in any order and repeat; "#" is accepted without effect. A leading 0 is taken
    // here as a flag, so "%04d" gives zeroPad and a width of 4.
    for (; i < f.size(); ++i) {
        const char16_t c = f[i].unicode();
        if (c == u'-') {
            spec.leftAlign = true;
        } else if (c == u'0') {
            spec.zeroPad = true;
        } else if (c == u'+') {
            spec.plusSign = true;
        } else if (c == u' ') {
            spec.spaceSign = true;
        } else if (c != u'#') {
            break;
        }
    }
    if (!parseFieldSize(f, i, spec.width)) {
        return -1;
    }
    if (i < f.size() && f[i] == u'.') {
        // Replaces the -1 before digits are accumulated; a "." with no digits after it therefore
        // means precision 0.
        spec.precision = 0;
        ++i;
        if (!parseFieldSize(f, i, spec.precision)) {
            return -1;
        }
    }
    // "ll" has to be tested before the single "l": otherwise "%lld" would lose one "l" and take
    // the other as its conversion.
    if (f.mid(i).startsWith(u"I64")) {
        spec.wide = true;
        i += 3;
    } else if (f.mid(i).startsWith(u"ll")) {
        spec.wide = true;
        i += 2;
    } else if (i < f.size() && (f[i] == u'l' || f[i] == u'h')) {
        // A single "l" or "h" is skipped and leaves `wide` false, so "%lX" of -1 gives FFFFFFFF
        // just as "%X" does.
        ++i;
    }
    // The format ended before a conversion letter, as in "50%" or "%-5".
    if (i >= f.size()) {
        return -1;
    }
    // Whatever character stands here is stored unchecked; fill rejects those it does not know.
    spec.conversion = f[i].unicode();
    return i + 1;
}

// The width is a minimum: a longer body is returned whole, never cut. Left alignment is tested
// first, so "-" overrides "0", and texts are filled with spaces even when "0" is given.
QString pad(QString body, const Spec& spec, bool numeric)
{
    if (body.size() >= spec.width) {
        return body;
    }
    const qsizetype fill = spec.width - body.size();
    if (spec.leftAlign) {
        return body + QString(fill, u' ');
    }
    if (numeric && spec.zeroPad) {
        // Zeros go between the sign and the digits: "%05d" of -42 has a fill of 2 and becomes
        // "-0042", not "00-42".
        const qsizetype signLength =
            (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        return body.left(signLength) + QString(fill, u'0') + body.mid(signLength);
    }
    return QString(fill, u' ') + body;
}

// `digits` must be the bare magnitude, since the sign is put in front unconditionally. A minus
// wins over "+", and "+" over the space flag.
QString withSign(QString digits, bool negative, const Spec& spec)
{
    if (negative) {
        return u'-' + digits;
    }
    if (spec.plusSign) {
        return u'+' + digits;
    }
    if (spec.spaceSign) {
        return u' ' + digits;
    }
    return digits;
}

QString formatSigned(qint64 value, const Spec& spec)
{
    // Negating in unsigned arithmetic also works for the lowest qint64, whose magnitude does not
    // fit in a qint64.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : value;
    QString digits = QString::number(magnitude);
    // For integers the precision is a minimum number of digits, not counting the sign: "%.3d" of
    // -7 gives "-007".
    if (spec.precision >= 0 && digits.size() < spec.precision) {
        digits.prepend(QString(spec.precision - digits.size(), u'0'));
    }
    return withSign(digits, value < 0, spec);
}

QString formatUnsigned(qint64 value, const Spec& spec)
{
    // Without "ll" an integer is 32 bits wide, as the texts were written for: "%X" of a
    // negative result code shows its eight hexadecimal digits.
    quint64 bits = static_cast<quint64>(value);
    // Only negatives that fit in 32 bits are narrowed: -1 gives FFFFFFFF with "%X" and sixteen F
    // digits with "%llX". A value below INT32_MIN keeps all its 64 bits.
    if (!spec.wide && value < 0 && value >= INT32_MIN) {
        bits = static_cast<quint32>(value);
    }
    QString digits;
    switch (spec.conversion) {
    case u'x':
        digits = QString::number(bits, 16);
        break;
    case u'X':
        digits = QString::number(bits, 16).toUpper();
        break;
    case u'o':
        digits = QString::number(bits, 8);
        break;
    default:
        digits = QString::number(bits);
        break;
    }
    if (spec.precision >= 0 && digits.size() < spec.precision) {
        digits.prepend(QString(spec.precision - digits.size(), u'0'));
    }
    return digits;
}

QString formatDouble(double value, const Spec& spec)
{
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    char format = 'f';
    if (spec.conversion == u'e' || spec.conversion == u'E') {
        format = 'e';
    } else if (spec.conversion == u'g' || spec.conversion == u'G') {
        format = 'g';
    }
    // Formats the magnitude alone, because whether a minus belongs in front is known only after
    // rounding.
    QString digits = QString::number(std::abs(value), format, precision);
    if (spec.conversion == u'E' || spec.conversion == u'G') {
        digits = digits.toUpper();
    }
    // A negative that rounds to zero is written as zero is, without a minus: "-0.00" would
    // read back as zero and then be written "0.00".
    const bool nonZero = std::any_of(digits.cbegin(), digits.cend(),
                                     [](QChar digit) { return digit >= u'1' && digit <= u'9'; });
    // With "%+.2f", -0.001 is rounded to "0.00", no longer counts as negative and so comes out as
    // "+0.00".
    return withSign(digits, std::signbit(value) && nonZero, spec);
}

/// Fills one placeholder, or returns a description of the mismatch.
std::optional<QString> fill(const Spec& spec, const FormatArg& arg, QString& error)
{
    using K = FormatArg::Kind;
    // FormatArg keeps signed and unsigned integers in the same qint64, so either kind suits every
    // integer conversion; the conversion decides how the bits are read.
    const bool isInteger = arg.kind() == K::Integer || arg.kind() == K::Unsigned;
    switch (spec.conversion) {
    case u'd':
    case u'i':
        if (isInteger) {
            return pad(formatSigned(arg.integer(), spec), spec, true);
        }
        // A known conversion with the wrong kind of argument leaves the switch for the shared
        // message below it.
        break;
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        if (isInteger) {
            return pad(formatUnsigned(arg.integer(), spec), spec, true);
        }
        break;
    case u'f':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
        // Nothing is converted between kinds: an integer passed to "%f" is a mismatch.
        if (arg.kind() == K::Double) {
            return pad(formatDouble(arg.number(), spec), spec, true);
        }
        break;
    case u's':
    case u'S':
        if (arg.kind() == K::Text) {
            const QString& text = arg.text();
            // For texts the precision is a maximum length, applied before padding: "%-5.3s" of
            // "abcdef" gives "abc" and two spaces.
            return pad(spec.precision >= 0 ? text.left(spec.precision) : text, spec, false);
        }
        break;
    case u'c':
        if (arg.kind() == K::Char) {
            return pad(arg.text(), spec, false);
        }
        break;
    default:
        error = QStringLiteral("unknown conversion '%%%1'").arg(QChar(spec.conversion));
        return std::nullopt;
    }
    error = QStringLiteral("'%%%1' does not take this argument").arg(QChar(spec.conversion));
    return std::nullopt;
}

} // namespace

std::optional<QString> TryFormatText(QStringView format, std::initializer_list<FormatArg> args,
                                     QString* error)
{
    QString result;
    result.reserve(format.size() + 16);
    auto next = args.begin();
    QString problem;
    qsizetype i = 0;
    int placeholder = 0;
    while (i < format.size()) {
        const qsizetype percent = format.indexOf(u'%', i);
        if (percent < 0) {
            result.append(format.mid(i));
            break;
        }
        result.append(format.mid(i, percent - i));
        // Only two adjacent percent signs make a literal one; they use no argument and are not
        // counted as a placeholder.
        if (percent + 1 < format.size() && format[percent + 1] == u'%') {
            result.append(u'%');
            i = percent + 2;
            continue;
        }
        ++placeholder;
        Spec spec;
        i = parseSpec(format, percent + 1, spec);
        if (i < 0) {
            problem = QStringLiteral("placeholder %1 is incomplete").arg(placeholder);
            break;
        }
        if (next == args.end()) {
            problem = QStringLiteral("placeholder %1 has no argument").arg(placeholder);
            break;
        }
        // The argument is consumed even when fill fails, which does no harm because the loop then
        // ends.
        const auto filled = fill(spec, *next++, problem);
        if (!filled) {
            problem = QStringLiteral("placeholder %1: %2").arg(placeholder).arg(problem);
            break;
        }
        result.append(*filled);
    }
    // Arguments are counted only if the scan succeeded; after an earlier problem some are
    // naturally unused, and the first message must not be replaced.
    if (problem.isEmpty() && next != args.end()) {
        problem = QStringLiteral("%1 argument(s) left over").arg(args.end() - next);
    }
    if (!problem.isEmpty()) {
        if (error) {
            *error = problem;
        }
        return std::nullopt;
    }
    return result;
}

QString FormatText(QStringView format, std::initializer_list<FormatArg> args)
{
    QString error;
    // `error` is written only on failure, so it is read only after this branch is passed.
    if (auto result = TryFormatText(format, args, &error)) {
        return *std::move(result);
    }
    qCritical().noquote() << "FormatText:" << error << "in" << format.toString();
    return format.toString();
}
