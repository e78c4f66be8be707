/*
 * Runs the two-page set-up window and keeps the state behind it. A radio click asks
 * CDataSrcSetupDlg to change its type name, and the window then applies the visibility and enabled
 * flags it gets back. Start and OK both derive the page from that same type name, so it decides
 * what is shown first and whose rules OK follows. The texts live in the embedded
 * DbConfigurationDlg, and what is typed on the server page reaches it only once every required
 * entry is filled.
 */
#include "data_access/data_source_setup_dialog.h"

#include "data_access/data_source_page_dialog.h"
#include "data_access/data_source_services.h"
#include "data_access/rowmill_app.h"
#include "resources/string_ids.h"
#include "ui_data_source_setup_dialog.h"

#include <QFont>
#include <QLineEdit>
#include <QRadioButton>

using namespace data_source_controls;

namespace {

/// The window of CDataSrcSetupDlg: both pages in one form, switched by the radio buttons.
class DataSourceSetupDialog final : public QDialog {
public:
    DataSourceSetupDialog(CDataSrcSetupDlg& logic, QWidget* owner)
        : QDialog(owner)
        , m_logic(logic)
        , m_ui(std::make_unique<Ui::DataSourceSetupDialog>())
    {
        // The widgets exist only after this call; the binding and the connections below take
        // pointers to them, so it has to come first.
        m_ui->setupUi(this);
        m_access = std::make_unique<AccessPageBinding>(
            logic.Texts(), this,
            AccessPageWidgets{m_ui->typeLabel, m_ui->folderLabel, m_ui->fileNameLabel,
                              m_ui->folderEdit, m_ui->chooseFolderButton, m_ui->fileNameEdit,
                              m_ui->useExistingCheck, m_ui->existingPathEdit, m_ui->browseButton});
        connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOk(); });
        connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { done(kCtlCancel); });
        // clicked is emitted for the user's clicks but not by setChecked, which is why Start calls
        // Apply itself after it checks a button.
        connect(m_ui->accessRadio, &QRadioButton::clicked, this,
                [this] { Apply(m_logic.SwitchAccess()); });
        connect(m_ui->serverRadio, &QRadioButton::clicked, this,
                [this] { Apply(m_logic.SwitchSQLServer()); });
        Start();
    }

    // Escape and the window's close button arrive here. QDialog's own reject would end with 0, so
    // this gives them the Cancel button's result.
    void reject() override { done(kCtlCancel); }

private:
    // With a type name that belongs to neither page, no button is checked and the form keeps the
    // visibility it was built with.
    void Start()
    {
        setWindowTitle(m_logic.GetCaption());
        const CDataSrcSetupDlg::Shown shown = m_logic.ShownPage();
        if (shown == CDataSrcSetupDlg::Shown::Access) {
            m_ui->accessRadio->setChecked(true);
            Apply(m_logic.SwitchAccess());
            m_access->Start();
        } else if (shown == CDataSrcSetupDlg::Shown::SQLServer) {
            m_ui->serverRadio->setChecked(true);
            Apply(m_logic.SwitchSQLServer());
            StartServerPage();
        }
    }

    void StartServerPage()
    {
        // StartPage also clears the stored database name, so the user has to type it again; the
        // user, server and target table come back through start.shown.
        const DbConfigurationDlg::PageStart start =
            m_logic.Texts().StartPage(DbConfigurationDlg::Page::SQLServer);
        m_ui->typeLabel->setText(start.typeLabel);
        QFont bold = m_ui->typeLabel->font();
        bold.setWeight(QFont::Bold);
        m_ui->typeLabel->setFont(bold);
        for (auto it = start.shown.cbegin(); it != start.shown.cend(); ++it) {
            if (QLineEdit* edit = Edit(it.key())) {
                edit->setText(it.value());
            }
        }
    }

    // Finds an edit by the number in its dynamic property rather than by its name, because the
    // logic class knows controls by number only. Gives null when no edit carries the number.
    QLineEdit* Edit(int ctlId) const
    {
        for (QLineEdit* edit : findChildren<QLineEdit*>()) {
            if (edit->property(kCtlIdName).toInt() == ctlId) {
                return edit;
            }
        }
        return nullptr;
    }

    void Apply(const CDataSrcSetupDlg::SwitchState& state)
    {
        m_ui->userEdit->setEnabled(state.loginEnabled);
        m_ui->passwordEdit->setEnabled(state.loginEnabled);
        m_ui->accessGroup->setVisible(state.accessShown);
        m_ui->serverGroup->setVisible(!state.accessShown);
    }

    void OnOk()
    {
        // The type the radio buttons last chose decides which page's OK this is.
        switch (m_logic.ShownPage()) {
        case CDataSrcSetupDlg::Shown::Access:
            // Checks the database name already stored in the texts, not what the edits hold at
            // this moment.
            if (m_logic.AccessOk()) {
                done(kCtlOk);
            } else {
                m_access->AskToBrowse();
            }
            return;
        case CDataSrcSetupDlg::Shown::SQLServer:
            ServerOk();
            return;
        case CDataSrcSetupDlg::Shown::Neither:
            return;
        }
    }

    void ServerOk()
    {
        // A number without an edit reads as empty text, so a required entry is then treated as
        // unfilled.
        const auto prompt = m_logic.ServerOk([this](int ctlId) {
            const QLineEdit* edit = Edit(ctlId);
            return edit ? edit->text() : QString();
        });
        if (!prompt) {
            done(kCtlOk);
            return;
        }
        // done is not called on this path, so the window stays open for the user to fill the
        // entry.
        ShowPagePrompt(m_logic.Texts(), *prompt, this);
    }

    CDataSrcSetupDlg& m_logic;
    std::unique_ptr<Ui::DataSourceSetupDialog> m_ui;
    std::unique_ptr<AccessPageBinding> m_access;
};

} // namespace

// The type starts as Access, so DoModal opens on that page unless SetTypeName was called before
// it.
CDataSrcSetupDlg::CDataSrcSetupDlg(QWidget* owner, const QString& moduleName,
                                   const QString& caption)
    : m_typeName(RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4))
    , m_owner(owner)
    , m_texts(owner, moduleName, caption)
{
}

CDataSrcSetupDlg::~CDataSrcSetupDlg() = default;

int CDataSrcSetupDlg::DoModal()
{
    DataSourceSetupDialog dialog(*this, m_owner);
    return dialog.exec();
}

void CDataSrcSetupDlg::SetServices(VOMessageSink* messages, VOFilePrompts* prompts)
{
    m_texts.SetServices(messages, prompts);
}

CDataSrcSetupDlg::Shown CDataSrcSetupDlg::ShownPage() const
{
    if (m_typeName == RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4)) {
        return Shown::Access;
    }
    if (m_typeName == RowmillString(ids::IDS_MICROSOFT_SQL_SERVER_7_X)) {
        return Shown::SQLServer;
    }
    return Shown::Neither;
}

// m_logon stays 0, so this returns {true, false}: Access controls shown, login disabled.
CDataSrcSetupDlg::SwitchState CDataSrcSetupDlg::SwitchAccess()
{
    m_typeName = RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4);
    return {true, m_logon != 0};
}

CDataSrcSetupDlg::SwitchState CDataSrcSetupDlg::SwitchSQLServer()
{
    m_typeName = RowmillString(ids::IDS_MICROSOFT_SQL_SERVER_7_X);
    return {false, true};
}

bool CDataSrcSetupDlg::AccessOk() const
{
    return !m_texts.GetDatabase().isEmpty();
}

std::optional<DbConfigurationDlg::PagePrompt>
CDataSrcSetupDlg::ServerOk(const std::function<QString(int)>& typed)
{
    std::optional<DbConfigurationDlg::PagePrompt> prompt =
        m_texts.PageOk(DbConfigurationDlg::Page::SQLServer, typed);
    // The target table is not among the server page's required entries, so it is read separately,
    // after the others were accepted, and may be empty. On a prompt the previous target table is
    // kept.
    if (!prompt) {
        m_texts.SetText(DbConfigurationDlg::Field::TargetTable, typed(kCtlTargetTable).left(1023));
    }
    return prompt;
}
