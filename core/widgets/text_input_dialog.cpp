#include "core/widgets/text_input_dialog.h"

#include "core/values/build_variant.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QLineEdit* AddEdit(QWidget* dialog, int id, const QString& text)
{
    auto* edit = new QLineEdit(dialog);
    SetCtlId(edit, id);
    edit->setText(text);
    return edit;
}

/// OK (id 1) and Cancel (id 2) under the dialog's controls.
void AddButtons(QDialog& dialog, QLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    SetCtlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetCtlId(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog,
                     [&dialog] { dialog.done(TextInputDlg::Ok); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog,
                     [&dialog] { dialog.done(TextInputDlg::Cancel); });
    layout->addWidget(buttons);
}

/// Escape and closing the window count as Cancel.
int Run(QDialog& dialog)
{
    const int result = dialog.exec();
    return result == TextInputDlg::Ok ? TextInputDlg::Ok : TextInputDlg::Cancel;
}

} // namespace

QString CutDialogText(const QString& text, int maxChars)
{
    if (text.size() <= maxChars) {
        return text;
    }
    if (maxChars <= 0) {
        return {};
    }
    qsizetype end = maxChars;
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.left(end);
}

TextInputDlg::TextInputDlg(QWidget* owner, const QString& initialText, QString* result)
    : m_owner(owner)
    , m_initialText(initialText)
    , m_result(result)
{
}

int TextInputDlg::DoModal()
{
    QDialog dialog(m_owner);
    SetCtlId(&dialog, kDialogId);
    dialog.setWindowTitle(m_strTitle.isEmpty() ? QStringLiteral("Edit Pulldown Value")
                                               : m_strTitle);
    auto* layout = new QVBoxLayout(&dialog);
    QLineEdit* edit = AddEdit(&dialog, kEditId, m_initialText);
    edit->setMinimumWidth(260);
    layout->addWidget(edit);
    AddButtons(dialog, layout);

    const int result = Run(dialog);
    if (result == Ok && m_result) {
        *m_result = CutDialogText(edit->text());
    }
    return result;
}

TermEditDlg::TermEditDlg(QWidget* owner)
    : m_owner(owner)
{
}

int TermEditDlg::DoModal()
{
    // The handheld shows its own full-screen form with the same three edits.
    if (GetBuildVariant() == BuildVariant::Handheld) {
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(kDialogId, m_owner);
        if (!dialog)
            return Cancel;
        QWidget* client = dialog->Client();
        return Run(*dialog, FindCtl<QLineEdit>(client, kNameId),
                   FindCtl<QLineEdit>(client, kDesktopTermId),
                   FindCtl<QLineEdit>(client, kDeviceTermId));
    }
    QDialog dialog(m_owner);
    SetCtlId(&dialog, kDialogId);
    dialog.setWindowTitle(QStringLiteral("Edit Term"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QLineEdit* name = AddEdit(&dialog, kNameId, m_strTermName);
    name->setReadOnly(true);
    QLineEdit* desktop = AddEdit(&dialog, kDesktopTermId, m_strDesktopTerm);
    QLineEdit* device = AddEdit(&dialog, kDeviceTermId, m_strDeviceTerm);
    form->addRow(QStringLiteral("Field"), name);
    form->addRow(QStringLiteral("Assigned Desktop Term"), desktop);
    form->addRow(QStringLiteral("Assigned Device Term"), device);
    layout->addLayout(form);
    AddButtons(dialog, layout);
    return Run(dialog, name, desktop, device);
}

int TermEditDlg::Run(QDialog& dialog, QLineEdit* name, QLineEdit* desktop, QLineEdit* device)
{
    if (!name || !desktop || !device)
        return Cancel;
    name->setText(m_strTermName);
    name->setReadOnly(true);
    desktop->setText(m_strDesktopTerm);
    device->setText(m_strDeviceTerm);
    // The handheld form's ok accepts it: 1, as the desktop's OK.
    const int result = ::Run(dialog);
    if (result == Ok) {
        m_strTermName = CutDialogText(name->text());
        m_strDesktopTerm = CutDialogText(desktop->text());
        m_strDeviceTerm = CutDialogText(device->text());
    }
    return result;
}
