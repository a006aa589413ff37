/*
 * Places a dialog on frame geometry, so the title bar and borders count toward what sticks out.
 */
#include "panes/DialogPlacement.h"

#include <QWidget>

void PlaceInsideMainWindow(QWidget* dialog, std::optional<QPoint> point,
                           const QWidget* mainWindow) {
    if (!point)
        return;
    dialog->adjustSize();
    dialog->winId(); // the window exists, so its frame counts
    QPoint place = *point;
    if (mainWindow) {
        const QRect main = mainWindow->frameGeometry();
        const QSize size = dialog->frameGeometry().size();
        // A dialog 300 wide at x 900, inside a main window whose frame ends at 1099, sticks out
        // 100 and moves to 800; it is never pushed right.
        place.rx() -= qMax(0, place.x() + size.width() - (main.right() + 1));
        place.ry() -= qMax(0, place.y() + size.height() - (main.bottom() + 1));
    }
    dialog->move(place);
}
