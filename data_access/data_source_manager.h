#pragma once

#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/recordset.h"
#include "rowmill_export.h"

#include <QString>
#include <QStringList>

#include <memory>

class CVORec;
class CVOSrcMgr;
class DbConfigurationDlg;
class QWidget;
class VOFilePrompts;
class VOMessageSink;
class VOPasswordPrompt;
class VOPasswordVault;
class VOSessionPasswords;
struct _VORECCOL;

/// The manager's own connection, held open while the object lives: the manager's sets and its
/// table questions run on that one connection instead of each opening the database anew, and
/// SQLite keeps its log and shared memory for the whole time. When the object ends, the
/// manager's active set closes with the connection, and later steps open their own short-lived
/// connections again. It does not outlive its manager.
class ROWMILL_EXPORT VOKeptConnection {
public:
    explicit VOKeptConnection(CVOSrcMgr& manager);
    ~VOKeptConnection();
    VOKeptConnection(const VOKeptConnection&) = delete;
    VOKeptConnection& operator=(const VOKeptConnection&) = delete;

    bool IsOpen() const;

private:
    CVOSrcMgr& m_manager;
};

/// The one object through which a program uses its database. It describes the data source (from
/// two profile entries, or the default SQLite file "<module name>.mdb" in the user's data
/// folder), makes sure the database exists, creates tables from record schemas, and reads and
/// writes rows through one active recordset. A database that is there but cannot be opened (a
/// file that is no database, a refused login) is reported with the engine's reason and never
/// created over; only one that is not there at all is created.
///
/// Set-up steps report their failures through the message sink and return 0; row operations
/// show nothing and leave the reason in GetLastError/GetLastErrorInfo, which describe the last
/// failure, not the last call.
///
/// A server password is never written to the profile: the stored text carries a marker and the
/// password lives in the keyring; without a keyring it is asked for at the first connection of
/// the program's run and kept in memory for the rest of it. Every text the manager shows masks
/// it, and a server's failure is shown with the server's own reason.
class ROWMILL_EXPORT CVOSrcMgr {
public:
    enum eActionDisposition {
        eActionUndetermined = 100,
        eActionNew = 0,
        eActionExisting = 1,
    };

    CVOSrcMgr(const QString& moduleName, const QString& dialogCaption);
    CVOSrcMgr();
    CVOSrcMgr(const CVOSrcMgr&) = delete;
    CVOSrcMgr& operator=(const CVOSrcMgr&) = delete;
    virtual ~CVOSrcMgr();

    void SetModuleName(const QString& name) { m_moduleName = name; }
    const QString& GetModuleName() const { return m_moduleName; }
    void SetModuleDlgName(const QString& caption) { m_dialogCaption = caption; }
    /// The handheld program's install folder (a host path). When set, the database is the file
    /// "<module name>.cdb" in it, made when missing; no description is read or stored and no
    /// dialog is shown.
    void SetModulePath(const QString& folder) { m_modulePath = folder; }
    const QString& GetModulePath() const { return m_modulePath; }

    /// The registry file and program key whose "DataSources" section holds the description;
    /// by default the user's own file and "Quillbrook\HourloomKQ".
    void SetProfileFile(const QString& registryFile,
                        const QString& registryKey = QStringLiteral("Quillbrook\\HourloomKQ"));
    /// The program key whose "DataSources" section holds the description.
    const QString& GetProfileKey() const { return m_registryKey; }
    /// Services; null restores the library's own.
    void SetMessageSink(VOMessageSink* sink);
    void SetPasswordVault(VOPasswordVault* vault);
    void SetPasswordPrompt(VOPasswordPrompt* prompt);
    void SetSessionPasswords(VOSessionPasswords* passwords);
    void SetFilePrompts(VOFilePrompts* prompts);
    /// The window that owns the configuration dialog; null for none.
    void SetOwnerWindow(QWidget* owner) { m_owner = owner; }
    /// Whether InitDataSrc creates a stored database that is not there (so it does by
    /// default). Without, it shows nothing for it and fails with IsDataSrcMissing() set, so
    /// that the program can ask the user first.
    void SetCreateMissingStored(bool create) { m_createMissingStored = create; }

    // Setting up the data source: 1 on success, 0 on failure (reported through the sink).

    /// Reads or makes up the description and makes sure the database exists. `disposition`:
    /// found (existing) or created now (new); `source`: stored entries (existing) or defaults
    /// (new).
    int InitDataSrc(eActionDisposition& disposition, eActionDisposition& source);
    /// Lets the user choose the type of data source and then a database file or a server
    /// login, and sets it up; `changed` is 1 when the user confirmed, 0 when the user
    /// cancelled. A choice that cannot be set up leaves the data source in use in place.
    int EditDataSrc(int& changed);
    /// Replaces the stored description, through the dialogs (non-zero) or with the defaults,
    /// without creating anything. A server login is tested before it is stored.
    int SetNewDataSrc(int withDialog);
    int InitDataSrcTable(const QString& table, CVORec& record);
    /// Creates the table and its indexes when the table does not exist. A failed index is a
    /// warning only.
    int InitDataSrcTable(const QString& table, const _VORECCOL* schema, int count);
    int DropTable(const QString& table);

    // Reading and writing rows.

    /// `values` are bound, in order, to the "?" placeholders of the statement.
    int Query(const QString& sql, int editable, const QVariantList& values = {});
    int OpenTable(const QString& table, int editable);
    /// 1 past the last row; also 1 without an active set, so read loops end.
    int IsEOF();
    int MoveNext();
    /// Reads the current row into `record`: `got` 1 and 1 when read (moving on with
    /// `advance`), `got` 0 and 1 at the end of the rows, `got` 0 and 0 on failure.
    int GetQueryRecord(CVORec& record, int& got, int advance);
    int Insert(const CVORec& record);
    int Modify(const CVORec& record);
    /// Writes only `columns`, set to `values` in order, over the row of `table` whose key is
    /// `key`, without reading the row first; a run of these on one table with the same
    /// columns, as within one transaction, binds one prepared UPDATE. 0 when the table name is
    /// refused, the statement fails or no row has the key.
    int ModifyColumnsByKey(const QString& table, const QStringList& columns,
                           const QVariantList& values, const QString& key);
    int Update();
    /// The rows the last statement run by Query changed; -1 when none ran.
    qint64 GetRowsAffected() const { return m_activeSet ? m_activeSet->RowsAffected() : -1; }
    int CancelUpdate();

    long GetLastError() const { return m_lastError; }
    const QString& GetLastErrorInfo() const { return m_lastErrorText; }
    CVORecordset* GetActiveSet() const { return m_activeSet.get(); }
    CVOConnection* GetConnection() const { return m_connection.get(); }
    /// The manager's connection to the database set up, held while the result lives; none
    /// before set-up, when the database cannot be opened, or when a connection is held already.
    std::unique_ptr<VOKeptConnection> KeepConnected();
    VOLocatorADODbType GetDbType() const;
    QString GetDbName() const;
    /// The connection text in use with its password masked; empty before set-up.
    QString GetMaskedLocator() const;
    /// After a failed set-up: the database it describes is not there, and was not created.
    bool IsDataSrcMissing() const { return m_dataSrcMissing; }
    /// After a failed set-up: the stored description could not be read (a damaged settings
    /// file), so there is no data source to open or to create again.
    bool IsDataSrcUnreadable() const { return m_dataSrcUnreadable; }
    /// The default database file, in the user's data folder.
    QString GetDefaultDbFile();
    /// Sets up the default database file, made empty when it is not there, and stores its
    /// description.
    int SetUpDefaultDataSrc();
    /// Lets the user choose a data source as EditDataSrc does, also when none is set up yet,
    /// and sets it up (a chosen file that is not there is made empty) and stores it. `chosen`
    /// is 0 when the user cancelled; 0 is returned then and when the choice could not be set
    /// up (reported).
    int SetUpChosenDataSrc(int& chosen);
    /// The database as the user knows it: the file's path, or the masked connection text of a
    /// server database.
    QString GetShownDbName() const;

protected:
    int GetDataSourceSpec(QString& locatorText, QString& typeName);
    int SetInternalLocator(const QString& locatorText, const QString& typeName);
    int DataSrcSetupCore(const QString& locatorText, const QString& typeName,
                         eActionDisposition& disposition);
    int BuildTblSQL(QString& statement, const QString& table, const _VORECCOL* schema, int count);
    int BuildTblIndexSQL(QString& statement, const QString& table, const QString& column,
                         bool unique);

private:
    friend class VOKeptConnection;

    /// A description the user chose.
    struct ChosenSource {
        QString locatorText;
        QString typeName;
        /// The chosen file of an Access source, as the user gave it.
        QString filePath;
    };

    /// The type page, then the Access page or the server page; nothing when the user cancelled.
    std::optional<ChosenSource> ChooseDataSource();
    /// False, after saying why, for a chosen file whose path a connection text cannot hold.
    bool IsUsableChoice(const ChosenSource& chosen) const;
    /// Prepares and shows the configuration dialog for an Access file; the chosen full path,
    /// or nothing when the user did not confirm.
    std::optional<QString> AskForDatabaseFile();
    /// Shows the server page of `dialog` until it gives a usable login; its end code and the
    /// server form of the login.
    int AskForServerLogin(DbConfigurationDlg& dialog, QString& locatorText);
    /// Opens the server that `locatorText` names without keeping it; false after showing why in
    /// a box owned by `owner`.
    bool TestServerLogin(const QString& locatorText, QWidget* owner);
    /// A failed set-up's message: `prefix`, the data source as the user knows it and the
    /// engine's reason, the password masked. A server is named by its login, never by the
    /// connection text, and its reason is the server's own words.
    QString SetUpFailureText(const QString& prefix, const CVOLocator& locator,
                             CVOError& error) const;
    /// The set-up of DataSrcSetupCore; a database that is not there is created only with
    /// `createMissing`.
    int SetUpDataSrc(const QString& locatorText, const QString& typeName,
                     eActionDisposition& disposition, bool createMissing);
    /// Moves a password stored in clear into the keyring, rewriting the stored text at once.
    void ProtectStoredPassword(const QString& storedText, const QString& typeName);
    /// `text` with the password of the current description masked, wherever it appears.
    QString Masked(const QString& text) const;
    /// Keeps an empty editable set on `table` open for the keyed updates; false when refused.
    bool OpenKeyedTable(const QString& table);
    int OpenActiveSet(const QString& source, int editable, CommandTypeEnum command,
                      const QVariantList& values = {});
    void RecordError(long code, const QString& text);
    void TakeSetError(const QString& prefix);
    void ShowFailure(const QString& text, const QString& caption, QWidget* owner = nullptr) const;
    /// The connection text and the connection's error text as a message shows them.
    QString ShownLocator() const;
    QString ShownConnectionError() const;
    /// The stored text with its password marker replaced by the kept or asked-for password.
    QString RevealPassword(const QString& storedText);
    /// The text to store: a password replaced by the marker, and kept in the keyring.
    QString ProtectPassword(const QString& text);
    /// Stores the description in the profile; a failure is reported through the sink.
    bool WriteDescription(const QString& locatorText, const QString& typeName);
    /// The end of a kept connection: the active set closes before the connection it runs on.
    void ReleaseKeptConnection();

    VOMessageSink& Messages() const;
    VOPasswordVault& Vault() const;
    VOPasswordPrompt& Prompt() const;
    VOSessionPasswords& SessionPasswords() const;
    VOFilePrompts& FilePrompts() const;

    QString m_lastErrorText;
    long m_lastError = 0;
    std::unique_ptr<CVOLocator> m_locator;
    std::unique_ptr<CVOConnection> m_connection;
    std::unique_ptr<CVORecordset> m_activeSet;
    QString m_moduleName;
    QString m_modulePath;
    QString m_dialogCaption;

    QString m_profileFile;
    QString m_registryKey;
    VOMessageSink* m_messages = nullptr;
    VOPasswordVault* m_vault = nullptr;
    VOPasswordPrompt* m_prompt = nullptr;
    VOSessionPasswords* m_sessionPasswords = nullptr;
    VOFilePrompts* m_filePrompts = nullptr;
    QWidget* m_owner = nullptr;
    bool m_createMissingStored = true;
    bool m_connectionKept = false;
    bool m_dataSrcMissing = false;
    bool m_dataSrcUnreadable = false;
    /// The table the active set was opened on for keyed changes; empty for any other opening.
    QString m_keyedTable;
};
