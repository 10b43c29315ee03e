#pragma once

// What a shape tells the GPU side after an edit: every buffer built from
// the shape's mesh follows. The looks' area, above the meshes, implements
// it and installs it before it builds the first buffer; without a listener
// the meshes tell nobody. Used on the "Graphics Thread".

#include "src/core/base/coordinates.h"

namespace OV2 {

class GeoObject;

class MeshListener
{
public:
    virtual ~MeshListener() = default;

    // Vertices first..last changed; first == last means the whole array.
    virtual void verticesChanged(const GeoObject& shape, int first, int last) = 0;
    // The mesh was rebuilt: every buffer of the shape is rebuilt.
    virtual void meshRebuilt(const GeoObject& shape) = 0;
    // Only the buffers built from a polygon curve's reduced samples.
    virtual void polygonSamplesRebuilt(const GeoObject& shape) = 0;
    // The whole shape moved; buffers keeping their own copy move it.
    virtual void translated(const GeoObject& shape, const Coordinates& delta) = 0;
    virtual void rotated(const GeoObject& shape, const Coordinates& centre, float angle) = 0;
    virtual void scaled(const GeoObject& shape, const Coordinates& centre, float sx, float sy, float angle) = 0;
};

// The listener lives as long as the program; null uninstalls it.
void setMeshListener(MeshListener* listener);
MeshListener* meshListener();

} // namespace OV2
