/*
 * Checks how report pages are built as HTML text, turned into file bytes, saved and read back.
 * Writers append markup to one buffer in the order they are called, and that buffer can also be
 * filled whole with text or with bytes already encoded. Two savers write it out: one as Latin-1
 * bytes with numeric references for other characters, the other as UTF-16 with a leading mark. The
 * saving tests also check that a refused or failed save leaves an earlier file untouched, and the
 * reading tests that DecodeReportFile recognises either form.
 */
#include "core/document/html_report_buffer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

constexpr quint32 kWhite = 0xFFFFFF;

/// Saves the desktop's report file; a failure carries the reason the save gave.
testing::AssertionResult Saved(const CHTMLReportBuffer& buffer, const QString& path)
{
    // Passing the reason into the assertion's message means that a failed save says why in the
    // test log, not just that it returned false.
    QString error;
    if (buffer.SaveToFile(path, error))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not saved: " << error.toStdString();
}

TEST(HtmlReportWriters, AppendTheSpecifiedMarkup)
{
    struct Case {
        const char* what;
        std::function<void(CHTMLReportBuffer&)> write;
        const char* markup;
    };
    const Case cases[] = {
        {"document start", [](CHTMLReportBuffer& b) { b.BeginDocument(); },
         "<html><head><title></title><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" text=\"#000000\" topmargin=\"0\" "
         "leftmargin=\"5\" rightmargin=\"5\" bottommargin=\"5\" marginheight=\"0\" "
         "marginwidth=\"0\">"},
        {"document end", [](CHTMLReportBuffer& b) { b.EndDocument(); }, "</body></html>"},
        {"table", [](CHTMLReportBuffer& b) { b.BeginTable(100, kWhite); },
         "<table width=\"100%\" border=0 cellPadding=1 cellSpacing=1 bgcolor=\"#FFFFFF\">"},
        {"table end", [](CHTMLReportBuffer& b) { b.EndTable(); }, "</table>"},
        {"row", [](CHTMLReportBuffer& b) { b.BeginRow(kWhite); }, "<tr bgcolor=\"#FFFFFF\">"},
        {"row end", [](CHTMLReportBuffer& b) { b.EndRow(); }, "</tr>"},
        {"percent cell", [](CHTMLReportBuffer& b) { b.BeginCell(33, "right", true, kWhite); },
         "<td align=\"right\" width=\"33%\" bgcolor=\"#FFFFFF\">"},
        {"fixed cell", [](CHTMLReportBuffer& b) { b.BeginCell(120, "left", false, 0); },
         "<td align=\"left\" width=\"120\" bgcolor=\"#0\">"},
        {"cell end", [](CHTMLReportBuffer& b) { b.EndCell(); }, "</td>"},
        {"bold italic text",
         [](CHTMLReportBuffer& b) { b.WriteFontText("a", "Arial", 2, true, false, true, 0); },
         "<font face=\"Arial\" color=\"#0\" size=\"2\"><b><i>a</b></i></font>"},
        {"all styles",
         [](CHTMLReportBuffer& b) { b.WriteFontText("x", "Tahoma", 3, true, true, true, kWhite); },
         "<font face=\"Tahoma\" color=\"#FFFFFF\" size=\"3\"><b><u><i>x</b></u></i></font>"},
        {"underline only",
         [](CHTMLReportBuffer& b) { b.WriteFontText("x", "Arial", 1, false, true, false, 0); },
         "<font face=\"Arial\" color=\"#0\" size=\"1\"><u>x</u></font>"},
        {"plain text with special characters",
         [](CHTMLReportBuffer& b) {
             // Only &, <, > and the double quote are replaced; the apostrophe stays. Text that
             // already looks escaped is escaped again, as a later case shows, so callers must pass
             // raw text.
             b.WriteFontText("Fish & \"Chips\" <b>'s", "Arial", 2, false, false, false, 0);
         },
         "<font face=\"Arial\" color=\"#0\" size=\"2\">Fish &amp; &quot;Chips&quot; "
         "&lt;b&gt;'s</font>"},
        {"already escaped text stays visible",
         [](CHTMLReportBuffer& b) { b.WriteFontText("&amp;", "Arial", 2, false, false, false, 0); },
         "<font face=\"Arial\" color=\"#0\" size=\"2\">&amp;amp;</font>"},
        {"three breaks", [](CHTMLReportBuffer& b) { b.WriteBreaks(3); }, "<br><br><br>"},
        {"no breaks", [](CHTMLReportBuffer& b) { b.WriteBreaks(0); }, ""},
        {"rule", [](CHTMLReportBuffer& b) { b.WriteRule("1.5"); },
         "<div style='border:none;border-bottom:solid windowtext 1.5pt;padding:0in 0in 1.0pt "
         "0in'></div>"},
    };
    // Numbers never follow the locale.
    const QLocale previous;
    // German groups digits with a dot, so a number formatted by the locale would turn 12345 into
    // 12.345. The wide table after the loop is the one case long enough to show it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases) {
        CHTMLReportBuffer buffer;
        // Starting from existing text shows that a writer appends and leaves what is already in
        // the buffer alone.
        buffer.SetHtml(QStringLiteral("before|"));
        c.write(buffer);
        EXPECT_EQ(buffer.Html(), QStringLiteral("before|") + QString::fromUtf8(c.markup)) << c.what;
    }
    CHTMLReportBuffer wide;
    wide.BeginTable(12345, 0);
    EXPECT_TRUE(wide.Html().startsWith(QStringLiteral("<table width=\"12345%\"")));
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later. The checks above are EXPECTs, which do not return early and skip this.
    QLocale::setDefault(previous);
}

TEST(HtmlReportWriters, ColoursAreUpperCaseHexWithoutLeadingZeros)
{
    EXPECT_EQ(CHTMLReportBuffer::ColorText(0xFFFFFF), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(CHTMLReportBuffer::ColorText(0), QStringLiteral("#0"));
    EXPECT_EQ(CHTMLReportBuffer::ColorText(0x00ABCD), QStringLiteral("#ABCD"));
    // Only the zeros in front of the whole number are dropped: 0A0B0C loses its first digit and
    // keeps the inner ones, giving five digits. Black therefore comes out as "#0".
    EXPECT_EQ(CHTMLReportBuffer::ColorText(0x0A0B0C), QStringLiteral("#A0B0C"));
}

TEST(HtmlReportWriters, APageIsBuiltInOrderAndClearedForTheNext)
{
    CHTMLReportBuffer buffer;
    buffer.BeginDocument();
    buffer.BeginTable(100, kWhite);
    buffer.BeginRow(kWhite);
    buffer.BeginCell(50, "left", true, kWhite);
    buffer.WriteFontText("Zoë", "Arial", 2, true, false, false, 0);
    buffer.EndCell();
    buffer.EndRow();
    buffer.EndTable();
    buffer.EndDocument();
    // The comparison starts at the end of the body tag, so it covers the nesting of table, row,
    // cell and text as well as the closing tags.
    EXPECT_TRUE(buffer.Html().endsWith(QStringLiteral(
        "marginwidth=\"0\"><table width=\"100%\" border=0 cellPadding=1 "
        "cellSpacing=1 bgcolor=\"#FFFFFF\"><tr bgcolor=\"#FFFFFF\"><td "
        "align=\"left\" width=\"50%\" bgcolor=\"#FFFFFF\"><font face=\"Arial\" "
        "color=\"#0\" size=\"2\"><b>Zoë</b></font></td></tr></table></body></html>")));
    buffer.Clear();
    EXPECT_TRUE(buffer.Html().isEmpty());
    // A title is written escaped.
    buffer.SetTitle(QStringLiteral("A <b> & Co"));
    // The title has to be set before the document is begun, because the head that contains it is
    // written at this point.
    buffer.BeginDocument();
    EXPECT_TRUE(buffer.Html().startsWith(QStringLiteral("<html><head><title>A &lt;b&gt; &amp; "
                                                        "Co</title><meta")));
}

TEST(HtmlReportFile, KeepsLatin1BytesAndReferencesEveryOtherCharacter)
{
    const QString path = QDir(testenv::scratchDir("html")).filePath("report.htm");
    CHTMLReportBuffer buffer;
    // The text ends with a character that needs a surrogate pair and with half a pair standing
    // alone. The pair must become one reference, &#128512;, and the lone half the replacement
    // character, &#65533;.
    buffer.SetHtml(QStringLiteral("Zoë ü ÿ € ✓ ") + QString::fromUcs4(U"\U0001F600") +
                   QChar(0xD800) + QStringLiteral(" \t<b>"));
    ASSERT_TRUE(Saved(buffer, path));
    // Characters up to U+00FF keep their single byte, so ë is EB and ÿ is FF. The euro sign,
    // U+20AC, lies beyond that and is written in decimal as &#8364;.
    EXPECT_EQ(testenv::fileBytes(path),
              QByteArray("Zo\xEB \xFC \xFF &#8364; &#10003; &#128512;&#65533; \t<b>"));
}

TEST(HtmlReportFile, EscapedRecordTextsGoStraightIntoThePageBytes)
{
    const QString text = QStringLiteral("A&B <\"C\"> Zo\u00eb \u20ac ") +
                         QString::fromUcs4(U"\U0001F600") + QChar(0xDC00) + QStringLiteral("!");
    // The leading x shows that the call appends to bytes already there.
    QByteArray bytes("x");
    CHTMLReportBuffer::AppendEncoded(bytes, text, true);
    // Escaping and encoding in one step must give the same bytes as doing one after the other; the
    // two ways have to be changed together.
    EXPECT_EQ(bytes, "x" + CHTMLReportBuffer::EncodeHtml(CHTMLReportBuffer::EscapeText(text)));
    EXPECT_EQ(bytes,
              QByteArray("xA&amp;B &lt;&quot;C&quot;&gt; Zo\xEB &#8364; &#128512;&#65533;!"));
}

TEST(HtmlReportFile, APageHeldAsBytesIsSavedAsItIsAndReadsBackAsText)
{
    const QString path = QDir(testenv::scratchDir("bytes")).filePath("report.htm");
    CHTMLReportBuffer buffer;
    // The bytes already hold a reference. It must reach the file as it stands, since escaping it
    // again would show the reader &#8364; in place of the euro sign.
    buffer.SetEncodedHtml(QByteArray("<p>Zo\xEB &#8364;</p>\n"));
    ASSERT_TRUE(Saved(buffer, path));
    EXPECT_EQ(testenv::fileBytes(path), QByteArray("<p>Zo\xEB &#8364;</p>\r\n"));
    // Reading the page back decodes the bytes but leaves the reference as text, and the line feed
    // is still bare: the carriage return is added only in the file.
    EXPECT_EQ(buffer.Html(), QStringLiteral("<p>Zo\u00eb &#8364;</p>\n"));
    buffer.EndDocument();
    EXPECT_EQ(buffer.Html(), QStringLiteral("<p>Zo\u00eb &#8364;</p>\n</body></html>"))
        << "a writer appends to the page held as bytes";
    buffer.SetHtml(QStringLiteral("\u20ac"));
    ASSERT_TRUE(Saved(buffer, path));
    EXPECT_EQ(testenv::fileBytes(path), QByteArray("&#8364;")) << "a text set later replaces it";
}

TEST(HtmlReportFile, OnlyAFinalBareLineFeedBecomesCarriageReturnLineFeed)
{
    // Inner line feeds are left alone, and so is a final one that already follows a carriage
    // return. Of the two in "a\n\n" only the last changes, which gives "a\n\r\n".
    const struct {
        const char* html;
        QByteArray bytes;
    } cases[] = {
        {"", QByteArray()},
        {"abc\n", QByteArray("abc\r\n")},
        {"abc\r\n", QByteArray("abc\r\n")},
        {"a\nb", QByteArray("a\nb")},
        {"\n", QByteArray("\r\n")},
        {"a\n\n", QByteArray("a\n\r\n")},
        {"a\r", QByteArray("a\r")},
    };
    const QString folder = testenv::scratchDir("line-ends");
    int index = 0;
    for (const auto& c : cases) {
        const QString path = QDir(folder).filePath(QStringLiteral("r%1.htm").arg(index++));
        CHTMLReportBuffer buffer;
        buffer.SetHtml(QString::fromUtf8(c.html));
        ASSERT_TRUE(Saved(buffer, path)) << c.html;
        EXPECT_EQ(testenv::fileBytes(path), c.bytes) << c.html;
    }
}

TEST(HtmlReportFile, ReplacesAnEarlierFileWhole)
{
    const QString path = QDir(testenv::scratchDir("truncate")).filePath("report.htm");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is far longer than the new page of three bytes, so any remainder of it would
    // show up in the comparison.
    old.write(QByteArray(1000, 'x'));
    old.close();
    CHTMLReportBuffer buffer;
    buffer.SetHtml(QStringLiteral("<p>"));
    ASSERT_TRUE(Saved(buffer, path));
    EXPECT_EQ(testenv::fileBytes(path), QByteArray("<p>"));
}

TEST(HtmlReportFile, RefusesWhatIsNoRegularFileOrCannotBeCreated)
{
    const QDir folder(testenv::scratchDir("refused"));
    const QString target = folder.filePath("target.htm");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    const QString link = folder.filePath("link.htm");
    // Saving through the link would overwrite the target it points to, so a link is refused even
    // though the target is an ordinary file.
    ASSERT_TRUE(QFile::link(target, link));
    const QString pipe = folder.filePath("pipe.htm");
    // Opening a pipe for writing normally waits for a reader. With none here, a save that simply
    // opened the path would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(folder.mkdir("sub"));

    CHTMLReportBuffer buffer;
    buffer.SetHtml(QStringLiteral("new"));
    for (const QString& path :
         {link, pipe, folder.filePath("sub"), folder.filePath("missing/report.htm"), QString()}) {
        // The desktop's file and the handheld's are refused alike, with the reason.
        QString error;
        EXPECT_FALSE(buffer.SaveToFile(path, error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        // The reason is cleared between the two calls so that the second saver has to supply its
        // own.
        error.clear();
        EXPECT_FALSE(buffer.SaveUtf16ToFile(path, error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    EXPECT_EQ(testenv::fileBytes(target), QByteArray("kept"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The three entries are the target, the link and the pipe. QDir::System is needed for the pipe
    // to be listed, and the folder "sub" is not counted, so a leftover temporary file would make
    // it four.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 3)
        << "nothing left beside them";
}

TEST(HandheldReportFile, IsTheMarkThenTheTextAsUtf16LowByteFirstAndReadsBackEqual)
{
    struct Case {
        const char* what;
        QString html;
        const char* hex;
    };
    // After the mark ff fe, each UTF-16 unit is written low byte first, so "<" (003C) becomes 3c
    // 00. U+1D11E takes two units, D834 and DD1E, which appear as 34 d8 1e dd.
    const Case cases[] = {
        {"empty", QString(), "fffe"},
        {"markup", QStringLiteral("<p>"), "fffe3c0070003e00"},
        {"beyond Latin-1, a pair of surrogates", QStringLiteral("\u00eb\u20ac\U0001D11E"),
         "fffeeb00ac2034d81edd"},
        {"a final line feed stays alone", QStringLiteral("a\n"), "fffe61000a00"},
        {"a page that starts with the mark's character keeps it", QStringLiteral("\uFEFF<p>"),
         "fffefffe3c0070003e00"},
    };
    const QString path = QDir(testenv::scratchDir("utf16")).filePath("report.htm");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The file starts out longer than any of the pages below, so a save that did not replace it
    // whole would leave extra bytes.
    old.write(QByteArray(1000, 'x'));
    old.close();
    for (const Case& c : cases) {
        CHTMLReportBuffer buffer;
        buffer.SetHtml(c.html);
        // A successful save must clear whatever reason the caller's string still held, so the
        // string can be tested on its own.
        QString error = QStringLiteral("stale");
        ASSERT_TRUE(buffer.SaveUtf16ToFile(path, error)) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what;
        const QByteArray bytes = testenv::fileBytes(path);
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex)) << c.what;
        // Two bytes for the mark and two for each UTF-16 unit: the third case has four units and
        // takes ten bytes.
        EXPECT_EQ(bytes.size(), 2 + 2 * c.html.size()) << c.what;
        // Only the first mark is removed on reading, so a page that itself starts with that
        // character keeps its own copy.
        EXPECT_EQ(CHTMLReportBuffer::DecodeReportFile(bytes), c.html) << c.what;
    }
    // A page kept as its file bytes is written as the text it stands for.
    CHTMLReportBuffer encoded;
    // Encoding leaves é as one byte and turns the euro sign into a reference. The saved file
    // therefore holds the text é&#8364; and not the original euro sign.
    encoded.SetEncodedHtml(CHTMLReportBuffer::EncodeHtml(QStringLiteral("\u00e9\u20ac")));
    QString error;
    ASSERT_TRUE(encoded.SaveUtf16ToFile(path, error));
    EXPECT_EQ(testenv::fileBytes(path), CHTMLReportBuffer::EncodeUtf16(encoded.Html()));
    EXPECT_EQ(encoded.Html(), QStringLiteral("\u00e9&#8364;"));
}

TEST(ReportFileReading, ReadsEachProgramsFileWithOrWithoutAMark)
{
    const QString meta =
        QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=iso-8859-1\"></head><body>");
    const QString page = meta + QStringLiteral("Caf\u00e9 \u20ac \U0001D11E</body></html>");
    QByteArray bigEndian;
    // The high byte goes first here, built by hand so that the expected input does not depend on
    // the class being tested.
    for (const QChar ch : page) {
        bigEndian.append(char(ch.unicode() >> 8));
        bigEndian.append(char(ch.unicode() & 0xFF));
    }
    const QByteArray handheld = CHTMLReportBuffer::EncodeUtf16(page);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // Dropping the first two bytes of a file leaves the same text without its mark, and it must
    // still be recognised as UTF-16. In the Latin-1 form the references stay as they are: U+1D11E
    // reads back as &#119070;. An unknown charset name falls back to Latin-1, where E9 is é.
    const Case cases[] = {
        {"the handheld's file, with its mark", handheld, page},
        {"a handheld file written before it had a mark", handheld.mid(2), page},
        {"UTF-16 high byte first, with its mark", "\xFE\xFF" + bigEndian, page},
        {"UTF-16 high byte first, without a mark", bigEndian, page},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + page.toUtf8(), page},
        // The desktop's file: Latin-1 as its tag says, other characters as references.
        {"the desktop's file", CHTMLReportBuffer::EncodeHtml(page),
         meta + QStringLiteral("Caf\u00e9 &#8364; &#119070;</body></html>")},
        {"a tag that names no encoding there is", "<meta charset=\"x-none\">\xE9",
         QStringLiteral("<meta charset=\"x-none\">\u00e9")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        const QString read = CHTMLReportBuffer::DecodeReportFile(c.bytes);
        EXPECT_EQ(read, c.text) << c.what;
        // The mark must not survive as a character at the start of the text, where it would end up
        // in front of the page's markup.
        EXPECT_FALSE(read.startsWith(QChar(0xFEFF))) << c.what;
    }
}

TEST(HtmlReportFile, ADiskThatFillsUpFailsWithTheReasonAndLeavesTheEarlierFileWhole)
{
    using Save = bool (CHTMLReportBuffer::*)(const QString&, QString&) const;
    const struct {
        const char* what;
        Save save;
    } savers[] = {
        {"the desktop's file", &CHTMLReportBuffer::SaveToFile},
        {"the handheld's file", &CHTMLReportBuffer::SaveUtf16ToFile},
    };
    const QDir folder(testenv::scratchDir("full-disk"));
    const QString path = folder.filePath("report.htm");
    const QByteArray earlier(40, 'e');
    CHTMLReportBuffer buffer;
    // The 200 characters take 200 bytes in one form and 402 in the other, both over the limit of
    // 64, while the earlier file of 40 bytes fits under it.
    buffer.SetHtml(QString(200, u'x'));
    for (const auto& saver : savers) {
        SCOPED_TRACE(saver.what);
        // The earlier file is written anew for each saver, because the round before ended with a
        // successful save over it.
        ASSERT_TRUE(testenv::writeFile(path, earlier));
        QString error;
        // Starts as the opposite of the expected result, so the check below can pass only if the
        // call itself returned false.
        bool saved = true;
        {
            // Room for the earlier file's size, not for the report: not a short file reported
            // as saved, nor an earlier file cut short.
            const testsupport::FileSizeLimit limit(64);
            ASSERT_TRUE(limit.IsSet());
            // The limit ends with this block, so the checks and the second save below run without
            // it.
            saved = (buffer.*saver.save)(path, error);
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(testenv::fileBytes(path), earlier);
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"report.htm"})
            << "the unfinished file is removed";

        // With room, the report replaces the earlier file.
        ASSERT_TRUE((buffer.*saver.save)(path, error)) << error.toStdString();
        // The bound of 200 holds for both forms and is well above the 40 bytes of the earlier
        // file, so it shows that the file was replaced.
        EXPECT_GE(testenv::fileBytes(path).size(), 200);
    }
}

} // namespace
