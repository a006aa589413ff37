#include "gui/Shortcuts.h"

#include "gui/CommandIds.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr Shortcut fullTable[] = {
    {ID_EDIT_COPY, ModCtrl, Qt::Key_C},       {ID_EDIT_COPY, ModCtrl, Qt::Key_Insert},
    {ID_EDIT_CUT, ModShift, Qt::Key_Delete},  {ID_EDIT_CUT, ModCtrl, Qt::Key_X},
    {ID_EDIT_PASTE, ModCtrl, Qt::Key_V},      {ID_EDIT_PASTE, ModShift, Qt::Key_Insert},
    {ID_EDIT_CLEAR, 0, Qt::Key_Delete},       {ID_EDIT_UNDO, ModAlt, Qt::Key_Backspace},
    {ID_EDIT_UNDO, ModCtrl, Qt::Key_Z},       {ID_EDIT_REDO, ModCtrl, Qt::Key_Y},
    {ID_EDIT_SELECT_ALL, ModCtrl, Qt::Key_A}, {ID_FILE_SAVE, ModCtrl, Qt::Key_S},
};

constexpr Shortcut undoTable[] = {
    {ID_EDIT_UNDO, ModAlt, Qt::Key_Backspace},
    {ID_EDIT_UNDO, ModCtrl, Qt::Key_Z},
    {ID_EDIT_REDO, ModCtrl, Qt::Key_Y},
    {ID_FILE_SAVE, ModCtrl, Qt::Key_S},
};

} // namespace

const std::span<const Shortcut> fullShortcuts(fullTable);
const std::span<const Shortcut> undoShortcuts(undoTable);

const QEvent::Type CCommandEvent::type = QEvent::Type(QEvent::registerEventType());

int ShortcutModifiers(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    return (held & Qt::ControlModifier ? ModCtrl : 0) | (held & Qt::ShiftModifier ? ModShift : 0) |
           (held & Qt::AltModifier ? ModAlt : 0);
}

std::optional<int> TranslateShortcut(std::span<const Shortcut> table, const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress)
        return std::nullopt;
    const int modifiers = ShortcutModifiers(event);
    for (const Shortcut& shortcut : table) {
        if (shortcut.key == event.key() && shortcut.modifiers == modifiers)
            return shortcut.command;
    }
    return std::nullopt;
}

void PostCommand(QWidget* from, int command) {
    QCoreApplication::postEvent(from->window(), new CCommandEvent(command));
}

CShortcutFilter::CShortcutFilter(std::span<const Shortcut> table, QWidget* watched)
    : QObject(watched), table(table) {
    Watch(watched);
}

void CShortcutFilter::Watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        Watch(child);
}

bool CShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    // Children added later (a list's editor, a rebuilt form) are watched too.
    if (event->type() == QEvent::ChildAdded)
        Watch(static_cast<QChildEvent*>(event)->child());
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto command = TranslateShortcut(table, *static_cast<QKeyEvent*>(event));
    if (!command)
        return false;
    PostCommand(static_cast<QWidget*>(watched), *command);
    return true;
}
