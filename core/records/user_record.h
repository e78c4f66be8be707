#pragma once

#include "data_access/record_base.h"

#include <QString>
#include <QtGlobal>

/// One account of the users table: user name, password hash and enabled flag. The password
/// column holds a salted one-way hash ("pbkdf2-sha256$iterations$salt$hash"), never the
/// password; the record carries it as an opaque text and never shows, logs or compares it.
/// User records are read and written row by row only: they have no row-array load and no blob.
class CURecord : public CVORec {
public:
    CURecord();
    ~CURecord() override;

    const VORuntimeClass* GetRuntimeClass() const override;
    /// The users table: user name (unique), password hash, enabled flag and identifier.
    const _VORECCOL* GetSchema() override;
    int GetSchemaSize() override;
    /// User name and password hash as texts, enabled as an integer, then the identifier; 0 at
    /// the first column the set refuses.
    int Store(CVORecordset* set) const override;
    /// Rows are read one at a time: the row-array load keeps the base's refusal.
    using CVORec::Load;
    /// Columns 0 to 3 by position; the enabled flag keeps the low 16 bits of the stored value.
    /// 0, with the reason in the set, when the flag cannot be converted.
    int Load(CVORecordset* set) override;
    /// User records never travel in blobs: both refuse without touching their arguments.
    bool Serialize(unsigned char** data, int* size) override;
    bool Deserialize(unsigned char* data, int size) override;

    const QString& GetUserName() const { return m_strUserName; }
    void SetUserName(const QString& name) { m_strUserName = name; }
    const QString& GetPasswordHash() const { return m_strPassword; }
    void SetPasswordHash(const QString& hash) { m_strPassword = hash; }
    bool IsEnabled() const { return m_nEnabled != 0; }
    void SetEnabled(bool enabled) { m_nEnabled = enabled ? 1 : 0; }

    /// Longest user name the table holds.
    static constexpr int kMaxUserNameLength = 64;
    /// Longest password hash the table holds; the PBKDF2 form with a long iteration count and
    /// base64 salt and hash stays well below it.
    static constexpr int kMaxPasswordHashLength = 255;

    static const VORuntimeClass classCURecord;

private:
    QString m_strUserName;
    QString m_strPassword;
    qint32 m_nEnabled = 0;
};
