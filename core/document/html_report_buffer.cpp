#include "core/document/html_report_buffer.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char32_t kLastLatin1 = 0xFF;

QString Decimal(qint64 value)
{
    return QString::number(value);
}

} // namespace

void CHTMLReportBuffer::BeginDocument()
{
    m_strHtml += QStringLiteral("<html><head><title>") + EscapeText(m_strTitle) +
                 QStringLiteral("</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                "charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" "
                                "text=\"#000000\" topmargin=\"0\" leftmargin=\"5\" "
                                "rightmargin=\"5\" bottommargin=\"5\" marginheight=\"0\" "
                                "marginwidth=\"0\">");
}

void CHTMLReportBuffer::EndDocument()
{
    m_strHtml += QStringLiteral("</body></html>");
}

void CHTMLReportBuffer::BeginTable(int widthPercent, quint32 color)
{
    m_strHtml += QStringLiteral("<table width=\"") + Decimal(widthPercent) +
                 QStringLiteral("%\" border=0 cellPadding=1 cellSpacing=1 bgcolor=\"") +
                 ColorText(color) + QStringLiteral("\">");
}

void CHTMLReportBuffer::EndTable()
{
    m_strHtml += QStringLiteral("</table>");
}

void CHTMLReportBuffer::BeginRow(quint32 color)
{
    m_strHtml += QStringLiteral("<tr bgcolor=\"") + ColorText(color) + QStringLiteral("\">");
}

void CHTMLReportBuffer::EndRow()
{
    m_strHtml += QStringLiteral("</tr>");
}

void CHTMLReportBuffer::BeginCell(int width, const QString& align, bool percent, quint32 color)
{
    m_strHtml += QStringLiteral("<td align=\"") + align + QStringLiteral("\" width=\"") +
                 Decimal(width) + (percent ? QStringLiteral("%") : QString()) +
                 QStringLiteral("\" bgcolor=\"") + ColorText(color) + QStringLiteral("\">");
}

void CHTMLReportBuffer::EndCell()
{
    m_strHtml += QStringLiteral("</td>");
}

void CHTMLReportBuffer::WriteFontText(const QString& text, const QString& face, int size, bool bold,
                                      bool underline, bool italic, quint32 color)
{
    m_strHtml += QStringLiteral("<font face=\"") + face + QStringLiteral("\" color=\"") +
                 ColorText(color) + QStringLiteral("\" size=\"") + Decimal(size) +
                 QStringLiteral("\">");
    const auto styles = [&](const QString& b, const QString& u, const QString& i) {
        if (bold) {
            m_strHtml += b;
        }
        if (underline) {
            m_strHtml += u;
        }
        if (italic) {
            m_strHtml += i;
        }
    };
    styles(QStringLiteral("<b>"), QStringLiteral("<u>"), QStringLiteral("<i>"));
    m_strHtml += EscapeText(text);
    // The closing tags follow the order of the opening ones, as the report pages have always
    // been written.
    styles(QStringLiteral("</b>"), QStringLiteral("</u>"), QStringLiteral("</i>"));
    m_strHtml += QStringLiteral("</font>");
}

void CHTMLReportBuffer::WriteBreaks(int count)
{
    for (int index = 0; index < count; ++index) {
        m_strHtml += QStringLiteral("<br>");
    }
}

void CHTMLReportBuffer::WriteRule(const QString& points)
{
    m_strHtml += QStringLiteral("<div style='border:none;border-bottom:solid windowtext ") +
                 points + QStringLiteral("pt;padding:0in 0in 1.0pt 0in'></div>");
}

QString CHTMLReportBuffer::ColorText(quint32 color)
{
    return QLatin1Char('#') + QString::number(color, 16).toUpper();
}

QString CHTMLReportBuffer::EscapeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

QByteArray CHTMLReportBuffer::EncodeHtml(const QString& html)
{
    QByteArray bytes;
    bytes.reserve(html.size());
    // toUcs4 joins surrogate pairs and turns a lone surrogate into U+FFFD.
    for (const char32_t code : html.toUcs4()) {
        if (code <= kLastLatin1) {
            bytes.append(static_cast<char>(code));
        } else {
            bytes.append("&#");
            bytes.append(QByteArray::number(static_cast<quint32>(code)));
            bytes.append(';');
        }
    }
    return bytes;
}

bool CHTMLReportBuffer::WriteFile(QFileDevice& file, const QByteArray& bytes)
{
    QByteArray out = bytes;
    if (out.endsWith('\n') && !out.endsWith("\r\n")) {
        out.insert(out.size() - 1, '\r');
    }
    return file.write(out) == out.size() && file.flush();
}

bool CHTMLReportBuffer::SaveToFile(const QString& path) const
{
    if (path.isEmpty()) {
        return false;
    }
    // No link is followed, and opening does not wait on a pipe; anything but a regular file
    // is refused before a byte is written.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    WriteFile(file, EncodeHtml(m_strHtml));
    file.close();
    return true;
}
