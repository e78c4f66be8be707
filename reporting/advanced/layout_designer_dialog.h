#pragma once

// The layout designer: pick the fields a layout shows, order and size them, and edit its
// title, header and footer.

#include "reporting/advanced/layout_designer.h"

#include <QDialog>

#include <memory>

namespace Ui {
class LayoutDesignerDialog;
}

class LayoutDesignerDialog : public QDialog {
    Q_OBJECT

public:
    LayoutDesignerDialog(QWidget* parent, const QString& title, const QStringList& fields,
                         const ReportLayout& layout);
    ~LayoutDesignerDialog() override;

    const ReportLayout& Layout() const { return m_designer.Layout(); }

private:
    void Refresh(int selectColumn);
    void AddSelected();
    void RemoveSelected();
    void MoveSelected(int delta);
    void TakeCell(int row, int column);

    std::unique_ptr<Ui::LayoutDesignerDialog> m_ui;
    ReportLayoutDesigner m_designer;
    bool m_bRefreshing = false;
};

/// Shows the designer on `layout`: 1 (OK, `layout` changed) or 2 (Cancel).
int ShowLayoutDesigner(QWidget* owner, const QString& title, const QStringList& fields,
                       ReportLayout& layout);
