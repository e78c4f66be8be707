#pragma once

// The HTML text of the report the report view shows, with the tag writers the report
// generators build their pages with, and the writing of that text to a file.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class CHTMLReportBuffer {
public:
    /// Empties the html text.
    void Clear()
    {
        m_strHtml.clear();
        m_page.clear();
    }
    /// Makes room for the html text to grow to `length` characters, so a long page is written
    /// without being moved as it grows.
    void Reserve(qsizetype length) { Text().reserve(length); }
    /// The length of the html text in characters.
    qsizetype Length() { return Text().size(); }

    // Tag writers: each appends its markup to the html text. Numbers are written in decimal,
    // colours through ColorText.
    void BeginDocument();
    void EndDocument();
    void BeginTable(int widthPercent, quint32 color);
    void EndTable();
    void BeginRow(quint32 color);
    void EndRow();
    /// `align` is "left" or "right"; the width is a percentage when `percent` is set.
    void BeginCell(int width, const QString& align, bool percent, quint32 color);
    void EndCell();
    /// The text with the HTML special characters replaced by entities, inside a font tag and
    /// the chosen style tags: BeginFont, WriteEscaped and EndFont.
    void WriteFontText(const QString& text, const QString& face, int size, bool bold,
                       bool underline, bool italic, quint32 color);
    /// The font tag and the chosen style tags that open a text.
    void BeginFont(const QString& face, int size, bool bold, bool underline, bool italic,
                   quint32 color);
    /// The closing style tags, in the order of the opening ones, and the font's.
    void EndFont(bool bold, bool underline, bool italic);
    /// The text with the HTML special characters replaced by entities.
    void WriteEscaped(QStringView text) { AppendEscaped(Text(), text); }
    /// Markup appended as it is, such as pieces a page repeats, made once by the writers above.
    void WriteMarkup(QStringView markup) { Text() += markup; }
    void WriteBreaks(int count);
    /// A horizontal rule as the bottom border of an empty block; `points` is the thickness.
    void WriteRule(const QString& points);

    /// "#" and the colour in upper-case hexadecimal without leading zeros ("#FFFFFF", "#0").
    static QString ColorText(quint32 color);
    /// `text` with &, <, > and " replaced by their character entities.
    static QString EscapeText(const QString& text);
    /// Appends `text` to `out` escaped as EscapeText does, without a text in between.
    static void AppendEscaped(QString& out, QStringView text);

    /// The bytes of a report file: the page declares iso-8859-1, so every character of
    /// Latin-1 is its own byte and every other one a numeric character reference.
    static QByteArray EncodeHtml(const QString& html);
    /// Appends `text` to `out` as EncodeHtml writes it; with `escape`, also as EscapeText
    /// writes it, so record texts go into a page of bytes without a text in between.
    static void AppendEncoded(QByteArray& out, QStringView text, bool escape);

    /// Writes the whole html text as the file `path`, through a new file beside it that
    /// replaces an earlier one only once it is complete, so a failed save leaves that file as
    /// it was. A link is never followed, and only a regular file is replaced. False, with the
    /// system's reason in `error`, when the file could not be written whole. A final line feed
    /// without a carriage return before it is written as carriage return and line feed.
    bool SaveToFile(const QString& path, QString& error) const;
    /// The bytes of the handheld's report file: the byte-order mark FF FE, then each UTF-16
    /// code unit of `html` as two bytes, low byte first, with no terminating zero. The page's
    /// meta tag names iso-8859-1; the mark tells a browser that the file is UTF-16 all the same.
    static QByteArray EncodeUtf16(const QString& html);
    /// The html text of a report file as either program writes it, or as the handheld wrote
    /// it before its files had a mark: a byte-order mark names the encoding and is no part of
    /// the text; a file without one whose first character "<" is two bytes is UTF-16 in that
    /// byte order; otherwise it is in the encoding its meta tag names (UTF-8 without one), or
    /// Latin-1 when the tag names one that cannot be read.
    static QString DecodeReportFile(const QByteArray& bytes);
    /// Writes the html text as EncodeUtf16 gives it, as the handheld saves a report, in the
    /// way and with the refusals and the result of SaveToFile.
    bool SaveUtf16ToFile(const QString& path, QString& error) const;

    const QString& Title() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    /// The html text. A page set as its file bytes reads back with each character beyond
    /// Latin-1 as the character reference the file holds, which shows the same.
    const QString& Html() const;
    /// Replaces the whole html text, as the report view does with an edited page.
    void SetHtml(const QString& html);
    /// Replaces the whole html text with a page given as the bytes of its file (as EncodeHtml
    /// gives them). A large report is kept so: half the memory of its text, written to the view
    /// file as it is.
    void SetEncodedHtml(QByteArray page);

private:
    /// The html text for the writers to append to, made from the page bytes when it is held so.
    QString& Text();

    QString m_strTitle;
    /// The html text; while `m_page` holds the page, made from it only when asked for.
    mutable QString m_strHtml;
    QByteArray m_page;
};
