#pragma once

#include <QFrame>

class CPointPairTool;
class COvrelaCtrl;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// Beside the canvas while the point-pair tool is current: the pairs with the
// residual of each in canvas pixels, the fit, "縦横比維持", the mirror when
// the pairs ask for it, and buttons that remove a pair, take back the last
// change, apply and cancel. Its controls never take the focus, so Enter and
// Esc keep reaching the canvas.
class CPointPairPanel : public QFrame {
    Q_OBJECT
public:
    explicit CPointPairPanel(COvrelaCtrl& canvas, QWidget* parent = nullptr);

    // Shows the tool's state, or hides the panel when another tool is current.
    void Refresh();

    QTableWidget* PairList() const { return list; }
    QCheckBox* KeepAspectBox() const { return keepAspect; }
    QCheckBox* FlipBox() const { return flip; }
    QPushButton* RemoveButton() const { return remove; }
    QPushButton* UndoButton() const { return undo; }
    QPushButton* ApplyButton() const { return apply; }
    QPushButton* CancelButton() const { return cancel; }
    QLabel* FitLabel() const { return fitText; }

private:
    CPointPairTool* Tool() const;
    void FillList(const CPointPairTool& tool);

    COvrelaCtrl& canvas;
    QLabel* prompt;
    QTableWidget* list;
    QLabel* fitText;
    QCheckBox* keepAspect;
    QCheckBox* flip;
    QPushButton* remove;
    QPushButton* undo;
    QPushButton* apply;
    QPushButton* cancel;
};
