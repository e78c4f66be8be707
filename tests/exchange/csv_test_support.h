#pragma once

// Shared pieces of the CSV exchange tests: records with every field filled, a scripted file
// prompt, and reading a file whole.

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/record_clipboard.h"
#include "tests/support/scoped_slot.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace csvtest {

/// Keeps what would go to the clipboard, installed for its lifetime.
class RecordingClipboard : public ClipboardTarget {
public:
    bool PutText(const QString& text) override
    {
        texts.append(text);
        return true;
    }
    QStringList texts;

private:
    // Declared after `texts`, so the list exists before the slot points at this object and is
    // destroyed only after the slot has been released.
    testsupport::ScopedSlot<&SetClipboardTarget> m_installed{this};
};

/// A time record with every field set; its note holds the delimiter and the qualifier.
inline CTRecord FullTimeRecord()
{
    CTRecord record;
    record.GenUnique();
    record.m_Date.Set(3, 14, 2026);
    record.SetStartTime(9, 0, false);
    record.SetEndTime(5, 30, true);
    record.SetBreak(0, 30);
    record.m_strClient = QStringLiteral("Acme, Inc.");
    record.m_strProject = QStringLiteral("Web");
    record.m_strSubproject = QStringLiteral("Design");
    record.m_strTask = QStringLiteral("Layout");
    record.m_strCurrency = QStringLiteral("USD");
    record.SetBillable(true);
    record.SetRate(120.0f);
    record.m_strNote = QStringLiteral("Said \"hi\", then left");
    return record;
}

/// A time record with nothing set.
inline CTRecord EmptyTimeRecord()
{
    CTRecord record;
    record.GenUnique();
    return record;
}

inline CERecord DistanceExpense()
{
    CERecord record;
    record.GenUnique();
    record.m_Date.Set(3, 15, 2026);
    record.m_strClient = QStringLiteral("Acme, Inc.");
    record.m_strProject = QStringLiteral("Web");
    record.m_strDescription = QStringLiteral("Trip");
    record.m_bMileage = true;
    record.m_strMiles = QStringLiteral("42.50");
    record.m_strStartMileage = QStringLiteral("1000.00");
    record.m_strEndMileage = QStringLiteral("1042.50");
    record.m_fMileageRate = 0.55f;
    record.m_strPayment = QStringLiteral("Card");
    record.m_strCurrency = QStringLiteral("USD");
    record.m_fAmount = 23.38f;
    record.m_bBillable = true;
    record.m_bReimbursable = true;
    record.m_bReceipt = true;
    record.m_strNote = QStringLiteral(u"Über café 東京");
    return record;
}

// The counterpart without mileage: the distance fields, amount, flags and note are left as the
// constructor makes them.
inline CERecord PlainExpense()
{
    CERecord record;
    record.GenUnique();
    record.m_Date.Set(3, 16, 2026);
    record.m_strClient = QStringLiteral("Acme, Inc.");
    record.m_strProject = QStringLiteral("Web");
    record.m_strDescription = QStringLiteral("Lunch");
    record.m_strPayment = QStringLiteral("Cash");
    record.m_strCurrency = QStringLiteral("EUR");
    return record;
}

/// Answers every file prompt with one path (or a cancel) while it lives, and keeps what the
/// prompts were asked.
class ScriptedFilePrompts : public ExchangeFilePrompts {
public:
    explicit ScriptedFilePrompts(std::optional<QString> answer)
        : m_answer(std::move(answer))
    {
    }
    std::optional<QString> AskOpenFileName(QWidget*, const QStringList& filters) override
    {
        ++asked;
        openFilters = filters;
        return m_answer;
    }
    std::optional<QString> AskSaveFileName(QWidget*, const QString& proposed, const QString& filter,
                                           const QString& extension, const QString&) override
    {
        ++asked;
        proposedName = proposed;
        saveFilter = filter;
        saveExtension = extension;
        return m_answer;
    }
    int asked = 0;
    QStringList openFilters;
    QString proposedName;
    QString saveFilter;
    QString saveExtension;

private:
    std::optional<QString> m_answer;
    // Last member, so `m_answer` is already set when the prompts are installed and is still there
    // when they are taken out again.
    testsupport::ScopedSlot<&SetExchangeFilePrompts> m_installed{this};
};

// A failed open gives a marker text instead of empty bytes, so a missing file cannot pass for an
// empty one in a comparison.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

} // namespace csvtest
