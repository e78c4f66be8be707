#include "exchange/accounting/accounting_text.h"

#include "core/config/app_config.h"
#include "core/values/record_date.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "exchange/csv/windows_1252.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

const QString& AccountingLineEnd()
{
    return GetResString(ids::IDS_CRLF);
}

QString AccountingField(QString value)
{
    for (QChar& ch : value) {
        if (ch == u'\t' || ch == u'\r' || ch == u'\n')
            ch = u' ';
    }
    return value;
}

QString IifDateText(const CRecordDate& date)
{
    const CHLMAppCfg* config = GetAppCfg();
    const bool monthDayYear = config ? config->m_bQBDateMDY : true;
    const bool shortYear = config ? config->m_bQBTwoDigitYear : false;
    return date.FormatText((monthDayYear ? CRecordDate::MonthDayYear : 0) |
                           (shortYear ? CRecordDate::ShortYear : 0));
}

std::optional<QByteArray> EncodeAccountingFile(QWidget* owner, const QString& text, int captionId)
{
    // The code page writes '?' for what it cannot hold: the first character that does not come
    // back from the bytes is the one to report.
    const QByteArray bytes = EncodeWindows1252(text);
    const QString back = DecodeWindows1252(bytes);
    qsizetype bad = 0;
    while (bad < text.size() && bad < back.size() && text.at(bad) == back.at(bad))
        ++bad;
    if (bad == text.size() && back.size() == text.size())
        return bytes;
    const qsizetype lineStart = text.lastIndexOf(u'\n', bad) + 1;
    qsizetype lineEnd = text.indexOf(u'\r', bad);
    if (lineEnd < 0)
        lineEnd = text.size();
    // A character outside the basic plane is a surrogate pair: show both halves.
    const qsizetype length = text.at(bad).isHighSurrogate() ? 2 : 1;
    const QString line = AccountingField(text.mid(lineStart, lineEnd - lineStart)).trimmed();
    // One question for the whole file: the first such character stands for all of them.
    const int answer = AppMessageBox(
        owner,
        FormatText(GetResString(ids::IDS_ACCOUNTING_EXPORT_UNENCODABLE),
                   {text.mid(bad, length), line}),
        GetResString(static_cast<quint32>(captionId)), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
        return std::nullopt;
    return bytes;
}
