#pragma once

#include <QWidget>

class QToolButton;

// A pair of small step buttons, up above down, that report every step as a
// signed count: +1 for up, -1 for down, once per click and once per repeat
// while a button is held, without acceleration.
class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownCtrl(int controlId, QWidget* parent = nullptr);

    int ControlId() const { return controlId; }
    QToolButton* UpButton() const { return up; }
    QToolButton* DownButton() const { return down; }

Q_SIGNALS:
    void Stepped(int steps);

private:
    int controlId;
    QToolButton* up;
    QToolButton* down;
};
