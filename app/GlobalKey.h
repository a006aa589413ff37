#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

// A key of the whole desktop: pressed while any program has the focus, it
// calls back here. On X11 a passive grab of the key on the root window (with
// and without Caps Lock and Num Lock); elsewhere nothing is grabbed.
class CGlobalKey : public QObject, public QAbstractNativeEventFilter {
public:
    // The first key of the command's description; letters with modifiers only.
    CGlobalKey(int command, std::function<void()> pressed, QObject* parent);
    ~CGlobalKey() override;

    bool IsGrabbed() const { return keycode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> pressed;
    unsigned keycode = 0;
    unsigned modifiers = 0;
};
