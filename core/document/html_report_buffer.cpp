#include "core/document/html_report_buffer.h"

#include "platform/file_writing.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr char32_t kLastLatin1 = 0xFF;

/// The longest decimal or hexadecimal text of a 64-bit number, with room to spare.
constexpr int kNumberChars = 24;

// The writers append their pieces straight to the page: a page of many rows is written
// without a temporary text per tag.

void AppendNumber(QString& out, quint64 value, int base)
{
    char digits[kNumberChars];
    const auto end = std::to_chars(digits, digits + kNumberChars, value, base).ptr;
    if (base == 16) {
        std::transform(digits, end, digits,
                       [](char c) { return c >= 'a' ? char(c - 'a' + 'A') : c; });
    }
    out += QLatin1StringView(digits, end - digits);
}

void AppendDecimal(QString& out, qint64 value)
{
    if (value < 0) {
        out += u'-';
    }
    AppendNumber(out, value < 0 ? 0 - static_cast<quint64>(value) : value, 10);
}

void AppendColor(QString& out, quint32 color)
{
    out += u'#';
    AppendNumber(out, color, 16);
}

/// The entity that stands for an HTML special character, or an empty view for any other.
QStringView EntityOf(char16_t ch)
{
    switch (ch) {
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'"':
        return u"&quot;";
    default:
        return {};
    }
}

/// The tags of the chosen styles, bold, underline and italic in that order.
void AppendStyles(QString& out, bool bold, bool underline, bool italic,
                  const std::array<QStringView, 3>& tags)
{
    const std::array<bool, 3> chosen = {bold, underline, italic};
    for (size_t i = 0; i < tags.size(); ++i) {
        if (chosen[i]) {
            out += tags[i];
        }
    }
}

} // namespace

void CHTMLReportBuffer::BeginDocument()
{
    Text() += u"<html><head><title>";
    AppendEscaped(Text(), m_strTitle);
    Text() += u"</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
              u"charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" "
              u"text=\"#000000\" topmargin=\"0\" leftmargin=\"5\" "
              u"rightmargin=\"5\" bottommargin=\"5\" marginheight=\"0\" "
              u"marginwidth=\"0\">";
}

void CHTMLReportBuffer::EndDocument()
{
    Text() += u"</body></html>";
}

void CHTMLReportBuffer::BeginTable(int widthPercent, quint32 color)
{
    Text() += u"<table width=\"";
    AppendDecimal(Text(), widthPercent);
    Text() += u"%\" border=0 cellPadding=1 cellSpacing=1 bgcolor=\"";
    AppendColor(Text(), color);
    Text() += u"\">";
}

void CHTMLReportBuffer::EndTable()
{
    Text() += u"</table>";
}

void CHTMLReportBuffer::BeginRow(quint32 color)
{
    Text() += u"<tr bgcolor=\"";
    AppendColor(Text(), color);
    Text() += u"\">";
}

void CHTMLReportBuffer::EndRow()
{
    Text() += u"</tr>";
}

void CHTMLReportBuffer::BeginCell(int width, const QString& align, bool percent, quint32 color)
{
    Text() += u"<td align=\"";
    Text() += align;
    Text() += u"\" width=\"";
    AppendDecimal(Text(), width);
    Text() += percent ? QStringView(u"%\" bgcolor=\"") : QStringView(u"\" bgcolor=\"");
    AppendColor(Text(), color);
    Text() += u"\">";
}

void CHTMLReportBuffer::EndCell()
{
    Text() += u"</td>";
}

void CHTMLReportBuffer::WriteFontText(const QString& text, const QString& face, int size, bool bold,
                                      bool underline, bool italic, quint32 color)
{
    BeginFont(face, size, bold, underline, italic, color);
    WriteEscaped(text);
    EndFont(bold, underline, italic);
}

void CHTMLReportBuffer::BeginFont(const QString& face, int size, bool bold, bool underline,
                                  bool italic, quint32 color)
{
    QString& out = Text();
    out += u"<font face=\"";
    out += face;
    out += u"\" color=\"";
    AppendColor(out, color);
    out += u"\" size=\"";
    AppendDecimal(out, size);
    out += u"\">";
    AppendStyles(out, bold, underline, italic, {u"<b>", u"<u>", u"<i>"});
}

void CHTMLReportBuffer::EndFont(bool bold, bool underline, bool italic)
{
    QString& out = Text();
    // The closing tags follow the order of the opening ones, as the report pages have always
    // been written.
    AppendStyles(out, bold, underline, italic, {u"</b>", u"</u>", u"</i>"});
    out += u"</font>";
}

void CHTMLReportBuffer::WriteBreaks(int count)
{
    for (int index = 0; index < count; ++index) {
        Text() += u"<br>";
    }
}

void CHTMLReportBuffer::WriteRule(const QString& points)
{
    Text() += u"<div style='border:none;border-bottom:solid windowtext ";
    Text() += points;
    Text() += u"pt;padding:0in 0in 1.0pt 0in'></div>";
}

QString CHTMLReportBuffer::ColorText(quint32 color)
{
    QString text;
    AppendColor(text, color);
    return text;
}

QString CHTMLReportBuffer::EscapeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    AppendEscaped(escaped, text);
    return escaped;
}

void CHTMLReportBuffer::AppendEscaped(QString& out, QStringView text)
{
    // The characters between two special ones go in one piece.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView entity = EntityOf(text[i].unicode());
        if (!entity.isEmpty()) {
            out += text.sliced(plain, i - plain);
            out += entity;
            plain = i + 1;
        }
    }
    out += text.sliced(plain);
}

QByteArray CHTMLReportBuffer::EncodeHtml(const QString& html)
{
    QByteArray bytes;
    bytes.reserve(html.size());
    AppendEncoded(bytes, html, false);
    return bytes;
}

void CHTMLReportBuffer::AppendEncoded(QByteArray& out, QStringView text, bool escape)
{
    const char16_t* const chars = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // The run of characters that are their own byte goes in one piece.
        qsizetype end = i;
        while (end < size && chars[end] <= kLastLatin1 &&
               !(escape && !EntityOf(chars[end]).isEmpty())) {
            ++end;
        }
        if (end > i) {
            const qsizetype at = out.size();
            out.resize(at + (end - i));
            std::copy(chars + i, chars + end, out.data() + at);
            i = end;
            continue;
        }
        const char16_t ch = chars[i++];
        if (ch <= kLastLatin1) {
            for (const QChar c : EntityOf(ch)) {
                out += static_cast<char>(c.unicode());
            }
            continue;
        }
        // A surrogate pair is one character; a lone surrogate stands for U+FFFD.
        char32_t code = ch;
        if (QChar::isSurrogate(ch)) {
            if (QChar::isHighSurrogate(ch) && i < size && QChar::isLowSurrogate(chars[i])) {
                code = QChar::surrogateToUcs4(ch, chars[i++]);
            } else {
                code = static_cast<char32_t>(QChar::ReplacementCharacter);
            }
        }
        char digits[kNumberChars];
        const auto last = std::to_chars(digits, digits + kNumberChars, quint32(code)).ptr;
        out += "&#";
        out.append(digits, last - digits);
        out += ';';
    }
}

const QString& CHTMLReportBuffer::Html() const
{
    if (!m_page.isNull() && m_strHtml.isNull()) {
        m_strHtml = QString::fromLatin1(m_page);
    }
    return m_strHtml;
}

void CHTMLReportBuffer::SetHtml(const QString& html)
{
    m_page.clear();
    m_strHtml = html;
}

void CHTMLReportBuffer::SetEncodedHtml(QByteArray page)
{
    m_strHtml.clear();
    m_page = std::move(page);
}

QString& CHTMLReportBuffer::Text()
{
    if (!m_page.isNull()) {
        Html();
        m_page.clear();
    }
    return m_strHtml;
}

namespace {

/// Writes `bytes` as the whole content of the file `path`, through a new file beside it that
/// takes the old one's place only once everything is written and forced to the disk, so a
/// failure leaves an earlier file as it was. No link is followed and only a regular file is
/// replaced: a link, a folder or anything else at `path` is refused before a byte is written.
/// False, with the system's reason in `error`, when the file could not be written whole.
bool ReplaceRegularFile(const QString& path, const QByteArray& bytes, QString& error)
{
    error.clear();
    if (path.isEmpty()) {
        error = QString::fromLocal8Bit(std::strerror(ENOENT));
        return false;
    }
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        const int refused = S_ISLNK(info.st_mode) ? ELOOP : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        error = QString::fromLocal8Bit(std::strerror(refused));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    return WriteAndCommitSaveFile(file, bytes, &error);
}

/// The page's bytes as the desktop's file holds them: a final line feed without a carriage
/// return before it gets one.
QByteArray WithFinalCarriageReturn(QByteArray bytes)
{
    if (bytes.endsWith('\n') && !bytes.endsWith("\r\n")) {
        bytes.insert(bytes.size() - 1, '\r');
    }
    return bytes;
}

} // namespace

bool CHTMLReportBuffer::SaveToFile(const QString& path, QString& error) const
{
    return ReplaceRegularFile(
        path, WithFinalCarriageReturn(m_page.isNull() ? EncodeHtml(m_strHtml) : m_page), error);
}

QByteArray CHTMLReportBuffer::EncodeUtf16(const QString& html)
{
    QByteArray out(2 + html.size() * 2, Qt::Uninitialized);
    char* at = out.data();
    *at++ = '\xFF';
    *at++ = '\xFE';
    for (const QChar ch : html) {
        const char16_t unit = ch.unicode();
        *at++ = static_cast<char>(unit & 0xFF);
        *at++ = static_cast<char>(unit >> 8);
    }
    return out;
}

bool CHTMLReportBuffer::SaveUtf16ToFile(const QString& path, QString& error) const
{
    return ReplaceRegularFile(path, EncodeUtf16(Html()), error);
}

QString CHTMLReportBuffer::DecodeReportFile(const QByteArray& bytes)
{
    using Encoding = QStringConverter::Encoding;
    struct Form {
        QByteArrayView start;
        Encoding encoding;
        qsizetype mark;
    };
    // Each byte-order mark, skipped; then a page's first character "<" as two bytes.
    static const Form forms[] = {
        {"\xFF\xFE", Encoding::Utf16LE, 2},
        {"\xFE\xFF", Encoding::Utf16BE, 2},
        {"\xEF\xBB\xBF", Encoding::Utf8, 3},
        {QByteArrayView("<\0", 2), Encoding::Utf16LE, 0},
        {QByteArrayView("\0<", 2), Encoding::Utf16BE, 0},
    };
    for (const Form& form : forms) {
        if (bytes.startsWith(form.start)) {
            // Past the mark, a further U+FEFF is a character of the page.
            QStringDecoder decoder(form.encoding, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
            return decoder.decode(QByteArrayView(bytes).sliced(form.mark));
        }
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}
