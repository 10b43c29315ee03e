#pragma once

// The "sources" block of a project file: one "source" element per media
// source, read into the records the media controller rebuilds sources from,
// and written back element for element.

#include "app/Interface/ov_mediapanel/sourceblueprint.h"

#include <vector>

class QXmlGet;
class QXmlPut;

namespace OV2 {

// The cursor's parent holds the block (the document's root); the block
// stays the current element. Throws std::runtime_error when the block, or a
// source's "mediaID" or "type", is missing.
std::vector<SourceBlueprint> readSources(QXmlGet& reader);
// One "source" element with every field the record holds.
void writeSource(QXmlPut& put, const SourceBlueprint& source);
// One "sources" element at the writer's position.
void writeSources(QXmlPut& put, const std::vector<SourceBlueprint>& sources);

} // namespace OV2
