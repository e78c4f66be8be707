/*
 * Lets the user edit the seven inherited transaction texts in one modal dialog, with one combo for
 * each text. The handheld and desktop branches build different windows but give them the same
 * control ids, so everything after the branch finds the combos by id and runs alike for both. The
 * combos are filled and sorted first, then given the passed texts, and the texts are written back
 * only when the dialog is accepted.
 */
#include "entry/expense/quickbooks_transaction_dialog.h"

#include "core/values/build_variant.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/control_id.h"
#include "ui_quickbooks_transaction_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <array>
#include <initializer_list>
#include <memory>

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
    // The handheld shows its own template full screen, with "ok" in its title strip; the
    // desktop its form with OK and Cancel. Both carry the same control ids.
    std::unique_ptr<QDialog> dialog;
    // The widget under which the combos are looked up by id: the template's client area on the
    // handheld, the dialog itself on the desktop.
    QWidget* controls = nullptr;
    if (GetBuildVariant() == BuildVariant::Handheld) {
        std::unique_ptr<TemplateDialog> form = TemplateDialog::Load(kDialogId, m_owner);
        // Without its template the dialog cannot be shown; the caller gets Cancel and its texts
        // are untouched.
        if (!form)
            return Cancel;
        // The client has to be read before the move below, which leaves `form` null.
        controls = form->Client();
        dialog = std::move(form);
    } else {
        dialog = std::make_unique<QDialog>(m_owner);
        // `ui` holds only pointers. The widgets belong to the dialog, so they outlive this block.
        Ui::QuickBooksTransactionDlg ui;
        ui.setupUi(dialog.get());
        SetCtlId(dialog.get(), kDialogId);
        SetCtlId(ui.buttons->button(QDialogButtonBox::Ok), Ok);
        SetCtlId(ui.buttons->button(QDialogButtonBox::Cancel), Cancel);
        const std::array<QComboBox*, 7> combos = {ui.typeCombo,
                                                  ui.transactionAccountCombo,
                                                  ui.transactionNameCombo,
                                                  ui.transactionClassCombo,
                                                  ui.distributionAccountCombo,
                                                  ui.distributionNameCombo,
                                                  ui.distributionClassCombo};
        // Ids are handed out by position, so this order has to match `fields` below:
        // transactionNameCombo is third and gets 2061, and `fields[2]` is TransactionName.
        int id = kTypeId;
        for (QComboBox* combo : combos)
            SetCtlId(combo, id++);
        QObject::connect(ui.buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
        QObject::connect(ui.buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
        controls = dialog.get();
    }

    struct Field {
        QString* text;
        // An initializer_list does not own its elements. Copies of the lists above stay valid
        // because those have static storage.
        std::initializer_list<int> lists;
    };
    const std::array<Field, 7> fields = {{
        {&TransactionType, {}},
        {&TransactionAccount, kAccountLists},
        {&TransactionName, kNameLists},
        {&TransactionClass, kClassLists},
        {&DistributionAccount, kAccountLists},
        {&DistributionName, kNameLists},
        {&DistributionClass, kClassLists},
    }};
    std::array<QComboBox*, 7> combos{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        combos[i] = FindCtl<QComboBox>(controls, kTypeId + static_cast<int>(i));
        // A control that is absent ends the call before anything is shown or written.
        if (!combos[i])
            return Cancel;
        for (const int list : fields[i].lists)
            FillPulldownCombo(combos[i], list);
    }
    // The type combo has no pulldown list; its entries come from the table of transaction types.
    for (const QuickBooksTransactionType& type : QuickBooksTransactionTypes)
        combos[0]->addItem(TransactionTypeEntry(type));
    SortTemplateCombos(controls);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Adding entries to an empty combo selects the first one, so the selection is dropped.
        // That also clears the edit, which is why the text is set afterwards; a text that is in
        // none of the lists is shown too.
        combos[i]->setCurrentIndex(-1);
        combos[i]->setEditText(*fields[i].text);
    }

    if (dialog->exec() != QDialog::Accepted)
        return Cancel;
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i].text = CutDialogText(combos[i]->currentText(), kMaxChars);
    return Ok;
}
