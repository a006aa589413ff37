/*
 * Builds the side panel of the point-pair tool and keeps it in step with that tool. Refresh shows
 * or hides the panel, fills the pair table with residuals, writes the fit and any problem with it,
 * and sets the check boxes and buttons. Refresh runs on the canvas's tool and tool-state signals
 * and on a change of the chosen row. Every control acts through Tool(), which is null unless the
 * point-pair tool is current.
 */
#include "canvas/PointPairPanel.h"

#include "canvas/OvrelaCtrl.h"
#include "canvas/tools/PointPairTool.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Kinds not listed, FitKind::None among them, read as "なし".
QString FitName(FitKind kind) {
    switch (kind) {
    case FitKind::Translation:
        return QCoreApplication::translate("CPointPairPanel", "移動");
    case FitKind::Similarity:
        return QCoreApplication::translate("CPointPairPanel", "移動・回転・拡大縮小");
    case FitKind::PerAxis:
        return QCoreApplication::translate("CPointPairPanel", "移動・回転・縦横別の拡大縮小");
    default:
        return QCoreApplication::translate("CPointPairPanel", "なし");
    }
}

// An empty text means there is nothing to report, and Refresh then adds no line.
QString ProblemText(FitProblem problem) {
    switch (problem) {
    case FitProblem::CoincidentPoints:
        return QCoreApplication::translate("CPointPairPanel",
                                           "点が重なっているため、移動だけ合わせます。");
    case FitProblem::CollinearPoints:
        return QCoreApplication::translate(
            "CPointPairPanel", "点が一直線に並んでいるため、縦横同じ倍率で合わせます。");
    case FitProblem::MirroredPoints:
        return QCoreApplication::translate(
            "CPointPairPanel", "縦横別の倍率には反転が要るため、縦横同じ倍率で合わせます。");
    default:
        return {};
    }
}

// Returns the control it is given, so a new control can be wrapped inside the constructor's member
// initialisers.
template <class Control> Control* WithoutFocus(Control* control) {
    control->setFocusPolicy(Qt::NoFocus);
    return control;
}

} // namespace

CPointPairPanel::CPointPairPanel(COvrelaCtrl& canvas, QWidget* parent)
    : QFrame(parent), canvas(canvas), prompt(new QLabel), list(new QTableWidget(0, 2)),
      fitText(new QLabel), keepAspect(WithoutFocus(new QCheckBox(tr("縦横比維持")))),
      flip(WithoutFocus(new QCheckBox(tr("反転して合わせる")))),
      remove(WithoutFocus(new QPushButton(tr("削除")))),
      undo(WithoutFocus(new QPushButton(tr("元に戻す")))),
      apply(WithoutFocus(new QPushButton(tr("適用")))),
      cancel(WithoutFocus(new QPushButton(tr("取り消し")))) {
    setObjectName(QStringLiteral("pointPairPanel"));
    setFrameShape(QFrame::StyledPanel);
    prompt->setWordWrap(true);
    // The labels wrap within the fixed width of 200 set below instead of widening the panel.
    fitText->setWordWrap(true);
    list->setObjectName(QStringLiteral("pointPairList"));
    list->setHorizontalHeaderLabels({tr("点"), tr("残差 (px)")});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WithoutFocus(list);

    auto* buttons = new QGridLayout;
    buttons->addWidget(remove, 0, 0);
    buttons->addWidget(undo, 0, 1);
    buttons->addWidget(apply, 1, 0);
    buttons->addWidget(cancel, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("<b>位置合わせ</b>")));
    layout->addWidget(prompt);
    layout->addWidget(list, 1);
    layout->addWidget(fitText);
    layout->addWidget(keepAspect);
    layout->addWidget(flip);
    layout->addLayout(buttons);
    setFixedWidth(200);

    // Wraps a button's action so it runs only while the point-pair tool is current. A click while
    // another tool is current does nothing.
    const auto withTool = [this](auto action) {
        return [this, action] {
            if (CPointPairTool* tool = Tool())
                action(*tool);
        };
    };
    connect(keepAspect, &QCheckBox::toggled, this, [this](bool on) {
        if (CPointPairTool* tool = Tool())
            tool->SetKeepAspect(on);
    });
    connect(flip, &QCheckBox::toggled, this, [this](bool on) {
        if (CPointPairTool* tool = Tool())
            tool->SetFlip(on);
    });
    connect(remove, &QPushButton::clicked, this,
            withTool([this](CPointPairTool& tool) { tool.RemovePair(list->currentRow()); }));
    connect(undo, &QPushButton::clicked, this,
            withTool([](CPointPairTool& tool) { tool.UndoPairs(); }));
    connect(apply, &QPushButton::clicked, this,
            withTool([](CPointPairTool& tool) { tool.Apply(); }));
    connect(cancel, &QPushButton::clicked, this,
            withTool([](CPointPairTool& tool) { tool.Discard(); }));
    // The remove button follows the chosen row.
    connect(list, &QTableWidget::itemSelectionChanged, this, &CPointPairPanel::Refresh);
    connect(&canvas, &COvrelaCtrl::toolChanged, this, &CPointPairPanel::Refresh);
    connect(&canvas, &COvrelaCtrl::toolStateChanged, this, &CPointPairPanel::Refresh);
    Refresh();
}

CPointPairTool* CPointPairPanel::Tool() const {
    // The id check comes first, so the cast is tried only when the canvas names the point-pair
    // tool as current. A failed cast also gives null.
    return canvas.Tool() == CanvasToolId::PointPairs
               ? dynamic_cast<CPointPairTool*>(canvas.CurrentTool())
               : nullptr;
}

void CPointPairPanel::Refresh() {
    const CPointPairTool* tool = Tool();
    setVisible(tool != nullptr);
    if (!tool)
        return;
    prompt->setText(tool->StatusText());
    {
        // Blocking the table's signals keeps selectRow in FillList from firing
        // itemSelectionChanged, which would call Refresh again from inside itself.
        const QSignalBlocker quiet(list);
        FillList(*tool);
    }
    const PointFit& fit = tool->Fit();
    QString text = tr("合わせ方: %1").arg(FitName(fit.kind));
    // The RMS line appears only when there is a fit; an RMS of 1.234 shows as "1.23 px".
    if (fit.kind != FitKind::None)
        text += tr("\nRMS 残差: %1 px").arg(fit.rms, 0, 'f', 2);
    if (const QString problem = ProblemText(fit.problem); !problem.isEmpty())
        text += u'\n' + problem;
    if (fit.mirrorFitsBetter)
        text += tr("\n反転するとよく合います。");
    fitText->setText(text);
    // Setting the boxes from the tool must not echo back. Unblocked, toggled would call
    // SetKeepAspect or SetFlip, and through them Changed, in the middle of a refresh.
    const QSignalBlocker keepAspectQuiet(keepAspect);
    keepAspect->setChecked(tool->KeepAspect());
    const QSignalBlocker flipQuiet(flip);
    flip->setChecked(tool->Flipped());
    flip->setEnabled(tool->FlipOffered());
    const bool hasPairs = !tool->Pairs().empty();
    // Remove needs a chosen row, Undo needs history, Apply needs a fit other than none, and Cancel
    // needs at least one pair.
    remove->setEnabled(hasPairs && list->currentRow() >= 0);
    undo->setEnabled(tool->CanUndoPairs());
    apply->setEnabled(fit.kind != FitKind::None);
    cancel->setEnabled(hasPairs);
}

void CPointPairPanel::FillList(const CPointPairTool& tool) {
    const std::vector<CPointPairTool::Pair>& pairs = tool.Pairs();
    // Residuals holds one value per pair that has a target, in pair order, so complete walks it in
    // step with those pairs. With pairs 1 and 2 placed and pair 3 waiting, residuals has two
    // entries and row 3 shows a dash.
    const std::vector<double> residuals = tool.Residuals();
    // The current row is read before the row count changes, so it can be chosen again after the
    // refill if it still exists.
    const int selected = list->currentRow();
    list->setRowCount(int(pairs.size()));
    size_t complete = 0;
    for (int row = 0; row < int(pairs.size()); ++row) {
        const bool hasTarget = pairs[size_t(row)].target.has_value();
        const QString residual = hasTarget && complete < residuals.size()
                                     ? QString::number(residuals[complete++], 'f', 2)
                                     : QStringLiteral("—");
        list->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        list->setItem(row, 1, new QTableWidgetItem(residual));
    }
    if (selected >= 0 && selected < list->rowCount())
        list->selectRow(selected);
}
