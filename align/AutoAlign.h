#pragma once

#include "align/PictureTransform.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

struct AutoAlignOptions {
    // One scale for both axes instead of a scale per axis.
    bool keepAspect = false;
    // Also look for the picture mirrored left to right.
    bool allowMirror = true;
    // Told now and then the share of the work done, 0 to 1, on the thread
    // that does the work.
    std::function<void(double)> progress;
    // Set from any thread to stop the work soon; nothing is aligned then.
    const std::atomic<bool>* cancel = nullptr;
};

enum class AutoAlignStatus {
    Aligned,
    NoCommonContent, // too little of the pictures shows the same things
    Cancelled,
    EmptyPicture,
};

struct AutoAlignResult {
    AutoAlignStatus status = AutoAlignStatus::NoCommonContent;
    // The moving picture's pixels to the target picture's pixels.
    PictureTransform transform;
    // Root mean square distance of the matched features once aligned, in
    // target pixels.
    double residual = 0;
    // Matched features among the moving picture's features that land on the
    // target, 0 to 1.
    double matchedShare = 0;
    int matches = 0;
};

// Finds where the moving picture lies on the target picture from features
// the two share: matched on reduced copies, a robust fit of a turn, scale and
// move (and mirror), then refined on larger copies. Transparent parts of
// either picture are left out. Runs on any thread; the pictures are only read.
AutoAlignResult AlignPictures(const QImage& moving, const QImage& target,
                              const AutoAlignOptions& options = {});

// What the user is told when the pictures could not be aligned; empty for
// Aligned.
QString AutoAlignMessage(AutoAlignStatus status);
