/*
 * Grabs one command's first key chord on the X11 root window, so that pressing it reaches this
 * program whichever window has the focus. The constructor turns the chord into an X keycode and
 * modifier mask, grabs it under each lock combination and installs the object as a native event
 * filter. The destructor undoes both, but only when a keycode was found. The filter matches raw
 * key presses against the stored keycode and modifiers, then runs the callback.
 */
#include "app/GlobalKey.h"

#include "gui/CommandCatalog.h"
#include "gui/Shortcuts.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// The locks change the state a press reports; each combination is grabbed.
constexpr unsigned lockCombinations[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

Display* X11Display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The X modifier mask of a chord's modifiers.
unsigned XModifiers(const KeyChord& chord) {
    return (chord.modifiers & ModCtrl ? ControlMask : 0) |
           (chord.modifiers & ModShift ? ShiftMask : 0) | (chord.modifiers & ModAlt ? Mod1Mask : 0);
}

} // namespace

CGlobalKey::CGlobalKey(int command, std::function<void()> pressed, QObject* parent)
    : QObject(parent), pressed(std::move(pressed)) {
    const KeyChord chord = DescribeCommand(command).keys.front();
    Display* display = X11Display();
    // Only A to Z with at least one modifier is grabbed; anything else leaves keycode 0, so
    // IsGrabbed is false and the destructor does nothing.
    if (!display || chord.key < Qt::Key_A || chord.key > Qt::Key_Z || chord.modifiers == 0)
        return;
    // A letter's key symbol is its small letter.
    keycode = XKeysymToKeycode(display, KeySym(chord.key - Qt::Key_A + XK_a));
    // Example: Ctrl+Shift+K gives Qt::Key_K minus Qt::Key_A = 10, so XK_a + 10 = XK_k, and the
    // mask ControlMask | ShiftMask.
    modifiers = XModifiers(chord);
    // Zero means no key of the current keyboard map produces the symbol; nothing is grabbed or
    // filtered then.
    if (keycode == 0)
        return;
    for (const unsigned locks : lockCombinations)
        XGrabKey(display, int(keycode), modifiers | locks, DefaultRootWindow(display), False,
                 GrabModeAsync, GrabModeAsync);
    XFlush(display);
    qGuiApp->installNativeEventFilter(this);
}

CGlobalKey::~CGlobalKey() {
    Display* display = X11Display();
    if (!display || keycode == 0)
        return;
    qGuiApp->removeNativeEventFilter(this);
    for (const unsigned locks : lockCombinations)
        XUngrabKey(display, int(keycode), modifiers | locks, DefaultRootWindow(display));
    XFlush(display);
}

bool CGlobalKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit of response_type marks events sent by another client; masking it lets those
    // count as presses too.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Only Control, Shift and Alt are compared, so a press with Caps Lock or Num Lock on, which
    // the grabs admit, still matches.
    if (press->detail != keycode ||
        (press->state & (ControlMask | ShiftMask | Mod1Mask)) != modifiers)
        return false;
    if (pressed)
        pressed();
    // Returning true keeps the matched press from Qt's own key handling.
    return true;
}
