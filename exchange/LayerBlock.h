#pragma once

#include "model/KLayer.h"

#include <QByteArray>

#include <optional>
#include <vector>

class CKLayerList;

// The clipboard and drag form of a set of layers: the selected layers of a
// list, front to back, as the records of the project file, placed so that
// the block's top-left corner is (0, 0). A self-contained block embeds every
// picture and can be read by any instance; an internal block names the files
// of the writer's store and carries that store's identity, so that only the
// same running instance can take it. State kept in the extension block (which
// layers are hidden) follows the layers, where older readers stop.
QByteArray WriteLayerBlock(const CKLayerList& list, bool internal);

// The layers of a block as new layers on cacheMan; embedded pictures become
// new files of its store. Nothing for a damaged block, a block of the other
// mode, or an internal block of another store; never a partial result.
std::optional<std::vector<LayerPtr>>
ReadLayerBlock(const QByteArray& block, const std::shared_ptr<CCacheMan>& cacheMan, bool internal);
