#include "entry/shared/pick_list.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

/// Rows and columns are separated by a thin line, the way a list with grid lines shows them. A
/// style sheet that styles the rows must paint their selection too.
constexpr char kGridLines[] = "QTreeWidget::item { border-bottom: 1px solid palette(midlight);"
                              " border-right: 1px solid palette(midlight); }"
                              "QTreeWidget::item:selected { background: palette(highlight);"
                              " color: palette(highlighted-text); }";

} // namespace

void ShowGridLines(QTreeWidget* list)
{
    list->setStyleSheet(QString::fromLatin1(kGridLines));
}

void SetUpPickList(QTreeWidget* list, bool trackSelect, bool gridLines)
{
    if (gridLines)
        ShowGridLines(list);
    if (!trackSelect)
        return;
    list->setMouseTracking(true);
    QObject::connect(list, &QTreeWidget::itemEntered, list, [list](QTreeWidgetItem* item) {
        if (!(QApplication::mouseButtons() & Qt::LeftButton))
            list->setCurrentItem(item);
    });
}
