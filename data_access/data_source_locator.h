#pragma once

#include "rowmill_export.h"

#include <QString>

/// Database type numbers of a data-source description.
enum VOLocatorADODbType {
    eADODbUnset = 0,
    eADODbAccess2000 = 2, ///< an SQLite file
    eADODbSQLServer = 3,  ///< a PostgreSQL server
};

/// The description of a data source: a connection text and its database type. This holds only
/// what connections need (the text and the type); reading single values back out of the text
/// is not part of it yet.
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

private:
    QString m_text;
    VOLocatorADODbType m_type = eADODbUnset;
};
