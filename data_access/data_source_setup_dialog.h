#pragma once

#include "data_access/database_configuration_dialog.h"
#include "rowmill_export.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class VOFilePrompts;
class VOMessageSink;

/// The older data-source set-up dialog: one window whose two radio buttons switch between an
/// Access page and a server page. The pages' texts and rules are those of DbConfigurationDlg;
/// this class adds the switch and the type it stands on. DoModal shows a thin dialog.
class ROWMILL_EXPORT CDataSrcSetupDlg {
public:
    /// What a switch leaves on screen: the Access page's controls or the server page's, and
    /// whether the user name and password can be typed.
    struct SwitchState {
        bool accessShown;
        bool loginEnabled;
    };

    /// The page the type name leads to.
    enum class Shown { Access, SQLServer, Neither };

    CDataSrcSetupDlg(QWidget* owner, const QString& moduleName, const QString& caption);
    CDataSrcSetupDlg(const CDataSrcSetupDlg&) = delete;
    CDataSrcSetupDlg& operator=(const CDataSrcSetupDlg&) = delete;
    ~CDataSrcSetupDlg();

    /// Shows the dialog: 1 for OK, 2 for Cancel.
    int DoModal();
    void SetServices(VOMessageSink* messages, VOFilePrompts* prompts);

    const QString& GetTypeName() const { return m_typeName; }
    void SetTypeName(const QString& typeName) { m_typeName = typeName; }
    /// Never set: the Access page keeps its login controls disabled.
    int GetLogonFlag() const { return m_logon; }
    /// The texts both pages fill: user, password, database, server, target table, folder and
    /// file name.
    DbConfigurationDlg& Texts() { return m_texts; }
    const QString& GetCaption() const { return m_texts.GetCaption(); }

    Shown ShownPage() const;
    SwitchState SwitchAccess();
    SwitchState SwitchSQLServer();
    /// OK on the Access page: accepted when a database is named; the typed file name is not
    /// read.
    bool AccessOk() const;
    /// OK on the server page: the server page's entries in order, and the target table, which
    /// may stay empty. The prompt of the first empty entry, or nothing when stored.
    std::optional<DbConfigurationDlg::PagePrompt>
    ServerOk(const std::function<QString(int)>& typed);

private:
    QString m_typeName;
    int m_logon = 0;
    QWidget* m_owner;
    DbConfigurationDlg m_texts;
};
