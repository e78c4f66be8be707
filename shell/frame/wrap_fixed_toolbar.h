#pragma once

#include "shell/base/command_actions.h"
#include "shell/frame/toolbar_arrangement.h"
#include "shell/frame/toolbar_layout.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QToolButton>
#include <QWidget>

class CWrapFixedToolBar;

/// The image of each toolbar image index, cut from the normal, hot and disabled strips (bitmaps
/// of `imageSize` cells, `transparent` masked out) as the icon's normal, active and disabled
/// modes. A strip of id 0, or one the resource module does not have, adds no images of its
/// mode. Empty without the normal strip.
QList<QIcon> CreateToolbarIcons(int normalBitmapId, int hotBitmapId, int disabledBitmapId,
                                const QSize& imageSize, int imageCount, const QColor& transparent);

/// `icons` with a greyed form of each normal image as its disabled image, for bars whose
/// bitmaps have no disabled strip: there a disabled button still shows what it is.
QList<QIcon> WithGreyedDisabledImages(QList<QIcon> icons);

/// A flat button of the toolbar, drawn in the menus' colours. A drop-down button reports a press
/// on its arrow to the toolbar instead of running its command.
class WrapToolBarButton : public QToolButton {
    Q_OBJECT

public:
    explicit WrapToolBarButton(CWrapFixedToolBar* bar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CWrapFixedToolBar* m_bar;
};

/// The program's toolbar: a row of command buttons and separators that wraps onto further rows
/// when the window is narrower than the bar, breaking preferably at separators. It asks its
/// parent for the height its rows need at the width it is given.
class CWrapFixedToolBar : public QWidget {
    Q_OBJECT

public:
    explicit CWrapFixedToolBar(QWidget* parent = nullptr);
    ~CWrapFixedToolBar() override;

    /// Replaces the buttons by those of toolbar resource `toolbarId`: a separator for each 0,
    /// otherwise a button showing the action `actions` gives for the command (disabled without
    /// one) and the next image index. False without the resource.
    bool LoadToolBar(int toolbarId, const CommandActionLookup& actions);

    /// The buttons in their order, as descriptions without text.
    ToolbarButtons GetButtons() const;
    /// Replaces the buttons by `buttons` (a changed arrangement); each shows its command's
    /// action as LoadToolBar does.
    void SetButtons(const ToolbarButtons& buttons);

    /// Writes the arrangement of the buttons to `valueName` of `key`; false when the store
    /// refused the write.
    bool SaveState(RegistryStore& store, const RegistryPath& key, const QString& valueName) const;
    /// Takes the arrangement stored under `valueName` of `key`, the buttons described by
    /// `catalogue`; false (the buttons unchanged) when nothing usable is stored.
    bool RestoreState(const RegistryStore& store, const RegistryPath& key, const QString& valueName,
                      const ToolbarButtons& catalogue);

    /// The room around a button's image and the width of a separator; set before the buttons
    /// are loaded. The desktop's bars keep the defaults.
    void SetMeasures(const QSize& buttonPadding, int separatorWidth);

    /// The images by image index (see CreateToolbarIcons), drawn in the resource's image size.
    void SetImages(const QList<QIcon>& images);
    /// The image of image index `image`; a null icon without one.
    QIcon GetImage(int image) const;

    /// Makes the button of `commandId` a drop-down button, wider by its arrow; false when the bar
    /// has no such button.
    bool SetButtonDropDown(int commandId);

    /// Removes the button at `index` (a separator included).
    void DeleteButton(int index);

    /// Hides or shows the button at `index`; a hidden button takes no room.
    void HideButton(int index, bool hide);

    int GetButtonCount() const { return static_cast<int>(m_items.size()); }
    /// The index of the button of `commandId`, or -1.
    int CommandToIndex(int commandId) const;
    /// The command of the button at `index`, 0 for a separator.
    int GetItemID(int index) const;
    /// The button at `index` in the bar's coordinates; empty for a hidden one.
    QRect GetItemRect(int index) const;
    /// The widget of the button at `index`, null for a separator.
    QToolButton* GetButton(int index) const;
    /// True when a row ends after the button at `index`.
    bool IsWrapped(int index) const;
    int GetRowCount() const;

    /// A bar of fixed size keeps its rows whatever a layout request asks (the program's bars).
    void SetFixedSizeStyle(bool fixedSize);
    void SetFloating(bool floating);
    bool IsFloating() const { return m_bar.floating; }
    void SetBorders(const QMargins& borders);

    /// The size of the bar without a given length.
    QSize CalcFixedLayout(bool stretch, bool horizontal);
    /// The size of the bar for a length and ToolbarLayoutMode flags; with LM_COMMIT the rows
    /// become the bar's.
    QSize CalcDynamicLayout(int length, unsigned mode);

    /// Wraps the buttons to `width` less the bar's side borders, the width its frame has for
    /// it, and lays them out; the number of rows. The bar does this itself when resized.
    int WrapToWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    /// The arrow of the drop-down button of `commandId` was pressed.
    void DropDown(int commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class WrapToolBarButton;

    struct Item {
        int commandId = 0;
        int image = -1;
        bool dropDown = false;
        WrapToolBarButton* button = nullptr; ///< null for a separator
    };

    void Clear();
    /// Adds a button at the end without laying the bar out.
    void AppendItem(const ToolbarButtonInfo& button);
    QSize ButtonExtent(bool dropDown) const;
    int IndexOf(const WrapToolBarButton* button) const;
    /// Takes the wrap marks of `buttons` and places the button widgets.
    void CommitLayout(const ToolbarLayoutButtons& buttons);
    /// After a change of buttons: wraps them anew and asks the parent for the new size.
    void Relayout();
    void PaintButton(QPainter& painter, const WrapToolBarButton& button) const;
    /// True when a press at `position` of `button` is on a drop-down arrow.
    bool IsOnArrow(const WrapToolBarButton& button, const QPoint& position) const;
    void OnArrowPressed(WrapToolBarButton& button);

    CommandActionLookup m_actions;
    QList<Item> m_items;
    ToolbarLayoutButtons m_layout; ///< one entry per item, with the current wrap marks
    QList<QIcon> m_images;
    QSize m_imageSize{16, 16};
    QSize m_buttonPadding;
    int m_separatorWidth;
    ToolbarBarState m_bar;
};
