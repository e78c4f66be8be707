/*
 * Reads IIF list files into definitions and elements. ReadListFile opens the file, Parse takes it
 * line by line through ReadLine, and a ListParse splits each line and sorts it into one of three
 * cases: passed over, a definition whose first field begins with "!", or an element. An element
 * takes its field names from the latest definition, so the order of lines matters and one
 * ListParse must see the whole file. The first faulty line stops the pass. Results are appended,
 * and what was read before a fault stays in the caller's lists.
 */
#include "exchange/accounting/quickbooks_list_reader.h"

#include "core/values/resource_strings.h"
#include "exchange/accounting/string_parser.h"
#include "exchange/csv/import_record_reader.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>

namespace {

// Keywords of the IIF list format as QuickBooks writes them.
constexpr QLatin1StringView kHidden("HIDDEN");
constexpr QLatin1StringView kHiddenYes("Y");
constexpr QLatin1StringView kPayrollEmployeeStart("QBP EMPLOYEE");
// This does not contain the start marker, so an end line outside a section opens none.
constexpr QLatin1StringView kPayrollEmployeeEnd("ENDQBPEMP");
// These are searched for within the first field, so their definition lines with a leading "!" are
// passed over too and do not replace the current definition.
constexpr std::array<QLatin1StringView, 4> kPassedOver{
    QLatin1StringView("CUSTNAMEDICT"), QLatin1StringView("CUSTITEMDICT"),
    QLatin1StringView("ENDGRP"), QLatin1StringView("ENDTAX")};

/// One pass over the lines of a list file, keeping the line number and the skipping state.
class ListParse {
public:
    ListParse(QList<CQuickBooksObject>& elements, QList<CQuickBooksSchemaObject>& definitions,
              QString& status, bool keepHidden)
        : m_elements(elements)
        , m_definitions(definitions)
        , m_status(status)
        , m_keepHidden(keepHidden)
    {
    }

    /// Takes one line; false with the status set when the line is at fault.
    bool Take(const ListFileLine& line)
    {
        if (line.tooLong)
            return Fail(FormatText(GetResString(ids::IDS_LIST_FILE_LINE_TOO_LONG),
                                   {m_lineNumber, QuickBooksEngine::kMaxLineBytes}));
        const StringParserOptions options{'\t', '"', 0, 0};
        // PassOver looks at the first field, so it may run only when the split gave at least one.
        // A line it passes over is not checked for an open quote.
        if (m_parser.Split(line.bytes, options) > 0 && !PassOver())
            return TakeFields();
        // The number moves on for passed-over lines as well, otherwise later messages would name
        // the wrong line.
        ++m_lineNumber;
        return true;
    }

private:
    bool TakeFields()
    {
        if (m_parser.EndedInQuotes())
            return Fail(ListFileLineError(ids::IDS_LIST_FILE_UNCLOSED_QUOTE, m_lineNumber));
        QStringList fields;
        for (const QByteArray& field : m_parser.fields())
            fields.append(DecodeImportText(field));
        // The caller has made sure that there is a first field. What remains in the list are the
        // names of a definition or the values of an element.
        const QString type = fields.takeFirst();
        if (type.startsWith(u'!'))
            TakeDefinition(type.mid(1), fields);
        else if (!TakeElement(type, fields))
            return false;
        ++m_lineNumber;
        return true;
    }

    /// Payroll employee sections, dictionaries and group or tax ends are not list entries.
    bool PassOver()
    {
        const QByteArray& first = m_parser.fields().first();
        // The skipping lasts across lines until the end marker, whose own line is skipped too. If
        // the marker never comes, the rest of the file is passed over.
        if (m_skipping) {
            if (first.contains(kPayrollEmployeeEnd.data()))
                m_skipping = false;
            return true;
        }
        if (first.contains(kPayrollEmployeeStart.data())) {
            m_skipping = true;
            return true;
        }
        for (const QLatin1StringView marker : kPassedOver) {
            if (first.contains(marker.data()))
                return true;
        }
        return false;
    }

    void TakeDefinition(const QString& type, const QStringList& names)
    {
        CQuickBooksSchemaObject definition;
        definition.SetType(type);
        for (const QString& name : names)
            definition.AddField(name);
        // Earlier definitions stay in the list for the caller, but from here on elements are
        // matched against this one.
        m_definitions.append(definition);
    }

    bool TakeElement(const QString& type, const QStringList& values)
    {
        // This test must come first, since last() needs a list that is not empty.
        if (m_definitions.isEmpty()) {
            return Fail(
                FormatText(GetResString(ids::IDS_QB_LIST_NO_DEFINITIONS), {m_lineNumber, type}));
        }
        const CQuickBooksSchemaObject& definition = m_definitions.last();
        if (type != definition.GetType()) {
            return Fail(FormatText(GetResString(ids::IDS_QB_LIST_TYPE_MISMATCH),
                                   {m_lineNumber, type, definition.GetType()}));
        }
        // Values pair with the names by position: a short line leaves the last names empty,
        // values past the last name are dropped.
        CQuickBooksObject element;
        element.SetType(type);
        // With the names NAME, an empty one and HIDDEN, the values "Acme", "x", "N" give NAME =
        // Acme and HIDDEN = N: an unnamed column is dropped but still counts as a position.
        for (int i = 0; i < definition.GetFieldCount(); ++i) {
            const QString name = definition.GetField(i);
            if (!name.isEmpty())
                element.AddField(name, values.value(i));
        }
        // An element without a HIDDEN field yields an empty value and is kept.
        if (m_keepHidden || element.GetValue(kHidden) != kHiddenYes)
            m_elements.append(element);
        return true;
    }

    bool Fail(const QString& reason)
    {
        m_status = reason;
        return false;
    }

    QList<CQuickBooksObject>& m_elements;
    QList<CQuickBooksSchemaObject>& m_definitions;
    QString& m_status;
    const bool m_keepHidden;
    CStringParser m_parser;
    int m_lineNumber = 1;
    bool m_skipping = false;
};

} // namespace

QString CQuickBooksObject::GetValue(const QString& name) const
{
    // The first field of that name wins when a name occurs twice. A missing field and an empty one
    // look the same to the caller.
    for (const Field& field : m_fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

ListFileLine QuickBooksEngine::ReadLine(QIODevice& file)
{
    ListFileLine line;
    char byte = 0;
    while (true) {
        // A read of 0 is the end of the file, and the bytes gathered so far are returned as the
        // last line even without a line end.
        const qint64 read = file.read(&byte, 1);
        if (read < 0)
            line.ok = false;
        if (read <= 0)
            return line;
        if (byte == '\r') {
            // The byte after a CR is consumed as the LF of the pair, so that it does not show up
            // as an empty line of its own.
            file.read(&byte, 1);
            return line;
        }
        if (byte == '\n')
            return line;
        // Bytes beyond the limit are read but not kept: memory stays bounded and the next call
        // starts at the next line. A line of exactly kMaxLineBytes still passes.
        if (line.bytes.size() < kMaxLineBytes)
            line.bytes.append(byte);
        else
            line.tooLong = true;
    }
}

int QuickBooksEngine::Parse(QList<CQuickBooksObject>& elements,
                            QList<CQuickBooksSchemaObject>& definitions, QIODevice& file,
                            QString& status, bool keepHidden) const
{
    // The message of success is set first, and ListParse overwrites it through its reference when
    // a line fails.
    status = GetResString(ids::IDS_QB_LIST_PARSE_COMPLETED);
    ListParse parse(elements, definitions, status, keepHidden);
    while (true) {
        const ListFileLine line = ReadLine(file);
        // A line without bytes ends the pass with success. The end of the file shows itself this
        // way, and an empty line has the same effect.
        if (line.bytes.isEmpty() && !line.tooLong)
            return 1;
        if (!parse.Take(line))
            return 0;
    }
}

int QuickBooksEngine::ReadListFile(const QString& fileName,
                                   QList<CQuickBooksSchemaObject>& definitions,
                                   QList<CQuickBooksObject>& elements, QString& status,
                                   bool keepHidden) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QString parsed;
    const int result = Parse(elements, definitions, file, parsed, keepHidden);
    // The file name goes in front of the message for success and fault alike.
    status = fileName + u' ' + parsed;
    return result;
}

QString ListFileLineError(int formatId, int lineNumber)
{
    return FormatText(GetResString(static_cast<quint32>(formatId)), {lineNumber});
}
