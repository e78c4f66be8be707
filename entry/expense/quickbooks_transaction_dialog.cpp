#include "entry/expense/quickbooks_transaction_dialog.h"

#include "core/widgets/text_input_dialog.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/control_id.h"
#include "ui_quickbooks_transaction_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <array>
#include <initializer_list>

namespace {

/// The pulldown lists each side combo offers, in order: accounts are expense descriptions,
/// names are clients and then projects, classes are subprojects.
const std::initializer_list<int> kAccountLists = {68};
const std::initializer_list<int> kNameLists = {16, 17};
const std::initializer_list<int> kClassLists = {32};

} // namespace

QuickBooksTransactionDlg::QuickBooksTransactionDlg(QWidget* owner)
    : m_owner(owner)
{
}

int QuickBooksTransactionDlg::DoModal()
{
    QDialog dialog(m_owner);
    Ui::QuickBooksTransactionDlg ui;
    ui.setupUi(&dialog);
    SetCtlId(&dialog, kDialogId);
    SetCtlId(ui.buttons->button(QDialogButtonBox::Ok), Ok);
    SetCtlId(ui.buttons->button(QDialogButtonBox::Cancel), Cancel);

    struct Field {
        QComboBox* combo;
        QString* text;
        std::initializer_list<int> lists;
    };
    const std::array<Field, 7> fields = {{
        {ui.typeCombo, &TransactionType, {}},
        {ui.transactionAccountCombo, &TransactionAccount, kAccountLists},
        {ui.transactionNameCombo, &TransactionName, kNameLists},
        {ui.transactionClassCombo, &TransactionClass, kClassLists},
        {ui.distributionAccountCombo, &DistributionAccount, kAccountLists},
        {ui.distributionNameCombo, &DistributionName, kNameLists},
        {ui.distributionClassCombo, &DistributionClass, kClassLists},
    }};
    int id = kTypeId;
    for (const Field& field : fields) {
        SetCtlId(field.combo, id++);
        for (const int list : field.lists) {
            FillPulldownCombo(field.combo, list);
        }
    }
    for (const QuickBooksTransactionType& type : QuickBooksTransactionTypes) {
        ui.typeCombo->addItem(TransactionTypeEntry(type));
    }
    for (const Field& field : fields) {
        field.combo->setCurrentIndex(-1);
        field.combo->setEditText(*field.text);
    }

    QObject::connect(ui.buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        for (const Field& field : fields) {
            *field.text = CutDialogText(field.combo->currentText(), kMaxChars);
        }
        dialog.done(Ok);
    });
    QObject::connect(ui.buttons, &QDialogButtonBox::rejected, &dialog,
                     [&dialog] { dialog.done(Cancel); });
    return dialog.exec() == Ok ? Ok : Cancel;
}
