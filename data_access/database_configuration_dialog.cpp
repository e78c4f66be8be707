#include "data_access/database_configuration_dialog.h"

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

namespace {

/// Controls the page addresses by number carry it in this property.
constexpr char kCtlId[] = "ctlId";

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

template <typename T>
T* tagged(T* control, int id)
{
    control->setProperty(kCtlId, id);
    return control;
}

void setBold(QWidget* control)
{
    QFont font = control->font();
    font.setWeight(QFont::Bold);
    control->setFont(font);
}

/// The Access page: shows the state of a DbConfigurationDlg and passes the user's actions to it.
class AccessPageDialog final : public QDialog {
public:
    AccessPageDialog(DbConfigurationDlg& logic, QWidget* owner)
        : QDialog(owner)
        , m_logic(logic)
    {
        BuildControls();
        Start();
    }

    void reject() override { done(kIdCancel); }

private:
    void BuildControls()
    {
        auto* layout = new QVBoxLayout(this);
        m_typeLabel = tagged(new QLabel(this), kIdTypeLabel);
        layout->addWidget(m_typeLabel);

        auto* grid = new QGridLayout;
        m_folderLabel =
            tagged(new QLabel(QStringLiteral("Folder of a new database:"), this), kIdFolderLabel);
        m_folder = tagged(new QLineEdit(this), kIdFolder);
        m_folder->setReadOnly(true);
        m_chooseFolder =
            tagged(new QPushButton(QStringLiteral("&Folder..."), this), kIdChooseFolder);
        m_fileNameLabel = tagged(new QLabel(QStringLiteral("File name:"), this), kIdFileNameLabel);
        m_fileName = tagged(new QLineEdit(this), kIdFileName);
        m_useExisting = tagged(
            new QCheckBox(QStringLiteral("Use an &existing database file"), this), kIdUseExisting);
        m_existingPath = tagged(new QLineEdit(this), kIdExistingPath);
        m_existingPath->setReadOnly(true);
        m_browse = tagged(new QPushButton(QStringLiteral("&Browse..."), this), kIdBrowse);
        grid->addWidget(m_folderLabel, 0, 0);
        grid->addWidget(m_folder, 0, 1);
        grid->addWidget(m_chooseFolder, 0, 2);
        grid->addWidget(m_fileNameLabel, 1, 0);
        grid->addWidget(m_fileName, 1, 1, 1, 2);
        grid->addWidget(m_useExisting, 2, 0, 1, 3);
        grid->addWidget(m_existingPath, 3, 0, 1, 2);
        grid->addWidget(m_browse, 3, 2);
        layout->addLayout(grid);

        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = tagged(buttons->addButton(QDialogButtonBox::Ok), kIdOk);
        QPushButton* cancel = tagged(buttons->addButton(QDialogButtonBox::Cancel), kIdCancel);
        ok->setDefault(true);
        layout->addWidget(buttons);

        // Clicks only: programmatic changes of the check box must not run the page's rules.
        connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
        connect(cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
        connect(m_useExisting, &QCheckBox::clicked, this, [this](bool on) { OnUseExisting(on); });
        connect(m_chooseFolder, &QPushButton::clicked, this, [this] { OnChooseFolder(); });
        connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    }

    void Start()
    {
        setWindowTitle(m_logic.GetCaption());
        m_logic.InitAccessPage();
        ShowNewFile();
        m_typeLabel->setText(FormatText(RowmillString(ids::IDS_DATA_SOURCE_TYPE),
                                        {RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4)}));
        setBold(m_folderLabel);
        setBold(m_fileNameLabel);
        setBold(m_typeLabel);
        m_browse->setEnabled(false);
    }

    void ShowNewFile()
    {
        m_fileName->setText(m_logic.GetFileName());
        m_folder->setText(QDir::toNativeSeparators(m_logic.GetFolder()));
    }

    void OnOk()
    {
        switch (m_logic.AccessOk(m_useExisting->isChecked(), m_fileName->text().left(kMaxTyped))) {
        case DbConfigurationDlg::AccessOkOutcome::StayOpen:
            return;
        case DbConfigurationDlg::AccessOkOutcome::AskToBrowse: {
            VOMessage message;
            message.text = RowmillString(ids::IDS_PLEASE_USE_BROWSE_TO_CHOOSE);
            message.caption = RowmillString(ids::IDS_DATA_SOURCE_SETUP_25150);
            message.type = VOMessage::kIconInformation;
            message.owner = this;
            m_logic.Messages().Show(message);
            return;
        }
        case DbConfigurationDlg::AccessOkOutcome::Accept:
            done(kIdOk);
            return;
        }
    }

    void OnUseExisting(bool on)
    {
        m_existingPath->clear();
        m_logic.SetUseExisting(on);
        const QList<QWidget*> newFileControls{m_folder, m_chooseFolder, m_fileName, m_folderLabel,
                                              m_fileNameLabel};
        for (QWidget* control : newFileControls) {
            control->setEnabled(!on);
        }
        m_existingPath->setEnabled(on);
        m_browse->setEnabled(on);
        if (!on) {
            ShowNewFile();
        }
    }

    void OnChooseFolder()
    {
        if (const std::optional<QString> folder = m_logic.GetOutputFolderName(this)) {
            m_logic.FolderChosen(*folder);
            m_folder->setText(QDir::toNativeSeparators(m_logic.GetFolder()));
        }
    }

    void OnBrowse()
    {
        if (const std::optional<QString> path = m_logic.GetInputFileName(this)) {
            m_existingPath->setText(*path);
            m_logic.ExistingFileChosen(*path);
        }
    }

    DbConfigurationDlg& m_logic;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLabel* m_fileNameLabel = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QLineEdit* m_fileName = nullptr;
    QCheckBox* m_useExisting = nullptr;
    QLineEdit* m_existingPath = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace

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

QString DbConfigurationDlg::JoinedPath() const
{
    return m_folder + u'/' + m_fileName;
}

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

void DbConfigurationDlg::InitAccessPage()
{
    if (m_fileName.isEmpty() || m_folder.isEmpty()) {
        GenerateDefaults();
    } else {
        m_database = JoinedPath();
    }
}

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
    return m_database.isEmpty() ? AccessOkOutcome::AskToBrowse : AccessOkOutcome::Accept;
}

void DbConfigurationDlg::SetUseExisting(bool useExisting)
{
    if (useExisting) {
        m_database.clear();
    } else {
        GenerateDefaults();
    }
}

void DbConfigurationDlg::FolderChosen(const QString& folder)
{
    m_folder = folder;
    m_database = JoinedPath();
}

void DbConfigurationDlg::ExistingFileChosen(const QString& path)
{
    m_database = path;
}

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
    if (!chosen || chosen->isEmpty()) {
        return std::nullopt;
    }
    const QString& extension = RowmillString(ids::IDS_MDB_21054);
    return WithExtension(*chosen, extension, extension);
}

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
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString DbConfigurationDlg::BuildDatabaseName() const
{
    return m_moduleName + RowmillString(ids::IDS_MDB_21057);
}
