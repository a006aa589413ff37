#pragma once

// The extension block: state added after the first file format, kept where
// every reader of that format stops reading, so that older programs open the
// files and layer blocks of newer ones and simply do without the state.
//
//   block   tag 0xE5, version (16 bits), body length (32 bits), body
//   body    records, one after another, up to the body's end
//   record  kind (8 bits), version (16 bits), payload length (32 bits), payload
//
// A reader skips records of kinds it does not know and reads the fields it
// knows at the start of a newer record of a kind it knows (records grow only at
// their end); a block of a newer version it skips whole. Records:
//
//   0x4C layer state, version 0: layer index (32 bits), flags (32 bits; bit 0
//        hidden; bits a reader does not know it ignores)
//
// The block is written only when some state in it is not its default, so that
// a project without such state keeps the bytes of the first format.

#include "model/KLayer.h"

#include <vector>

class CArchive;

// Writes the block for layers (indices are positions in the vector), or
// nothing when every layer has its default state.
void WriteExtensionBlock(CArchive& ar, const std::vector<LayerPtr>& layers);

// Reads the block if one follows, and gives its state to layers. Data that
// ends first, or that does not start with the block's tag, is no block; a
// block whose lengths do not fit is a format error. Every layer's state is its
// default unless the block says otherwise.
void ReadExtensionBlock(CArchive& ar, const std::vector<LayerPtr>& layers);

// Is any state of the block not its default for these layers?
bool HasExtensionState(const std::vector<LayerPtr>& layers);
