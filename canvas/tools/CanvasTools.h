#pragma once

#include <memory>
#include <span>

class CCanvasTool;
class CCanvasToolHost;

// The canvas's tools, one row each in CanvasTools.cpp: a new tool is a class
// deriving from CCanvasTool and a row here. The canvas starts with the first.
enum class CanvasToolId {
    Select,
    Swipe,
    PointPairs,
    Ruler,
};

struct CanvasToolDescription {
    CanvasToolId id;
    std::unique_ptr<CCanvasTool> (*create)(CCanvasToolHost& host);
};

std::span<const CanvasToolDescription> CanvasTools();
std::unique_ptr<CCanvasTool> CreateCanvasTool(CanvasToolId id, CCanvasToolHost& host);
