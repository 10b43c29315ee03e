#pragma once

// The "mappings" block of a project file: every map with its name, its
// shapes and, in a project, its identifier. The reader fills the records the
// map manager rebuilds maps from; the writer puts the same elements in the
// same order, so that a written block reads back to equal records.

#include "src/geometry/maps/mappingblueprint.h"

#include <vector>

class QXmlGet;
class QXmlPut;
class QString;

namespace OV2 {

struct XmlElement;

// The cursor's parent holds the block (the document's root). Rises back out
// of it. Throws std::runtime_error when a required element is missing or a
// point list does not hold whole pairs. Without `readIds` the map
// identifiers are neither read nor needed (map import).
std::vector<MappingBlueprint> readMappings(QXmlGet& reader, bool readIds);
// Why the document's maps cannot be opened (a map holding more shapes than
// Mapping::maxShapes), or empty. Counts the records only, before anything
// is built.
QString mapsBeyondLimits(const XmlElement& root);
// One "mappings" element at the writer's position.
void writeMappings(QXmlPut& put, const std::vector<MappingBlueprint>& mappings);

} // namespace OV2
