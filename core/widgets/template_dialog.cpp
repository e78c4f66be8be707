/*
 * Turns dialog templates from the resource module into live Qt widgets, as pages, as whole device
 * dialogs or as TemplateDialog objects. A template found by id goes to BuildTemplateControls,
 * which settles the font and the base units once and then makes, tags and places the controls one
 * by one. BuildDeviceFrame wraps that result in the title strip and client area shared by
 * TemplateDialog and BuildHandheldDialog. The control id set on a widget is the link by which
 * later code finds it again. Sorting of combo boxes is split in two: MakeControl leaves a mark,
 * and SortTemplateCombos acts on it once the entries are in.
 */
#include "core/widgets/template_dialog.h"

#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/device_input.h"
#include "core/widgets/drop_down_combo_box.h"
#include "core/widgets/edit_menu.h"
#include "platform/control_id.h"
#include "resources/resource_module.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// BuildDeviceFrame connects the push button with this id to reject; a template without one simply
// has no such connection.
constexpr int kCancelId = 2;
/// Marks a combo box whose template keeps its entries sorted.
constexpr char kSortedProperty[] = "hourloomSortedEntries";

// Makes the widget for one control as a child of `host`, which therefore owns it. Only what
// depends on the kind is set here; the id, object name and geometry are left to
// BuildTemplateControls, which skips the control when this gives null.
QWidget* MakeControl(const DialogControlResource& control, QWidget* host)
{
    using K = DialogControlKind;
    switch (control.kind) {
    case K::Label:
        return new QLabel(control.text, host);
    case K::CentredLabel: {
        auto* label = new QLabel(control.text, host);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    case K::Button:
        return new QPushButton(control.text, host);
    case K::OwnerDrawnButton: {
        auto* button = new QPushButton(host);
        button->setFlat(true);
        return button;
    }
    case K::Edit: {
        if (control.options & MultiLine)
            return new QPlainTextEdit(control.text, host);
        auto* edit = new QLineEdit(control.text, host);
        // The validator belongs to the edit and goes with it. Its pattern also matches the empty
        // text, so the field can be cleared; typing "12" is taken, while "1a" and "-1" are
        // refused. It checks typing only: setText bypasses it.
        if (control.options & NumbersOnly)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    }
    case K::EditCombo:
    case K::ListCombo: {
        auto* combo = new DropDownComboBox(host);
        combo->setEditable(control.kind == K::EditCombo);
        // Typed texts are read, never added to the entries.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The combo box is still empty here and does not sort by itself, so the wish is stored on
        // the widget for SortTemplateCombos to read after filling.
        combo->setProperty(kSortedProperty, (control.options & Sorted) != 0);
        return combo;
    }
    case K::ListBox: {
        auto* list = new QListWidget(host);
        // Unlike the combo boxes, a sorted list orders its items as they are added, so an item's
        // row can change with each later insertion.
        list->setSortingEnabled((control.options & Sorted) != 0);
        return list;
    }
    case K::CheckBox:
    case K::ThreeStateCheckBox: {
        auto* check = new QCheckBox(control.text, host);
        check->setTristate(control.kind == K::ThreeStateCheckBox);
        return check;
    }
    case K::RadioButton:
        return new QRadioButton(control.text, host);
    case K::GroupBox:
        return new QGroupBox(control.text, host);
    case K::ListView:
    case K::TreeView: {
        auto* view = new QTreeWidget(host);
        view->setColumnCount(1);
        // A list view is a tree without levels: hiding the branch decoration and the header leaves
        // plain rows. A tree view keeps both.
        if (control.kind == K::ListView) {
            view->setRootIsDecorated(false);
            view->header()->hide();
        }
        return view;
    }
    case K::DatePicker: {
        auto* date = new QDateEdit(host);
        date->setCalendarPopup(true);
        return date;
    }
    case K::MonthCalendar:
        return new QCalendarWidget(host);
    case K::Spin:
        return new UpDownControl(host);
    case K::Bitmap: {
        auto* picture = new QLabel(host);
        // Without a resource module the label stays empty but still gets its id and its place.
        if (const ResourceModule* module = GetResourceModule())
            picture->setPixmap(QPixmap::fromImage(module->LoadBitmap(control.bitmapId)));
        return picture;
    }
    }
    return nullptr;
}

} // namespace

// The size is set in pixels so that the host screen's own resolution does not change it: 8 points
// give 8 * 96 / 72 = 10.67, so 11 pixels. The lower bound of 1 is there because Qt refuses a pixel
// size of zero or less.
QFont DeviceFont(const QString& face, qreal points)
{
    QFont font(face);
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(points * kDeviceDotsPerInch / 72.0))));
    return font;
}

// The integer arithmetic rounds the average to the nearest pixel: letters 338 pixels wide give 338
// / 26 = 13, then (13 + 1) / 2 = 7 for an average of 6.5, while 312 pixels give (12 + 1) / 2 = 6.
QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

// Dividing by 4.0 and 8.0 keeps the fraction for the rounding: with base units 6 by 13, a width of
// 7 is 10.5 and becomes 11, a height of 14 is 22.75 and becomes 23. Position and size are rounded
// apart, so a right edge can lie a pixel off the rounded sum: x 1 and width 1 become 2 and 2,
// though 2 units together are 3 pixels.
QRect DialogUnitsToPixels(const QRect& units, const QSize& baseUnits)
{
    const auto horizontal = [&](int value) {
        return static_cast<int>(std::lround(value * baseUnits.width() / 4.0));
    };
    const auto vertical = [&](int value) {
        return static_cast<int>(std::lround(value * baseUnits.height() / 8.0));
    };
    return {horizontal(units.x()), vertical(units.y()), horizontal(units.width()),
            vertical(units.height())};
}

// May change `font`, so a caller has to apply the font to its widgets after this call, not before.
QSize FittingBaseUnits(QFont& font, const QSize& templateUnits, const QSize& area)
{
    const auto fits = [&](const QSize& base) {
        const QSize pixels = DialogUnitsToPixels(QRect(QPoint(0, 0), templateUnits), base).size();
        return pixels.width() <= area.width() && pixels.height() <= area.height();
    };
    QSize base = DialogBaseUnits(font);
    // The test for an empty template also protects the divisions below, which divide by its width
    // and height.
    if (fits(base) || templateUnits.isEmpty())
        return base;
    // A face wider than the one the templates were drawn for: its narrower cut where there is
    // one, and the units no larger than the screen takes.
    font.setStretch(QFont::SemiCondensed);
    base = DialogBaseUnits(font);
    // Rounding down makes the capped width fit: 160 units at a base width of 7 need 280 pixels,
    // too many for 240; 240 * 4 / 160 gives 6, and 160 units then take exactly 240. Width and
    // height are capped separately, and only the units shrink: the font keeps its pixel size.
    base.setWidth(std::min(base.width(), area.width() * 4 / templateUnits.width()));
    base.setHeight(std::min(base.height(), area.height() * 8 / templateUnits.height()));
    return base;
}

QSize BuildTemplateControls(const DialogTemplateResource& dialog, QWidget* host)
{
    QFont font = DeviceFont(dialog.fontFace, dialog.fontPoints);
    const QSize base =
        FittingBaseUnits(font, QSize(dialog.width, dialog.height), kDeviceClientArea);
    // Has to follow FittingBaseUnits, which may have switched the font to its narrower cut; the
    // controls inherit the font from `host`.
    host->setFont(font);
    for (const DialogControlResource& control : dialog.controls) {
        QWidget* widget = MakeControl(control, host);
        if (!widget)
            continue;
        // A control without an id is still made and placed, but carries nothing to look it up by.
        if (control.id != DialogControlResource::kNoId) {
            SetCtlId(widget, control.id);
            widget->setObjectName(QString::number(control.id));
        }
        widget->setGeometry(
            DialogUnitsToPixels(QRect(control.x, control.y, control.width, control.height), base));
        // A group box frames the controls inside it wherever it comes in the template: it lies
        // under them and lets their taps through.
        if (control.kind == DialogControlKind::GroupBox) {
            widget->lower();
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    // This is the template's own size in pixels, not the extent of the controls placed in it.
    return DialogUnitsToPixels(QRect(0, 0, dialog.width, dialog.height), base).size();
}

namespace {

/// The handheld's template `id`; null on the desktop or when the resource module has none.
const DialogTemplateResource* HandheldTemplate(int id)
{
    if (GetBuildVariant() != BuildVariant::Handheld)
        return nullptr;
    const ResourceModule* module = GetResourceModule();
    return module ? module->LoadDialog(id) : nullptr;
}

} // namespace

bool BuildHandheldPage(int id, QWidget* page)
{
    const DialogTemplateResource* dialog = HandheldTemplate(id);
    if (!dialog)
        return false;
    SetCtlId(page, id);
    // The units are fitted to kDeviceClientArea, not to the page, whose size only results from
    // this call.
    page->setFixedSize(BuildTemplateControls(*dialog, page));
    return true;
}

// Works on the entries' texts alone: clear() drops icons and item data, so any data has to be
// attached after sorting.
void SortTemplateCombos(QWidget* host)
{
    for (QComboBox* combo : host->findChildren<QComboBox*>()) {
        if (!combo->property(kSortedProperty).toBool())
            continue;
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        // Entries that differ only in case keep their order: "b", "A", "a" becomes "A", "a", "b".
        std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        const QString typed = combo->currentText();
        // Listeners on the combo box would otherwise see the index jump while it is emptied and
        // refilled. The shown text has to be read before the clear.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(entries);
        // Filling an empty combo box can select its first entry, so the selection is set again in
        // any case. A text that is not among the entries gives -1, which selects nothing; an
        // editable combo box then gets its typed text back below.
        combo->setCurrentIndex(combo->findText(typed, Qt::MatchExactly));
        if (combo->isEditable())
            combo->setEditText(typed);
    }
}

// ---- up-down control ---------------------------------------------------------------------------

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Holding an arrow down repeats its clicked signal, so the value keeps running until the
        // button is released or an end is reached.
        button->setAutoRepeat(true);
        layout->addWidget(button);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

// The edit is not owned and is kept as a plain pointer, so it must outlive its use here or be
// replaced by null. Its text stays as it is until the first step.
void UpDownControl::SetBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
}

// The ends may come in either order: SetRange(59, 0) means 0 to 59. A number already in the buddy
// is not corrected until the next step.
void UpDownControl::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

// No value is stored; the buddy's text is parsed at each call. An empty text, letters or a number
// too large for an int give the lower end. The number is not held to the range: "250" reads as 250
// even when the upper end is 100.
int UpDownControl::Value() const
{
    bool ok = false;
    const int value = m_buddy ? m_buddy->text().trimmed().toInt(&ok) : 0;
    return ok ? value : m_lower;
}

// The sum is made in 64 bits so that a typed number near the limit of int cannot overflow. The
// ends stop the value and do not wrap: in 0 to 100, "250" stepped down becomes 249 and is clamped
// to 100, and an empty buddy stepped up shows 1.
void UpDownControl::StepBy(int delta)
{
    const qint64 next = static_cast<qint64>(Value()) + delta;
    const int value = static_cast<int>(std::clamp<qint64>(next, m_lower, m_upper));
    if (m_buddy)
        m_buddy->setText(QString::number(value));
}

// ---- dialog ------------------------------------------------------------------------------------

namespace {

/// Makes `host` a full-screen device dialog of `dialog`: the title strip with the caption and
/// the "ok" that ends it with OK, and below it the client area with the template's controls,
/// their edit menu and the combo boxes' focus font. Gives the client area.
QWidget* BuildDeviceFrame(QDialog* host, const DialogTemplateResource& dialog, QSize& templateSize,
                          CEditMenuHook*& editMenu)
{
    host->setObjectName(QString::number(dialog.id));
    SetCtlId(host, dialog.id);
    // Comes before the strip is made, whose caption label starts with the title the window has at
    // that moment.
    host->setWindowTitle(dialog.caption);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* ok = new QToolButton;
    ok->setText(QStringLiteral("ok"));
    QObject::connect(ok, &QToolButton::clicked, host, &QDialog::accept);
    QWidget* strip = MakeDeviceTitleStrip(host, ok);
    layout->addWidget(strip);
    auto* client = new QWidget(host);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kDeviceClientArea);
    templateSize = BuildTemplateControls(dialog, client);
    layout->addWidget(client);
    layout->addStretch(1);
    if (auto* cancel = FindCtl<QPushButton>(client, kCancelId))
        QObject::connect(cancel, &QPushButton::clicked, host, &QDialog::reject);
    // The edit menu and the focus font are given the client only now, when BuildTemplateControls
    // has filled it.
    editMenu = new CEditMenuHook(host);
    editMenu->Attach(client);
    InstallComboFocusFont(client);
    host->setFixedSize(kDeviceClientArea.width(), kDeviceTitleHeight + kDeviceClientArea.height());
    return client;
}

/// Shows a device dialog over its owner's window, as the device shows its dialogs: its parent's
/// window, or for one without a parent the window that was active when it showed.
class DeviceDialogPlacer : public QObject {
public:
    // The dialog is the parent, so the filter lives exactly as long as the dialog it watches.
    explicit DeviceDialogPlacer(QDialog* dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            QWidget* owner = m_dialog->parentWidget() ? m_dialog->parentWidget()->window()
                                                      : QApplication::activeWindow();
            // Without an owner, or when the active window is the dialog itself, it stays where it
            // is. The event is only observed and goes on to the dialog.
            if (owner && owner != m_dialog)
                m_dialog->move(owner->mapToGlobal(QPoint(0, 0)));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
};

} // namespace

TemplateDialog::TemplateDialog(const DialogTemplateResource& dialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_templateId(dialog.id)
{
    // Called in the body because it writes to m_templateSize and m_editMenu. These are declared
    // after m_client, so from the initializer list their own initialization would run later and
    // wipe out what was written.
    m_client = BuildDeviceFrame(this, dialog, m_templateSize, m_editMenu);
}

QWidget* MakeDeviceTitleStrip(QDialog* dialog, QAbstractButton* ok)
{
    auto* strip = new QWidget(dialog);
    strip->setObjectName(QStringLiteral("titleStrip"));
    strip->setFixedHeight(kDeviceTitleHeight);
    strip->setStyleSheet(QStringLiteral("background: #0a246a; color: white; font-weight: bold;"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* caption = new QLabel(dialog->windowTitle(), strip);
    // A dialog that sets its own caption shows it in the strip.
    QObject::connect(dialog, &QWidget::windowTitleChanged, caption, &QLabel::setText);
    layout->addWidget(caption, 1);
    // The strip takes over ownership of the button. The strip itself is not put into the dialog's
    // layout; that is left to the caller.
    ok->setParent(strip);
    ok->setObjectName(QStringLiteral("ok"));
    layout->addWidget(ok);
    return strip;
}

void PlaceDeviceDialog(QDialog* dialog)
{
    new DeviceDialogPlacer(dialog);
}

QWidget* BuildHandheldDialog(int id, QDialog* dialog)
{
    const DialogTemplateResource* resource = HandheldTemplate(id);
    if (!resource)
        return nullptr;
    // Changing the flags hides a window that is already visible, so this is done before the dialog
    // is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QSize templateSize;
    CEditMenuHook* editMenu = nullptr;
    QWidget* client = BuildDeviceFrame(dialog, *resource, templateSize, editMenu);
    PlaceDeviceDialog(dialog);
    // A plain QDialog lacks TemplateDialog's done(), so its finished signal does the closing work.
    // The edit menu is attached once, at building, and detached at the first finish.
    QObject::connect(dialog, &QDialog::finished, dialog, [editMenu] {
        editMenu->Detach();
        HideInputPanel();
    });
    return client;
}

// Asks the module directly, so it also works outside the handheld variant. The caller owns the
// dialog and has to release it before `parent` is destroyed, since a Qt parent deletes its
// children too.
std::unique_ptr<TemplateDialog> TemplateDialog::Load(int id, QWidget* parent)
{
    const ResourceModule* module = GetResourceModule();
    const DialogTemplateResource* dialog = module ? module->LoadDialog(id) : nullptr;
    if (!dialog)
        return nullptr;
    return std::make_unique<TemplateDialog>(*dialog, parent);
}

// TemplateDialog has no DeviceDialogPlacer installed by its constructor, so the move happens here,
// before the dialog shows; without a parent it is left to the window system.
int TemplateDialog::exec()
{
    if (QWidget* owner = parentWidget())
        move(owner->window()->mapToGlobal(QPoint(0, 0)));
    return QDialog::exec();
}

// accept() and reject() both end in done(), so the input panel goes down whichever way the dialog
// is closed.
void TemplateDialog::done(int result)
{
    HideInputPanel();
    QDialog::done(result);
}
