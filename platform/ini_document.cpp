#include "platform/ini_document.h"

#include <algorithm>

namespace {

// The general section holds the entries that stand before any section header.
const QString kGeneralSection = QStringLiteral("General");

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (IsSpace(text.front()) || IsLineEnd(text.front())))
        text = text.sliced(1);
    while (!text.isEmpty() && (IsSpace(text.back()) || IsLineEnd(text.back())))
        text.chop(1);
    return text;
}

/// One logical line of the file: where it starts, how long it is and where its first
/// unquoted "=" stands (-1 when none). A quoted or escaped line end continues the line; a ";"
/// starting a line makes it a comment and an unquoted ";" ends it.
struct IniLine {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

bool NextLine(QByteArrayView data, qsizetype& pos, IniLine& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && (IsSpace(data[line.start]) || IsLineEnd(data[line.start])))
        ++line.start;
    qsizetype i = line.start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && line.equals < 0)
                line.equals = i - 1;
        } else if (IsLineEnd(c)) {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size && IsLineEnd(escaped) && IsLineEnd(data[i]) && data[i] != escaped)
                    ++i;
            }
        } else if (c == '"') {
            // Only a value is quoted: a quote in a section header or a key (a damaged file; the
            // settings write none there) stays on its line, as it does when written back.
            if (line.equals >= 0 && data[line.start] != '[')
                inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == line.start + 1) {
                while (i < size && !IsLineEnd(data[i]))
                    ++i;
                while (i < size && (IsSpace(data[i]) || IsLineEnd(data[i])))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

/// The text of the UTF-8 `bytes`, with the byte order marks at their start, which
/// QString::fromUtf8 drops: in a name or a value such a mark is a character like any other.
QString WholeUtf8(QByteArrayView bytes)
{
    const QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    QString text;
    while (bytes.startsWith(byteOrderMark)) {
        text += QChar(QChar::ByteOrderMark);
        bytes = bytes.sliced(byteOrderMark.size());
    }
    return text + QString::fromUtf8(bytes);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<char> SimpleEscape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return std::nullopt;
    }
}

/// Reads the escape that follows a backslash at `i`, appending what it stands for.
void ReadEscape(QByteArrayView raw, qsizetype& i, QString& result)
{
    const qsizetype size = raw.size();
    if (i >= size)
        return;
    const char c = raw[i++];
    if (const auto simple = SimpleEscape(c)) {
        result += QLatin1Char(*simple);
    } else if (c == 'x') {
        char32_t code = 0;
        while (i < size && HexValue(raw[i]) >= 0)
            code = (code << 4) | static_cast<char32_t>(HexValue(raw[i++]));
        result += QChar(static_cast<char16_t>(code));
    } else if (c >= '0' && c <= '7') {
        char32_t code = static_cast<char32_t>(c - '0');
        while (i < size && raw[i] >= '0' && raw[i] <= '7')
            code = (code << 3) | static_cast<char32_t>(raw[i++] - '0');
        result += QChar(static_cast<char16_t>(code));
    } else if (IsLineEnd(c)) {
        if (i < size && IsLineEnd(raw[i]) && raw[i] != c)
            ++i; // an escaped line end continues the value
    } else {
        result += QLatin1Char(c);
    }
}

/// A text that QSettings reads back as something other than a text.
bool IsTypedForm(const QString& text)
{
    if (!text.startsWith(u'@') || !text.endsWith(u')'))
        return false;
    for (const char* prefix :
         {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point(", "@Invalid("}) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

/// Cuts the escapes of nothing that end `text`: a backslash at its end, or an escaped line end
/// whose line the text's end cut off (a value ends so only on the file's last line; a key ends
/// so before an "=" that such an escape moved to the next line). Written back before another
/// line or an "=", either would escape it. True when there were any; `inQuotes` says whether
/// the rest ends inside quotes.
bool CutEmptyEscapes(QByteArray& text, bool& inQuotes)
{
    bool cut = false;
    for (;;) {
        inQuotes = false;
        qsizetype lastEmptyEscape = -1;
        for (qsizetype i = 0; i < text.size();) {
            const char c = text[i++];
            if (c == '\\') {
                const qsizetype escape = i - 1;
                const bool empty = i == text.size() || IsLineEnd(text[i]);
                if (i < text.size()) {
                    const char escaped = text[i++];
                    if (i < text.size() && IsLineEnd(escaped) && IsLineEnd(text[i]) &&
                        text[i] != escaped)
                        ++i;
                }
                lastEmptyEscape = empty && i == text.size() ? escape : -1;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            }
        }
        if (lastEmptyEscape < 0)
            return cut;
        text.truncate(lastEmptyEscape);
        cut = true;
    }
}

/// The value as written before another line: without escapes of nothing at its end, and with
/// open quotes closed, so that it takes no other line along and reads the same. Spaces before
/// a cut escape, which it kept in the value, are kept by an empty quoted text.
QByteArray ClosedValue(const QByteArray& value)
{
    QByteArray kept = value;
    bool inQuotes = false;
    const bool cut = CutEmptyEscapes(kept, inQuotes);
    if (inQuotes)
        kept += '"';
    else if (cut && !kept.isEmpty() && IsSpace(kept.back()))
        kept += "\"\"";
    return kept;
}

/// The key as kept: without escapes of nothing at its end, which written back would escape its
/// "=".
QString KeptKey(QByteArrayView key)
{
    QByteArray kept = key.toByteArray();
    bool inQuotes = false;
    // Spaces the cut bares are trimmed as the key's own are, which may bare another escape.
    while (CutEmptyEscapes(kept, inQuotes))
        kept = Trimmed(kept).toByteArray();
    return WholeUtf8(kept);
}

/// True when the code unit at `i` is half of a surrogate pair whose other half is missing.
bool IsLoneSurrogate(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate());
}

/// True when the code unit at `i` is written as an escape although it is no control character:
/// half a surrogate pair has no UTF-8 form, and a byte order mark in UTF-8 is dropped by the
/// readers of UTF-8 text (QSettings' too) where it starts what they decode. Escaped, either
/// reads back as it was, here and in QSettings.
bool IsEscapedAbove7f(const QString& text, qsizetype i)
{
    return text[i] == QChar::ByteOrderMark || IsLoneSurrogate(text, i);
}

void AppendEscaped(const QString& text, QByteArray& out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const qsizetype start = out.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeNextIfDigit && c < 0x80 && HexValue(static_cast<char>(c)) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1f) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (IsEscapedAbove7f(text, i)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else {
                // A whole run at once, so a surrogate pair stays one character.
                qsizetype end = i + 1;
                while (end < text.size() && text[end].unicode() >= 0x80 &&
                       !IsEscapedAbove7f(text, end))
                    ++end;
                out += QStringView(text).sliced(i, end - i).toUtf8();
                i = end - 1;
            }
        }
    }
    if (needsQuotes ||
        (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

} // namespace

std::optional<IniDocument> IniDocument::Parse(QByteArrayView data, const Limits& limits,
                                              ParseError& error)
{
    error = ParseError::TooLarge;
    if (data.size() > limits.maxBytes)
        return std::nullopt;
    IniDocument document;
    QString section = kGeneralSection;
    qsizetype entries = 0;
    bool strayLines = false;
    bool readable = false;
    // The encoding mark an editor puts at the very start of a file is no part of its first line:
    // left there, it would hide the first section's header and move its entries into General.
    // This program's own files start with a section header, so no name of theirs starts there.
    const QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    qsizetype pos = data.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    IniLine line;
    while (NextLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (text.front() == '[') {
            // A section header must close on its line, as QSettings requires too.
            const qsizetype close = text.indexOf(']');
            if (close < 0) {
                error = ParseError::Malformed;
                return std::nullopt;
            }
            section = WholeUtf8(Trimmed(text.sliced(1, close - 1)));
            readable = true;
            continue;
        }
        if (line.equals < 0) {
            // A stray line (a cut write, a slip of an editor) is no entry: it is passed over
            // and the entries around it stay, as QSettings reads such a file too.
            strayLines = true;
            continue;
        }
        if (++entries > limits.maxEntries)
            return std::nullopt;
        const qsizetype equals = line.equals - line.start;
        const QString key = KeptKey(Trimmed(text.first(equals)));
        // A value open at the file's end (its quotes or an escape cut off) is kept as it was
        // read, so the cut stays visible to whoever reads it; an escape of nothing before a
        // blank or comment line is closed, as it reads.
        const QByteArray value = Trimmed(text.sliced(equals + 1)).toByteArray();
        const bool last = Trimmed(data.sliced(pos)).isEmpty();
        document.m_sections[section].insert(key, last ? value : ClosedValue(value));
        readable = true;
    }
    // Only stray lines: this is no settings file at all, and it is not to be written over.
    if (strayLines && !readable) {
        error = ParseError::Malformed;
        return std::nullopt;
    }
    error = ParseError::None;
    return document;
}

QByteArray IniDocument::Serialize() const
{
    // A value that ends open (in quotes or in an escape of nothing) is written on the file's
    // last line, as it was read, where it joins no other line; any further one is closed.
    auto openSection = m_sections.cend();
    Section::const_iterator openEntry;
    for (auto section = m_sections.cbegin(); section != m_sections.cend(); ++section) {
        openEntry = std::find_if(section->cbegin(), section->cend(),
                                 [](const QByteArray& raw) { return ClosedValue(raw) != raw; });
        if (openEntry != section->cend()) {
            openSection = section;
            break;
        }
    }
    QByteArray out;
    const auto append = [&](auto section) {
        if (section->isEmpty())
            return;
        if (!out.isEmpty())
            out += '\n';
        out += '[' + section.key().toUtf8() + "]\n";
        const bool holdsOpen = section == openSection;
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry) {
            if (!holdsOpen || entry != openEntry)
                out += entry.key().toUtf8() + '=' + ClosedValue(entry.value()) + '\n';
        }
        if (holdsOpen)
            out += openEntry.key().toUtf8() + '=' + openEntry.value() + '\n';
    };
    for (auto section = m_sections.cbegin(); section != m_sections.cend(); ++section) {
        if (section != openSection)
            append(section);
    }
    if (openSection != m_sections.cend())
        append(openSection);
    return out;
}

std::optional<QString> IniDocument::DecodeValue(QByteArrayView raw)
{
    QString result;
    bool inQuotes = false;
    qsizetype kept = 0; // the length without trailing unquoted spaces
    qsizetype i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '"') {
            inQuotes = !inQuotes;
            ++i;
            kept = result.size();
        } else if (c == '\\') {
            ++i;
            ReadEscape(raw, i, result);
            kept = result.size();
        } else if (!inQuotes && c == ',') {
            return std::nullopt; // a list
        } else if (!inQuotes && (IsSpace(c) || IsLineEnd(c))) {
            if (!result.isEmpty())
                result += QLatin1Char(c);
            ++i;
        } else {
            qsizetype end = i + 1;
            while (end < raw.size() && raw[end] != '"' && raw[end] != '\\' && raw[end] != ',' &&
                   !IsSpace(raw[end]) && !IsLineEnd(raw[end]))
                ++end;
            result += WholeUtf8(raw.sliced(i, end - i));
            i = end;
            kept = result.size();
        }
    }
    result.truncate(kept);
    if (result.startsWith(QLatin1String("@@")))
        return result.sliced(1);
    if (result.startsWith(QLatin1String("@String(")) && result.endsWith(u')'))
        return result.sliced(8, result.size() - 9);
    if (IsTypedForm(result))
        return std::nullopt;
    return result;
}

QByteArray IniDocument::EncodeValue(const QString& text)
{
    QByteArray out;
    if (text.contains(QChar::Null))
        AppendEscaped(QStringLiteral("@String(") + text + u')', out);
    else if (text.startsWith(u'@'))
        AppendEscaped(u'@' + text, out);
    else
        AppendEscaped(text, out);
    return out;
}

QStringList IniDocument::SectionsWithPrefix(const QString& prefix) const
{
    QStringList names;
    for (auto it = m_sections.lowerBound(prefix);
         it != m_sections.cend() && it.key().startsWith(prefix); ++it) {
        if (!it->isEmpty())
            names.append(it.key());
    }
    return names;
}

QStringList IniDocument::EntryNames(const QString& section) const
{
    const auto it = m_sections.constFind(section);
    return it == m_sections.cend() ? QStringList() : it->keys();
}

const QByteArray* IniDocument::RawValue(const QString& section, const QString& entry) const
{
    const auto it = m_sections.constFind(section);
    if (it == m_sections.cend())
        return nullptr;
    const auto value = it->constFind(entry);
    return value == it->cend() ? nullptr : &*value;
}

void IniDocument::SetValue(const QString& section, const QString& entry, const QString& text)
{
    m_sections[section].insert(entry, EncodeValue(text));
}

void IniDocument::SetRawValue(const QString& section, const QString& entry, const QByteArray& raw)
{
    m_sections[section].insert(entry, raw);
}

void IniDocument::RemoveEntry(const QString& section, const QString& entry)
{
    const auto it = m_sections.find(section);
    if (it == m_sections.end())
        return;
    it->remove(entry);
    if (it->isEmpty())
        m_sections.erase(it);
}

void IniDocument::RemoveSection(const QString& section)
{
    m_sections.remove(section);
}
