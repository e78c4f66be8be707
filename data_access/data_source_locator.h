#pragma once

#include "rowmill_export.h"

#include <QString>

/// Database type numbers of a data-source description.
enum VOLocatorADODbType {
    eADODbUnset = 0,
    eADODbAccess2000 = 2, ///< an SQLite file
    eADODbSQLServer = 3,  ///< a PostgreSQL server
};

/// The description of a data source: a connection text and its database type. It builds the
/// connection texts of the two database types and reads single values back out of a text.
///
/// The file form is "Provider=Microsoft.JET.OLEDB.4.0;Data source = <path>;" (an SQLite file);
/// the server form is "Provider=SQLOLEDB;Data Source=<host[:port]>;Initial Catalog=<database>;
/// User ID=<user>;Password=<password>;" (a PostgreSQL server). A value runs from its key to the
/// next ";", so the builders refuse values that hold one.
class ROWMILL_EXPORT CVOLocator {
public:
    CVOLocator() = default;
    CVOLocator(const QString& text, VOLocatorADODbType type);
    virtual ~CVOLocator();
    CVOLocator(const CVOLocator&) = default;
    CVOLocator& operator=(const CVOLocator&) = default;

    void SetLocator(const QString& text, VOLocatorADODbType type);
    const QString& GetLocator() const { return m_text; }
    VOLocatorADODbType GetLocatorType() const { return m_type; }
    VOLocatorADODbType GetDbType() const { return m_type; }

    /// The file form for `path`; 1, or 0 with nothing changed when the path holds a ";".
    int SetAccess2000Locator(const QString& path);
    /// The server form; 1, or 0 with nothing changed when a value holds a ";".
    int SetSQLServerLocator(const QString& server, const QString& database, const QString& user,
                            const QString& password);

    /// The values of "Data Source=", "User ID=" and "Password=" (server form).
    QString GetSvrName() const;
    QString GetUserNameA() const;
    QString GetPassword() const;
    /// The folder of the file named by "Data source = " (file form): the value up to its last
    /// path separator ("\" or "/"); empty when the value is empty or holds no separator.
    QString GetDbPath() const;
    /// The file name after that last separator; empty under the same conditions.
    QString GetDbFilename() const;
    /// The server form's database ("Initial Catalog="), the file form's full path, or the empty
    /// text for a locator without a type.
    QString GetDbName() const;

    /// The Access form of `path` without building a locator: the text the manager stores.
    static QString AccessLocatorText(const QString& path);

private:
    /// The value after the first occurrence of `key` (case and blanks count) up to the next
    /// ";"; empty when the key is missing or no ";" follows it.
    QString LocatorStrStr(const QString& key) const;
    /// The position of the last path separator of the file value, or -1.
    static qsizetype LastSeparator(const QString& path);

    QString m_text;
    VOLocatorADODbType m_type = eADODbUnset;
};

/// The text shown in place of a password.
ROWMILL_EXPORT QString VOPasswordMask();

/// `text` with the value of every "Password=" key replaced by the mask, for every text that
/// shows or records a connection text.
ROWMILL_EXPORT QString MaskLocatorPassword(const QString& text);

/// `text` with the password replaced by the mask, whatever the password's length: one of four
/// characters or more wherever it appears, a shorter one wherever it stands as a value of its
/// own. A short password inside a word, a host or a user name ("ann" in "ann_b") is left alone:
/// masking every such piece would garble texts that carry no password.
ROWMILL_EXPORT QString MaskPasswordIn(const QString& text, const QString& password);
