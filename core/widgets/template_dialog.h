#pragma once

// Dialogs built from the resource library's dialog templates: each control of the template
// becomes a child widget carrying its control id, placed by the template's dialog units turned
// into pixels with the dialog font's average character size, as the device's dialog manager
// does. The handheld shows such a dialog over its whole window, under a title strip with the
// caption and the "ok" button.

#include "platform/control_id.h"

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class CEditMenuHook;
class QAbstractButton;
struct DialogTemplateResource;
class QLabel;
class QLineEdit;
class QToolButton;

/// The device's screen resolution, at which dialog fonts are made.
inline constexpr int kDeviceDotsPerInch = 96;
/// The device's client area between its title strip and its menu bar.
inline constexpr QSize kDeviceClientArea(240, 268);
/// The title strip above a full-screen dialog.
inline constexpr int kDeviceTitleHeight = 26;
/// The tabs at the bottom of a full-screen property sheet.
inline constexpr int kDeviceTabHeight = 22;

/// `face` at `points` on the device's screen: a pixel size of points * 96 / 72, rounded.
QFont DeviceFont(const QString& face, qreal points);

/// The average character width and the height of `font` in pixels: the dialog's base units.
/// The width is that of the 52 letters A-Z and a-z, halved after dividing by 26 and rounding.
QSize DialogBaseUnits(const QFont& font);

/// A rectangle in dialog units in pixels: x and widths times the base width over 4, y and
/// heights times the base height over 8, each rounded.
QRect DialogUnitsToPixels(const QRect& units, const QSize& baseUnits);

/// The base units of `font` for a template of `templateUnits` dialog units shown in `area`:
/// those of the font when the template fits; otherwise those of its semi-condensed cut (which
/// `font` becomes), made no larger than lets the template fit.
QSize FittingBaseUnits(QFont& font, const QSize& templateUnits, const QSize& area);

/// Makes the controls of `dialog` as children of `host` in the template's font, each carrying
/// its id (SetCtlId) and the object name of its id; gives the template's size in pixels.
QSize BuildTemplateControls(const DialogTemplateResource& dialog, QWidget* host);

/// The title strip of a full-screen device dialog: the dialog's caption (it follows the
/// dialog's title) and `ok`, which the caller connects.
QWidget* MakeDeviceTitleStrip(QDialog* dialog, QAbstractButton* ok);

/// Shows `dialog` over its owner's window whenever it shows, as the device shows its dialogs:
/// its parent's window, or the window active at that moment for a dialog without a parent.
void PlaceDeviceDialog(QDialog* dialog);

/// The handheld program's form of a dialog: on the handheld, makes `dialog` (still without a
/// layout) the full-screen form of the template `id`, as a TemplateDialog is, and gives the
/// widget that holds the template's controls; on the desktop, or when the resource module has
/// no such template, gives null and leaves `dialog` alone, for the caller to build the
/// desktop's form.
QWidget* BuildHandheldDialog(int id, QDialog* dialog);

/// The handheld program's form of a dialog page: on the handheld, builds the controls of the
/// template `id` into `page`, fixes the page to the template's size and gives true; on the
/// desktop, or when the resource module has no such template, gives false and leaves `page`
/// alone, for the caller to build the desktop's form.
bool BuildHandheldPage(int id, QWidget* page);

/// Replaces the template control `id` of `host` by a new `W` in the same place with the same
/// id: for a control that the shared code drives as another widget than the template's kind
/// makes (a one-column list view as a list).
template <class W>
W* ReplaceTemplateControl(QWidget* host, int id)
{
    auto* widget = new W(host);
    if (QWidget* old = FindCtl<QWidget>(host, id)) {
        widget->setGeometry(old->geometry());
        delete old;
    }
    SetCtlId(widget, id);
    widget->setObjectName(QString::number(id));
    return widget;
}

/// Sorts the entries of each combo box of `host` whose template control has the sorted style,
/// ignoring letter case as the device's sorted combo boxes do, and keeps what each shows. Call
/// it once the combos are filled.
void SortTemplateCombos(QWidget* host);

/// An up-down control: two arrow buttons that step a value within a range and write it into
/// their buddy edit, and that follow the number typed into the buddy.
class UpDownControl : public QWidget {
    Q_OBJECT

public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    /// The buddy's number; the lower end when it holds none.
    int Value() const;
    /// Steps by `delta` within the range and writes the result into the buddy.
    void StepBy(int delta);

private:
    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_lower = 0;
    int m_upper = 100;
};

/// A dialog made from a template. Button 2 ("cancel") rejects it, the title strip's "ok"
/// accepts it; the caller connects the rest. Its edit fields have the tap-and-hold edit menu,
/// its combo boxes the focus font, and the input panel goes down when it closes.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    TemplateDialog(const DialogTemplateResource& dialog, QWidget* parent);

    /// The template `id` of the resource module, null when the module has none.
    static std::unique_ptr<TemplateDialog> Load(int id, QWidget* parent);

    int TemplateId() const { return m_templateId; }
    /// The widget that holds the template's controls.
    QWidget* Client() const { return m_client; }
    /// The size the template's controls take, in pixels.
    QSize TemplateSize() const { return m_templateSize; }

    /// Shows the dialog over its parent's window, as the device shows its dialogs, and runs it.
    int exec() override;
    void done(int result) override;

    CEditMenuHook& EditMenu() const { return *m_editMenu; }

private:
    int m_templateId = 0;
    QWidget* m_client = nullptr;
    QSize m_templateSize;
    CEditMenuHook* m_editMenu = nullptr;
};
