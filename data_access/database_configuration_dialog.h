#pragma once

#include "rowmill_export.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class VOFilePrompts;
class VOMessageSink;

/// The data-source dialog. Its Access page lets the user name a new database file (a folder and
/// a file name) or pick an existing one; its other pages choose the type of data source or take
/// the login of a server. The pages' rules live here; DoModal shows a thin dialog that follows
/// them. A database file is an SQLite file despite its ".mdb" extension.
class ROWMILL_EXPORT DbConfigurationDlg {
public:
    /// The pages besides the Access page.
    enum class Page { Type, SQLServer, Oracle, ODBCDSN, ODBCFileDSN, ODBCDSNLess };

    /// The texts the pages fill.
    enum class Field {
        TypeName,
        User,
        Password,
        Database,
        Server,
        DSN,
        TargetTable,
        Driver,
        ServerInstance
    };

    /// A text a page reads on OK: from which control, and what it asks when it is empty.
    struct PageEntry {
        Field field;
        int ctlId;
        int promptId;
    };

    /// What a page shows when it starts.
    struct PageStart {
        /// "Data source type: …" for the page's type; empty on the type page.
        QString typeLabel;
        /// Control id → text of the controls that start filled.
        QMap<int, QString> shown;
        /// The type page's choices and the one matching the type name (-1 for none).
        QStringList typeChoices;
        int typeIndex = -1;
    };

    /// The message of an OK that found an empty entry; the page stays open.
    struct PagePrompt {
        int textId;
        int captionId;
        int ctlId;
    };

    /// What OK on the Access page leads to.
    enum class AccessOkOutcome {
        StayOpen,    ///< no file name typed: nothing happens
        AskToBrowse, ///< no database chosen: the user is told to browse for one
        Accept,      ///< the dialog ends with OK
    };

    DbConfigurationDlg(QWidget* owner, const QString& moduleName, const QString& caption);
    DbConfigurationDlg(const DbConfigurationDlg&) = delete;
    DbConfigurationDlg& operator=(const DbConfigurationDlg&) = delete;
    ~DbConfigurationDlg();

    /// Shows the Access page: 1 for OK, 2 for Cancel.
    int DoModal();
    /// Shows another page: 1 for OK, 2 for Cancel, 3 for the third button of the server page.
    int DoModal(Page page);

    /// The default Access set-up, without showing anything: the Access type, the per-user data
    /// folder and "<module name>.mdb". Returns 1.
    int SetDefaultAccessCfg();

    /// Run by OK of `page` once every entry is filled and stored: false keeps the page open with
    /// what was typed, the check having told the user why.
    using PageCheck = std::function<bool(QWidget* shownPage)>;
    void SetPageCheck(Page page, PageCheck check);
    /// OK's check of `page`; true when it has none.
    bool CheckPage(Page page, QWidget* shownPage) const;

    /// Services for messages and the file and folder choosers; null keeps the library's own.
    void SetServices(VOMessageSink* messages, VOFilePrompts* prompts);

    const QString& GetTypeName() const { return m_typeName; }
    void SetTypeName(const QString& typeName) { m_typeName = typeName; }
    /// The chosen database: the full path of its file.
    const QString& GetDatabase() const { return m_database; }
    void SetDatabase(const QString& database) { m_database = database; }
    const QString& GetFolder() const { return m_folder; }
    void SetFolder(const QString& folder) { m_folder = folder; }
    const QString& GetFileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& GetCaption() const { return m_caption; }
    const QString& GetText(Field field) const;
    void SetText(Field field, const QString& text);

    // The other pages' rules.

    /// The controls a page reads on OK, in the order it reads them.
    static QList<PageEntry> PageEntries(Page page);
    /// The type name a page is about; empty for the type page.
    static QString PageTypeName(Page page);
    /// Dialog start of a page: empties the database of the connection pages.
    PageStart StartPage(Page page);
    /// OK: reads the page's entries in order through `typed` (control id → text) and stops at
    /// the first empty one with its prompt; when all are filled they are stored and nothing is
    /// returned.
    std::optional<PagePrompt> PageOk(Page page, const std::function<QString(int)>& typed);

    // The Access page's rules, driven by the dialog.

    /// Dialog start: defaults when no folder or file name is preset; else the database is the
    /// preset folder and file name.
    void InitAccessPage();
    /// OK with the state of the "existing file" check box and the typed file name.
    AccessOkOutcome AccessOk(bool useExisting, const QString& typedFileName);
    /// The "existing file" check box changed: checked empties the database; unchecked makes
    /// the defaults again.
    void SetUseExisting(bool useExisting);
    void FolderChosen(const QString& folder);
    void ExistingFileChosen(const QString& path);

    /// Asks for an existing database file; the chosen path with ".mdb" appended unless it ends
    /// in that extension already, in any letter case.
    std::optional<QString> GetInputFileName(QWidget* owner);
    /// Asks for the folder of a new database file.
    std::optional<QString> GetOutputFolderName(QWidget* owner);
    /// `name` with `extension` appended unless its end equals `extension` or
    /// `otherExtension` without regard to case.
    static QString WithExtension(const QString& name, const QString& extension,
                                 const QString& otherExtension);

    /// The per-user data folder that holds new database files.
    static QString BuildDatabasePath();
    QString BuildDatabaseName() const;

    VOMessageSink& Messages() const;
    VOFilePrompts& Prompts() const;

private:
    void GenerateDefaults();
    QString JoinedPath() const;

    QString& TextOf(Field field);

    QString m_typeName;
    QString m_user;
    QString m_password;
    QString m_database;
    QString m_server;
    QString m_dsn;
    QString m_targetTable;
    QString m_folder;
    QString m_fileName;
    QString m_driver;
    QString m_serverInstance;
    QWidget* m_owner;
    QString m_caption;
    QString m_moduleName;
    VOMessageSink* m_messages = nullptr;
    VOFilePrompts* m_prompts = nullptr;
    Page m_checkedPage = Page::Type;
    PageCheck m_pageCheck;
};
