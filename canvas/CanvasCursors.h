#pragma once

#include "canvas/HitTest.h"

#include <QCursor>

#include <array>

// The canvas's cursors by their place in its table (see CursorIndex): the
// arrow, the sizing arrows twice over, the four cursors of the pivot tool,
// drawn here, and the move cursor.
class CCanvasCursors {
public:
    CCanvasCursors();
    const QCursor& At(int index) const;

private:
    std::array<QCursor, cursorCount> table;
};
