/*
 * Shows, for one canvas pixel, its position, the composite colour and a row per layer in a
 * three-column tree. Pointer moves reach Show through ShowPointer unless 固定 is on. With 固定 on, a
 * canvas click stores pinned and reads that point through readAt. OnUpdate reads again only a
 * pinned point. Toggling the checkbox either way clears pinned, so each pin needs a fresh click.
 * ShowNothing resets both labels and empties the rows.
 */
#include "panes/InfoPane.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Indices of the tree's columns; ColumnCount sets the column count and bounds the foreground loop
// in Show, so a new column belongs before it.
enum Column { ColumnLayer, ColumnPixel, ColumnColour, ColumnCount };

// The dash shown for a missing position, pixel or colour.
const QString none = QStringLiteral("—");

// A small square of the colour over a checkerboard, so that alpha shows.
QIcon Swatch(QRgb argb) {
    // The grey squares at top-left and bottom-right over white make a 2x2 checkerboard. The colour
    // is then painted over the whole square with its alpha, so a half-transparent colour lets the
    // checks show and an opaque one hides them.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 6, 6, QColor(204, 204, 204));
    painter.fillRect(6, 6, 6, 6, QColor(204, 204, 204));
    painter.fillRect(pixmap.rect(), QColor::fromRgba(argb));
    painter.setPen(QColor(96, 96, 96));
    // With a 1-pixel pen, the rectangle from 0 to 11 lies on the outermost pixels of the 12x12
    // square.
    painter.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

// An inside pixel reads as "x, y" of the layer's own source pixel, for example "12, 34"; outside
// it is the dash.
QString PixelText(const CLayerReadout& layer) {
    return layer.inside ? QStringLiteral("%1, %2").arg(layer.source.x()).arg(layer.source.y())
                        : none;
}

QString ColourCell(const CLayerReadout& layer) {
    if (!layer.inside)
        return none;
    // Inside but without a colour value, the cell says the colour is not loaded instead of showing
    // the dash.
    return layer.colour ? ColourText(*layer.colour) : CInfoPane::tr("(未読み込み)");
}

} // namespace

CInfoPane::CInfoPane(COvrelaDoc& doc, ReadAt readAt, QWidget* parent)
    : QWidget(parent), readAt(std::move(readAt)), link(doc, *this) {
    setObjectName(QStringLiteral("infoPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    freeze = new QCheckBox(tr("クリックした位置で固定"));
    freeze->setObjectName(QStringLiteral("freeze"));
    freeze->setToolTip(
        tr("オンにするとポインターに追従せず、キャンバスをクリックした位置の値を表示し続けます"));
    point = new QLabel;
    point->setObjectName(QStringLiteral("point"));
    composite = new QLabel;
    composite->setObjectName(QStringLiteral("composite"));
    composite->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows = new QTreeWidget;
    rows->setObjectName(QStringLiteral("rows"));
    rows->setRootIsDecorated(false);
    rows->setColumnCount(ColumnCount);
    rows->setHeaderLabels({tr("レイヤー"), tr("画素 (x, y)"), tr("色")});
    rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rows->header()->setStretchLastSection(true);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(freeze);
    layout->addWidget(point);
    layout->addWidget(composite);
    layout->addWidget(rows, 1);
    // Either way the old pin is dropped: on, the pane waits for a click; off, it is blank until
    // the pointer moves again.
    connect(freeze, &QCheckBox::toggled, this, [this](bool on) {
        pinned.reset();
        if (on)
            point->setText(tr("キャンバスをクリックしてください"));
        else
            ShowNothing();
    });
    // The pane starts blank until the first readout arrives.
    ShowNothing();
}

CInfoPane::~CInfoPane() = default;

bool CInfoPane::Freezing() const {
    return freeze->isChecked();
}

void CInfoPane::SetFreezing(bool on) {
    freeze->setChecked(on);
}

void CInfoPane::ShowPointer(const CPixelReadout& readout) {
    // A hidden pane skips the work of rebuilding rows on every pointer move.
    if (!Freezing() && isVisible())
        Show(readout);
}

void CInfoPane::PointerLeft() {
    if (!Freezing())
        ShowNothing();
}

void CInfoPane::CanvasClicked(QPoint doc) {
    if (!Freezing())
        return;
    // pinned is set before Show so that Show adds the 固定 suffix to the position.
    pinned = doc;
    Show(readAt(doc));
}

// Sender and hint are ignored: any document change triggers a new read of the pinned pixel.
void CInfoPane::OnUpdate(CDocView*, int) {
    // A pinned pixel is read again from the changed document; one that
    // follows the pointer is read at its next move.
    if (pinned)
        Show(readAt(*pinned));
}

void CInfoPane::ShowNothing() {
    point->setText(tr("ポインターがキャンバスの外にあります"));
    composite->setText(tr("合成: %1").arg(none));
    rows->clear();
}

void CInfoPane::Show(const CPixelReadout& readout) {
    const QString where = QStringLiteral("X %1, Y %2").arg(readout.doc.x()).arg(readout.doc.y());
    // The suffix tells a pinned reading from one that follows the pointer.
    point->setText(pinned ? where + tr(" (固定)") : where);
    composite->setText(
        tr("合成: %1").arg(readout.composite ? ColourText(*readout.composite) : none));
    // Rows are reused: the pane follows every pointer move.
    while (rows->topLevelItemCount() > int(readout.layers.size()))
        delete rows->takeTopLevelItem(rows->topLevelItemCount() - 1);
    // After the surplus rows are trimmed, existing rows are rewritten and missing ones created:
    // with 5 rows shown and 3 layers, rows 4 and 3 go and rows 0 to 2 are rewritten; with 7
    // layers, rows 5 and 6 are added.
    for (size_t i = 0; i < readout.layers.size(); ++i) {
        const CLayerReadout& layer = readout.layers[i];
        QTreeWidgetItem* item = rows->topLevelItem(int(i));
        if (!item)
            item = new QTreeWidgetItem(rows);
        item->setText(ColumnLayer, layer.name);
        item->setText(ColumnPixel, PixelText(layer));
        item->setText(ColumnColour, ColourCell(layer));
        // The icon is cleared when there is no colour, so a reused row never keeps an earlier
        // swatch.
        item->setIcon(ColumnColour, layer.colour ? Swatch(*layer.colour) : QIcon());
        // Layers the pixel falls outside are drawn in the palette's disabled text colour, so they
        // read as greyed.
        const QColor ink =
            palette().color(layer.inside ? QPalette::Active : QPalette::Disabled, QPalette::Text);
        for (int column = 0; column < ColumnCount; ++column)
            item->setForeground(column, ink);
    }
}

// The width comes from a sample row of wide digits, a swatch character and a full colour text,
// plus 40 pixels of margin; the height is left to the base widget.
QSize CInfoPane::sizeHint() const {
    const QString widest =
        tr("キャンバス  00000, 00000  ■  ") + ColourText(0xFFDDDDDD) + QStringLiteral("  ");
    return {fontMetrics().horizontalAdvance(widest) + 40, QWidget::sizeHint().height()};
}

// An out-of-range row gives an empty list instead of failing.
QStringList CInfoPane::RowTexts(int row) const {
    const QTreeWidgetItem* item = rows->topLevelItem(row);
    if (!item)
        return {};
    return {item->text(ColumnLayer), item->text(ColumnPixel), item->text(ColumnColour)};
}

int CInfoPane::RowCount() const {
    return rows->topLevelItemCount();
}

QString CInfoPane::PointText() const {
    return point->text();
}
