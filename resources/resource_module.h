#pragma once

// The interface of the resource library: the one string table that every program and library
// shares, and the resources of one build (menus, menu bar, accelerators, toolbars, bitmaps and
// icons) by id. Clients load the library by its file name and ask it for one ResourceModule.

#include <QImage>
#include <QList>
#include <QString>

/// One item of a menu: a command, a separator or a pop-up with items of its own.
struct MenuItemResource {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int commandId = 0;
    QString text;
    bool grayed = false;
    QList<MenuItemResource> items; ///< the pop-up's items
};

struct MenuResource {
    int id = 0;
    QList<MenuItemResource> items;
};

/// One button of the handheld program's menu bar, opening one pop-up of a menu.
struct MenuBarButtonResource {
    int commandId = 0;
    int labelStringId = 0;
    int popupIndex = 0;
};

struct MenuBarResource {
    int id = 0;
    int menuId = 0;
    QList<MenuBarButtonResource> buttons;
};

/// One accelerator: a Windows virtual-key code with its modifier flags, as the keyboard tables
/// store them.
struct AcceleratorResource {
    enum Flag : int { VirtKey = 0x01, Shift = 0x04, Control = 0x08, Alt = 0x10 };
    int flags = VirtKey;
    int key = 0;
    int commandId = 0;
};

struct AcceleratorTableResource {
    int id = 0;
    QList<AcceleratorResource> entries;
};

/// A toolbar: button size in pixels and the command of each button, 0 for a separator. The
/// button images are the cells of the bitmap with the toolbar's id, left to right.
struct ToolbarResource {
    int id = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    QList<int> commands;
};

/// The kinds of control a dialog template holds.
enum class DialogControlKind {
    Label,
    CentredLabel,
    Button,
    OwnerDrawnButton,
    Edit,
    EditCombo, ///< a combo box with an edit field
    ListCombo, ///< a drop-down list
    ListBox,
    CheckBox,
    ThreeStateCheckBox,
    RadioButton,
    GroupBox,
    ListView,
    TreeView,
    DatePicker,
    MonthCalendar,
    Spin, ///< an up-down control
    Bitmap,
};

/// What a control's kind leaves open: a several-line edit, an edit that takes digits only, a
/// list box or combo box that sorts its entries.
enum DialogControlOption : int { MultiLine = 0x1, NumbersOnly = 0x2, Sorted = 0x4 };

/// One control of a dialog template; the place is in dialog units.
struct DialogControlResource {
    static constexpr int kNoId = -1;
    int id = kNoId;
    DialogControlKind kind = DialogControlKind::Label;
    QString text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int bitmapId = 0; ///< the bitmap a Bitmap control shows
    int options = 0;  ///< DialogControlOption flags
};

/// A dialog template: caption (empty for none), font, window style, place in dialog units and
/// controls in their tab order.
struct DialogTemplateResource {
    int id = 0;
    QString caption;
    QString fontFace;
    int fontPoints = 0;
    quint32 style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QList<DialogControlResource> controls;
};

/// Declared size and colour depth of a bitmap.
struct BitmapInfo {
    int id = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

class ResourceModule {
public:
    virtual ~ResourceModule() = default;

    /// The text of a string-table id; an id without a text gives the empty text.
    virtual QString LoadString(int id) const = 0;

    /// Every id the string table holds, in ascending order.
    virtual QList<int> StringIds() const = 0;

    /// Null when this build has no such resource.
    virtual const MenuResource* LoadMenu(int id) const = 0;
    virtual const MenuBarResource* LoadMenuBar(int id) const = 0;
    virtual const AcceleratorTableResource* LoadAccelerators(int id) const = 0;
    virtual const ToolbarResource* LoadToolbar(int id) const = 0;
    virtual const BitmapInfo* FindBitmap(int id) const = 0;

    /// A null image when this build has no such bitmap.
    virtual QImage LoadBitmap(int id) const = 0;

    /// The image of an icon group in the given square size (32 or 16); null when this build
    /// has no such icon or size.
    virtual QImage LoadIcon(int id, int size) const = 0;

    /// A dialog template by id; null when this build has none (the desktop build has none).
    virtual const DialogTemplateResource* LoadDialog(int id) const
    {
        Q_UNUSED(id);
        return nullptr;
    }
    /// The ids of every dialog template of this build, ascending.
    virtual QList<int> DialogIds() const { return {}; }

    /// True in the handheld program's build of the library.
    virtual bool IsHandheldBuild() const = 0;
};

/// The file name by which clients load the library, without the platform's suffix.
inline constexpr char kResourceLibraryName[] = "ZBAfxRes_Eng";

/// The library's one entry point, found by name after loading.
inline constexpr char kResourceModuleEntry[] = "ZBAfxResModule";
using ResourceModuleEntry = const ResourceModule* (*)();
