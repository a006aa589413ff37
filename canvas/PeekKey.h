#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The key held to show what lies behind the compared layer, heard wherever
// the keyboard focus is in the canvas's window (the layer list, the property
// pane, the view bar), except in fields that take typed text, which keep
// their typing. The release is heard wherever it goes, and leaving the window
// counts as one. peek(down) says whether the key was taken.
class CPeekKey : public QObject {
public:
    CPeekKey(QWidget& canvas, int key, std::function<bool(bool down)> peek);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& canvas;
    int key;
    std::function<bool(bool down)> peek;
};

// Does the widget take typed text: a text field, a spin box, an editable
// list box?
bool TakesTypedText(const QWidget* widget);
