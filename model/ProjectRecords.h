#pragma once

// The byte layout of layer records and layer lists, shared by project files and
// clipboard layer blocks. Every record starts with a tag and a version; readers
// accept every older version and fill what it lacks with defaults. The records
// are read and written by SerializeRecord of each layer class and SerializeList.

#include "model/KLayer.h"

// A layer of the given type code with its class defaults, for a reader to fill
// from the record that follows the code; empty for an unknown code.
LayerPtr CreateLayer(int type, std::shared_ptr<CCacheMan> cacheMan);
