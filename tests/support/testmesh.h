#pragma once

// A mesh for tests: it carries what setTessellation gives it, and the
// outline, normals and texture coordinates the test fills (none by default).

#include "src/geometry/geoobject.h"

#include <vector>

namespace OV2 {

class TestMesh : public GeoObject
{
public:
    // Tests rebuild the boxes after setting points by hand.
    using GeoObject::recomputeBoundingBox;
    const std::vector<Coordinates>& outline() const override { return testOutline; }
    const std::vector<Coordinates>& outlineNormals() const override { return testNormals; }
    const std::vector<Coordinates>& textureCoordinates() const override { return testTextureCoordinates; }

    std::vector<Coordinates> testOutline;
    std::vector<Coordinates> testNormals;
    std::vector<Coordinates> testTextureCoordinates;
};

} // namespace OV2
