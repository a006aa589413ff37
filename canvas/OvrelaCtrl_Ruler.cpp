// The ruler's commands: choosing the tool, and straightening or scaling the
// selected picture from the line it measured.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "canvas/tools/RulerTool.h"
#include "document/OvrelaDoc.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/LengthDialog.h"
#include "model/KLayerI.h"
#include "model/UserPrompt.h"

namespace {

// True only when exactly one index is selected, that index lies below Count(), and the layer there
// is a picture.
bool OnePictureSelected(const CKLayerList& list) {
    return list.selection.size() == 1 && list.selection.front() < uint32_t(list.Count()) &&
           dynamic_cast<const CKLayerI*>(list.layers[list.selection.front()].get());
}

} // namespace

// A line is offered only while the ruler is the current tool, is not being dragged, and has
// measured a positive length; a zero-length line gives no direction or scale to work from.
std::optional<CMeasuredLine> COvrelaCtrl::RulerLine() const {
    const auto* ruler = dynamic_cast<const CRulerTool*>(tool.get());
    if (!ruler || ruler->Dragging())
        return std::nullopt;
    const std::optional<CMeasuredLine> line = ruler->Line();
    return line && line->Length() > 0 ? line : std::nullopt;
}

// One test enables all three line edits; it also needs a document with one picture selected.
bool COvrelaCtrl::CanEditFromRuler() const {
    const COvrelaDoc* doc = Document();
    return RulerLine() && doc && doc->Current() && OnePictureSelected(*doc->Current());
}

void COvrelaCtrl::Straighten(LineDirection direction) {
    COvrelaDoc* doc = Document();
    const std::optional<CMeasuredLine> line = RulerLine();
    if (!doc || !line)
        return;
    if (StraightenLayer(*doc, &view, *line, direction) == EditOutcome::Changed)
        RefreshLayout();
}

void COvrelaCtrl::ScaleToLength() {
    COvrelaDoc* doc = Document();
    const std::optional<CMeasuredLine> line = RulerLine();
    if (!doc || !line)
        return;
    // When askLength is set, it is asked in place of the dialog, and both get the measured length;
    // an empty answer means the request was dropped and nothing changes.
    const std::optional<CLengthRequest> request =
        askLength ? askLength(line->Length()) : CLengthDialog::Ask(line->Length(), this);
    if (!request)
        return;
    const EditOutcome outcome =
        ScaleLayerToLength(*doc, &view, *line, request->length, request->keepAspect);
    // Only a refused length is reported; any other outcome that is not a change passes silently.
    if (outcome == EditOutcome::Changed)
        RefreshLayout();
    else if (outcome == EditOutcome::Refused)
        doc->Prompt().ShowMessage(tr("その長さにはできません。"), CUserPrompt::Ok,
                                  CUserPrompt::Exclamation);
}

void COvrelaCtrl::AddRulerCommands(CCommandTable& table) {
    table.Add(
        ID_TOOL_RULER,
        [this] {
            // Choosing the ruler again while it is active goes back to the select tool, so the one
            // command toggles.
            SetTool(toolId == CanvasToolId::Ruler ? CanvasToolId::Select : CanvasToolId::Ruler);
        },
        [this] {
            return CommandState{Document() != nullptr, toolId == CanvasToolId::Ruler};
        });
    // The level, upright and length edits share this state, so they enable and disable together.
    const auto fromRuler = [this] { return CommandState{CanEditFromRuler(), false}; };
    table.Add(
        ID_RULER_LEVEL, [this] { Straighten(LineDirection::Level); }, fromRuler);
    table.Add(
        ID_RULER_UPRIGHT, [this] { Straighten(LineDirection::Upright); }, fromRuler);
    table.Add(
        ID_RULER_LENGTH, [this] { ScaleToLength(); }, fromRuler);
}
