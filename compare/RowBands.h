#pragma once

#include <functional>

// Runs work(first, last) over the rows 0 .. rows - 1 split into one band per
// core, in parallel, and returns when every band is done. Rows are handed out
// in bands of a few dozen, so that a core that finishes early takes over from
// a slower one. Without threads the calling one does all.
void ForEachRowBand(int rows, const std::function<void(int first, int last)>& work);
