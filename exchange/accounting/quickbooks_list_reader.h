#pragma once

// Reading QuickBooks IIF list files: "!" lines define a type and its field names, the lines
// after a definition are elements of that type with one value per field name.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;

/// One definition line ("!TYPE<TAB>FIELD<TAB>..."): the type without its "!" and the field
/// names in line order.
class CQuickBooksSchemaObject {
public:
    void SetType(const QString& type) { m_type = type; }
    QString GetType() const { return m_type; }
    void AddField(const QString& name) { m_fields.append(name); }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    QString GetField(int index) const { return m_fields.value(index); }

private:
    QString m_type;
    QStringList m_fields;
};

/// One element line: its type and a (field name, value) pair for each field name of the
/// definition it follows.
class CQuickBooksObject {
public:
    using Field = QPair<QString, QString>;

    void SetType(const QString& type) { m_type = type; }
    QString GetType() const { return m_type; }
    void AddField(const QString& name, const QString& value) { m_fields.append({name, value}); }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    Field GetField(int index) const { return m_fields.value(index); }
    /// The value of the first field of that exact name; empty when there is none.
    QString GetValue(const QString& name) const;

private:
    QString m_type;
    QList<Field> m_fields;
};

/// One line as read from a list file, without its line end.
struct ListFileLine {
    /// False after a read error.
    bool ok = true;
    /// The line held more than `kMaxLineBytes` bytes; `bytes` holds its start only.
    bool tooLong = false;
    QByteArray bytes;
};

/// The reader of IIF list files.
class QuickBooksEngine {
public:
    /// The longest line a list file may hold.
    static constexpr qsizetype kMaxLineBytes = 10239;

    /// Reads one line: a CR or an LF ends it, and the byte after a CR is dropped (the LF of a
    /// CR LF pair). The end of the file ends the last line.
    static ListFileLine ReadLine(QIODevice& file);

    /// Reads definitions and elements up to the first empty line or the end of `file`; 1 when
    /// all of it was read, else 0 with the line and the fault in `status`. Sections of payroll
    /// employees, dictionaries and groups are passed over, and elements marked hidden are kept
    /// only with `keepHidden`.
    int Parse(QList<CQuickBooksObject>& elements, QList<CQuickBooksSchemaObject>& definitions,
              QIODevice& file, QString& status, bool keepHidden) const;

    /// Opens `fileName` and parses it: 1 when the whole file was read. `status` becomes the file
    /// name, a blank and what `Parse` said; a file that cannot be opened gives 0 and leaves it.
    int ReadListFile(const QString& fileName, QList<CQuickBooksSchemaObject>& definitions,
                     QList<CQuickBooksObject>& elements, QString& status, bool keepHidden) const;
};

/// The status line of a list file's fault: "(<line>) : error : ..." of a string-table format
/// whose first placeholder is the line number.
QString ListFileLineError(int formatId, int lineNumber);
