// Aligning the selected picture with what lies behind it: the command that
// chooses the point-pair tool and the one that aligns automatically.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "edits/AlignEdits.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "model/UserPrompt.h"

void COvrelaCtrl::AddAlignCommands(CCommandTable& table) {
    // Chosen again, the tool gives way to the first one.
    table.Add(
        ID_ALIGN_POINTS,
        [this] {
            SetTool(toolId == CanvasToolId::PointPairs ? CanvasTools().front().id
                                                       : CanvasToolId::PointPairs);
        },
        [this] {
            return CommandState{Document() != nullptr, toolId == CanvasToolId::PointPairs};
        });
    table.Add(
        ID_AUTO_ALIGN, [this] { AlignAutomatically(); },
        [this] {
            const COvrelaDoc* doc = Document();
            return CommandState{doc && doc->Current() && AlignableLayer(*doc->Current()) >= 0,
                                false};
        });
}

void COvrelaCtrl::AlignAutomatically() {
    COvrelaDoc* doc = Document();
    if (!doc)
        return;
    const AutoAlignOutcome outcome = AutoAlignSelected(*doc, &view, false);
    switch (outcome.status) {
    case AutoAlignStatus::Aligned:
        RefreshLayout();
        Q_EMIT statusMessage(AutoAlignSummary(outcome));
        break;
    case AutoAlignStatus::Cancelled:
        Q_EMIT statusMessage(AutoAlignMessage(outcome.status));
        break;
    default:
        doc->Prompt().ShowMessage(AutoAlignMessage(outcome.status), CUserPrompt::Ok,
                                  CUserPrompt::Exclamation);
        break;
    }
}
