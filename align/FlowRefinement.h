#pragma once

#include "align/FeatureMatching.h"

#include <vector>

namespace align {

// Point pairs to sub-pixel precision: the moving copy is drawn onto the target
// copy by guess (full-size pixels), matched to it in brightness and contrast,
// and corners of the target are followed into it by optical flow (on levels
// of halved copies beside these); each pair
// holds the corner on the target and the moving point that landed on it, in
// full-size pixels. Empty when the copies do not overlap.
std::vector<PointPair> FlowPairs(const PictureCopy& moving, const PictureCopy& target,
                                 const AffineMap& guess, int levels);

} // namespace align
