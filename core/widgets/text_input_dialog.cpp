/*
 * Runs the two modal text dialogs, each from a dialog object that lives only for the length of
 * DoModal. BuildHandheldDialog is tried first; when it gives null, the same fields are built in
 * code with the same control ids, so the rest of DoModal works on either form. Run then shows the
 * dialog and reduces its outcome to OK or Cancel. Texts are copied out only after OK, cut by
 * CutDialogText, while the dialog and its edits still exist.
 */
#include "core/widgets/text_input_dialog.h"

#include "core/widgets/device_input.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog owns the edit; placing it in a layout is left to the caller.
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
    // TermEditDlg uses these buttons too: its own Ok and Cancel have the same values, 1 and 2, as
    // those of TextInputDlg.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    SetCtlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetCtlId(buttons->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog,
                     [&dialog] { dialog.done(TextInputDlg::Ok); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog,
                     [&dialog] { dialog.done(TextInputDlg::Cancel); });
    layout->addWidget(buttons);
}

/// On the handheld, the input panel comes up when `edit` takes the focus.
class InputPanelOnFocus : public QObject {
public:
    // Owned by the edit it watches, so nobody has to keep or delete it.
    explicit InputPanelOnFocus(QWidget* edit)
        : QObject(edit)
    {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Focus also returns when the window is activated again; the check avoids asking for a
        // panel that is already up.
        if (event->type() == QEvent::FocusIn && !IsInputPanelUp())
            ShowInputPanel();
        return QObject::eventFilter(watched, event);
    }
};

/// Escape and closing the window count as Cancel.
int Run(QDialog& dialog)
{
    // QDialog gives 1 for accept, which equals Ok, and 0 for reject, which is neither result and
    // becomes Cancel (2). That covers Escape, a closed window and the template's cancel button.
    const int result = dialog.exec();
    return result == TextInputDlg::Ok ? TextInputDlg::Ok : TextInputDlg::Cancel;
}

} // namespace

QString CutDialogText(const QString& text, int maxChars)
{
    if (text.size() <= maxChars) {
        return text;
    }
    // Also keeps the index end - 1 below from going negative.
    if (maxChars <= 0) {
        return {};
    }
    // Lengths count UTF-16 units. With maxChars 3, "ab" followed by an emoji has size 4, and its
    // third unit is the first half of the pair; the end moves back to 2 and "ab" remains.
    qsizetype end = maxChars;
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.left(end);
}

// Only the pointer to the result is kept, so the string has to live until DoModal returns. It may
// be null, in which case the text is dropped.
TextInputDlg::TextInputDlg(QWidget* owner, const QString& initialText, QString* result)
    : m_owner(owner)
    , m_initialText(initialText)
    , m_result(result)
{
}

int TextInputDlg::DoModal()
{
    QDialog dialog(m_owner);
    // The handheld's full-screen form: "ok" in its title strip (accepting is OK), its "cancel"
    // button, the edit menu on its edit and the input panel when the edit takes the focus.
    QWidget* form = BuildHandheldDialog(kDialogId, &dialog);
    QLineEdit* edit = nullptr;
    if (form) {
        edit = FindCtl<QLineEdit>(form, kEditId);
        edit->setText(m_initialText);
        new InputPanelOnFocus(edit);
    } else {
        SetCtlId(&dialog, kDialogId);
        dialog.setWindowTitle(QStringLiteral("Edit Pulldown Value"));
        auto* layout = new QVBoxLayout(&dialog);
        edit = AddEdit(&dialog, kEditId, m_initialText);
        edit->setMinimumWidth(260);
        layout->addWidget(edit);
        AddButtons(dialog, layout);
    }
    // Set after either form is built, so it replaces both the template's caption and the built-in
    // one; the handheld's title strip follows the change.
    if (!m_strTitle.isEmpty())
        dialog.setWindowTitle(m_strTitle);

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
    QDialog dialog(m_owner);
    QLineEdit* name = nullptr;
    QLineEdit* desktop = nullptr;
    QLineEdit* device = nullptr;
    if (QWidget* form = BuildHandheldDialog(kDialogId, &dialog)) {
        name = FindCtl<QLineEdit>(form, kNameId);
        desktop = FindCtl<QLineEdit>(form, kDesktopTermId);
        device = FindCtl<QLineEdit>(form, kDeviceTermId);
        name->setText(m_strTermName);
        desktop->setText(m_strDesktopTerm);
        device->setText(m_strDeviceTerm);
    } else {
        SetCtlId(&dialog, kDialogId);
        dialog.setWindowTitle(QStringLiteral("Edit Term"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* fields = new QFormLayout;
        name = AddEdit(&dialog, kNameId, m_strTermName);
        desktop = AddEdit(&dialog, kDesktopTermId, m_strDesktopTerm);
        device = AddEdit(&dialog, kDeviceTermId, m_strDeviceTerm);
        fields->addRow(QStringLiteral("Field"), name);
        fields->addRow(QStringLiteral("Assigned Desktop Term"), desktop);
        fields->addRow(QStringLiteral("Assigned Device Term"), device);
        layout->addLayout(fields);
        AddButtons(dialog, layout);
    }
    // Applies to both forms: the name only tells which term is being edited, and the user cannot
    // alter it.
    name->setReadOnly(true);

    const int result = Run(dialog);
    // On Cancel the three members keep what the caller put in.
    if (result == Ok) {
        m_strTermName = CutDialogText(name->text());
        m_strDesktopTerm = CutDialogText(desktop->text());
        m_strDeviceTerm = CutDialogText(device->text());
    }
    return result;
}
