/*
 * Reads values out of a text by a format in the style of the C library's scanf, with %d, %f, %s
 * and %c. ScanText walks the format and drives a Scanner, which holds the position in the input
 * and moves it past what it accepts. A value that cannot be read leaves the position where it was,
 * and the scan stops at the first mismatch. Values stored before that stay in the result.
 */
#include "core/values/text_scan.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int kEndOfInput = -1;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// ASCII digits alone count, since the digits are later narrowed to char for the conversion.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this gives a null character, which is no sign or digit, so callers can look
    // ahead without checking the length.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek())) {
            ++m_pos;
        }
    }
    bool take(QChar c)
    {
        if (!atEnd() && peek() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Reads an optional sign and digits, saturating instead of wrapping: "99999999999" gives
    // 2147483647. A sign without a digit after it is refused and stays unread.
    bool readInt(qint32& value)
    {
        const bool negative = peek() == u'-';
        const qsizetype sign = (negative || peek() == u'+') ? 1 : 0;
        if (!isDigit(peek(sign))) {
            return false;
        }
        m_pos += sign;
        qint64 magnitude = 0;
        for (; !atEnd() && isDigit(peek()); ++m_pos) {
            // Capped at each digit, so even a very long number cannot overflow the 64-bit total.
            // The cap is 2147483648, one above the largest positive value, because the lowest
            // negative value needs that magnitude.
            magnitude = std::min<qint64>(magnitude * 10 + peek().digitValue(),
                                         qint64(std::numeric_limits<qint32>::max()) + 1);
        }
        const qint64 signedValue = negative ? -magnitude : magnitude;
        value = static_cast<qint32>(std::clamp<qint64>(
            signedValue, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
        return true;
    }

    // Works on a local position and moves the scanner once a number is certain. The sign is kept
    // apart and the digits are gathered in ASCII for std::from_chars, which accepts no leading '+'
    // and uses '.' whatever the locale.
    bool readFloat(float& value)
    {
        const bool negative = peek() == u'-';
        qsizetype p = m_pos + ((negative || peek() == u'+') ? 1 : 0);
        if (const std::optional<float> special = readSpecial(p)) {
            value = negative ? -*special : *special;
            return true;
        }
        std::string digits;
        auto takeDigits = [&] {
            const qsizetype begin = p;
            for (; p < m_text.size() && isDigit(m_text[p]); ++p) {
                digits += static_cast<char>(m_text[p].unicode());
            }
            return p - begin;
        };
        qsizetype mantissaDigits = takeDigits();
        if (p < m_text.size() && m_text[p] == u'.') {
            digits += '.';
            ++p;
            mantissaDigits += takeDigits();
        }
        // Digits on either side of the point are enough: "5." and ".5" are numbers, "." alone is
        // not.
        if (mantissaDigits == 0) {
            return false;
        }
        // The exponent belongs to the number when at least one digit follows it. "2e+x" therefore
        // reads as 2 and leaves "e+x" for the rest of the format.
        if (p < m_text.size() && (m_text[p] == u'e' || m_text[p] == u'E')) {
            qsizetype q = p + 1;
            std::string exponent = "e";
            if (q < m_text.size() && (m_text[q] == u'-' || m_text[q] == u'+')) {
                exponent += static_cast<char>(m_text[q].unicode());
                ++q;
            }
            if (q < m_text.size() && isDigit(m_text[q])) {
                p = q;
                digits += exponent;
                takeDigits();
            }
        }
        value = negative ? -toFloat(digits) : toFloat(digits);
        m_pos = p;
        return true;
    }

    /// The value of an unsigned decimal number; beyond the float's range it overflows to
    /// infinity or underflows to zero, as the C library's conversion does.
    static float toFloat(const std::string& digits)
    {
        const char* end = digits.data() + digits.size();
        float single = 0;
        if (std::from_chars(digits.data(), end, single).ec == std::errc()) {
            return single;
        }
        // std::from_chars leaves its result unset when the value is out of range, so a second try
        // as double tells the cases apart: 1e39 fits a double but exceeds a float and becomes
        // infinity, while 1e-50 narrows to zero.
        double wide = 0;
        if (std::from_chars(digits.data(), end, wide).ec == std::errc()) {
            return wide > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                            : static_cast<float>(wide);
        }
        const std::size_t exponent = digits.find('e');
        const bool tiny = exponent != std::string::npos && digits[exponent + 1] == '-';
        return tiny ? 0.0f : std::numeric_limits<float>::infinity();
    }

    bool readWord(QString& word)
    {
        const qsizetype begin = m_pos;
        while (!atEnd() && !isBlank(peek())) {
            ++m_pos;
        }
        word = m_text.mid(begin, m_pos - begin).toString();
        return !word.isEmpty();
    }

    bool readChar(QString& ch)
    {
        if (atEnd()) {
            return false;
        }
        ch = QString(peek());
        ++m_pos;
        return true;
    }

private:
    /// "inf", "infinity" or "nan" at position p, in any case; moves past the word.
    std::optional<float> readSpecial(qsizetype p)
    {
        auto matches = [&](QStringView word) {
            return m_text.mid(p, word.size()).compare(word, Qt::CaseInsensitive) == 0;
        };
        // The longer word is tried first; otherwise "infinity" would match "inf" and leave "inity"
        // unread.
        for (QStringView word : {u"infinity", u"inf", u"nan"}) {
            if (matches(word)) {
                m_pos = p + word.size();
                return word == u"nan" ? std::numeric_limits<float>::quiet_NaN()
                                      : std::numeric_limits<float>::infinity();
            }
        }
        return std::nullopt;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

// Returns the number of values stored, or -1 when the text ends before the first one. With
// "%d/%d/%d", "5/12" gives 2, "abc" gives 0 and an empty text gives -1.
int ScanText(QStringView text, QStringView format, std::vector<ScannedValue>& values)
{
    values.clear();
    Scanner in(text);
    const auto result = [&](bool inputEnded) {
        return values.empty() && inputEnded ? kEndOfInput : static_cast<int>(values.size());
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar f = format[i];
        // A blank in the format matches a run of blanks of any length, including none.
        if (isBlank(f)) {
            in.skipBlanks();
            continue;
        }
        if (f != u'%' || (i + 1 < format.size() && format[i + 1] == u'%')) {
            // "%%" stands for one literal percent sign, so its second character is stepped over
            // here.
            i += (f == u'%') ? 1 : 0;
            if (in.atEnd()) {
                return result(true);
            }
            if (!in.take(f)) {
                return result(false);
            }
            continue;
        }
        if (++i >= format.size()) {
            return result(false);
        }
        const QChar conversion = format[i];
        // %c takes the next character even when it is a blank; the other conversions skip blanks
        // first.
        if (conversion != u'c') {
            in.skipBlanks();
        }
        if (in.atEnd()) {
            return result(true);
        }
        bool read = false;
        if (conversion == u'd') {
            qint32 value = 0;
            read = in.readInt(value);
            if (read) {
                values.emplace_back(value);
            }
        } else if (conversion == u'f') {
            float value = 0;
            read = in.readFloat(value);
            if (read) {
                values.emplace_back(value);
            }
        } else if (conversion == u's' || conversion == u'c') {
            QString value;
            read = conversion == u's' ? in.readWord(value) : in.readChar(value);
            if (read) {
                values.emplace_back(value);
            }
        }
        // Also reached by a conversion letter not handled above, which ends the scan there.
        if (!read) {
            return result(false);
        }
    }
    return result(false);
}
