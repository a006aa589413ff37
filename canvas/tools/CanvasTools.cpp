/*
 * Lists the canvas's tools in a fixed table of ids and factories, and creates the tool for an id
 * by looking it up there. An id missing from the table gets the first row's tool, CSelectTool.
 */
#include "canvas/tools/CanvasTools.h"

#include "canvas/tools/PointPairTool.h"
#include "canvas/tools/RulerTool.h"
#include "canvas/tools/SelectTool.h"
#include "canvas/tools/SwipeTool.h"

#include <algorithm>

namespace {

// Each instance of this template gives one table row a plain function pointer to store.
template <class Tool> std::unique_ptr<CCanvasTool> Make(CCanvasToolHost& host) {
    return std::make_unique<Tool>(host);
}

constexpr CanvasToolDescription tools[] = {
    {CanvasToolId::Select, Make<CSelectTool>},
    {CanvasToolId::Swipe, Make<CSwipeTool>},
    {CanvasToolId::PointPairs, Make<CPointPairTool>},
    {CanvasToolId::Ruler, Make<CRulerTool>},
};

} // namespace

std::span<const CanvasToolDescription> CanvasTools() {
    return tools;
}

std::unique_ptr<CCanvasTool> CreateCanvasTool(CanvasToolId id, CCanvasToolHost& host) {
    const auto found =
        std::find_if(std::begin(tools), std::end(tools),
                     [id](const CanvasToolDescription& tool) { return tool.id == id; });
    return (found != std::end(tools) ? *found : tools[0]).create(host);
}
