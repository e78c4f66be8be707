#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QIcon;
class QListWidget;
class ToolbarCustomizer;
struct ToolbarButtonInfo;

namespace Ui {
class CCustomizeToolbarDlg;
}

/// The customise dialog of a toolbar: the buttons that can be added on the left, the bar's
/// buttons on the right (with an empty last row to add at the end), Add and Remove between
/// them, Move Up and Move Down, Reset to the stored arrangement, and Close, which ends the
/// customisation. Every change reaches the bar at once through the customizer.
class CCustomizeToolbarDlg : public QDialog {
    Q_OBJECT

public:
    /// The image of a button's image index.
    using ImageLookup = std::function<QIcon(int image)>;

    CCustomizeToolbarDlg(ToolbarCustomizer& customizer, ImageLookup images,
                         QWidget* parent = nullptr);
    ~CCustomizeToolbarDlg() override;

    QListWidget* AvailableList() const;
    QListWidget* CurrentList() const;

    void done(int result) override;

private:
    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnReset();
    /// Fills both lists from the customizer and selects the given rows (clamped).
    void Refill(int availableRow, int currentRow);
    void FillList(QListWidget* list, const QList<ToolbarButtonInfo>& buttons);
    void UpdateButtons();

    std::unique_ptr<Ui::CCustomizeToolbarDlg> m_ui;
    ToolbarCustomizer& m_customizer;
    ImageLookup m_images;
};
