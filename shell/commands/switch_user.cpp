/*
 * Moves the program to another user's tables in three steps: the picker supplies a name,
 * CheckUserSwitch judges it, and UseUserTables makes the switch. The password prompt goes to the
 * check as a callback, so it appears only when the account needs one. A refusal, a wrong password
 * or a failure with the tables shows a message; cancelling ends quietly.
 */
#include "shell/commands/switch_user.h"

#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "entry/shared/user_picker_dialog.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "shell/commands/app_data_source.h"
#include "shell/commands/user_accounts.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> AskUserPassword(QWidget* owner, const QString& user)
{
    QInputDialog prompt(owner);
    prompt.setWindowTitle(GetResString(ids::IDS_SWITCH_USER));
    prompt.setLabelText(FormatText(GetResString(ids::IDS_SWITCH_USER_PASSWORD), {user}));
    prompt.setTextEchoMode(QLineEdit::Password);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty entry comes back as an empty string, not as nullopt, so it is checked like
    // any other password and not taken as a cancel.
    return prompt.textValue();
}

int DoMainWndSwitchUser(AppDataSource& app, QWidget* owner)
{
    CUserPickerDlg picker(owner);
    picker.m_pSrcMgr = &app.GetDataSrcMgr();
    if (picker.DoModal() != CUserPickerDlg::Ok || picker.m_strResult.isEmpty())
        return 0;
    const QString name = picker.m_strResult;
    const auto tell = [owner, &name](quint32 textId) {
        AppMessageBox(owner, FormatText(GetResString(textId), {name}),
                      GetResString(ids::IDS_SWITCH_USER), MB_OK | MB_ICONEXCLAMATION);
    };
    using user_accounts::SwitchCheck;
    switch (user_accounts::CheckUserSwitch(
        app.GetDataSrcMgr(), name, [owner, &name] { return AskUserPassword(owner, name); })) {
    case SwitchCheck::Cancelled:
        return 0;
    case SwitchCheck::WrongPassword:
        tell(ids::IDS_SWITCH_USER_WRONG_PASSWORD);
        return 0;
    case SwitchCheck::Refused:
        tell(ids::IDS_SWITCH_USER_REFUSED);
        return 0;
    case SwitchCheck::Allowed:
        break;
    }
    // Only Allowed gets this far; the other outcomes have already returned.
    if (!app.UseUserTables(name)) {
        tell(ids::IDS_SWITCH_USER_TABLES_FAILED);
        return 0;
    }
    return 1;
}
