/*
 * Runs a modal message dialog whose text scrolls when it outgrows the screen and whose buttons
 * follow from a numbered button set. The constructor creates a button for each caption in the
 * table, plus the check box. DoModal then measures the stored text, sizes the dialog around it and
 * shows the buttons that the set uses. A button click and Escape both lead to OnButton, which
 * writes the check box state to the caller's int before it closes the dialog with the button's id
 * as the result.
 */
#include "core/widgets/check_message_box.h"

#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kMargin = 20;
constexpr int kMinClientWidth = 360;

struct ButtonCaption {
    int id;
    const char* text;
};

// The captions are marked for translation here and translated in the constructor. The context
// string must be the same in both places, or the lookup finds no translation.
constexpr ButtonCaption kButtonCaptions[] = {
    {IDOK, QT_TRANSLATE_NOOP("CCheckMessageBox", "OK")},
    {IDCANCEL, QT_TRANSLATE_NOOP("CCheckMessageBox", "Cancel")},
    {IDABORT, QT_TRANSLATE_NOOP("CCheckMessageBox", "&Abort")},
    {IDRETRY, QT_TRANSLATE_NOOP("CCheckMessageBox", "&Retry")},
    {IDIGNORE, QT_TRANSLATE_NOOP("CCheckMessageBox", "&Ignore")},
    {IDYES, QT_TRANSLATE_NOOP("CCheckMessageBox", "&Yes")},
    {IDNO, QT_TRANSLATE_NOOP("CCheckMessageBox", "&No")},
};

/// The largest text area before the text scrolls: most of the screen the dialog opens on.
QSize maxTextArea(const QWidget* dialog)
{
    // Without a screen the fallback of 1024 x 768 gives a limit of 819 x 460, because the integer
    // divisions round down.
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return {available.width() * 4 / 5, available.height() * 3 / 5};
}

} // namespace

// `checkFlag` is kept as a pointer and written while the dialog runs, so the caller's int must
// live until DoModal has returned.
CCheckMessageBox::CCheckMessageBox(QWidget* owner, int buttonSet, int* checkFlag)
    : QDialog(owner)
    , m_pCheckFlag(checkFlag)
    , m_nButtonSet(buttonSet)
    , m_textArea(new QScrollArea(this))
    , m_text(new QLabel)
{
    SetCtlId(this, IDD_CHECK_MESSAGE_BOX);
    setWindowTitle(GetResString(ids::IDS_HOURLOOM_25662));

    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetCtlId(m_text, IDC_MESSAGE_TEXT);
    m_textArea->setFrameShape(QFrame::NoFrame);
    // The label was made without a parent; the scroll area takes ownership of it here.
    m_textArea->setWidget(m_text);

    // Every button is as wide and as high as the widest caption needs.
    QSize buttonSize;
    QList<QPushButton*> buttons;
    for (const ButtonCaption& caption : kButtonCaptions) {
        auto* button =
            new QPushButton(QCoreApplication::translate("CCheckMessageBox", caption.text), this);
        SetCtlId(button, caption.id);
        connect(button, &QPushButton::clicked, this, [this, id = caption.id] { OnButton(id); });
        buttonSize = buttonSize.expandedTo(button->sizeHint());
        buttons.append(button);
    }
    buttonSize.setWidth(std::max(buttonSize.width(), 75));
    for (QPushButton* button : buttons) {
        button->setFixedSize(buttonSize);
    }

    auto* check = new QCheckBox(
        QCoreApplication::translate("CCheckMessageBox", "Do not show this again"), this);
    SetCtlId(check, IDC_MESSAGE_CHECK);
    check->adjustSize();
}

int CCheckMessageBox::DoModal()
{
    // The layout comes before exec() so that the dialog appears at its final size, with the
    // default button already focused.
    OnInitDialog();
    return exec();
}

void CCheckMessageBox::OnInitDialog()
{
    if (!m_strCaption.isEmpty()) {
        setWindowTitle(m_strCaption);
    }
    if (!m_strText.isEmpty()) {
        m_text->setText(ShownLines(m_strText));
    }
    // Wrapping is switched off first so that adjustSize measures the longest line unwrapped; that
    // width then decides whether wrapping is needed.
    m_text->setWordWrap(false);
    m_text->adjustSize();

    for (const ButtonCaption& caption : kButtonCaptions) {
        FindCtl(this, caption.id)->hide();
    }

    // Size the client area around the text and one row of three buttons beside the check box.
    auto* check = FindCtl<QCheckBox>(this, IDC_MESSAGE_CHECK);
    const QSize button = FindCtl(this, IDOK)->size();
    const QSize limit = maxTextArea(this);
    // The scroll bar's width is set aside before the height is known. With a limit of 819 and a
    // bar of 16, text wraps at 803, and if it is also too tall the area grows back to 819.
    const int scrollBar = m_textArea->verticalScrollBar()->sizeHint().width();
    // Lines wider than the area wrap at its width, so the text never scrolls sideways.
    if (m_text->width() > limit.width() - scrollBar) {
        const int wrapped = limit.width() - scrollBar;
        m_text->setWordWrap(true);
        m_text->resize(wrapped, m_text->heightForWidth(wrapped));
    }
    QSize area = m_text->size();
    if (area.height() > limit.height()) {
        area = {area.width() + scrollBar, limit.height()};
    }
    if (area.width() > limit.width()) {
        area = {limit.width(), std::min(area.height() + scrollBar, limit.height())};
    }
    m_textArea->setGeometry(kMargin, kMargin, area.width(), area.height());
    // For example, a check box 100 wide and buttons 75 wide need 20 + 100 + 10 + 225 + 10 + 20 =
    // 385, which exceeds the minimum of 360.
    const int rowWidth = kMargin + check->width() + 10 + 3 * button.width() + 10 + kMargin;
    const int width = std::max({kMinClientWidth, area.width() + 2 * kMargin, rowWidth});
    const int height = kMargin + area.height() + kMargin + button.height() + 10;
    setFixedSize(width, height);

    const CheckBoxLayout layout = CheckBoxButtonLayout(m_nButtonSet);
    // An id of 0 marks an unused slot. PlaceButton reads the dialog's height, so the fixed size
    // must be set before this loop.
    for (int slot = 0; slot < static_cast<int>(layout.slotsFromRight.size()); ++slot) {
        if (const int id = layout.slotsFromRight[static_cast<size_t>(slot)]) {
            PlaceButton(this, CheckBoxSlotX(width, button.width(), slot), id);
        }
    }
    SetDefaultButton(this, layout.defaultButton);
    // Enter answers with the default button until the user moves the focus.
    FindCtl(this, layout.defaultButton)->setFocus();

    // Centres the check box on the button row: a box 18 high beside buttons 24 high sits 3 pixels
    // below their top edge.
    check->move(kMargin, height - 10 - button.height() + (button.height() - check->height()) / 2);
    check->setChecked(false);
    check->setVisible(m_pCheckFlag != nullptr);
    if (m_pCheckFlag) {
        *m_pCheckFlag = 0;
    }
}

void CCheckMessageBox::PlaceButton(QWidget* dialog, int x, int buttonId)
{
    QWidget* button = FindCtl(dialog, buttonId);
    if (!button) {
        return;
    }
    button->move(x, dialog->height() - 10 - button->height());
    button->show();
}

void CCheckMessageBox::SetDefaultButton(QWidget* dialog, int buttonId)
{
    if (auto* button = FindCtl<QPushButton>(dialog, buttonId)) {
        button->setDefault(true);
    }
}

void CCheckMessageBox::reject()
{
    // QDialog calls this for Escape and for closing the window. If the set has no Escape button
    // the request is dropped and the dialog stays open.
    if (const int id = EscapeButtonOfSet(m_nButtonSet)) {
        OnButton(id);
    }
}

void CCheckMessageBox::OnButton(int id)
{
    // The flag is written before done() so that the caller finds the final state as soon as exec()
    // returns.
    if (m_pCheckFlag) {
        *m_pCheckFlag = FindCtl<QCheckBox>(this, IDC_MESSAGE_CHECK)->isChecked() ? 1 : 0;
    }
    done(id);
}

#include "moc_check_message_box.cpp"
