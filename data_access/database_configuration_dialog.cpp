/*
 * Holds the texts of a data source while its pages are filled in, and applies each page's rules to
 * them. The Access page works on a folder and a file name that are joined into the database path,
 * while the other pages are described by tables of entries that StartPage and PageOk walk. The
 * dialogs keep no results: they pass clicks and typed text to DbConfigurationDlg and close or stay
 * open by its answer. Message and file services can be replaced before a page is shown; otherwise
 * the library's defaults are used.
 */
#include "data_access/database_configuration_dialog.h"

#include "data_access/data_source_page_dialog.h"
#include "data_access/data_source_services.h"
#include "data_access/rowmill_app.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace data_source_controls;

namespace {

/// Controls the page addresses by number carry it in this property.
constexpr char kCtlId[] = "ctlId";

// The numbers of OK and Cancel also serve as the dialog's results, which DoModal passes on to its
// caller.
enum ControlId {
    kIdOk = 1,
    kIdCancel = 2,
    kIdUseExisting = 1041,
    kIdFolder = 1067,
    kIdTypeLabel = 1068,
    kIdChooseFolder = 1069,
    kIdExistingPath = 1070,
    kIdBrowse = 1071,
    kIdFileName = 1072,
    kIdFolderLabel = 2020,
    kIdFileNameLabel = 1073,
};

/// The longest text the page reads from an edit control.
constexpr qsizetype kMaxTyped = 1023;

// Returns the control it was given with its type kept, so a widget can be created, numbered and
// stored in one expression.
template <typename T>
T* tagged(T* control, int id)
{
    control->setProperty(kCtlId, id);
    return control;
}

/// The Access page: its controls laid out in code, bound to a DbConfigurationDlg.
class AccessPageDialog final : public QDialog {
public:
    AccessPageDialog(DbConfigurationDlg& logic, QWidget* owner)
        : QDialog(owner)
        , m_logic(logic)
    {
        // BuildControls runs first, as an argument, so the binding receives finished widgets.
        // Start comes last because it needs the binding.
        m_binding = std::make_unique<AccessPageBinding>(logic, this, BuildControls());
        setWindowTitle(m_logic.GetCaption());
        m_binding->Start();
    }

    // Escape and closing the window give the Cancel button's result instead of QDialog's 0.
    void reject() override { done(kIdCancel); }

private:
    // Each widget has this dialog as its parent or ends up under it, so Qt deletes them; the
    // returned struct carries plain pointers and owns nothing.
    AccessPageWidgets BuildControls()
    {
        AccessPageWidgets w;
        auto* layout = new QVBoxLayout(this);
        w.typeLabel = tagged(new QLabel(this), kIdTypeLabel);
        layout->addWidget(w.typeLabel);

        auto* grid = new QGridLayout;
        w.folderLabel =
            tagged(new QLabel(QStringLiteral("Folder of a new database:"), this), kIdFolderLabel);
        w.folder = tagged(new QLineEdit(this), kIdFolder);
        w.chooseFolder =
            tagged(new QPushButton(QStringLiteral("&Folder..."), this), kIdChooseFolder);
        w.fileNameLabel = tagged(new QLabel(QStringLiteral("File name:"), this), kIdFileNameLabel);
        w.fileName = tagged(new QLineEdit(this), kIdFileName);
        w.useExisting = tagged(
            new QCheckBox(QStringLiteral("Use an &existing database file"), this), kIdUseExisting);
        w.existingPath = tagged(new QLineEdit(this), kIdExistingPath);
        w.browse = tagged(new QPushButton(QStringLiteral("&Browse..."), this), kIdBrowse);
        grid->addWidget(w.folderLabel, 0, 0);
        grid->addWidget(w.folder, 0, 1);
        grid->addWidget(w.chooseFolder, 0, 2);
        grid->addWidget(w.fileNameLabel, 1, 0);
        // Spans columns 1 and 2, since this row has no button; the check box below spans all three
        // columns.
        grid->addWidget(w.fileName, 1, 1, 1, 2);
        grid->addWidget(w.useExisting, 2, 0, 1, 3);
        grid->addWidget(w.existingPath, 3, 0, 1, 2);
        grid->addWidget(w.browse, 3, 2);
        layout->addLayout(grid);

        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = tagged(buttons->addButton(QDialogButtonBox::Ok), kIdOk);
        QPushButton* cancel = tagged(buttons->addButton(QDialogButtonBox::Cancel), kIdCancel);
        // Enter in one of the edits then acts as OK.
        ok->setDefault(true);
        layout->addWidget(buttons);

        connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
        connect(cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
        return w;
    }

    void OnOk()
    {
        // The typed name is cut to 1023 characters before the logic sees it, and the outcome alone
        // decides whether the dialog closes.
        switch (m_logic.AccessOk(m_binding->UseExisting(),
                                 m_binding->TypedFileName().left(kMaxTyped))) {
        case DbConfigurationDlg::AccessOkOutcome::StayOpen:
            return;
        case DbConfigurationDlg::AccessOkOutcome::AskToBrowse:
            m_binding->AskToBrowse();
            return;
        case DbConfigurationDlg::AccessOkOutcome::Accept:
            done(kIdOk);
            return;
        }
    }

    DbConfigurationDlg& m_logic;
    std::unique_ptr<AccessPageBinding> m_binding;
};

} // namespace

// The database text starts as the module name and holds it until a page or a setter replaces it.
DbConfigurationDlg::DbConfigurationDlg(QWidget* owner, const QString& moduleName,
                                       const QString& caption)
    : m_database(moduleName)
    , m_owner(owner)
    , m_caption(caption)
    , m_moduleName(moduleName)
{
}

DbConfigurationDlg::~DbConfigurationDlg() = default;

int DbConfigurationDlg::DoModal()
{
    AccessPageDialog dialog(*this, m_owner);
    return dialog.exec();
}

int DbConfigurationDlg::DoModal(Page page)
{
    DataSourcePageDialog dialog(*this, page, m_owner);
    return dialog.exec();
}

// The single place that ties a Field to its member; reading, writing and PageOk all go through it.
// A value outside the enumeration falls back to the type name, so a valid reference is returned in
// each case.
QString& DbConfigurationDlg::TextOf(Field field)
{
    switch (field) {
    case Field::TypeName:
        return m_typeName;
    case Field::User:
        return m_user;
    case Field::Password:
        return m_password;
    case Field::Database:
        return m_database;
    case Field::Server:
        return m_server;
    case Field::DSN:
        return m_dsn;
    case Field::TargetTable:
        return m_targetTable;
    case Field::Driver:
        return m_driver;
    case Field::ServerInstance:
        return m_serverInstance;
    }
    return m_typeName;
}

// The cast lets the const reader share TextOf; nothing is written, and the caller gets a const
// reference.
const QString& DbConfigurationDlg::GetText(Field field) const
{
    return const_cast<DbConfigurationDlg*>(this)->TextOf(field);
}

void DbConfigurationDlg::SetText(Field field, const QString& text)
{
    TextOf(field) = text;
}

// The order matters: PageOk asks for the first empty entry in this list. One control number can
// feed different fields, as kCtlInstanceOrDriver does: the server instance on the Oracle page, the
// driver on the DSN-less page.
QList<DbConfigurationDlg::PageEntry> DbConfigurationDlg::PageEntries(Page page)
{
    using namespace ids;
    const PageEntry user{Field::User, kCtlUser, IDS_PLEASE_ENTER_A_USERNAME_OR};
    const PageEntry password{Field::Password, kCtlPassword, IDS_PLEASE_ENTER_A_PASSWORD_OR};
    const PageEntry database{Field::Database, kCtlDatabase, IDS_PLEASE_ENTER_DATA_SOURCE_NAME};
    const PageEntry server{Field::Server, kCtlServer, IDS_PLEASE_ENTER_SERVER_NAME_OR};
    const PageEntry table{Field::TargetTable, kCtlTargetTable, IDS_PLEASE_ENTER_TARGET_TABLE_NAME};
    switch (page) {
    case Page::Type:
        return {{Field::TypeName, kCtlTypeList, IDS_PLEASE_SELECT_DATA_SOURCE_TYPE}};
    case Page::SQLServer:
        return {user, password, database, server};
    case Page::Oracle:
        return {
            user,
            password,
            {Field::ServerInstance, kCtlInstanceOrDriver, IDS_PLEASE_ENTER_SERVER_INSTANCE_NAME},
            table};
    case Page::ODBCDSN:
        return {
            user, password, database, {Field::DSN, kCtlDsn, IDS_PLEASE_ENTER_DSN_OR_CLICK}, table};
    case Page::ODBCFileDSN:
        return {
            user, password, database, {Field::DSN, kCtlDsn, IDS_PLEASE_ENTER_FILE_DSN_OR}, table};
    case Page::ODBCDSNLess:
        return {user,
                password,
                database,
                server,
                {Field::Driver, kCtlInstanceOrDriver, IDS_PLEASE_ENTER_DRIVER_NAME_OR},
                table};
    }
    return {};
}

QString DbConfigurationDlg::PageTypeName(Page page)
{
    switch (page) {
    case Page::Type:
        return {};
    case Page::SQLServer:
        return RowmillString(ids::IDS_MICROSOFT_SQL_SERVER_7_X);
    case Page::Oracle:
        return RowmillString(ids::IDS_ORACLE_8_X);
    case Page::ODBCDSN:
        return RowmillString(ids::IDS_ODBC_DSN);
    case Page::ODBCFileDSN:
        return RowmillString(ids::IDS_ODBC_FILEDSN);
    case Page::ODBCDSNLess:
        return RowmillString(ids::IDS_ODBC_DSN_LESS_CONNECTION);
    }
    return {};
}

// Prepares what a page shows when it opens. The type page gets its choices; the others get a label
// with their type name, and the server page also gets its earlier login.
DbConfigurationDlg::PageStart DbConfigurationDlg::StartPage(Page page)
{
    PageStart start;
    if (page == Page::Type) {
        start.typeChoices = {RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4),
                             RowmillString(ids::IDS_MICROSOFT_SQL_SERVER_7_X)};
        // indexOf gives -1 when the stored type is not one of the two choices, so no entry is then
        // preselected.
        start.typeIndex = static_cast<int>(start.typeChoices.indexOf(m_typeName));
        return start;
    }
    // Opening a connection page drops the database name left by an earlier page or by the
    // constructor.
    m_database.clear();
    start.typeLabel = FormatText(RowmillString(ids::IDS_DATA_SOURCE_TYPE), {PageTypeName(page)});
    if (page == Page::SQLServer) {
        // A server page opened again shows the login it was given, all but the password.
        const std::pair<int, const QString*> preset[] = {
            {kCtlUser, &m_user}, {kCtlServer, &m_server}, {kCtlTargetTable, &m_targetTable}};
        for (const auto& [id, text] : preset) {
            // Empty texts are left out of the map, so the page keeps whatever those controls
            // already show.
            if (!text->isEmpty()) {
                start.shown.insert(id, *text);
            }
        }
    }
    return start;
}

// Works in two passes so that a page is stored completely or not at all. With user and password
// typed but database empty on the server page, the first pass returns the prompt for the database
// and the stored user and password keep their old values.
std::optional<DbConfigurationDlg::PagePrompt>
DbConfigurationDlg::PageOk(Page page, const std::function<QString(int)>& typed)
{
    const QList<PageEntry> entries = PageEntries(page);
    QList<QString> texts;
    for (const PageEntry& entry : entries) {
        // The cut comes before the test for emptiness, so the text that is checked is exactly the
        // one stored. Spaces are not trimmed and count as text.
        const QString text = typed(entry.ctlId).left(kMaxTyped);
        if (text.isEmpty()) {
            const int caption = page == Page::Type ? ids::IDS_DATA_SOURCE_TYPE_SETUP
                                                   : ids::IDS_DATA_SOURCE_CONNECTION_SETUP;
            // The control number goes along with the prompt and tells the caller which entry was
            // empty.
            return PagePrompt{entry.promptId, caption, entry.ctlId};
        }
        texts.append(text);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        TextOf(entries[i].field) = texts[i];
    }
    return std::nullopt;
}

// There is room for one check; setting another replaces both the page and the function.
void DbConfigurationDlg::SetPageCheck(Page page, PageCheck check)
{
    m_checkedPage = page;
    m_pageCheck = std::move(check);
}

// A page passes when the check is for another page, when none is set, or when the check accepts
// it. The order of the tests keeps an empty function from being called.
bool DbConfigurationDlg::CheckPage(Page page, QWidget* shownPage) const
{
    return page != m_checkedPage || !m_pageCheck || m_pageCheck(shownPage);
}

// The services are kept as plain pointers and not deleted here, so they must live as long as this
// object uses them. Null brings back the library's default.
void DbConfigurationDlg::SetServices(VOMessageSink* messages, VOFilePrompts* prompts)
{
    m_messages = messages;
    m_prompts = prompts;
}

VOMessageSink& DbConfigurationDlg::Messages() const
{
    return m_messages ? *m_messages : DefaultMessageSink();
}

VOFilePrompts& DbConfigurationDlg::Prompts() const
{
    return m_prompts ? *m_prompts : DefaultFilePrompts();
}

// Folder "/data" and file name "jobs.mdb" give "/data/jobs.mdb".
QString DbConfigurationDlg::JoinedPath() const
{
    return m_folder + u'/' + m_fileName;
}

// The folder and file name are set first because the database path is joined from them.
int DbConfigurationDlg::SetDefaultAccessCfg()
{
    m_typeName = RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4);
    m_folder = BuildDatabasePath();
    m_fileName = BuildDatabaseName();
    m_database = JoinedPath();
    return 1;
}

void DbConfigurationDlg::GenerateDefaults()
{
    SetDefaultAccessCfg();
}

// When either part is missing, both are replaced by the defaults. Otherwise they are kept and the
// path is joined afresh, which overwrites a database text that had drifted from them.
void DbConfigurationDlg::InitAccessPage()
{
    if (m_fileName.isEmpty() || m_folder.isEmpty()) {
        GenerateDefaults();
    } else {
        m_database = JoinedPath();
    }
}

// For a new database the typed name is required and becomes part of the path. For an existing one
// the typed name is ignored and the path must already have been chosen.
DbConfigurationDlg::AccessOkOutcome DbConfigurationDlg::AccessOk(bool useExisting,
                                                                 const QString& typedFileName)
{
    if (!useExisting) {
        if (typedFileName.isEmpty()) {
            return AccessOkOutcome::StayOpen;
        }
        m_fileName = typedFileName;
        m_database = JoinedPath();
    }
    // A joined path contains at least the slash, so AskToBrowse can arise only when an existing
    // file was asked for and none has been chosen.
    return m_database.isEmpty() ? AccessOkOutcome::AskToBrowse : AccessOkOutcome::Accept;
}

// Ticking the box empties the database path, so OK asks for a file until one is chosen. Unticking
// it restores the default folder and file name, replacing those set earlier.
void DbConfigurationDlg::SetUseExisting(bool useExisting)
{
    if (useExisting) {
        m_database.clear();
    } else {
        GenerateDefaults();
    }
}

// The file name stays as it was, so choosing "/backup" with "jobs.mdb" stored gives
// "/backup/jobs.mdb".
void DbConfigurationDlg::FolderChosen(const QString& folder)
{
    m_folder = folder;
    m_database = JoinedPath();
}

// The folder and file name are left alone; the database path here no longer has to match them.
void DbConfigurationDlg::ExistingFileChosen(const QString& path)
{
    m_database = path;
}

// Adds the extension unless the name already ends in one of the two, ignoring case. With ".mdb"
// for both, "jobs" becomes "jobs.mdb" and "JOBS.MDB" is returned unchanged.
QString DbConfigurationDlg::WithExtension(const QString& name, const QString& extension,
                                          const QString& otherExtension)
{
    if (name.endsWith(extension, Qt::CaseInsensitive) ||
        name.endsWith(otherExtension, Qt::CaseInsensitive)) {
        return name;
    }
    return name + extension;
}

std::optional<QString> DbConfigurationDlg::GetInputFileName(QWidget* owner)
{
    const std::optional<QString> chosen = Prompts().OpenFile(
        owner, RowmillString(ids::IDS_FILENAME_SETUP),
        RowmillString(ids::IDS_HOURLOOM_DATA_SOURCE_FILES_MDB), RowmillString(ids::IDS_MDB_21053));
    // An empty path is treated like Cancel, so the extension is not added to nothing.
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    const QString& extension = RowmillString(ids::IDS_MDB_21054);
    // Just one extension is accepted here, so it is passed in both places.
    return WithExtension(*chosen, extension, extension);
}

// An empty folder counts as Cancel, so a caller that gets a value can pass it to FolderChosen
// without checking it again.
std::optional<QString> DbConfigurationDlg::GetOutputFolderName(QWidget* owner)
{
    const std::optional<QString> folder =
        Prompts().ChooseFolder(owner, RowmillString(ids::IDS_ADO_DATA_SOURCE_FOLDER));
    if (!folder || folder->isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

QString DbConfigurationDlg::BuildDatabasePath()
{
    // Files the program writes live in the user's own data folder, not beside the program.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Qt returns an empty string when it cannot determine the location; the home folder then keeps
    // the joined path from starting at the root.
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString DbConfigurationDlg::BuildDatabaseName() const
{
    return m_moduleName + RowmillString(ids::IDS_MDB_21057);
}
