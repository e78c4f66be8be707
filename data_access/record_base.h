#pragma once

#include "data_access/record_id.h"
#include "rowmill_export.h"

#include <QtGlobal>

class CVORecordset;
class CVORowArray;
class CVORec;

/// Column type codes of a record schema.
enum VOColumnType : qint32 {
    VOCOL_VARCHAR = 0,  ///< text of at most nLength characters
    VOCOL_SMALLINT = 1, ///< 16-bit integer
    VOCOL_TEXT = 2,     ///< long text
    VOCOL_FLOAT = 3,    ///< double-precision number
};

/// One column of a record's table. A record class owns one static array of them in the order
/// of the table's columns; the library only reads it.
struct _VORECCOL {
    quint32 nNameId;
    const char* pszName; ///< filled from nNameId by the record class before first use
    qint32 nType;
    qint32 nLength;
    bool bNullable;
    bool bPrimaryKey;
    bool bIndexed;
    bool bUniqueIndex;
};

/// What a dynamically creatable record class tells about itself.
struct ROWMILL_EXPORT VORuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned int m_wSchema;
    CVORec* (*m_pfnCreateObject)();
    const VORuntimeClass* m_pBaseClass;

    CVORec* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    /// True when this class is `base` or derives from it.
    bool IsDerivedFrom(const VORuntimeClass* base) const;
};

/// Base of every stored record. The library knows a record through its identifier, its column
/// schema and the operations by which it writes itself into a recordset row and reads itself
/// back. The defaults report failure, so a record class that lacks an operation cannot store or
/// load by accident.
class ROWMILL_EXPORT CVORec : public CVOId {
public:
    CVORec();
    CVORec(const CVORec& other);
    CVORec& operator=(const CVORec& other);
    ~CVORec() override;

    virtual const VORuntimeClass* GetRuntimeClass() const;

    /// The record class's column schema; null by default.
    virtual const _VORECCOL* GetSchema();
    /// The number of columns of the schema; 0 by default.
    virtual int GetSchemaSize();
    /// Writes every column into the recordset's current row; 1 or 0 (reason left in the set).
    virtual int Store(CVORecordset* set) const;
    /// Fills the record from row `row` of a row array; 1 or 0.
    virtual int Load(const CVORowArray& rows, long row);
    /// Fills the record from the recordset's current row; 1 or 0 (reason left in the set).
    virtual int Load(CVORecordset* set);
    /// The record as a record blob; false by default.
    virtual bool Serialize(unsigned char** data, int* size);
    /// Fills the record from a record blob; false by default.
    virtual bool Deserialize(unsigned char* data, int size);

    static const VORuntimeClass classCVORec;
    static CVORec* CreateObject();
};
