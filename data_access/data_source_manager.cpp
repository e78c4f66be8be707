#include "data_access/data_source_manager.h"

#include "data_access/data_source_services.h"
#include "data_access/database_configuration_dialog.h"
#include "data_access/database_identity.h"
#include "data_access/rowmill_app.h"
#include "platform/private_files.h"
#include "platform/registry_profile.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QDir>

namespace {

/// Stands in the stored connection text where the password was: the password itself is in the
/// keyring, or nowhere.
const QString kPasswordMarker = QStringLiteral("{keyring}");

/// `text` with the value of `key` (up to the next ";") replaced by `value`; unchanged when the
/// key or its ";" is missing.
QString withKeyValue(const QString& text, const QString& key, const QString& value)
{
    const qsizetype start = text.indexOf(key);
    if (start < 0) {
        return text;
    }
    const qsizetype from = start + key.size();
    const qsizetype end = text.indexOf(u';', from);
    if (end < 0) {
        return text;
    }
    QString result = text;
    result.replace(from, end - from, value);
    return result;
}

VOLocatorADODbType typeOfName(const QString& typeName)
{
    return typeName == RowmillString(ids::IDS_MICROSOFT_SQL_SERVER_7_X) ? eADODbSQLServer
                                                                        : eADODbAccess2000;
}

/// The keyring entry of a server login: user, server and database.
QString vaultKey(const CVOLocator& locator)
{
    return QStringLiteral("%1@%2/%3")
        .arg(locator.GetUserNameA(), locator.GetSvrName(), locator.GetDbName());
}

/// An entry of the stored description: its text, or the empty text when it is not there;
/// nothing when it is there but cannot be read (a damaged settings file or value).
std::optional<QString> readDescriptionEntry(const RegistryProfile& profile, const QString& entry)
{
    const RegistryStore& store = profile.Store();
    const std::optional<QString> text =
        store.ReadString(profile.SectionKey(RowmillString(ids::IDS_DATASOURCES)), entry);
    if (text) {
        return text;
    }
    return store.LastError() == RegistryError::NotFound ? std::optional<QString>(QString())
                                                        : std::nullopt;
}

/// Whether a stored connection text is whole: a database file, or a server and its database,
/// each value closed by its ";". A text cut short in a damaged settings file is not.
bool isWholeLocator(const QString& text)
{
    if (text.contains(u'\n') || text.contains(u'\r') || !text.endsWith(u';')) {
        return false;
    }
    const CVOLocator server(text, eADODbSQLServer);
    return !CVOLocator(text, eADODbAccess2000).GetDbName().isEmpty() ||
           (!server.GetSvrName().isEmpty() && !server.GetDbName().isEmpty());
}

QString jetText(const QString& path)
{
    return RowmillString(ids::IDS_PROVIDER_MICROSOFT_JET_OLEDB_4_21128) + path +
           RowmillString(ids::IDS_SEMICOLON_21181);
}

} // namespace

CVOSrcMgr::CVOSrcMgr(const QString& moduleName, const QString& dialogCaption)
    : m_moduleName(moduleName)
    , m_dialogCaption(dialogCaption)
    , m_profileFile(RegistryStore::DefaultUserFile())
    , m_registryKey(QStringLiteral("Quillbrook\\HourloomKQ"))
{
}

CVOSrcMgr::CVOSrcMgr()
    : CVOSrcMgr(QString(), QString())
{
}

CVOSrcMgr::~CVOSrcMgr() = default;

void CVOSrcMgr::SetProfileFile(const QString& registryFile, const QString& registryKey)
{
    m_profileFile = registryFile;
    m_registryKey = registryKey;
}

void CVOSrcMgr::SetMessageSink(VOMessageSink* sink)
{
    m_messages = sink;
}

void CVOSrcMgr::SetPasswordVault(VOPasswordVault* vault)
{
    m_vault = vault;
}

void CVOSrcMgr::SetPasswordPrompt(VOPasswordPrompt* prompt)
{
    m_prompt = prompt;
}

void CVOSrcMgr::SetSessionPasswords(VOSessionPasswords* passwords)
{
    m_sessionPasswords = passwords;
}

void CVOSrcMgr::SetFilePrompts(VOFilePrompts* prompts)
{
    m_filePrompts = prompts;
}

VOMessageSink& CVOSrcMgr::Messages() const
{
    return m_messages ? *m_messages : DefaultMessageSink();
}

VOPasswordVault& CVOSrcMgr::Vault() const
{
    return m_vault ? *m_vault : DefaultPasswordVault();
}

VOPasswordPrompt& CVOSrcMgr::Prompt() const
{
    return m_prompt ? *m_prompt : DefaultPasswordPrompt();
}

VOSessionPasswords& CVOSrcMgr::SessionPasswords() const
{
    return m_sessionPasswords ? *m_sessionPasswords : DefaultSessionPasswords();
}

VOFilePrompts& CVOSrcMgr::FilePrompts() const
{
    return m_filePrompts ? *m_filePrompts : DefaultFilePrompts();
}

void CVOSrcMgr::ShowFailure(const QString& text, const QString& caption, QWidget* owner) const
{
    VOMessage message;
    message.text = text;
    message.caption = caption;
    message.owner = owner;
    Messages().Show(message);
}

QString CVOSrcMgr::SetUpFailureText(const QString& prefix, const CVOLocator& locator,
                                    CVOError& error) const
{
    const QString& information = RowmillString(ids::IDS_ERROR_INFORMATION);
    if (locator.GetDbType() != eADODbSQLServer) {
        return prefix + MaskLocatorPassword(locator.GetLocator()) + information +
               Masked(error.GetLastErrorInfo());
    }
    // The user acts on a login and on what the server said, not on provider names and codes.
    const QString login =
        FormatText(RowmillString(ids::IDS_SERVER_LOGIN_SHOWN),
                   {locator.GetSvrName(), locator.GetDbName(), locator.GetUserNameA()});
    return MaskPasswordIn(prefix + login + information +
                              MaskLocatorPassword(error.GetLastErrorDescription()),
                          locator.GetPassword());
}

QString CVOSrcMgr::ShownLocator() const
{
    return m_locator ? MaskLocatorPassword(m_locator->GetLocator()) : QString();
}

QString CVOSrcMgr::ShownConnectionError() const
{
    return m_connection ? Masked(m_connection->GetLastErrorInfo()) : QString();
}

QString CVOSrcMgr::Masked(const QString& text) const
{
    const QString masked = MaskLocatorPassword(text);
    return m_locator && m_locator->GetDbType() == eADODbSQLServer
               ? MaskPasswordIn(masked, m_locator->GetPassword())
               : masked;
}

// ---- set-up ---------------------------------------------------------------------------------

int CVOSrcMgr::InitDataSrc(eActionDisposition& disposition, eActionDisposition& source)
{
    disposition = eActionUndetermined;
    source = eActionUndetermined;
    if (!QCoreApplication::instance()) {
        VOMessage message;
        message.text = RowmillString(ids::IDS_INTERNAL_ERROR_WINDOWS_APPLICATION_OBJECT);
        message.caption = RowmillString(ids::IDS_APPLICATION_CRITICAL_ERROR);
        message.withoutOwner = true;
        Messages().Show(message);
        return 0;
    }
    if (!m_modulePath.isEmpty()) {
        source = eActionNew;
        return SetUpDataSrc(jetText(m_modulePath + u'/' + m_moduleName + QStringLiteral(".cdb")),
                            RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4), disposition, true);
    }
    const RegistryProfile profile(RegistryStore(m_profileFile), m_registryKey);
    const std::optional<QString> storedLocator =
        readDescriptionEntry(profile, RowmillString(ids::IDS_MASTERDBLOCATOR));
    const std::optional<QString> storedType =
        readDescriptionEntry(profile, RowmillString(ids::IDS_MASTERDBTYPE));
    if (!storedLocator || !storedType ||
        (!storedLocator->isEmpty() && !isWholeLocator(*storedLocator))) {
        // A description that cannot be read is a stored one that cannot be found, never a
        // missing one: nothing is made in its place and the setting stays as it is.
        source = eActionExisting;
        m_dataSrcMissing = false;
        m_dataSrcUnreadable = true;
        ShowFailure(FormatText(RowmillString(ids::IDS_SETTINGS_DATA_SOURCE_DAMAGED),
                               {QDir::toNativeSeparators(m_profileFile)}),
                    RowmillString(ids::IDS_ERROR_ACCESSING_DATA_SOURCE));
        return 0;
    }
    QString locatorText = *storedLocator;
    QString typeName = *storedType;
    if (locatorText.isEmpty() || typeName.isEmpty()) {
        GetDataSourceSpec(locatorText, typeName);
        // The user's data folder may not exist before the first start; made now, it is the
        // user's alone.
        MakePrivateFolder(CVOLocator(locatorText, eADODbAccess2000).GetDbPath());
        source = eActionNew;
        return DataSrcSetupCore(locatorText, typeName, disposition);
    }
    source = eActionExisting;
    ProtectStoredPassword(locatorText, typeName);
    return SetUpDataSrc(locatorText, typeName, disposition, m_createMissingStored);
}

void CVOSrcMgr::ProtectStoredPassword(const QString& storedText, const QString& typeName)
{
    if (typeOfName(typeName) != eADODbSQLServer) {
        return;
    }
    const QString password = CVOLocator(storedText, eADODbSQLServer).GetPassword();
    if (password.isEmpty() || password == kPasswordMarker) {
        return;
    }
    // Out of the settings file at once, whether or not the server then answers; the text in
    // memory keeps it for connecting.
    RegistryProfile profile(RegistryStore(m_profileFile), m_registryKey);
    profile.WriteProfileString(RowmillString(ids::IDS_DATASOURCES),
                               RowmillString(ids::IDS_MASTERDBLOCATOR),
                               ProtectPassword(storedText));
}

int CVOSrcMgr::GetDataSourceSpec(QString& locatorText, QString& typeName)
{
    DbConfigurationDlg dialog(m_owner, m_moduleName, m_dialogCaption);
    dialog.SetDefaultAccessCfg();
    typeName = dialog.GetTypeName();
    locatorText = jetText(dialog.GetDatabase());
    return 1;
}

int CVOSrcMgr::SetInternalLocator(const QString& locatorText, const QString& typeName)
{
    m_activeSet.reset();
    m_connection.reset();
    m_locator = std::make_unique<CVOLocator>(locatorText, typeOfName(typeName));
    return 1;
}

QString CVOSrcMgr::RevealPassword(const QString& storedText)
{
    const CVOLocator stored(storedText, eADODbSQLServer);
    if (stored.GetPassword() != kPasswordMarker) {
        return storedText;
    }
    std::optional<QString> password = Vault().Read(vaultKey(stored));
    if (!password) {
        password = SessionPasswords().Find(vaultKey(stored));
    }
    if (!password) {
        password = Prompt().AskPassword(MaskLocatorPassword(storedText));
    }
    // A ";" would end the value early and change what the text says.
    if (!password || password->contains(u';')) {
        password = QString();
    }
    return withKeyValue(storedText, RowmillString(ids::IDS_PASSWORD), *password);
}

QString CVOSrcMgr::ProtectPassword(const QString& text)
{
    const CVOLocator locator(text, eADODbSQLServer);
    const QString password = locator.GetPassword();
    if (password.isEmpty() || password == kPasswordMarker) {
        return text;
    }
    // Without a keyring the password is kept only in memory, for the rest of this run.
    Vault().Store(vaultKey(locator), password);
    return withKeyValue(text, RowmillString(ids::IDS_PASSWORD), kPasswordMarker);
}

bool CVOSrcMgr::WriteDescription(const QString& locatorText, const QString& typeName)
{
    RegistryProfile profile(RegistryStore(m_profileFile), m_registryKey);
    const QString& section = RowmillString(ids::IDS_DATASOURCES);
    // Both entries go to the file in one save.
    RegistryBatch batch(profile.Store());
    const bool locatorWritten = profile.WriteProfileString(
        section, RowmillString(ids::IDS_MASTERDBLOCATOR), ProtectPassword(locatorText));
    const bool typeWritten =
        profile.WriteProfileString(section, RowmillString(ids::IDS_MASTERDBTYPE), typeName);
    if (batch.Commit() && locatorWritten && typeWritten) {
        return true;
    }
    // The system's reason, when the file itself refused the save (a full disk, say).
    QString text = FormatText(RowmillString(ids::IDS_DATA_SOURCE_DESCRIPTION_NOT_STORED),
                              {QDir::toNativeSeparators(m_profileFile)});
    if (const QString& problem = profile.Store().LastWriteProblem(); !problem.isEmpty()) {
        text += QStringLiteral("\n\n") + problem;
    }
    ShowFailure(text, RowmillString(ids::IDS_ERROR_CREATING_DATA_SOURCE));
    return false;
}

int CVOSrcMgr::DataSrcSetupCore(const QString& locatorText, const QString& typeName,
                                eActionDisposition& disposition)
{
    return SetUpDataSrc(locatorText, typeName, disposition, true);
}

int CVOSrcMgr::SetUpDataSrc(const QString& locatorText, const QString& typeName,
                            eActionDisposition& disposition, bool createMissing)
{
    m_dataSrcMissing = false;
    m_dataSrcUnreadable = false;
    SetInternalLocator(RevealPassword(locatorText), typeName);
    m_connection = std::make_unique<CVOConnection>(*m_locator);
    if (m_connection->DataSrcExists()) {
        disposition = eActionExisting;
    } else if (!m_connection->DataSrcMissing()) {
        // Something is there but cannot be opened (not a database, no access, no server): it
        // is never created over, and the engine's reason says why. A password kept for this
        // run that the server no longer takes is asked for again next time.
        SessionPasswords().Forget(vaultKey(*m_locator));
        ShowFailure(SetUpFailureText(RowmillString(ids::IDS_FAILED_TO_OPEN_THE_DATA_SOURCE),
                                     *m_locator, *m_connection),
                    RowmillString(ids::IDS_ERROR_ACCESSING_DATA_SOURCE));
        return 0;
    } else if (!createMissing) {
        m_dataSrcMissing = true;
        return 0;
    } else {
        disposition = eActionNew;
        if (!m_connection->CreateDataSrc()) {
            ShowFailure(SetUpFailureText(RowmillString(ids::IDS_FAILED_TO_CREATE_A_NEW_23142),
                                         *m_locator, *m_connection),
                        RowmillString(ids::IDS_ERROR_CREATING_DATA_SOURCE));
            return 0;
        }
        // A new database gets its identity at once. Without it (a write refused) the first
        // synchronisation that meets it gives it one.
        QString identityError;
        MakeDatabaseIdentity(*m_connection, identityError);
    }
    if (m_locator->GetDbType() == eADODbSQLServer && !m_locator->GetPassword().isEmpty()) {
        SessionPasswords().Remember(vaultKey(*m_locator), m_locator->GetPassword());
    }
    // The install folder's database is described by the folder alone.
    if (!m_modulePath.isEmpty()) {
        return 1;
    }
    return WriteDescription(m_locator->GetLocator(), typeName) ? 1 : 0;
}

QString CVOSrcMgr::GetShownDbName() const
{
    if (!m_locator) {
        return {};
    }
    return m_locator->GetDbType() == eADODbSQLServer ? ShownLocator() : m_locator->GetDbName();
}

std::optional<QString> CVOSrcMgr::AskForDatabaseFile()
{
    DbConfigurationDlg dialog(m_owner, m_moduleName, m_dialogCaption);
    dialog.SetServices(m_messages, m_filePrompts);
    dialog.SetTypeName(RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4));
    if (m_locator && m_locator->GetDbType() == eADODbAccess2000) {
        dialog.SetFolder(m_locator->GetDbPath());
        dialog.SetFileName(m_locator->GetDbFilename());
        dialog.SetDatabase(m_locator->GetDbPath() + u'/' + m_locator->GetDbFilename());
    }
    if (dialog.DoModal() != 1) {
        return std::nullopt;
    }
    return dialog.GetDatabase();
}

int CVOSrcMgr::AskForServerLogin(DbConfigurationDlg& dialog, QString& locatorText)
{
    using Field = DbConfigurationDlg::Field;
    // OK is taken only with a login the server takes; otherwise the page stays open with what
    // was typed. A database the server does not have yet passes: the set-up creates it.
    dialog.SetPageCheck(DbConfigurationDlg::Page::SQLServer, [&](QWidget* page) {
        CVOLocator login;
        if (!login.SetSQLServerLocator(dialog.GetText(Field::Server),
                                       dialog.GetText(Field::Database), dialog.GetText(Field::User),
                                       dialog.GetText(Field::Password))) {
            // A ";" would end its value early in the connection text.
            ShowFailure(RowmillString(ids::IDS_FAILED_TO_OPEN_THE_DATA_SOURCE) +
                            MaskLocatorPassword(login.GetLocator()) +
                            RowmillString(ids::IDS_ERROR_INFORMATION) +
                            QStringLiteral("a server login cannot hold \";\""),
                        RowmillString(ids::IDS_ERROR_ACCESSING_DATA_SOURCE), page);
            return false;
        }
        if (!TestServerLogin(login.GetLocator(), page)) {
            return false;
        }
        locatorText = login.GetLocator();
        return true;
    });
    return dialog.DoModal(DbConfigurationDlg::Page::SQLServer);
}

std::optional<CVOSrcMgr::ChosenSource> CVOSrcMgr::ChooseDataSource()
{
    using Field = DbConfigurationDlg::Field;
    const QString& accessName = RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4);
    const QString& serverName = RowmillString(ids::IDS_MICROSOFT_SQL_SERVER_7_X);
    DbConfigurationDlg dialog(m_owner, m_moduleName, m_dialogCaption);
    dialog.SetServices(m_messages, m_filePrompts);
    dialog.SetTypeName(accessName);
    if (m_locator && m_locator->GetDbType() == eADODbSQLServer) {
        dialog.SetTypeName(serverName);
        dialog.SetText(Field::User, m_locator->GetUserNameA());
        dialog.SetText(Field::Server, m_locator->GetSvrName());
    }
    // The server page's third button goes back to the type page.
    for (;;) {
        if (dialog.DoModal(DbConfigurationDlg::Page::Type) != 1) {
            return std::nullopt;
        }
        // The engine follows the chosen type (an SQLite file or a PostgreSQL server).
        if (typeOfName(dialog.GetTypeName()) == eADODbAccess2000) {
            const std::optional<QString> path = AskForDatabaseFile();
            if (!path) {
                return std::nullopt;
            }
            return ChosenSource{jetText(*path), accessName, *path};
        }
        QString locatorText;
        const int end = AskForServerLogin(dialog, locatorText);
        if (end == 1) {
            return ChosenSource{locatorText, serverName, QString()};
        }
        if (end != 3) {
            return std::nullopt;
        }
    }
}

bool CVOSrcMgr::IsUsableChoice(const ChosenSource& chosen) const
{
    if (typeOfName(chosen.typeName) != eADODbAccess2000 ||
        CVOLocator().SetAccess2000Locator(chosen.filePath)) {
        return true;
    }
    ShowFailure(RowmillString(ids::IDS_FAILED_TO_CREATE_A_NEW_23142) + chosen.filePath +
                    RowmillString(ids::IDS_ERROR_INFORMATION) +
                    QStringLiteral("a database path cannot hold \";\""),
                RowmillString(ids::IDS_ERROR_CREATING_DATA_SOURCE));
    return false;
}

int CVOSrcMgr::EditDataSrc(int& changed)
{
    if (!m_locator) {
        return 0;
    }
    const std::optional<ChosenSource> chosen = ChooseDataSource();
    if (!chosen) {
        changed = 0;
        return 1;
    }
    changed = 1;
    if (!IsUsableChoice(*chosen)) {
        return 0;
    }
    // The data source in use stays until the chosen one is set up.
    std::unique_ptr<CVOLocator> previousLocator = std::move(m_locator);
    std::unique_ptr<CVOConnection> previousConnection = std::move(m_connection);
    std::unique_ptr<CVORecordset> previousSet = std::move(m_activeSet);
    eActionDisposition disposition = eActionUndetermined;
    if (DataSrcSetupCore(chosen->locatorText, chosen->typeName, disposition) == 1) {
        return 1;
    }
    m_activeSet = std::move(previousSet);
    m_connection = std::move(previousConnection);
    m_locator = std::move(previousLocator);
    return 0;
}

bool CVOSrcMgr::TestServerLogin(const QString& locatorText, QWidget* owner)
{
    CVOLocator login(locatorText, eADODbSQLServer);
    CVOConnection connection(login);
    if (connection.DataSrcExists() || connection.DataSrcMissing()) {
        return true;
    }
    ShowFailure(
        SetUpFailureText(RowmillString(ids::IDS_FAILED_TO_OPEN_THE_DATA_SOURCE), login, connection),
        RowmillString(ids::IDS_ERROR_ACCESSING_DATA_SOURCE), owner);
    return false;
}

QString CVOSrcMgr::GetDefaultDbFile()
{
    QString locatorText;
    QString typeName;
    GetDataSourceSpec(locatorText, typeName);
    return CVOLocator(locatorText, eADODbAccess2000).GetDbName();
}

int CVOSrcMgr::SetUpDefaultDataSrc()
{
    QString locatorText;
    QString typeName;
    GetDataSourceSpec(locatorText, typeName);
    MakePrivateFolder(CVOLocator(locatorText, eADODbAccess2000).GetDbPath());
    eActionDisposition disposition = eActionUndetermined;
    return DataSrcSetupCore(locatorText, typeName, disposition);
}

int CVOSrcMgr::SetUpChosenDataSrc(int& chosen)
{
    const std::optional<ChosenSource> choice = ChooseDataSource();
    chosen = choice ? 1 : 0;
    if (!choice || !IsUsableChoice(*choice)) {
        return 0;
    }
    // The dialogs offer the user's data folder, which a start that could read no settings may
    // not have made yet.
    if (typeOfName(choice->typeName) == eADODbAccess2000) {
        MakePrivateFolder(CVOLocator(choice->locatorText, eADODbAccess2000).GetDbPath());
    }
    eActionDisposition disposition = eActionUndetermined;
    return DataSrcSetupCore(choice->locatorText, choice->typeName, disposition);
}

int CVOSrcMgr::SetNewDataSrc(int withDialog)
{
    QString locatorText;
    QString typeName;
    if (withDialog) {
        if (!m_locator) {
            return 0;
        }
        const std::optional<ChosenSource> chosen = ChooseDataSource();
        if (!chosen) {
            return 0;
        }
        locatorText = chosen->locatorText;
        typeName = chosen->typeName;
        const VOLocatorADODbType type = typeOfName(typeName);
        if (type == eADODbAccess2000 && !CVOLocator().SetAccess2000Locator(chosen->filePath)) {
            return 0;
        }
    } else {
        GetDataSourceSpec(locatorText, typeName);
    }
    SetInternalLocator(locatorText, typeName);
    return WriteDescription(locatorText, typeName) ? 1 : 0;
}

VOKeptConnection::VOKeptConnection(CVOSrcMgr& manager)
    : m_manager(manager)
{
}

VOKeptConnection::~VOKeptConnection()
{
    m_manager.ReleaseKeptConnection();
}

bool VOKeptConnection::IsOpen() const
{
    return m_manager.m_connection && m_manager.m_connection->IsOpen() == 1;
}

std::unique_ptr<VOKeptConnection> CVOSrcMgr::KeepConnected()
{
    if (!m_connection || m_connectionKept || m_connection->IsOpen()) {
        return nullptr;
    }
    // A set opened before runs on a connection of its own; the ones opened from now on share
    // the kept one.
    m_activeSet.reset();
    if (!m_connection->Connect()) {
        return nullptr;
    }
    m_connectionKept = true;
    return std::make_unique<VOKeptConnection>(*this);
}

void CVOSrcMgr::ReleaseKeptConnection()
{
    if (!m_connectionKept) {
        return;
    }
    m_connectionKept = false;
    m_activeSet.reset();
    if (m_connection) {
        m_connection->Disconnect();
    }
}

VOLocatorADODbType CVOSrcMgr::GetDbType() const
{
    return m_locator ? m_locator->GetDbType() : eADODbUnset;
}

QString CVOSrcMgr::GetDbName() const
{
    return m_locator ? m_locator->GetDbName() : QString();
}

QString CVOSrcMgr::GetMaskedLocator() const
{
    return ShownLocator();
}
