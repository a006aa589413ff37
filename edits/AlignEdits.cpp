/*
 * Places the selected picture layer as one undo step, either by a given placement or by matching
 * it automatically against what lies behind it. AutoAlignSelected prepares the input under a wait
 * indication, then runs AlignPictures on a worker thread through AlignOffInterface while a gesture
 * hold makes document commands wait. Afterwards it applies the result through PlaceImageLayer only
 * if the document's current state is still the one it started from. AutoAlignSummary turns the
 * outcome into status text.
 */
#include "edits/AlignEdits.h"

#include "align/LayerAlignment.h"
#include "document/OvrelaDoc.h"
#include "model/KLayerI.h"
#include "model/UserPrompt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// How often the interface looks at the work's progress, in milliseconds.
constexpr int progressInterval = 50;

// An index out of range, or a layer that is not a picture, gives null.
std::shared_ptr<const CKLayerI> ImageAt(const CKLayerList& list, int index) {
    if (index < 0 || index >= list.Count())
        return nullptr;
    return std::dynamic_pointer_cast<const CKLayerI>(list.layers[size_t(index)]);
}

// Keeps commands that change the document waiting while the work runs.
class CGestureHold {
public:
    explicit CGestureHold(COvrelaDoc& doc) : doc(doc) { doc.OpenGesture(); }
    // Closing in the destructor pairs each open with one close on every way out of the scope,
    // exceptions included.
    ~CGestureHold() { doc.CloseGesture(); }
    CGestureHold(const CGestureHold&) = delete;
    CGestureHold& operator=(const CGestureHold&) = delete;

private:
    COvrelaDoc& doc;
};

// Runs the matching on a thread of its own; the interface's events go on
// until it ends, and the progress is shown and may stop it.
AutoAlignResult AlignOffInterface(CUserPrompt& prompt, const LayerAlignmentInput& input,
                                  bool keepAspect) {
    // cancel and share are the only values both the worker and the interface thread touch, hence
    // atomics; the worker reads cancel and writes share through options.
    std::atomic<bool> cancel{false};
    std::atomic<double> share{0};
    AutoAlignOptions options;
    options.keepAspect = keepAspect;
    options.cancel = &cancel;
    options.progress = [&share](double done) { share.store(done); };

    // A null progress means the work runs with no display and nothing from the user can stop it.
    const std::unique_ptr<CUserPrompt::Progress> progress =
        prompt.BeginProgress(QCoreApplication::translate("AlignEdits", "自動位置合わせ中..."));
    // The user may have stopped it before it starts.
    if (progress && !progress->Update(0))
        cancel.store(true);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(progressInterval);
    // Every 50 ms the timer passes the latest share to the progress; a false return from Update
    // asks the worker to stop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (progress && !progress->Update(share.load()))
            cancel.store(true);
    });
    poll.start();

    AutoAlignResult result;
    // The lambda captures result and loop by reference; both outlive the thread because join
    // follows loop.exec.
    std::thread worker([&] {
        result = AlignPictures(input.moving, input.target, options);
        // Queued, so quit runs on the interface thread inside loop.exec; even if posted before
        // exec starts, it waits in the queue and ends the loop once exec runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining after the loop ends waits for the worker's last steps before result is read.
    worker.join();
    return result;
}

} // namespace

int AlignableLayer(const CKLayerList& list) {
    if (list.selection.size() != 1)
        return -1;
    const int index = int(list.selection.front());
    // Indices 0 and 1 are refused, so a picture needs at least one layer between it and the
    // canvas: selection {1} gives -1, selection {3} holding a picture gives 3.
    return index >= 2 && ImageAt(list, index) ? index : -1;
}

EditOutcome PlaceImageLayer(COvrelaDoc& doc, CDocView* sender, int index,
                            const ImageLayerPlacement& placement) {
    const LayerListPtr list = doc.Current();
    const auto layer = list ? ImageAt(*list, index) : nullptr;
    if (!layer)
        return EditOutcome::Unchanged;
    if (PlacementOf(*layer) == placement)
        return EditOutcome::Unchanged;
    if (!ScaledSizeFits(layer->naturalWidth, placement.scaleX) ||
        !ScaledSizeFits(layer->naturalHeight, placement.scaleY))
        return EditOutcome::Refused;
    // The layer is cloned and changed outside the edit, so the state being replaced is not
    // touched; the edit only swaps the pointer at index.
    const LayerPtr copy = layer->Clone();
    ApplyPlacement(static_cast<CKLayerI&>(*copy), placement);
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& state) { state.layers[size_t(index)] = copy; });
    return EditOutcome::Changed;
}

AutoAlignOutcome AutoAlignSelected(COvrelaDoc& doc, CDocView* sender, bool keepAspect) {
    AutoAlignOutcome outcome;
    const LayerListPtr list = doc.Current();
    const int index = list ? AlignableLayer(*list) : -1;
    if (index < 0)
        return outcome;
    const auto layer = ImageAt(*list, index);
    std::optional<LayerAlignmentInput> input;
    {
        // Drawing what lies behind reads every picture once.
        doc.Prompt().BeginWait();
        // The wait indication ends before any failure check, so a null input cannot leave it open.
        input = PrepareLayerAlignment(*list, index, doc.cacheMan);
        doc.Prompt().EndWait();
    }
    if (!input)
        return outcome;

    AutoAlignResult result;
    {
        // The hold ends with this block, before the state is compared, so later commands are no
        // longer held up.
        const CGestureHold hold(doc);
        result = AlignOffInterface(doc.Prompt(), *input, keepAspect);
    }
    outcome.status = result.status;
    if (result.status != AutoAlignStatus::Aligned)
        return outcome;
    // Nothing else changed the document meanwhile, or the result is for a
    // state that is gone.
    if (doc.Current() != list) {
        // A changed state is reported as cancelled and nothing is placed.
        outcome.status = AutoAlignStatus::Cancelled;
        return outcome;
    }
    outcome.residual = result.residual;
    outcome.matchedShare = result.matchedShare;
    // PlaceImageLayer may still give Unchanged, when the fitted placement equals the present one,
    // or Refused.
    outcome.edit = PlaceImageLayer(doc, sender, index, PlacementFor(*layer, result.transform));
    return outcome;
}

QString AutoAlignSummary(const AutoAlignOutcome& outcome) {
    if (outcome.status != AutoAlignStatus::Aligned)
        return {};
    // The residual shows two decimals and the share a whole percent: 1.234 and 0.8 give 1.23 and
    // 80.
    return QCoreApplication::translate("AlignEdits",
                                       "自動位置合わせ: 残差 %1 ピクセル、一致した特徴 %2%")
        .arg(outcome.residual, 0, 'f', 2)
        .arg(outcome.matchedShare * 100, 0, 'f', 0);
}
